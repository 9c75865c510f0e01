#pragma once

// The game's Metal program objects and the bindings they and the programs
// without objects (AppStandaloneMETAL.h) are made of.
//
// A binding names one vertex attribute (SMetalAttrib) or one uniform
// (CMetalUniform, one class per value type) of the current Metal program
// and resolves the name by reflection once: an attribute to its index, a
// uniform to its byte offset in the program's uniform block. A draw then
// binds the record's vertex stream components to the indices and writes
// each value at its offset through the device's writers; a name the
// program does not declare resolves to -1 and is never written. Bindings
// of the programs without objects watch their program's created byte: they
// look themselves up again when the program was just created. Those inside
// program objects watch nothing: their object sets them up again.
//
// A CAppProgramMETAL drives one Metal program of the device's cache: its
// id, its two function names (at most 255 characters each; the fragment
// name is empty for a vertex-only program) and its bindings. Registration
// stores the names and makes the program; every use makes it current again,
// making it when the cache lacks it, and sets the bindings up once per
// program. The shader tables hold the objects through IAppProgram.
//
// Program ids are four characters in reading order (FourCC("aMAT")). The
// objects and bindings live for the process and own nothing; a draw
// allocates nothing. Main thread only.

#include "foundation/Color.h"
#include "foundation/Matrix.h"
#include "foundation/Object.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "shaders/AppProgram.h"

namespace vost {

class CRenderCall;
class CVertexStream;
class CWorldRenderEnv;

// --- Bindings ---------------------------------------------------------------------------

struct SMetalAttrib {
  SMetalAttrib() = default;
  /// Named from the start, watching a program's created byte (may be null).
  SMetalAttrib(const char* name, const u8* created) : m_pCreated(created), m_pszName(name) {}

  /// Takes the name, forgets the index and looks it up on the current
  /// program at once.
  void Setup(const char* name);
  /// Looks the index up again when the binding is dirty or its program was
  /// just created (without a name it stays -1); the index, or -1 when a
  /// look-up is due and no program is current.
  i32 Resolve();
  /// Binds component `component` of the stream (0 position, 1 normal, 2
  /// colour, 3 and 4 the texture sets, 11 bone indices, 12 bone weights) to
  /// the attribute; nothing without a stream or an index.
  void Bind(const CVertexStream* stream, u32 component, u32 flag);

  u8 m_bDirty = 1;
  const u8* m_pCreated = nullptr;
  const char* m_pszName = "";
  i32 m_iIndex = -1;
};

class CMetalUniform {
 public:
  CMetalUniform() = default;
  CMetalUniform(const char* name, const u8* created) : m_pCreated(created), m_pszName(name) {}

  /// Takes the name, forgets the offset and looks it up at once.
  void Setup(const char* name);
  /// True when the binding has an offset in the current program: a known
  /// one, or one looked up now because the binding is dirty or its program
  /// was just created. Without a current program it stays unresolved and
  /// tries again next time.
  bool Resolve();

  u8 m_bDirty = 1;
  const u8* m_pCreated = nullptr;
  const char* m_pszName = "";
  i32 m_iOffset = -1;
};

/// "ModelViewProjection", "mtxLightMap", "mtxShadowMap".
class CMetalUniformMatrix : public CMetalUniform {
 public:
  using CMetalUniform::CMetalUniform;
  void Set(const Mat44& matrix);
  /// The device's world x view x projection.
  void SetModelViewProjection();
};

/// Three floats.
class CMetalUniformVec3 : public CMetalUniform {
 public:
  using CMetalUniform::CMetalUniform;
  void Set(const Vec3& value);
  /// A point, a direction: taken into the current world matrix's frame.
  void SetPoint(const Vec3& point);
  void SetDirection(const Vec3& direction);
  void SetAttenuation(u32 light);
  /// Light `light`'s ambient, diffuse or specular colour times `colour`.
  void SetAmbient(u32 light, const Color4& colour);
  void SetDiffuse(u32 light, const Color4& colour);
  void SetSpecular(u32 light, const Color4& colour);
};

/// A Color4 (a, r, g, b), written r, g, b, a.
class CMetalUniformColor : public CMetalUniform {
 public:
  using CMetalUniform::CMetalUniform;
  void Set(const Color4& colour);
};

/// Four floats in order.
class CMetalUniformVec4 : public CMetalUniform {
 public:
  using CMetalUniform::CMetalUniform;
  void Set(const float (&values)[4]);
};

class CMetalUniformVec2 : public CMetalUniform {
 public:
  using CMetalUniform::CMetalUniform;
  void Set(const Vec2& value);
};

class CMetalUniformFloat : public CMetalUniform {
 public:
  using CMetalUniform::CMetalUniform;
  void Set(float value);
};

class CMetalUniformInt : public CMetalUniform {
 public:
  using CMetalUniform::CMetalUniform;
  void Set(i32 value);
};

/// `count` vectors of four floats.
class CMetalUniformVec4Array : public CMetalUniform {
 public:
  using CMetalUniform::CMetalUniform;
  void Set(u32 count, const float* values);
};

/// `count` bone matrices of three rows of four floats.
class CMetalUniformBones : public CMetalUniform {
 public:
  using CMetalUniform::CMetalUniform;
  void Set(const float* matrices, u32 count);
};

/// The bone palette of a skinned program: "mtx34Bone" and the per-vertex
/// "index" and "weight" attributes.
struct SMetalSkinBinding {
  /// The most bones one draw uploads.
  static constexpr u32 kMaxBones = 30;

