/*
 * Registers the copy shaders' type records and prepares the embedded draw record.
 */
#include "render/ShaderCopy.h"

namespace vost {

VOST_DEFINE_RTTI(CShaderCopy, "CShaderCopy", CShader);
VOST_DEFINE_RTTI(CShaderCopyRadialBlur, "CShaderCopyRadialBlur", CShaderCopy);

CShaderCopy::CShaderCopy(u32 blendMode) {
  // Assigned, not or-ed: any flags the record started with are dropped.
  m_Call.m_uFlags = RCF_TRANSPARENT;
  m_Call.m_eBlendMode = blendMode;
}

}  // namespace vost
