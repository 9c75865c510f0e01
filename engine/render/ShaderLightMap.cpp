/*
 * Defines the type record only; behaviour comes from CShader.
 */
#include "render/ShaderLightMap.h"

namespace vost {

VOST_DEFINE_RTTI(CShaderLightMap, "CShaderLightMap", CShader);

}  // namespace vost
