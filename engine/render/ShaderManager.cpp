#include "render/ShaderManager.h"

namespace vost {

namespace {

// Constructed by this file's static initialisation. The copy shaders inside it
// embed draw records whose constructors ask for the default shader while it
// is being built, and records elsewhere may be made before it: GetShader
// answers for it without a virtual call (see EngineShader).
CShaderManager s_BuiltInManager;

}  // namespace

CShaderManager* CShaderManager::ms_pInstalled = &s_BuiltInManager;

CShaderManager::CShaderManager() {
  for (u32 i = 0; i < 4; ++i) m_aReskinnable[i].m_aeTextureSemantic[0] = 22 + i;
}

CShaderManager* CShaderManager::Get() { return ms_pInstalled; }

void CShaderManager::Set(CShaderManager* manager) { ms_pInstalled = manager ? manager : &s_BuiltInManager; }

const char* CShaderManager::GetTypeName(u32 type) {
  switch (type) {
    case kTypeDefault:
      return "Default";
    case kTypeReskinnable0:
      return "Reskinnable (Slot 0)";
    case kTypeEnvMap:
      return "EnvMap";
    case kTypeEnvMapAdditive:
      return "EnvMap Additive";
    case kTypeEnvMapMultiply:
      return "EnvMap Multiply";
    case kTypeEnvMapBlend:
      return "EnvMap Blend";
    case kTypeLightMap:
      return "Receive LightMap";
    case kTypeDepth:
      return "Depth only (DO NOT USE)";
    default:
      return "INVALID";
  }
}

CShader* CShaderManager::GetShader(u32 type) {
  CShaderManager* manager = Get();
  if (manager == &s_BuiltInManager) return s_BuiltInManager.EngineShader(type);
  return manager->GetShaderByType(type);
}

CShader* CShaderManager::GetShaderByType(u32 type) { return EngineShader(type); }

CShader* CShaderManager::EngineShader(u32 type) {
  switch (type) {
    case kTypeReskinnable0:
      return &m_aReskinnable[0];
    case kTypeEnvMap:
      return &m_EnvMap;
    case kTypeEnvMapAdditive:
      return &m_EnvMapAdditive;
    case kTypeEnvMapMultiply:
      return &m_EnvMapMultiply;
    case kTypeEnvMapBlend:
      return &m_EnvMapBlend;
    case kTypeLightMap:
      return &m_LightMap;
    case kTypeDepth:
      return &m_Depth;
    case kTypeBlur:
      return &m_Blur;
    default:
      return &m_Default;
  }
}

}  // namespace vost
