// The encoder-state filter: values equal to what the encoder has are not
// sent again, a new encoder (Reset) re-sends everything, and the wanted
// blend, mask and stencil values the device keeps between draws.

#include "MetalTestSupport.h"
#include "metal/EncoderStateMETAL.h"

#include <gtest/gtest.h>

namespace vost::test {
namespace {

// One draw's worth of state, as the device sends it.
void SendDrawState(CEncoderState& state, IMetalEncoder& encoder, const SDrawStateMETAL& draw) {
  // The order of these calls matters to the test below, which reads the log by position: entry 0
  // is depth-stencil, 1 the reference, 2 the cull mode. The handles 5, 9, 3 and 4 are plain
  // numbers, since the filter is judged only on whether a value changed.
  state.BindDepthStencilState(encoder, 5);
  state.BindStencilReference(encoder, draw.m_uStencilReference, draw.m_uStencilCompare);
  state.BindCullMode(encoder, draw.m_uCullMode);
  state.BindPipelineState(encoder, 9);
  // This one call can record two commands, a texture and a sampler, which is how five binds make
  // six entries.
  state.BindFragmentTexture(encoder, 0, 3, 4);
}

TEST(EncoderStateMETAL, UnchangedValuesAreSentOncePerEncoder) {
  CRecordingMetal metal;
  IMetalEncoder& encoder = NewEncoder(metal);
  CEncoderState state;
  SDrawStateMETAL draw;
  // The compare must be non-zero here, or the reference 7 would not be sent and the count would be
  // five.
  draw.SetStencil(kMTLCompareEqual, 2, 1, 7);
  SendDrawState(state, encoder, draw);
  EXPECT_EQ(metal.GetCommands().GetCount(), 6u) << "depth-stencil, reference, cull, pipeline, texture, sampler";
  SendDrawState(state, encoder, draw);
  EXPECT_EQ(metal.GetCommands().GetCount(), 6u) << "the same values again send nothing";

  // Reset forgets what was bound, and clearing the log as well lets the counts and positions below
  // start from zero again.
  state.Reset();
  metal.ClearCommands();
  SendDrawState(state, encoder, draw);
  EXPECT_EQ(metal.GetCommands().GetCount(), 6u) << "a new encoder gets everything again";
  EXPECT_EQ(metal.GetCommands()[0].m_eKind, kCmdDepthStencilState);
  EXPECT_EQ(metal.GetCommands()[1].m_auArgs[0], 7u);
  EXPECT_EQ(metal.GetCommands()[2].m_eKind, kCmdCullMode);
  // The draw's cull mode is still its initial 0, so the filter has to tell "nothing bound yet"
  // from a bound 0. If Reset simply stored 0, this command would be dropped.
  EXPECT_EQ(metal.GetCommands()[2].m_auArgs[0], 0u) << "cull none is sent: nothing was bound after the reset";
}

TEST(EncoderStateMETAL, NilPipelineKeepsTheBoundOne) {
  CRecordingMetal metal;
  IMetalEncoder& encoder = NewEncoder(metal);
  CEncoderState state;
  state.BindPipelineState(encoder, 4);
  // A zero handle is neither sent nor remembered. Had it replaced the 4, the next bind would count
  // as a change and the log would hold two pipeline commands.
  state.BindPipelineState(encoder, 0);
  state.BindPipelineState(encoder, 4);
  ASSERT_EQ(metal.CountCommands(kCmdPipelineState), 1u);
}

TEST(EncoderStateMETAL, StencilReferenceOnlyWhileStencilIsOn) {
  CRecordingMetal metal;
  IMetalEncoder& encoder = NewEncoder(metal);
  CEncoderState state;
  SDrawStateMETAL draw;
  // With compare 0 the pass and fail operations 2 and 1 are stored as 0, while the reference is
  // still kept.
  draw.SetStencil(0, 2, 1, 7);
  EXPECT_EQ(draw.m_uStencilPass, 0u);
  EXPECT_EQ(draw.m_uStencilFail, 0u);
  EXPECT_EQ(draw.m_uStencilReference, 7u);
  state.BindStencilReference(encoder, draw.m_uStencilReference, draw.m_uStencilCompare);
  EXPECT_EQ(metal.CountCommands(kCmdStencilReference), 0u);
  // The bind skipped above must not have marked 7 as sent, otherwise this one would be filtered
  // out as unchanged.
  draw.SetStencil(kMTLCompareAlways, 2, 1, 7);
  state.BindStencilReference(encoder, draw.m_uStencilReference, draw.m_uStencilCompare);
  EXPECT_EQ(metal.CountCommands(kCmdStencilReference), 1u);
}

TEST(EncoderStateMETAL, Scissor) {
  CRecordingMetal metal;
  IMetalEncoder& encoder = NewEncoder(metal);
  CEncoderState state;
  state.SetScissor(encoder, 10, 20, -5, 30);
  state.SetScissor(encoder, 10, 20, 30, 0);
  EXPECT_EQ(metal.CountCommands(kCmdScissorRect), 0u) << "an empty rectangle sets no scissor";
  // Only the x is raised to 0; the width stays 30 and is not cut to 26, as the arguments checked
  // below show.
  state.SetScissor(encoder, -4, 20, 30, 40);
  state.SetScissor(encoder, 0, 20, 30, 40);
  ASSERT_EQ(metal.CountCommands(kCmdScissorRect), 1u) << "negative x is 0, so the second is the same";
  const SMetalCommand& sent = metal.GetCommands()[0];
  EXPECT_EQ(sent.m_auArgs[0], 0u);
  EXPECT_EQ(sent.m_auArgs[1], 20u);
  EXPECT_EQ(sent.m_auArgs[2], 30u);
  EXPECT_EQ(sent.m_auArgs[3], 40u);
}

TEST(EncoderStateMETAL, TexturesAndSamplersPerUnit) {
  CRecordingMetal metal;
  IMetalEncoder& encoder = NewEncoder(metal);
  CEncoderState state;
  // Each unit remembers its own pair. Unit 1 sends texture 3 and sampler 4, then only texture 6;
  // unit 2 has seen neither, so it sends both. That makes three textures and two samplers.
  state.BindFragmentTexture(encoder, 1, 3, 4);
  state.BindFragmentTexture(encoder, 1, 6, 4);
  state.BindFragmentTexture(encoder, 2, 6, 4);
  state.BindFragmentTexture(encoder, kMetalTextureUnits, 6, 4);
  EXPECT_EQ(metal.CountCommands(kCmdFragmentTexture), 3u);
  EXPECT_EQ(metal.CountCommands(kCmdFragmentSampler), 2u) << "unit 1's sampler stayed; unit 8 does not exist";
}

TEST(EncoderStateMETAL, ModeWordMaskAndDepth) {
  CEncoderState state;
  SDrawStateMETAL draw;
  EXPECT_EQ(state.GetBlendMode(), kBlendModeNone);
  EXPECT_FALSE(state.IsBlending());
  // In Metal's mask red is 8, green 4, blue 2 and alpha 1, so 0xE is everything but alpha.
  EXPECT_EQ(state.GetWriteMask(), 0xEu) << "a new encoder writes red, green and blue";

  state.SetModeWord(true, 1, draw);
  EXPECT_TRUE(draw.m_bDepthWrite);
  state.SetModeWord(false, 1, draw);
  EXPECT_FALSE(state.IsBlending()) << "the flag is stored even when the mode stays";
  state.SetModeWord(true, 2, draw);
  EXPECT_TRUE(state.IsBlending());
  EXPECT_EQ(state.GetBlendMode(), 2u);
  EXPECT_FALSE(draw.m_bDepthWrite) << "additive blending draws without depth writes";

  // Red 8, blue 2 and alpha 1 add up to 0xB, with green's 4 left out.
  state.SetColorWriteMask(true, false, true, 1);
  EXPECT_EQ(state.GetWriteMask(), 0xBu);

  draw.EnableDepthTest(true);
  EXPECT_EQ(draw.m_uDepthCompare, kMTLCompareLessEqual);
  draw.SetDepthGreater(true);
  EXPECT_EQ(draw.m_uDepthCompare, kMTLCompareGreater);
  // Switching the test off replaces the greater compare with one that passes every fragment.
  draw.EnableDepthTest(false);
  EXPECT_EQ(draw.m_uDepthCompare, kMTLCompareAlways);
}

}  // namespace
}  // namespace vost::test
