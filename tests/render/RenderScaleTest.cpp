// Reduced-resolution rendering: the scaled target's size and lifetime, the
// binds around the world pass, and the device-detail test.

#include "TargetTestSupport.h"
#include "render/RenderScale.h"

#include <gtest/gtest.h>

#include <memory>

namespace vost {
namespace {

class RenderScaleTest : public ::testing::Test {
 protected:
  void SetUp() override { CRenderDevice::Set(m_spDevice.get()); }
  // The scale and the scaled target are globals; left as they are, they would leak into the next
  // test.
  void TearDown() override {
    g_fRenderScale = 1.0f;
    g_spScaledTarget.Reset();
    CRenderDevice::Set(nullptr);
  }
  std::unique_ptr<test::CTargetDevice> m_spDevice = std::make_unique<test::CTargetDevice>();
  test::CTargetPlatform m_Platform;
};

TEST_F(RenderScaleTest, FullScaleDrawsIntoTheMainTarget) {
  test::CSizedTarget main(SRenderTargetDesc{});
  m_Platform.m_pMain = &main;
  BeginScaledRender();
  EndScaledRender();
  // One bind: at full scale EndScaledRender neither binds nor draws.
  ASSERT_EQ(m_spDevice->m_aBinds.size(), 1u);
  EXPECT_EQ(m_spDevice->m_aBinds[0].m_pTarget, &main);
  EXPECT_TRUE(m_spDevice->m_aBinds[0].m_bColor && m_spDevice->m_aBinds[0].m_bDepth);
  EXPECT_TRUE(m_spDevice->m_aCreated.empty());
  EXPECT_TRUE(m_spDevice->m_aDrawn.empty());
  EXPECT_EQ(m_spDevice->m_ClearColor, (Color4{1.0f, 0.0f, 0.0f, 0.0f}));
}

TEST_F(RenderScaleTest, ScaledTargetSizeAndReplacement) {
  struct Case {
    float scale;
    u32 w, h;
  };
  // 0.7 of 1024 x 768 is 716.8 x 537.6, which becomes 717 x 538 and is not cut off. The second
  // size also replaces the first target without a reset in between.
  for (const Case& c : {Case{0.5f, 512, 384}, Case{0.7f, 717, 538}}) {
    g_fRenderScale = c.scale;
    UpdateScaledTarget();
    ASSERT_TRUE(g_spScaledTarget);
    EXPECT_EQ(g_spScaledTarget->GetWidth(), c.w);
    EXPECT_EQ(g_spScaledTarget->GetHeight(), c.h);
  }
  EXPECT_EQ(m_spDevice->m_aCreated.back().m_uFlags, kScaledTargetFlags);

  // The same size keeps the target; a new screen size replaces it.
  IRenderTarget* kept = g_spScaledTarget.Get();
  UpdateScaledTarget();
  EXPECT_EQ(g_spScaledTarget.Get(), kept);
  g_fRenderScale = 0.5f;
  m_spDevice->m_uWidth = 2048;
  m_spDevice->m_uHeight = 1536;
  // BeginScaledRender updates the target itself, so the new screen size needs no
  // UpdateScaledTarget call: 0.5 of 2048 is 1024.
  BeginScaledRender();
  ASSERT_TRUE(g_spScaledTarget);
  EXPECT_EQ(g_spScaledTarget->GetWidth(), 1024u);
  EXPECT_EQ(m_spDevice->m_aBinds.back().m_pTarget, g_spScaledTarget.Get());
  EndScaledRender();
  // The main target, null here, is bound again and the scaled one drawn once into it.
  EXPECT_EQ(m_spDevice->m_aBinds.back().m_pTarget, nullptr);
  ASSERT_EQ(m_spDevice->m_aDrawn.size(), 1u);
  EXPECT_EQ(m_spDevice->m_aDrawn[0], g_spScaledTarget.Get());

  g_fRenderScale = 1.0f;
  UpdateScaledTarget();
  EXPECT_FALSE(g_spScaledTarget);
}

TEST_F(RenderScaleTest, RefusedTargetsFallBack) {
  // Without 8-bit channels on the second try.
  m_spDevice->m_aRefusedFlags = {kScaledTargetFlags};
  g_fRenderScale = 0.5f;
  UpdateScaledTarget();
  ASSERT_TRUE(g_spScaledTarget);
  // The device logs refused requests too, so the last entry is the second attempt.
  EXPECT_EQ(m_spDevice->m_aCreated.back().m_uFlags, kScaledTargetFallbackFlags);

  // A negative scale asks for 0 x 0; refused, the main target is drawn into.
  g_spScaledTarget.Reset();
  m_spDevice->m_aRefusedFlags = {kScaledTargetFlags, kScaledTargetFallbackFlags};
  g_fRenderScale = -1.0f;
  BeginScaledRender();
  // Refused twice, so no target is left and BeginScaledRender binds the main one.
  EXPECT_EQ(m_spDevice->m_aCreated.back().m_uWidth, 0u);
  EXPECT_FALSE(g_spScaledTarget);
  EXPECT_EQ(m_spDevice->m_aBinds.back().m_pTarget, nullptr);
}

TEST_F(RenderScaleTest, HighDetailDevices) {
  // The five listed types are low; the other 25 count as high detail.
  for (u32 type = 0; type < 30; ++type) {
    m_Platform.m_uDevice = type;
    const bool low = type == 3 || type == 4 || type == 5 || type == 12 || type == 13;
    EXPECT_EQ(IsHighDetailDevice(), !low) << type;
  }
  // Type 29 is still set from the loop, so the option is off on a high-detail device.
  EXPECT_FALSE(IsRenderScaleOptionAvailable());
}

}  // namespace
}  // namespace vost
