#pragma once

// CShader: how one draw record is drawn. A shader says which texture slots it
// wants filled (a semantic per slot, read by CRenderCall::SetShader), which
// program variant of its family fits a record and which render state the
// record needs while it is drawn. The same shader objects serve both back
// ends: the OpenGL ES device calls only the GL group of virtual operations
// and the Metal device only the Metal group; each group builds, uses and
// releases the programs of its own back end. The GL group's bodies belong to
// the OpenGL ES back end, which installs them (SetBackEndGL); until then, and
// in the Metal group here, nothing is built and no variant exists to draw
// with. The back-end-neutral parts of Begin, the program variant and the bent
// or scaled model matrix, are the shared helpers below.
//
// Texture-slot semantics: 0 nothing; 1 to 10 whatever the record's owner
// puts there (1 the pass texture at the material's index, 2 the material's
// primary texture, 3 to 10 its texture list); 12 to 21 the cull context's
// textures 0 to 9; 22 to 29 its reskin textures 0 to 7.
//
// Shaders are counted engine objects, but the shader managers hold theirs by
// value and records point at them without counting: nothing may keep a
// TSmartPtr to a manager's shader. Main thread only.

#include "foundation/Matrix.h"
#include "foundation/RefObject.h"
#include "foundation/Types.h"

namespace vost {

class CRenderCall;
class IShaderBackEnd;

class CShader : public CRefObject {
  VOST_DECLARE_RTTI()

 public:
  static constexpr u32 kTextureSlots = 8;
  /// Program variants of a family: indices 0 to 31.
  static constexpr u32 kProgramVariants = 32;

  /// Slot 0 takes the material's primary texture (semantic 2).
  CShader();

  /// The semantic of `slot`; 0 for a slot above 7.
  virtual u32 GetTextureSemantic(u32 slot) const { return slot < kTextureSlots ? m_aeTextureSemantic[slot] : 0; }

  // --- OpenGL ES group (forwarded to the installed bodies) -------------------
  virtual void BuildProgramsGL();
  virtual void ReleaseProgramsGL();
  /// Sets the record's state, picks its variant and uses that program;
  /// false: do not draw.
  virtual bool BeginGL(CRenderCall& record);
  /// Undoes the record's state exceptions after the draw.
  virtual void EndGL(CRenderCall& record);
  /// Prepares a full-screen copy (copy shaders); false for other classes.
  virtual bool BeginCopyGL();
  virtual void EndCopyGL();
  /// Uses program `variant` (below kProgramVariants) with the record; false
  /// when the variant is out of range or has no program.
  virtual bool UseProgramGL(u32 variant, CRenderCall& record);

  /// Installs the OpenGL ES bodies (not owned; null removes them).
  static void SetBackEndGL(IShaderBackEnd* backEnd) { ms_pBackEndGL = backEnd; }
  static IShaderBackEnd* GetBackEndGL() { return ms_pBackEndGL; }

  // --- Metal group (forwarded to the installed bodies) ---------------------------
  virtual void BuildProgramsMetal();
  virtual void ReleaseProgramsMetal();
  virtual bool BeginMetal(CRenderCall& record);
  virtual void EndMetal(CRenderCall& record);
  virtual bool BeginCopyMetal();
  virtual void EndCopyMetal();
  virtual bool UseProgramMetal(u32 variant, CRenderCall& record);

  /// Installs the Metal bodies (not owned; null removes them).
  static void SetBackEndMetal(IShaderBackEnd* backEnd) { ms_pBackEndMetal = backEnd; }
  static IShaderBackEnd* GetBackEndMetal() { return ms_pBackEndMetal; }

  // --- Shared by both back ends -------------------------------------------------

  /// The program variant that fits a record: base 1 (lit) when RCF_LIT and
  /// m_bContextColors are set and the vertex format has normals; otherwise
  /// 3 for colour mode 1, 2 for colour mode 0 and 0 for the rest. Plus 16
  /// when texture slot 0 is empty, else plus 8 with RCF_UVANIM.
  static u32 GetProgramIndex(const CRenderCall& record);
  /// The model matrix the record is drawn with when RCF_SCALED or RCF_BEND
  /// is set: a copy of its own with the three axes multiplied by m_fScale
  /// (RCF_SCALED) and m_vBend added to the second axis's x and z
  /// (RCF_BEND). False, with `out` untouched, when neither flag is set.
  static bool GetDrawWorld(const CRenderCall& record, Matrix43& out);

  u32 m_aeTextureSemantic[kTextureSlots] = {};

 private:
  static IShaderBackEnd* ms_pBackEndGL;
  static IShaderBackEnd* ms_pBackEndMetal;
};

}  // namespace vost
