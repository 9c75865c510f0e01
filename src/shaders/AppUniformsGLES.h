#pragma once

// The game's binding objects on OpenGL ES, beside the engine's kinds
// (gles/ShaderUniformGLES.h): a plain uniform without a cache, a float and a
// four-float colour that are sent only when they change; the bone palette
// binding of the skinned programs; and the holder of a standalone program,
// one that the game's shaders select by id in the device's program cache and
// feed with bindings of their own instead of a program object.
//
// Locations are looked up on the current program, once per load of it; a
// binding without a name resolves to nothing and sends nothing. The objects
// live as long as the program objects or the standalone sets that embed
// them and own nothing. Main thread only.

#include "foundation/Color.h"
#include "foundation/Types.h"
#include "gles/ShaderUniformGLES.h"

namespace vost {

class CRenderCall;

/// No cached value: sent on every call.
class CAppUniform : public CShaderUniform {
 public:
  using CShaderUniform::CShaderUniform;
  /// `count` four-float vectors.
  void Set4fv(u32 count, const float* values);

 private:
  void Reset() override {}
};

class CAppUniformFloat : public CShaderUniform {
 public:
  using CShaderUniform::CShaderUniform;
  void Set(float value);

 private:
  void Reset() override { m_fValue = -1.0f; }
  float m_fValue = -1.0f;
};

/// A Color4 (alpha, red, green, blue), sent as red, green, blue, alpha.
class CAppUniformVec4 : public CShaderUniform {
 public:
  using CShaderUniform::CShaderUniform;
  void Set(const Color4& value);

 private:
  /// Alpha 1, red, green and blue 0.
  void Reset() override { m_Value = {1, 0, 0, 0}; }
  Color4 m_Value{1, 0, 0, 0};
};

/// The bone palette of a skinned program: three rows of four floats per
/// bone ("u_mtx34Skin"), the bone indices ("attribIndex", four unsigned
/// bytes) and weights ("attribWeight", normalised bytes) per vertex.
struct SAppSkinBindingGLES {
  /// The most bones one draw uploads.
  static constexpr u32 kMaxBones = 30;

  /// Names the three bindings (looked up again on the current program at
  /// their next use), or none with `named` false.
  void Name(bool named);
  /// For a record owned by a poly shape: binds the bone attributes and
  /// uploads the palette rows of the record's bone list (its
  /// SMaterialParams: first and last bone, and the bones it names). A range
  /// of up to 30 bones goes straight from the palette; a longer one sends
  /// the bones the list names, in list order. A list of more than 30 bones
  /// or a bone past the palette skips the upload (logged once). Always
  /// true.
  bool Upload(const CRenderCall& record);

  CAppUniform m_Skin{nullptr, nullptr};
  CShaderAttrib m_Index{nullptr, nullptr};
  CShaderAttrib m_Weight{nullptr, nullptr};
  u8 m_bReported = 0;
};

/// A standalone program: its id, its two source files and the byte its
/// bindings watch as their reload flag.
struct SAppStandaloneProgram {
  SAppStandaloneProgram(u32 id, const char* vertexFile, const char* fragmentFile)
      : m_uId(id), m_pszVertex(vertexFile), m_pszFragment(fragmentFile) {}

  /// Makes the program current, loading it when the cache lacks it (the
  /// bindings then look themselves up again); false when it cannot be
  /// built, with the current program left as it was.
  bool Ensure();
  /// Loads it into the cache, reporting errors the first time only.
  void Load();
  /// The next Ensure counts as a reload although the cache holds the id: a
  /// new device's cache may have built it behind the bindings' backs.
  void MarkStale() { m_bStale = 1; }

  u32 m_uId;
  const char* m_pszVertex;
  const char* m_pszFragment;
  /// A load was attempted before.
  u8 m_bLoadedOnce = 0;
  /// The last Ensure had to load the program.
  u8 m_bReloaded = 0;
  u8 m_bStale = 1;
};

}  // namespace vost
