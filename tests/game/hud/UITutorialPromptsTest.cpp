// The tutorial prompts: where each hint ring stands and how large and
// opaque it is over its cycle, the sneak description's slide (seen in its
// ring, which hangs below it), and the HUD page's timers against the
// world's pause.

#include "HudWidgetSupport.h"
#include "hud/UIHud.h"
#include "hud/UITutorialPrompts.h"

#include <cmath>

namespace vost::test {
namespace {

/// RGB_YELLOWCREAM's colour bytes: only the rings are drawn in it.
constexpr u32 kCream = 0x99FFFFu;

class UITutorialPromptsTest : public HudWidgetFixture {
 protected:
  struct SRing {
    Vec2 centre;
    float inner = 1e9f, outer = 0.0f;
    u32 alpha = 0;
    size_t quads = 0;
  };
  /// The one prompt `index` at cycle `k` (ramp `ramp`), its ring measured.
  SRing Ring(u32 index, float k, float ramp = 0.0f) {
    UITutorialPrompt prompts[UITutorialPrompts::kCount];
    prompts[index] = UITutorialPrompt{1, ramp, k};
    const std::vector<Quad> ring = InRgb(Quads([&] { UITutorialPrompts::Draw(prompts, m_Draw); }), kCream);
    SRing out;
    out.quads = ring.size();
    if (ring.empty()) return out;
    // Every angle of the ring is a corner of two quads: the corners' mean
    // is its centre.
    double sx = 0.0, sy = 0.0, n = 0.0;
    for (const Quad& q : ring) {
      for (const SDrawVertex& v : q) sx += v.x, sy += v.y, n += 1.0;
    }
    out.centre = Vec2{static_cast<float>(sx / n), static_cast<float>(sy / n)};
    out.alpha = Alpha(ring[0]);
    for (const Quad& q : ring) {
      for (const SDrawVertex& v : q) {
        const float d = std::hypot(v.x - out.centre.x, v.y - out.centre.y);
        out.inner = std::min(out.inner, d);
        out.outer = std::max(out.outer, d);
      }
    }
    return out;
  }
};

TEST_F(UITutorialPromptsTest, TheMovementRingDriftsTowardTheMoveStickAndPeaksAtHalfOpacity) {
  const SRing ring = Ring(UIHud::kTutorialMove, 0.5f);
  ASSERT_GT(ring.quads, 0u);
  EXPECT_NEAR(ring.centre.x, 332.8f, 1e-2f);
  EXPECT_NEAR(ring.centre.y, 537.6f, 1e-2f);
  EXPECT_NEAR(ring.inner, 36.0f, 1e-2f);
  EXPECT_NEAR(ring.outer, 40.0f, 1e-2f);
  EXPECT_EQ(ring.alpha, 127u);
  // 0.5 x sin(3.1415) leaves 4.6e-5: no alpha byte at either end.
  for (float k : {0.0f, 1.0f}) {
    const SRing end = Ring(UIHud::kTutorialMove, k);
    if (end.quads) {
      EXPECT_EQ(end.alpha, 0u) << k;
    }
  }
}

TEST_F(UITutorialPromptsTest, TheAimRingRunsFromTheRightTowardTheAimStick) {
  const struct {
    float f;
    Vec2 centre;
    float inner;
  } cases[] = {{0.25f, {0.8f * 1024, 0.675f * 768}, 26.0f}, {0.75f, {0.7f * 1024, 0.725f * 768}, 46.0f}};
  for (const auto& c : cases) {
    const SRing ring = Ring(UIHud::kTutorialShoot, c.f);
    ASSERT_GT(ring.quads, 0u) << c.f;
    EXPECT_NEAR(ring.centre.x, c.centre.x, 1e-2f) << c.f;
    EXPECT_NEAR(ring.centre.y, c.centre.y, 1e-2f) << c.f;
    EXPECT_NEAR(ring.inner, c.inner, 1e-2f) << c.f;
  }
}

TEST_F(UITutorialPromptsTest, TheSneakDescriptionSlidesFivePixelsOverEightSecondsThenStops) {
  TSmartPtr<UIHud> hud = UIHud::Create();
  ASSERT_TRUE(hud);
  hud->OnScriptVerb("tutorial_sneak", 1);
  const auto ringY = [&] {
    const UITutorialPrompt& sneak = hud->m_aTutorials[UIHud::kTutorialSneak];
    // The ring's own cycle only sets its size and alpha.
    return Ring(UIHud::kTutorialSneak, 0.5f, sneak.m_fRamp).centre.y;
  };
  // (384 + 95) + 20 + 5 d, and the ring 80 below.
  EXPECT_NEAR(ringY(), 579.0f, 1e-2f);
  for (int i = 0; i < 240; ++i) hud->Update(m_Tick);
  EXPECT_NEAR(ringY(), 581.5f, 1e-2f);
  for (int i = 0; i < 300; ++i) hud->Update(m_Tick);
  EXPECT_NEAR(ringY(), 584.0f, 1e-2f) << "stopped after 8 s";
}

TEST_F(UITutorialPromptsTest, CyclesRestartWhenSwitchedOnAndRunWhileTheWorldIsPaused) {
  TSmartPtr<UIHud> hud = UIHud::Create();
  ASSERT_TRUE(hud);
  UITutorialPrompt& move = hud->m_aTutorials[UIHud::kTutorialMove];
  hud->OnScriptVerb("tutorial_move", 1);
  m_spWorld->m_bUpdateSuspended = true;
  for (int i = 0; i < 30; ++i) hud->Update(m_Tick);
  EXPECT_NEAR(move.m_fCycle, 0.5f, 1e-5f) << "paused world, running prompt";
  hud->OnScriptVerb("tutorial_move", 1);
  EXPECT_EQ(move.m_fCycle, 0.0f) << "on again: from the start";
  EXPECT_EQ(move.m_uShown, 1);
  hud->OnScriptVerb("tutorial_move", 0);
  EXPECT_TRUE(InRgb(Quads([&] { hud->Draw(m_Draw); }), kCream).empty()) << "off: no ring";
}

}  // namespace
}  // namespace vost::test
