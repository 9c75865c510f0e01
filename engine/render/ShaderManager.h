#pragma once

// CShaderManager: maps the shader type numbers that materials store to shader
// objects. The engine's built-in manager (made by the renderer's static
// initialisation, destroyed at exit) is installed until the game installs a
// manager of its own, derived from this one; records and materials resolve
// type numbers through whichever is installed.
//
// The manager holds its shaders by value; they live as long as it does and
// outlive the render devices, which build every type's programs when they
// start and release them when they end. Main thread only.

#include "foundation/Types.h"
#include "render/Shader.h"
#include "render/ShaderDepth.h"
#include "render/ShaderEnvMap.h"
#include "render/ShaderGaussianBlur.h"
#include "render/ShaderLightMap.h"

namespace vost {

class CShaderManager {
 public:
  /// The engine's shader type numbers.
  enum EShaderType : u32 {
    kTypeDefault = 0,
    kTypeReskinnable0 = 1,
    kTypeEnvMap = 3,
    kTypeEnvMapAdditive = 4,
    kTypeEnvMapMultiply = 5,
    kTypeEnvMapBlend = 6,
    kTypeLightMap = 9,
    kTypeDepth = 13,
    kTypeBlur = 14,
    kTypeCount = 15,
  };

  CShaderManager();
  virtual ~CShaderManager() = default;
  CShaderManager(const CShaderManager&) = delete;
  CShaderManager& operator=(const CShaderManager&) = delete;

  /// 15.
  virtual u32 GetTypeCount() { return kTypeCount; }
  /// The type unchanged.
  virtual u32 MapType(u32 type) { return type; }
  /// The type's name; "INVALID" for numbers without one (14 among them,
  /// although it has a shader).
  virtual const char* GetTypeName(u32 type);
  /// The type's shader; the default shader for every number without one.
  virtual CShader* GetShaderByType(u32 type);

  /// The installed manager (never null).
  static CShaderManager* Get();
  /// Installs `manager`; null installs the built-in manager again. The
  /// caller keeps ownership and keeps it alive while installed.
  static void Set(CShaderManager* manager);
  /// The installed manager's GetTypeCount and GetShaderByType. GetShader may
  /// be called from any static initialiser: while the built-in manager is
  /// installed it answers without calling into it.
  static u32 GetShaderTypeCount() { return Get()->GetTypeCount(); }
  static CShader* GetShader(u32 type);
  /// Calls f(shader) with the shader of every type of the installed manager,
  /// as the render devices build and release their programs. Types without a
  /// shader of their own answer the default one, which then hears the call
  /// again: the shaders' build and release are made for that.
  template <typename F>
  static void ForEachShader(F f) {
    const u32 types = GetShaderTypeCount();
    for (u32 type = 0; type < types; ++type) {
      if (CShader* shader = GetShader(type)) f(*shader);
    }
  }

  CShader m_Default;
  /// Slot 0 takes the cull context's reskin texture 0, 1, 2 or 3; only the
  /// first has a type number.
  CShader m_aReskinnable[4];
  CShaderEnvMap m_EnvMap{CShaderEnvMap::kEnvReplace};
  CShaderEnvMap m_EnvMapAdditive{CShaderEnvMap::kEnvAdd};
  CShaderEnvMap m_EnvMapMultiply{CShaderEnvMap::kEnvMultiply};
  CShaderEnvMap m_EnvMapBlend{CShaderEnvMap::kEnvBlend};
  CShaderLightMap m_LightMap;
  CShaderDepth m_Depth;
  CShaderGaussianBlur m_Blur{0};

 private:
  /// The member for `type`: only addresses are taken, so it works before the
  /// object's construction has finished.
  CShader* EngineShader(u32 type);

  static CShaderManager* ms_pInstalled;
};

}  // namespace vost
