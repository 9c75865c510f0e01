#include "platform/linux/RecordingMetal.h"

namespace vost {

// Each kind of state numbers its own handles from 1; a description that
// cannot be kept answers nil, as a failed make would.
MetalHandle CRecordingMetal::NewDepthStencilState(const SMetalDepthStencilDesc& desc) {
  return m_DepthStencil.Append(desc) ? m_DepthStencil.GetCount() : 0;
}

MetalHandle CRecordingMetal::NewSamplerState(const SMetalSamplerDesc& desc) {
  return m_Samplers.Append(desc) ? m_Samplers.GetCount() : 0;
}

MetalHandle CRecordingMetal::NewRenderPipelineState(const SMetalPipelineDesc& desc) {
  if (!m_Pipelines.Append(desc)) return 0;
  return m_bRefusePipelines ? 0 : m_Pipelines.GetCount();
}

void CRecordingMetal::Record(EMetalCommand kind, u64 a, u64 b, u64 c, u64 d, u64 e) {
  m_Commands.Append(SMetalCommand{kind, {a, b, c, d, e}});
}

u32 CRecordingMetal::CountCommands(EMetalCommand kind) const {
  u32 count = 0;
  for (const SMetalCommand& command : m_Commands) count += command.m_eKind == kind ? 1 : 0;
  return count;
}

}  // namespace vost
