/*
 * Stores the mode and sets slot 1's semantic; slot 0 keeps the base's.
 */
#include "render/ShaderEnvMap.h"

namespace vost {

VOST_DEFINE_RTTI(CShaderEnvMap, "CShaderEnvMap", CShader);

CShaderEnvMap::CShaderEnvMap(u32 mode) : m_eEnvMode(mode) { m_aeTextureSemantic[1] = 1; }

}  // namespace vost
