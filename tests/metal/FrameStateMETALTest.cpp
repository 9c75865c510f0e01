// The Metal objects every part of the back end shares: the full-screen
// quad's corners, the white texel bound where there is no texture, the
// default sampler, the ring, and what making them again and releasing them
// does.

#include "MetalTestSupport.h"
#include "metal/FrameStateMETAL.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace vost::test {
namespace {

class FrameStateMETAL : public CMetalDeviceTest {
 protected:
  CMetalFrameState& State() { return CMetalFrameState::Get(); }
};

TEST_F(FrameStateMETAL, TheSharedObjects) {
  // A triangle strip over clip space: top left, bottom left, top right, bottom right.
  const MetalHandle quad = State().GetQuadBuffer();
  ASSERT_EQ(m_Metal.GetLength(quad), 32u);
  std::vector<float> corners(8);
  std::memcpy(corners.data(), m_Metal.GetContents(quad), 32);
  EXPECT_EQ(corners, (std::vector<float>{-1, 1, -1, -1, 1, 1, 1, -1}));

  const MetalHandle white = State().GetWhiteTexture();
  SMetalTextureDesc desc;
  ASSERT_TRUE(m_Metal.GetTextureDesc(white, desc));
  EXPECT_EQ(desc, (SMetalTextureDesc{kMTLTextureType2D, kMTLPixelRGBA8Unorm, 1, 1, 1, 1}));
  u8 texel[4] = {};
  m_Metal.GetBytes(white, texel, 4, SMetalRegion{0, 0, 1, 1}, 0);
  EXPECT_EQ(std::vector<u8>(texel, texel + 4), (std::vector<u8>{255, 255, 255, 255})) << "opaque white";

  const SMetalSamplerDesc& sampler = m_Metal.GetSamplerDescs()[u32(State().GetDefaultSampler() - 1)];
  EXPECT_EQ(sampler, SMetalSamplerDesc{}) << "nearest, no mips, repeat";
  EXPECT_EQ(State().GetDefaultSampler(), Device().GetSamplerState(0)) << "the device's sampler for no flags";

  EXPECT_EQ(m_Metal.GetLength(State().GetRingBuffer()), 0x300000u);
  EXPECT_EQ(State().GetRingOffset(), 0u);
  for (const SMetalCommand& made : m_Metal.GetCommands()) {
    if (made.m_eKind == kCmdNewBuffer) {
      EXPECT_EQ(made.m_auArgs[2], 1u) << "shared, write-combined";
    }
  }
}

TEST_F(FrameStateMETAL, MakingAgainRenewsTheQuadAndTheRingAndDestroyReleasesAll) {
  const MetalHandle quad = State().GetQuadBuffer();
  const MetalHandle ring = State().GetRingBuffer();
  const MetalHandle white = State().GetWhiteTexture();
  u32 start = 0;
  ASSERT_NE(State().AllocRing(100, start), nullptr);
  ASSERT_TRUE(State().Create());
  EXPECT_TRUE(m_Metal.IsBufferReleased(quad));
  EXPECT_TRUE(m_Metal.IsBufferReleased(ring));
  EXPECT_NE(State().GetQuadBuffer(), quad);
  EXPECT_NE(State().GetRingBuffer(), ring);
  EXPECT_EQ(State().GetRingOffset(), 0u) << "a new ring starts at its beginning";
  EXPECT_EQ(State().GetWhiteTexture(), white) << "kept";

  const MetalHandle newQuad = State().GetQuadBuffer();
  m_spDevice.reset();
  EXPECT_TRUE(m_Metal.IsBufferReleased(newQuad));
  EXPECT_TRUE(m_Metal.IsTextureReleased(white));
  EXPECT_EQ(State().Device(), nullptr);
  EXPECT_EQ(State().GetQuadBuffer(), 0u);
}

}  // namespace
}  // namespace vost::test
