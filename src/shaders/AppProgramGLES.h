#pragma once

// The game's OpenGL ES program objects. Each CAppProgramGLES drives one GL
// program of the device's program cache: it remembers its id and its two
// source files, loads the program again on its next use once the cache has
// let it go (the device's ReloadShaders empties the cache), names its
// bindings when a load succeeds and then applies a draw: attributes,
// textures and the uniforms its class binds, each sent only when it
// changed. The shader tables hold them through IAppProgram.
//
// Program ids are four characters in reading order (FourCC: the first
// character in the lowest byte, "aMAT" is 0x54414D61), unlike the engine's
// own program ids, which are most-significant-first ('GAUS').
//
// A program that cannot be built keeps its bindings without names: its
// draws bind and send nothing and go on with whatever program is current;
// it is tried again on every draw, its errors reported the first time only.
// The objects are made on first use (AppProgramSetGLES.h) and live for the
// process; they own nothing. Main thread only.

#include "foundation/Object.h"
#include "foundation/Types.h"
#include "gles/ShaderUniformGLES.h"
#include "shaders/AppProgram.h"
#include "shaders/AppUniformsGLES.h"

namespace vost {

class CASInstanceEnv;
class CRenderCall;
class CWorldRenderEnv;

class CAppProgramGLES : public IObject, public IAppProgram {
 public:
  /// The size of a file-name field, terminator included.
  static constexpr u32 kNameSize = 256;
  /// Load's id that keeps the stored one.
  static constexpr u32 kKeepId = 0xFFFFFFFF;

  /// Stores the id (unless kKeepId) and each name given (null keeps the
  /// stored one; a name that does not fit is refused and logged, and
  /// nothing is loaded), loads the program into the cache and makes it
  /// current. Errors are reported on the first load only.
  void Load(u32 id, const char* vertexFile, const char* fragmentFile);
  /// Makes the program current, loading it again when the cache lacks it,
  /// and names the bindings after a load. False without a device or when
  /// the bindings cannot be named; true otherwise, also when the program
  /// could not be built.
  bool EnsureLoaded();
  bool EnsureLoadedAndApply(CASInstanceEnv& instance, CWorldRenderEnv& env, CRenderCall& record) override;

  /// Names every binding of the class and looks the names up on the
  /// current program; false when no program is current.
  virtual bool ResolveLocations();

  u32 GetId() const { return m_uId; }
  const char* GetVertexFile() const { return m_acVertex; }
  const char* GetFragmentFile() const { return m_acFragment; }

 protected:
  /// Gives every binding its name, or none with `named` false.
  virtual void NameBindings(bool named) = 0;

 private:
  /// Load's checks and stores; false (logged) when a name does not fit.
  bool Store(u32 id, const char* vertexFile, const char* fragmentFile);
  /// Copies `name` into `field` when it fits; false (logged) when not.
  static bool CopyName(char (&field)[kNameSize], const char* name);

  char m_acVertex[kNameSize] = {};
  char m_acFragment[kNameSize] = {};
  u32 m_uId = 0;
  u8 m_bLoadedOnce = 0;
  u8 m_bNeedsResolve = 1;
};

/// The bindings most programs share: position, normal, first UV set and
/// colour, the model-view-projection matrix, the lighting of the render
/// environment with its shadow and light maps, the spot-light texture, the
/// record's colour and the viewer's position.
struct SAppProgramCommonGLES {
  void Name(bool named);
  /// False only when the record has no viewer matrix (m_pAuxMatrix1).
  bool Apply(CWorldRenderEnv& env, CRenderCall& record);

  CShaderAttrib m_Pos{nullptr, nullptr};
  CShaderAttrib m_Normal{nullptr, nullptr};
  CShaderAttrib m_UV0{nullptr, nullptr};
  CShaderAttrib m_Color{nullptr, nullptr};
  CShaderUniformMatrix m_ModelViewProjection{nullptr, nullptr};
  CShaderUniformSampler m_Texture0{nullptr, nullptr};
  CShaderUniformSampler m_TexLightMap{nullptr, nullptr};
  CShaderUniformMatrix m_MtxLightMap{nullptr, nullptr};
  CShaderUniformVec3 m_LightNormal{nullptr, nullptr};
  CAppUniformVec4 m_ColLight{nullptr, nullptr};
  CShaderUniformSampler m_TexShadowMap{nullptr, nullptr};
  CShaderUniformMatrix m_MtxShadowMap{nullptr, nullptr};
  CAppUniformVec4 m_ColShadowMap{nullptr, nullptr};
  CShaderUniformSampler m_TexSpotLight{nullptr, nullptr};
  CAppUniformVec4 m_ColColor{nullptr, nullptr};
  CShaderUniformVec3 m_ViewPos{nullptr, nullptr};
};

/// Texture matrices move by this much or more before they are sent again.
inline constexpr float kAppMatrixTolerance = 0.0001f;

}  // namespace vost
