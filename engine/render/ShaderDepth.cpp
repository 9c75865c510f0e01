/*
 * Decides, per back end, which records the depth-only shader draws, judging by the record's flags,
 * blend mode and pass mask.
 */
#include "render/ShaderDepth.h"

#include "render/RenderCall.h"

namespace vost {

VOST_DEFINE_RTTI(CShaderDepth, "CShaderDepth", CShader);

CShaderDepth::CShaderDepth() { m_aeTextureSemantic[0] = 0; }

bool CShaderDepth::AcceptsGL(const CRenderCall& record) {
  // A transparent record with blend mode 0 passes here but fails AcceptsMetal.
  return !((record.m_uFlags & RCF_TRANSPARENT) && record.m_eBlendMode != 0 && record.m_uPassMask == kNoDepthPassMask);
}

bool CShaderDepth::AcceptsMetal(const CRenderCall& record) {
  return !(record.m_uFlags & RCF_TRANSPARENT) && record.m_eBlendMode == 0 && record.m_uPassMask != kNoDepthPassMask;
}

}  // namespace vost
