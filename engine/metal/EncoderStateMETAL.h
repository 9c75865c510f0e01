#pragma once

// CEncoderState: what has been sent to the current render command encoder,
// so that a value equal to the one the encoder already has is not sent
// again. Every new encoder starts from Reset: nothing bound, so the first
// draw sends everything. It also holds the blend mode, blending flag and
// colour write mask that the next pipeline key is built from. The values
// the draws want are SDrawStateMETAL's (DrawStateMETAL.h).
//
// Main thread only, like all of the device.
//
// Internal to the metal library: the Metal device's own state filter.

#include "foundation/Types.h"
#include "metal/DrawStateMETAL.h"
#include "metal/MetalInterface.h"

namespace vost {

class CMETALProgram;

inline constexpr u32 kMetalTextureUnits = 8;
/// No blend mode: source one, destination zero.
inline constexpr u32 kBlendModeNone = 10;

class CEncoderState {
 public:
  CEncoderState() { Reset(); }

  /// A new encoder: nothing bound, blending off with mode 10, write mask red,
  /// green and blue. The sampler cache is not part of it.
  void Reset();

  // --- Blending and masks (read by the pipeline key) -----------------------------

  /// Stores the blend mode and the blending flag. A mode whose shared blend
  /// table entry turns depth writes off (additive) clears the wanted depth
  /// write.
  void SetModeWord(bool blending, u32 mode, SDrawStateMETAL& draw);
  /// (r ? 8 : 0) | (g ? 4 : 0) | (b ? 2 : 0) | a.
  void SetColorWriteMask(bool r, bool g, bool b, u32 a);
  u32 GetBlendOperation() const { return m_uBlendOperation; }
  u32 GetBlendMode() const { return m_uBlendMode; }
  bool IsBlending() const { return m_bBlending; }
  u32 GetWriteMask() const { return static_cast<u32>(m_uColorWriteMask & 0xF); }

  // --- Filtered sends: each sends only what differs and records it -------------------

  /// Nil states are not sent (a pipeline that failed to build leaves the old one).
  void BindPipelineState(IMetalEncoder& encoder, MetalHandle state);
  void BindDepthStencilState(IMetalEncoder& encoder, MetalHandle state);
  /// The reference is sent only while the stencil test is on.
  void BindStencilReference(IMetalEncoder& encoder, u32 reference, u64 stencilCompare);
  void BindCullMode(IMetalEncoder& encoder, u64 mode);
  /// Negative values become 0; a rectangle that is then empty is not set
  /// and the previous one stays.
  void SetScissor(IMetalEncoder& encoder, i32 x, i32 y, i32 width, i32 height);
  /// Units 0 to 7; the texture and the sampler are filtered separately.
  void BindFragmentTexture(IMetalEncoder& encoder, u32 unit, MetalHandle texture, MetalHandle sampler);

  /// The program whose uniform block the writers fill.
  CMETALProgram* GetCurrentProgram() const { return m_pCurrentProgram; }
  void SetCurrentProgram(CMETALProgram* program) { m_pCurrentProgram = program; }
  const SMetalScissorRect& GetScissor() const { return m_Scissor; }

 private:
  static constexpr u64 kNoCullMode = ~0ull;
  static constexpr u32 kNoStencilReference = 65535;
  // Only the low four bits count: 0xE = red, green and blue.
  static constexpr u64 kInitialWriteMask = 0x0BADCAFE;

  CMETALProgram* m_pCurrentProgram = nullptr;
  SMetalScissorRect m_Scissor;
  u32 m_uBlendOperation = 0;
  u32 m_uBlendMode = kBlendModeNone;
  bool m_bBlending = false;
  u64 m_uCullMode = kNoCullMode;
  u64 m_uColorWriteMask = kInitialWriteMask;
  MetalHandle m_hPipelineState = 0;
  MetalHandle m_hDepthStencilState = 0;
  MetalHandle m_ahTextures[kMetalTextureUnits] = {};
  MetalHandle m_ahSamplers[kMetalTextureUnits] = {};
  u32 m_uStencilReference = kNoStencilReference;
};

}  // namespace vost
