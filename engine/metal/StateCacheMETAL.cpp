/*
 * Hands out Metal state objects, building one through the device only when its key has no stored
 * state. Fixed arrays serve depth-stencil and sampler states; a growing list serves pipelines.
 */
#include "metal/StateCacheMETAL.h"

#include "metal/StateKeysMETAL.h"

#include <cstdio>

namespace vost {

MetalHandle CStateCacheMETAL::GetDepthStencilState(IMetalDevice& device, bool depthWrite, u64 compare,
                                                   u64 stencilCompare, u64 passOperation, u64 failOperation) {
  const u32 key = MakeDepthStencilKey(depthWrite, compare, stencilCompare, passOperation, failOperation);
  // The key has 1 + 4 * 3 = 13 bits and so stays below 8192. A zero result is asked for again next
  // time.
  MetalHandle& state = m_ahDepthStencil[key];
  if (state == 0) state = device.NewDepthStencilState(DecodeDepthStencilKey(key));
  return state;
}

MetalHandle CStateCacheMETAL::GetSamplerState(IMetalDevice& device, u32 textureFlags) {
  // Flags 0x14 give index 4 | 8 = 12.
  MetalHandle& state = m_ahSamplers[SamplerIndex(textureFlags)];
  if (state == 0) state = device.NewSamplerState(SamplerDescFromFlags(textureFlags));
  return state;
}

MetalHandle CPipelineStateList::GetPipelineState(IMetalDevice& device, u64 key, MetalHandle vertexFunction,
                                                 MetalHandle fragmentFunction, const SMetalVertexDescriptor* vertex,
                                                 SMetalError* refusal) {
  const u32 count = m_States.GetCount();
  for (u32 step = 0; step < count; ++step) {
    // With three entries and a last hit of 2 the order is 2, 0, 1; an empty list skips the loop.
    const u32 position = (m_uLastHit + step) % count;
    if (m_States[position].m_uKey == key) {
      m_uLastHit = position;
      return m_States[position].m_hState;
    }
  }
  // A hit ignores the functions and vertex layout passed in, so equal keys must mean equal ones.
  SMetalPipelineDesc desc = DecodePipelineKey(key);
  desc.m_hVertexFunction = vertexFunction;
  desc.m_hFragmentFunction = fragmentFunction;
  if (vertex) desc.m_Vertex = *vertex;
  SMetalError error;
  const MetalHandle state = device.NewRenderPipelineState(desc, &error);
  if (refusal && state == 0) {
    *refusal = error;
    // A refusal is reported even when Metal says nothing of why.
    if (!refusal->IsSet()) std::snprintf(refusal->m_acDescription, sizeof refusal->m_acDescription, "no reason given");
  }
  // When the list cannot grow the state is still used for this draw; it is
  // asked for again next time.
  m_States.Append(SEntry{key, state});
  return state;
}

}  // namespace vost