  /// Names the three bindings and looks them up.
  void Setup();
  /// For a record owned by a poly shape: binds the bone attributes and
  /// uploads the palette rows of the record's bone list (SMaterialParams:
  /// first and last bone, and the bones it names). A range of up to 30
  /// bones goes straight from the palette; a longer one sends the bones the
  /// list names, in list order. A list of more than 30 bones, or a bone past
  /// the palette, uploads nothing (logged once).
  void Apply(const CRenderCall& record);

  CMetalUniformBones m_Bones;
  SMetalAttrib m_Index;
  SMetalAttrib m_Weight;
  u8 m_bReported = 0;
};

/// The bindings most programs share: position, normal, first UV set and
/// colour, the model-view-projection matrix, the viewer's position, the
/// lighting of the render environment with its light and shadow maps, and
/// the record's colour.
struct SAppProgramCommon {
  void Setup();
  /// Binds the attributes and the textures (unit 0 the record's slot 0, 1
  /// the shadow map, 2 the light map, 3 the light projector's texture) and
  /// writes the uniforms. False, with nothing done, when the record has no
  /// viewer matrix (m_pAuxMatrix1) or there is no device.
  bool Apply(CWorldRenderEnv& env, CRenderCall& record);

  SMetalAttrib m_Position;
  SMetalAttrib m_Normal;
  SMetalAttrib m_UV0;
  SMetalAttrib m_Color;
  CMetalUniformMatrix m_ModelViewProjection;
  CMetalUniformVec3 m_ViewPos;
  CMetalUniformMatrix m_MtxLightMap;
  CMetalUniformVec3 m_LightNormal;
  CMetalUniformColor m_ColLight;
  CMetalUniformColor m_ColColor;
  CMetalUniformMatrix m_MtxShadowMap;
  CMetalUniformColor m_ColShadowMap;
};

// --- Program objects -------------------------------------------------------------------

class CAppProgramMETAL : public IObject, public IAppProgram {
 public:
  /// The size of a function-name field, terminator included.
  static constexpr u32 kNameSize = 256;

  /// Stores the id and the two names (null or empty `fragmentFunction`: a
  /// vertex-only program), asks the device's cache to make the program
  /// under the id (an id it holds keeps its program) and marks the bindings
  /// for setup. A name that does not fit is refused and logged: the field
  /// stays empty and no program is made from it.
  void Register(u32 id, const char* vertexFunction, const char* fragmentFunction);
  /// Makes the program current, making it when the cache lacks it, and sets
  /// the bindings up when they need it. False without a device, before
  /// registration, when the program cannot be made (it is tried again next
  /// time) or when the setup fails.
  bool EnsureProgram();
  bool UseAndApply(CASInstanceEnv& instance, CWorldRenderEnv& env, CRenderCall& record) {
    return EnsureProgram() && Apply(instance, env, record);
  }
  bool EnsureLoadedAndApply(CASInstanceEnv& instance, CWorldRenderEnv& env, CRenderCall& record) override {
    return UseAndApply(instance, env, record);
  }

  /// Names every binding of the class and resolves it on the current
  /// program; true on success.
  virtual bool SetupBindings() = 0;

  u32 GetId() const { return m_uId; }
  const char* GetVertexFunction() const { return m_acVertex; }
  const char* GetFragmentFunction() const { return m_acFragment; }
  bool NeedsSetup() const { return m_bNeedsSetup != 0; }

 private:
  /// Makes the program from the stored names under the stored id.
  void Build();

  char m_acVertex[kNameSize] = {};
  char m_acFragment[kNameSize] = {};
  u32 m_uId = 0;
  u8 m_bNeedsSetup = 1;
};

}  // namespace vost
