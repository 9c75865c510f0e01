// CScreenBlur: pooled and own targets, when it blurs again, and the tinted
// full-screen quad it draws.

#include "../render/TargetTestSupport.h"
#include "DrawTestSupport.h"
#include "draw2d/ScreenBlur.h"

#include <gtest/gtest.h>

namespace vost {
namespace {

using BlurDevice = test::TTargetDevice<test::CDrawRecordingDevice>;

class ScreenBlurTest : public test::DrawFixture {
 protected:
  void SetUp() override {
    // Device() casts m_spDevice without a check, so the fixture must hold a BlurDevice from here
    // on.
    m_spDevice = std::make_unique<BlurDevice>();
    test::DrawFixture::SetUp();
    // The target sizes expected below are this size halved once per downscale step: 2048 x 1536 at
    // step 2 is 512 wide.
    Device().m_uWidth = 2048;
    Device().m_uHeight = 1536;
    m_Platform.m_pMain = &m_Main;
  }
  BlurDevice& Device() { return static_cast<BlurDevice&>(*m_spDevice); }

  test::CTargetPlatform m_Platform;
  test::CSizedTarget m_Main{SRenderTargetDesc{}};
};

TEST_F(ScreenBlurTest, SameSizeBlursShareThePooledTarget) {
  TSmartPtr<CScreenBlur> a(CScreenBlur::Create(2));
  TSmartPtr<CScreenBlur> b(CScreenBlur::Create(2));
  // Target A is shared between blurs of one size, but B holds each blur's finished result and so
  // stays its own.
  EXPECT_EQ(a->m_spTargetA.Get(), b->m_spTargetA.Get());
  EXPECT_NE(a->m_spTargetB.Get(), b->m_spTargetB.Get());
  EXPECT_EQ(CScreenBlur::GetPoolSize(), 1u);
  EXPECT_EQ(a->m_spTargetA->GetWidth(), 512u);
  EXPECT_EQ(Device().m_aCreated[0].m_uFlags, CScreenBlur::kTargetFlags);

  // Downscale 7 is 4.
  TSmartPtr<CScreenBlur> c(CScreenBlur::Create(7));
  // Four halvings: 2048 / 16 is 128 and 1536 / 16 is 96.
  EXPECT_EQ(c->m_spTargetA->GetWidth(), 128u);
  EXPECT_EQ(c->m_spTargetB->GetHeight(), 96u);
  EXPECT_EQ(CScreenBlur::GetPoolSize(), 2u);

  // The pool keeps no target alive by itself; an entry goes when the last blur using it does.
  a.Reset();
  b.Reset();
  c.Reset();
  EXPECT_EQ(CScreenBlur::GetPoolSize(), 0u);
}

TEST_F(ScreenBlurTest, BlursOnlyWhenAsked) {
  TSmartPtr<CScreenBlur> blur(CScreenBlur::Create(1));
  // With a null drawer the blur still runs and only the quad is left out. The radius 2.6 rounds to
  // 3 taps.
  blur->Draw(nullptr, Color4{1, 1, 1, 1}, 2.6f, false);
  ASSERT_EQ(Device().m_aCopies.size(), 2u);
  const auto& h = Device().m_aCopies[0];
  const auto& v = Device().m_aCopies[1];
  EXPECT_EQ(h.m_uTaps, 3u);
  EXPECT_EQ(h.m_pSource, &m_Main);
  EXPECT_EQ(h.m_pDestination, blur->m_spTargetA.Get());
  // The horizontal pass goes from the main target to A and the vertical one from A to B, each
  // stepping one texel of the 1024 x 768 target.
  EXPECT_FLOAT_EQ(h.m_vStep.x, 1.0f / 1024.0f);
  EXPECT_EQ(v.m_pSource, blur->m_spTargetA.Get());
  EXPECT_EQ(v.m_pDestination, blur->m_spTargetB.Get());
  EXPECT_FLOAT_EQ(v.m_vStep.y, 1.0f / 768.0f);

  // Same radius: no new blur; forced or dirty: one more each.
  blur->Draw(nullptr, Color4{1, 1, 1, 1}, 2.6f, false);
  EXPECT_EQ(Device().m_aCopies.size(), 2u);
  blur->Draw(nullptr, Color4{1, 1, 1, 1}, 2.6f, true);
  blur->MarkDirty();
  blur->Draw(nullptr, Color4{1, 1, 1, 1}, 2.6f, false);
  // Two copies per blur: 2 from the first, 2 forced and 2 after MarkDirty.
  EXPECT_EQ(Device().m_aCopies.size(), 6u);
  // 0.4 rounds to no taps, which never equals the shader's least of one.
  blur->Draw(nullptr, Color4{1, 1, 1, 1}, 0.4f, false);
  blur->Draw(nullptr, Color4{1, 1, 1, 1}, 0.4f, false);
  // Both calls blur although the radius is the same, because the wanted 0 taps are compared with
  // the 1 in use: 6 + 2 + 2.
  EXPECT_EQ(Device().m_aCopies.size(), 10u);
  EXPECT_EQ(Device().m_aCopies.back().m_uTaps, 1u);
}

TEST_F(ScreenBlurTest, DrawsTheResultTintedOverTheScreen) {
  TSmartPtr<CScreenBlur> blur(CScreenBlur::Create(0));
  Begin();
  Draw().m_iAlign = kAlignCentre;
  blur->Draw(&Draw(), Color4{0.5f, 2.0f, 0.0f, -1.0f}, 8.0f, false);
  End();
  const std::vector<test::Quad> quads = m_spDevice->AllQuads();
  ASSERT_EQ(quads.size(), 1u);
  // 0.5 becomes 0x7f in the top byte, 2.0 is capped at 0xff in the lowest, and 0 and -1 both give
  // 0.
  EXPECT_EQ(quads[0][0].color, 0x7f0000ffu);
  // Draw resets the alignment and does not put the caller's value back.
  EXPECT_EQ(Draw().m_iAlign, 0);
  const Rect bounds = test::Bounds(quads[0]);
  EXPECT_FLOAT_EQ(bounds.width, static_cast<float>(Draw().m_rcFullScreen.w));
  // The device's targets read bottom row first: drawn flipped.
  EXPECT_FLOAT_EQ(quads[0][0].v, 1.0f);
}

}  // namespace
}  // namespace vost
