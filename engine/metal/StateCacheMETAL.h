#pragma once

// The Metal state objects the device makes once and keeps for the life of
// the process:
//
// - CStateCacheMETAL: 8192 depth-stencil states by their 13-bit key and 16
//   sampler states by their texture-flag index, each made on first request;
// - CPipelineStateList: one program's render pipeline states by pipeline
//   key, in build order, searched from where the last search matched so
//   that repeated draws with one key find it at the first comparison. A key
//   Metal refused is kept with a nil state, so it is not built again.
//
// Main thread only.
//
// Internal to the metal library: the Metal device's state-object caches.

#include "foundation/Array.h"
#include "foundation/Types.h"
#include "metal/MetalInterface.h"

namespace vost {

class CStateCacheMETAL {
 public:
  static constexpr u32 kDepthStencilStates = 8192;
  static constexpr u32 kSamplerStates = 16;

  /// The state for (depth write, compare, stencil compare, pass, fail).
  MetalHandle GetDepthStencilState(IMetalDevice& device, bool depthWrite, u64 compare, u64 stencilCompare,
                                   u64 passOperation, u64 failOperation);
  /// The state for texture flags 0x1, 0x2, 0x4 and 0x10; other bits are ignored.
  MetalHandle GetSamplerState(IMetalDevice& device, u32 textureFlags);

 private:
  MetalHandle m_ahDepthStencil[kDepthStencilStates] = {};
  MetalHandle m_ahSamplers[kSamplerStates] = {};
};

class CPipelineStateList {
 public:
  /// The state for `key`, built from the key's description, the
  /// program's two functions and the draw's vertex descriptor (none: no
  /// attributes) on first request. Nil when Metal refused it (then or
  /// earlier); when this call built it and Metal refused, `refusal` (may be
  /// null) gets why.
  MetalHandle GetPipelineState(IMetalDevice& device, u64 key, MetalHandle vertexFunction = 0,
                               MetalHandle fragmentFunction = 0, const SMetalVertexDescriptor* vertex = nullptr,
                               SMetalError* refusal = nullptr);
  u32 GetCount() const { return m_States.GetCount(); }

 private:
  struct SEntry {
    u64 m_uKey;
    MetalHandle m_hState;
  };
  TArray<SEntry> m_States;
  u32 m_uLastHit = 0;
};

}  // namespace vost
