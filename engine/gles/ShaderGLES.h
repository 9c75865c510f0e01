#pragma once

// CShaderBackEndGLES: the OpenGL ES bodies of the engine's shader classes
// (CShader, CShaderDepth, CShaderEnvMap, CShaderLightMap, CShaderCopy and
// CShaderGaussianBlur), installed by the device's Init. It keeps the
// process-wide program tables whose binders (ProgramBinderGLES.h) every
// shader instance shares, turns a record's flags into GL state through the
// deferred state layer, picks the record's program by its 5-bit index, and
// draws the full-screen copies and blurs with the named programs 'COPY' and
// 'GAUS'; 'EMRP' serves the multiplying environment map.
//
// A binder whose program failed to build, or a named program that cannot be
// built, refuses the draw (and says so once in the log) rather than drawing
// with whatever program is current.
//
// Owns the binders of its tables (made by the build operations, deleted by
// the release operations); the programs stay with the device's cache. Main
// thread only.
//
// The device's Init installs the back end; the game's tests ask it for the
// built-in tables' binders.

#include "foundation/Types.h"
#include "render/ShaderBackEnd.h"

namespace vost {

class CProgramBinderGLES;
class CShaderCopy;
class CShaderEnvMap;
class CShaderGaussianBlur;

class CShaderBackEndGLES final : public IShaderBackEnd {
 public:
  /// Program ids, most significant character first.
  static constexpr u32 kProgramBlur = 0x47415553;    // 'GAUS'
  static constexpr u32 kProgramCopy = 0x434F5059;    // 'COPY'
  static constexpr u32 kProgramEnvMap = 0x454D5250;  // 'EMRP'
  static constexpr u32 kTableSize = 32;

  static CShaderBackEndGLES& Get();

  void BuildPrograms(CShader& shader) override;
  void ReleasePrograms(CShader& shader) override;
  bool Begin(CShader& shader, CRenderCall& record) override;
  void End(CShader& shader, CRenderCall& record) override;
  bool BeginCopy(CShader& shader) override;
  void EndCopy(CShader& shader) override;
  bool UseProgram(CShader& shader, u32 variant, CRenderCall& record) override;

  /// Colour mask, depth test and writes, culling, and the bent or scaled
  /// world matrix of a record.
  static void ApplyBaseState(const CRenderCall& record);
  /// Blending by the record's blend word (off for words outside 1..9 or
  /// without RCF_TRANSPARENT).
  static void ApplyBlendMode(const CRenderCall& record);
  /// The default table's entry `index` applied to the record; false for an
  /// index past the table, an empty entry or a binder without program.
  static bool ApplyDefault(u32 index, const CRenderCall& record);

  /// Makes a named program current, loading it when the cache lacks it
  /// (its set's uniforms then look themselves up again); false when it
  /// cannot be built.
  static bool UseCopyProgram();
  static bool UseBlurProgram();
  static bool UseEnvMapProgram();

  /// The binder of a table entry (tests); null when empty.
  static CProgramBinderGLES* GetDefaultBinder(u32 index);
  static CProgramBinderGLES* GetLightMapBinder(u32 index);

 private:
  CShaderBackEndGLES() = default;
};

}  // namespace vost
