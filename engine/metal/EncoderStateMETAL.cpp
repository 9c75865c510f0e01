/*
 * Filters redundant state calls to a Metal render encoder. Each binding method compares the wanted
 * value with the recorded one, and when they differ records and sends it. The record describes one
 * encoder only, so Reset must run whenever a new encoder starts; otherwise values would be held
 * back that the new encoder never received. The blend and write mask setters send nothing and just
 * store values for the pipeline key.
 */
#include "metal/EncoderStateMETAL.h"

#include "render/BlendModes.h"

namespace vost {

void CEncoderState::Reset() {
  m_pCurrentProgram = nullptr;
  m_Scissor = {};
  m_uBlendOperation = 0;
  m_uBlendMode = kBlendModeNone;
  m_bBlending = false;
  // No real cull mode has this value, so the first BindCullMode is sent even for mode 0.
  m_uCullMode = kNoCullMode;
  m_uColorWriteMask = kInitialWriteMask;
  m_hPipelineState = 0;
  m_hDepthStencilState = 0;
  for (u32 unit = 0; unit < kMetalTextureUnits; ++unit) {
    m_ahTextures[unit] = 0;
    m_ahSamplers[unit] = 0;
  }
  m_uStencilReference = kNoStencilReference;
}

void CEncoderState::SetModeWord(bool blending, u32 mode, SDrawStateMETAL& draw) {
  const SBlendMode* entry = vost::GetBlendMode(mode);
  // Depth writes are only turned off here, not back on; a mode without a table entry leaves them
  // alone.
  if (entry && entry->m_bNoDepthWrite) draw.m_bDepthWrite = false;
  // The flag is stored even when the mode is unchanged: keeping a stale flag
  // would leave blending on (or off) for a record that asked otherwise.
  m_uBlendMode = mode;
  m_bBlending = blending;
}

void CEncoderState::SetColorWriteMask(bool r, bool g, bool b, u32 a) {
  // All three colours with a = 1 give 8 + 4 + 2 + 1 = 15; with a = 0 they give 14.
  m_uColorWriteMask = (r ? 8u : 0u) | (g ? 4u : 0u) | (b ? 2u : 0u) | a;
}

void CEncoderState::BindPipelineState(IMetalEncoder& encoder, MetalHandle state) {
  if (state == 0 || state == m_hPipelineState) return;
  m_hPipelineState = state;
  encoder.SetRenderPipelineState(state);
}

void CEncoderState::BindDepthStencilState(IMetalEncoder& encoder, MetalHandle state) {
  if (state == m_hDepthStencilState) return;
  m_hDepthStencilState = state;
  encoder.SetDepthStencilState(state);
}

void CEncoderState::BindStencilReference(IMetalEncoder& encoder, u32 reference, u64 stencilCompare) {
  // A skipped reference is not recorded either, so it is still sent once the stencil test is on.
  if (stencilCompare == kMTLCompareNever || reference == m_uStencilReference) return;
  m_uStencilReference = reference;
  encoder.SetStencilReferenceValue(reference);
}

void CEncoderState::BindCullMode(IMetalEncoder& encoder, u64 mode) {
  if (mode == m_uCullMode) return;
  m_uCullMode = mode;
  encoder.SetCullMode(mode);
}

void CEncoderState::SetScissor(IMetalEncoder& encoder, i32 x, i32 y, i32 width, i32 height) {
  // Clamped before the cast, because a negative i32 would become a huge u64.
  const auto clamp = [](i32 v) { return static_cast<u64>(v < 0 ? 0 : v); };
  const SMetalScissorRect rect{clamp(x), clamp(y), clamp(width), clamp(height)};
  if (rect.width == 0 || rect.height == 0 || rect == m_Scissor) return;
  m_Scissor = rect;
  encoder.SetScissorRect(rect);
}

void CEncoderState::BindFragmentTexture(IMetalEncoder& encoder, u32 unit, MetalHandle texture, MetalHandle sampler) {
  if (unit >= kMetalTextureUnits) return;
  if (texture != m_ahTextures[unit]) {
    m_ahTextures[unit] = texture;
    encoder.SetFragmentTexture(texture, unit);
  }
  if (sampler != m_ahSamplers[unit]) {
    m_ahSamplers[unit] = sampler;
    encoder.SetFragmentSamplerState(sampler, unit);
  }
}

}  // namespace vost
