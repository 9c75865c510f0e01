#pragma once

// Uniform and attribute objects: process-wide stand-ins for one named
// uniform or vertex attribute of a named program (the blur, copy and
// environment-map programs, and the game's own shaders). Each looks its
// location up lazily on the current program, and again, with its cached
// value forgotten, whenever its set's program-changed flag says the program
// was (re)loaded; the kinds send their value only when it changed for the
// program. Their uses come after the owning program was made current.
//
// Objects and flags live for the whole process and own nothing. Main thread
// only.

#include "foundation/Matrix.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"

namespace vost {

class CVertexStream;

class CShaderUniform {
 public:
  /// `programChanged` is the set's flag (not owned, may be null).
  CShaderUniform(const char* name, u8* programChanged) : m_pProgramChanged(programChanged), m_pszName(name) {}
  virtual ~CShaderUniform() = default;

  /// True when the uniform has a location on the current program. Resets
  /// the cached value after a program change or while the location is
  /// unknown, and looks the location up after a change or the first time
  /// (nothing while no program is current: it tries again next time).
  virtual bool Resolve();
  i32 GetLocation() const { return m_iLocation; }
  /// Gives the uniform a name (null: none, nothing resolves): its location
  /// is looked up and its cached value forgotten at the next use. For
  /// uniforms named only once their program has loaded.
  void Rename(const char* name) {
    m_pszName = name;
    m_iLocation = -1;
    m_bNeedsLookup = 1;
  }

 protected:
  virtual void Reset() = 0;
  bool ProgramChanged() const { return m_pProgramChanged && *m_pProgramChanged; }

  u8 m_bNeedsLookup = 1;
  u8* m_pProgramChanged;
  const char* m_pszName;
  i32 m_iLocation = -1;
};

/// The device's model-view-projection matrix.
class CShaderUniformMatrix : public CShaderUniform {
 public:
  using CShaderUniform::CShaderUniform;
  void Set();
  /// Any other matrix (the engine's row-vector order), sent after a program
  /// change or when an element moved by `tolerance` or more from the value
  /// sent last.
  void Set(const Mat44& matrix, float tolerance);

 private:
  void Reset() override;
  float m_afValue[16] = {};
};

/// A world-space point or direction, sent in object space.
class CShaderUniformVec3 : public CShaderUniform {
 public:
  using CShaderUniform::CShaderUniform;
  void SetPoint(const Vec3& point);
  void SetDirection(const Vec3& direction);
  /// The value as it is, sent when it changed.
  void Set(const Vec3& value);

 private:
  void Reset() override;
  float m_afValue[3] = {};
};

class CShaderUniformVec2 : public CShaderUniform {
 public:
  using CShaderUniform::CShaderUniform;
  void Set(const Vec2& value);

 private:
  void Reset() override { m_vValue = {0, 0}; }
  Vec2 m_vValue{0, 0};
};

class CShaderUniformInt : public CShaderUniform {
 public:
  using CShaderUniform::CShaderUniform;
  void Set(i32 value);

 private:
  void Reset() override { m_iValue = 0; }
  i32 m_iValue = 0;
};

/// A sampler's texture unit; -1 until sent, so the first use always sends.
class CShaderUniformSampler : public CShaderUniform {
 public:
  using CShaderUniform::CShaderUniform;
  void Set(i32 unit);

 private:
  void Reset() override { m_iUnit = -1; }
  i32 m_iUnit = -1;
};

/// Sent every time.
class CShaderUniformFloatArray : public CShaderUniform {
 public:
  using CShaderUniform::CShaderUniform;
  void Set(u32 count, const float* values);

 private:
  void Reset() override {}
};

class CShaderAttrib {
 public:
  CShaderAttrib(const char* name, u8* programChanged) : m_pProgramChanged(programChanged), m_pszName(name) {}
  /// Makes attribute `kind` of `stream` the input at this attribute's
  /// location on the current program; nothing when the program lacks it.
  void Bind(const CVertexStream& stream, u32 kind, bool normalised);
  /// Looks the location up on the current program when it must; true when
  /// the program has the attribute.
  bool Resolve();
  i32 GetLocation() const { return m_iLocation; }
  /// As CShaderUniform::Rename.
  void Rename(const char* name) {
    m_pszName = name;
    m_iLocation = -1;
    m_bNeedsLookup = 1;
  }

 private:
  u8 m_bNeedsLookup = 1;
  u8* m_pProgramChanged;
  const char* m_pszName;
  i32 m_iLocation = -1;
};

// --- The named programs' sets ------------------------------------------------------------

/// 'GAUS'.
struct SBlurUniformsGLES {
  u8 m_bProgramChanged = 0;
  /// Set when a program of this id may have been built behind the set's
  /// back (a device's build); its next use then counts as a change.
  u8 m_bStale = 1;
  CShaderUniformSampler m_Texture0{"u_texture0", &m_bProgramChanged};
  CShaderUniformInt m_Radius{"u_radius", &m_bProgramChanged};
  CShaderUniformVec2 m_InvTextureDims{"u_vecInvTextureDims", &m_bProgramChanged};
  CShaderUniformFloatArray m_Weights{"u_aWeights", &m_bProgramChanged};
};

/// 'COPY'.
struct SCopyUniformsGLES {
  u8 m_bProgramChanged = 0;
  /// Set when a program of this id may have been built behind the set's
  /// back (a device's build); its next use then counts as a change.
  u8 m_bStale = 1;
  CShaderUniformSampler m_Texture0{"u_texture0", &m_bProgramChanged};
};

/// 'EMRP'.
struct SEnvMapUniformsGLES {
  u8 m_bProgramChanged = 0;
  /// Set when a program of this id may have been built behind the set's
  /// back (a device's build); its next use then counts as a change.
  u8 m_bStale = 1;
  CShaderUniformMatrix m_ModelViewProjection{"u_ModelViewProjection", &m_bProgramChanged};
  CShaderUniformSampler m_Texture0{"u_texture0", &m_bProgramChanged};
  CShaderUniformSampler m_Texture1{"u_texture1", &m_bProgramChanged};
  CShaderUniformSampler m_Texture2{"u_texture2", &m_bProgramChanged};
  CShaderUniformVec3 m_ViewPos{"u_v3ViewPos", &m_bProgramChanged};
  CShaderUniformVec3 m_ViewUp{"u_v3ViewUp", &m_bProgramChanged};
  CShaderUniformVec3 m_ViewLeft{"u_v3ViewLeft", &m_bProgramChanged};
  CShaderAttrib m_Position{"attribPos", &m_bProgramChanged};
  CShaderAttrib m_UV0{"attribUV0", &m_bProgramChanged};
  CShaderAttrib m_Normal{"attribNormal", &m_bProgramChanged};
};

SBlurUniformsGLES& GetBlurUniformsGLES();
SCopyUniformsGLES& GetCopyUniformsGLES();
SEnvMapUniformsGLES& GetEnvMapUniformsGLES();

}  // namespace vost
