// The HUD's widgets through the real UI drawer into the recording device at
// 1024 x 768 (UI scale 0.5): the screen areas, the heart's beat (its
// interval, its sound's volume on the real UI sound bank) and its images,
// the health bar's fill, the control and pause buttons, the high-values
// notice, the interaction prompt and the message box's input.

#include "HudTestSupport.h"
#include "draw2d/TextBuilder.h"
#include "files/LocString.h"
#include "floors/StageStats.h"
#include "hud/UIControlButton.h"
#include "hud/UIHeartMonitor.h"
#include "hud/UIHighValuesNotice.h"
#include "hud/UIHudLayout.h"
#include "hud/UIHudWidget.h"
#include "hud/UIInteractPrompt.h"
#include "hud/UIMessageBox.h"
#include "hud/UIScorePanel.h"
#include "objects/GameObject.h"

#include <cmath>

namespace vost::test {
namespace {

using Played = std::vector<std::pair<std::string, float>>;

// The widgets keep their state in small objects that are handed to static functions, so a test
// makes its own state, calls Update and Draw itself and reads the fields between calls.
class UIHudWidgetsTest : public HudFixture {
 protected:
  /// Updates until the heart beats; how many it took (0: none in `limit`).
  int UpdatesToBeat(UIHeartMonitor& heart, int limit = 400) {
    // A beat is the moment the pulse jumps to exactly 1. The value before the update is compared
    // as well, so a pulse that was already at 1 does not count as a new beat.
    for (int i = 1; i <= limit; ++i) {
      const float before = heart.m_fPulse;
      UIHeartMonitor::Update(heart, m_Tick);
      if (heart.m_fPulse == 1.0f && before != 1.0f) return i;
    }
    return 0;
  }
  /// The heart drawn once (which sets its interval), then beaten once.
  void DrawAndBeat(UIHeartMonitor& heart) {
    // Drawing works out the interval from the player's health; Update just counts it down. Without
    // the draw a beat would follow whatever interval the heart held before.
    Quads([&] { UIHeartMonitor::Draw(heart, m_Draw, Vec2{20, 80}); });
    // The first beat uses up the countdown the heart began with, so later beats follow the new
    // interval. A failed ASSERT leaves this helper but not the test that called it.
    ASSERT_NE(UpdatesToBeat(heart), 0);
  }
  // The tolerance is for places that are fractions of the screen, such as 563.2, which single
  // precision cannot hold exactly.
  static void ExpectRect(const Rect& got, const Rect& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
    EXPECT_NEAR(got.width, want.width, 1e-3f) << what;
    EXPECT_NEAR(got.height, want.height, 1e-3f) << what;
  }
};

TEST_F(UIHudWidgetsTest, ScreenAreasFollowTheScreenAndTheUIScale) {
  // The button stands 120 pixels above the bottom edge: 768 - 120 = 648, and below, on the small
  // screen, 600 - 120 = 480.
  ExpectRect(UIHudLayout::GetPauseButtonRect(m_Draw), {256, 648, 90, 90}, "pause button");
  ExpectRect(UIHudLayout::GetWeaponPanelRect(m_Draw), {563.2f, 678, 200, 60}, "weapon panel");
  ExpectRect(UIHudLayout::GetMoveStickRect(m_Draw), {20, 414.72f, 90, 90}, "move stick");
  // 20 pixels stay free at the right: 904 + 100 + 20 = 1024. The larger stick on the small screen
  // keeps the same margin, 894 + 110 + 20.
  ExpectRect(UIHudLayout::GetAimStickRect(m_Draw), {904, 372.4f, 100, 100}, "aim stick");

  // A small screen (below 749 high) moves the sticks up and makes them
  // larger; the scale stays the fixture's.
  Draw2D().SetScreenSize(Rect{0, 0, 1024, 600}, false);
  ExpectRect(UIHudLayout::GetMoveStickRect(m_Draw), {20, 276, 110, 110}, "small move stick");
  ExpectRect(UIHudLayout::GetAimStickRect(m_Draw), {894, 215, 110, 110}, "small aim stick");
  ExpectRect(UIHudLayout::GetPauseButtonRect(m_Draw), {256, 480, 90, 90}, "small pause button");

  // Without a drawer there is no screen to measure, and the answer is an empty rectangle.
  m_Draw.m_pDraw = nullptr;
  ExpectRect(UIHudLayout::GetPauseButtonRect(m_Draw), {}, "no drawer");
}

TEST_F(UIHudWidgetsTest, HeartImagesFollowThePulse) {
  // The pulse drops from 1 after a beat, so the images come in the order 1, 2, 3 and back to 1 at
  // rest. One third and two thirds still belong to the lower image, and exactly 0 is the resting
  // image, not the third.
  const struct {
    float pulse;
    const char* image;
  } cases[] = {{0.0f, "HEART_STATE_1"},  {0.1f, "HEART_STATE_3"},        {1.0f / 3.0f, "HEART_STATE_3"},
               {0.34f, "HEART_STATE_2"}, {2.0f / 3.0f, "HEART_STATE_2"}, {0.7f, "HEART_STATE_1"},
               {1.0f, "HEART_STATE_1"}};
  for (const auto& c : cases) EXPECT_EQ(UIHeartMonitor::GetHeartTile(c.pulse), Named(c.image)) << c.pulse;
}

TEST_F(UIHudWidgetsTest, FullHealthBeatsOnceASecondInSilence) {
  UIHeartMonitor heart;
  DrawAndBeat(heart);
  EXPECT_FLOAT_EQ(heart.m_fBeatInterval, 1.0f);
  EXPECT_EQ(UpdatesToBeat(heart), 61) << "1.0 s in steps of 1/60 s, single precision";
  // The second count shows that the countdown is filled again from the same interval after each of
  // these beats.
  EXPECT_EQ(UpdatesToBeat(heart), 61);
  EXPECT_TRUE(m_App.Played().empty());
}

TEST_F(UIHudWidgetsTest, LowHealthBeatsFasterAndLouder) {
  // The rate falls by 1.2 beats a minute for each point of health, from 180 at none: 180 - 1.2 x
  // 45 = 126, so the interval is 60 / 126 s. The volume is full up to 15 health and gone at 75,
  // with 45 halfway: (75 - 45) / (75 - 15) = 0.5.
  const struct {
    float health;
    float interval;
    float volume;  // 0: silent
  } cases[] = {{10.0f, 60.0f / 168.0f, 1.0f},
               {45.0f, 60.0f / 126.0f, 0.50000006f},
               {15.0f, 60.0f / 162.0f, 1.0f},
               {75.0f, 60.0f / 90.0f, 0.0f}};
  for (const auto& c : cases) {
    SetHealth(c.health);
    // A new heart for each health, so neither the interval nor the countdown of the row before is
    // carried over.
    UIHeartMonitor heart;
    DrawAndBeat(heart);
    EXPECT_NEAR(heart.m_fBeatInterval, c.interval, 1e-6f) << c.health;
    const Played played = m_App.Played();
    if (c.volume == 0.0f) {
      EXPECT_TRUE(played.empty()) << c.health;
    } else {
      // One beat has to make exactly one sound; a second would mean that the draw or a later
      // update played it again.
      ASSERT_EQ(played.size(), 1u) << c.health;
      EXPECT_EQ(played[0].first, "HEART_beat");
      EXPECT_FLOAT_EQ(played[0].second, c.volume) << c.health;
    }
  }
}

TEST_F(UIHudWidgetsTest, WithoutAPlayerTheHeartRacesSilentlyOverAnEmptyBar) {
  NoPlayer();
  UIHeartMonitor heart;
  Quads([&] { UIHeartMonitor::Draw(heart, m_Draw, Vec2{20, 80}); });
  // A missing player counts as no health: 180 beats a minute, the fastest rate, or a third of a
  // second. The beat is still silent, as the volume at no health is 0.
  EXPECT_NEAR(heart.m_fBeatInterval, 60.0f / 180.0f, 1e-6f);
  ASSERT_NE(UpdatesToBeat(heart), 0);
  EXPECT_TRUE(m_App.Played().empty());
  // At the top of its bounce the glow would be at its strongest, so its absence is not a matter of
  // phase.
  m_Setup.m_fAbsSine = 1.0f;
  Quads([&] { UIHeartMonitor::Draw(heart, m_Draw, Vec2{20, 80}); });
  EXPECT_TRUE(Of(Device().AllQuads(), "GLOW_MID").empty()) << "no glow over an empty bar";
  for (const SRecordedDraw& draw : Device().m_aDraws) {
    // An empty scissor list is a draw without clipping; where there is one, the third number is
    // its width.
    if (!draw.m_aScissor.empty()) {
      EXPECT_EQ(draw.m_aScissor[2], 0) << "the fill clipped to nothing";
    }
  }
}

TEST_F(UIHudWidgetsTest, HalfHealthClipsTheFillToHalfTheBarAndGlows) {
  SetHealth(50.0f);
  m_Setup.m_fAbsSine = 0.5f;
  UIHeartMonitor heart;
  const std::vector<Quad> quads = Quads([&] { UIHeartMonitor::Draw(heart, m_Draw, Vec2{20, 80}); });
  // The bar: 500 units at scale 0.5 is 250 pixels of 10-pixel pieces.
  const std::vector<Quad> heartQuad = Of(quads, "HEART_STATE_1");
  ASSERT_EQ(heartQuad.size(), 1u);
  ExpectRect(Bounds(heartQuad[0]), {20, 80, 40, 35}, "the heart at its UI size");
  // Draws without a scissor are skipped below, so the flag makes sure that at least one clipped
  // draw was checked.
  bool clipped = false;
  for (const SRecordedDraw& draw : Device().m_aDraws) {
    if (draw.m_aScissor.empty()) continue;
    clipped = true;
    EXPECT_EQ(draw.m_aScissor[2], 125) << "half of 250 pixels";
  }
  EXPECT_TRUE(clipped);
  const std::vector<Quad> glow = Of(quads, "GLOW_LEFT");
  // The same end piece is used at both ends of the glow, which is why it is found twice: the first
  // at the left, the second at the right.
  ASSERT_EQ(glow.size(), 2u);
  // The low byte is red and the top byte is the bounce phase 0.5 as alpha.
  EXPECT_EQ(glow[0][0].color, 0x7F0000FFu) << "opaque red at the bounce phase";
  // The glow spans the fill and S(40) either side.
  EXPECT_NEAR(Bounds(glow[0]).x, 60 - 2 - 20, 1e-3f);
  // The heart ends at 20 + 40 = 60 and the bar starts 2 pixels before that, at 58. The glow's
  // right end follows the fill and not the whole bar: 58 + 125 + 20 = 203.
  EXPECT_NEAR(Bounds(glow[1]).x + Bounds(glow[1]).width, 60 - 2 + 125 + 20, 1e-3f);
}

TEST_F(UIHudWidgetsTest, TheBeatWaitsWhileTheFloorIsCompleteOrTheWorldPaused) {
  UIHeartMonitor heart;
  // A completed floor holds back the beat but not the countdown, while a paused world stops both.
  // The order here matters: the first 120 updates bring the countdown below -1, and the pause must
  // then leave it there.
  m_Tick.m_uStageComplete = 1;
  EXPECT_EQ(UpdatesToBeat(heart, 120), 0);
  m_Tick.m_uStageComplete = 0;
  m_spWorld->m_iUpdateSuspendCount = 1;
  EXPECT_EQ(UpdatesToBeat(heart, 120), 0);
  EXPECT_LT(heart.m_fCountdown, -1.0f) << "the countdown ran on while the floor was complete";
  m_spWorld->m_iUpdateSuspendCount = 0;
  m_spWorld->m_bUpdateSuspended = true;
  // The counter is back at 0 and the byte alone is set, so either of them is enough to pause the
  // heart.
  const float countdown = heart.m_fCountdown;
  UIHeartMonitor::Update(heart, m_Tick);
  EXPECT_EQ(heart.m_fCountdown, countdown) << "paused by the byte too";
  m_spWorld->m_bUpdateSuspended = false;
  // The countdown has long run out, so the beat comes on the first update that is free to give it.
  EXPECT_EQ(UpdatesToBeat(heart, 1), 1);
}

TEST_F(UIHudWidgetsTest, TheDatabaseSetsTheHeartsRanges) {
  const CDBNodePtr node = m_App.Path("game.ui.hud.heart");
  node->SetVec2("heartrate_range", Vec2{120, 40});
  node->SetVec2("heartrate_volume", Vec2{0.5f, 0.5f});
  UIHeartMonitor heart;
  UIHeartMonitor::ReadRanges(heart, m_Tick);
  EXPECT_EQ(heart.m_vRateRange, (Vec2{120, 40}));
  // Both ends are 0.5, so working out a place between them would divide by nothing; the volume is
  // then 1 instead.
  EXPECT_EQ(UIHeartMonitor::GetBeatVolume(0.25f, heart.m_vVolumeRange), 1.0f) << "a range of nothing: full volume";
  // No health is silent even with this empty range, so that case comes before the one above.
  EXPECT_EQ(UIHeartMonitor::GetBeatVolume(0.0f, heart.m_vVolumeRange), 0.0f) << "no health, no sound";
}

TEST_F(UIHudWidgetsTest, PauseButtonTakesItsPlaceAndGrowsWithItsHighlight) {
  UIPauseButton button;
  button.m_fHighlight = 1.0f;
  const std::vector<Quad> quads = Quads([&] { UIPauseButton::Draw(button, m_Draw); });
  // Drawing writes the button's rectangle into its state, where the taps find it later.
  ExpectRect(button.m_Rect, {256, 648, 90, 90}, "the pause button's place");
  const std::vector<Quad> icon = Of(quads, "ICON_HUDPAUSE");
  ASSERT_EQ(icon.size(), 1u);
  // 100 pixels at scale 0.5, a tenth larger, centred on the button.
  ExpectRect(Bounds(icon[0]), {301 - 27.5f, 693 - 27.5f, 55, 55}, "the icon");
  EXPECT_EQ(icon[0][0].color, 0xFFFFFFFFu);
  const std::vector<Quad> brackets = Of(quads, Tile(EUIImage::BUTTON_BRACKET));
  ASSERT_EQ(brackets.size(), 4u);
  // Inset by S(30) and grown by S(10): 256 + 15 - 5.
  EXPECT_NEAR(Bounds(brackets[0]).x, 266.0f, 1e-3f);
  // The same sum as for x: 648 + 15 - 5 = 658.
  EXPECT_NEAR(Bounds(brackets[0]).y, 658.0f, 1e-3f);
  EXPECT_EQ(brackets[0][0].color, 0x7FFFFFFFu) << "at half the opacity";
}

TEST_F(UIHudWidgetsTest, ResetCameraButtonDrawsItsIcon) {
  // The button is smaller than twice the inset: 20 - 15 - 15 would be -10. The brackets' area
  // shrinks to no size, and its corner stays at 15.
  UIControlButton button{Rect{0, 0, 20, 20}, 0.0f};
  const std::vector<Quad> quads = Quads([&] { UIControlButton::DrawResetCamera(m_Draw, button); });
  ASSERT_EQ(Of(quads, "ICON_RESETCAMERA").size(), 1u);
  const std::vector<Quad> brackets = Of(quads, Tile(EUIImage::BUTTON_BRACKET));
  ASSERT_EQ(brackets.size(), 4u);
  EXPECT_NEAR(Bounds(brackets[0]).x, 15.0f, 1e-3f) << "the inset stops at nothing";
}

TEST_F(UIHudWidgetsTest, AnEliminationShowsTheNoticeForFourSeconds) {
  UIHighValuesNotice notice;
  m_spWorld->m_auLivingByTier[UIHighValuesNotice::kTier] = 3;
  // The first update just takes the present count as its starting point, so eliminations from
  // before the notice existed do not set it off.
  UIHighValuesNotice::Update(notice, m_Tick);
  EXPECT_EQ(notice.m_fTimer, 0.0f) << "no change of the count yet";
  m_spWorld->m_auKilledByTier[UIHighValuesNotice::kTier] = 1;
  int shown = 0;
  // The update in the loop's head is the one that sees the elimination and starts the notice. The
  // limit of 1000 ends the loop should the timer not run down.
  for (UIHighValuesNotice::Update(notice, m_Tick); notice.m_fTimer > 0.0f && shown < 1000;
       UIHighValuesNotice::Update(notice, m_Tick)) {
    ++shown;
  }
  EXPECT_EQ(shown, 241) << "shown at once, for four seconds";
  CLocString key(UIHighValuesNotice::kTextKey);
  StringW want = key.ToString();
  // The second figure is the entry of m_auLivingByTier as it stands; adding the one eliminated
  // would have given 4.
  want.Append(u" (1/3)");
  EXPECT_EQ(notice.m_sText, want);
  EXPECT_EQ(notice.m_pIcon, Named("LIGHTBLOB"));

  // From the first notice on, a change restarts it at once.
  notice.m_fTimer = 0.5f;
  m_spWorld->m_auKilledByTier[UIHighValuesNotice::kTier] = 2;
  UIHighValuesNotice::Update(notice, m_Tick);
  // The timer runs from 1 down to 0 whatever the seconds are, so 1 is a full new showing and not
  // what was left of the old one.
  EXPECT_EQ(notice.m_fTimer, 1.0f);
  EXPECT_EQ(notice.m_iLastCount, 2);
}

TEST_F(UIHudWidgetsTest, TheNoticeFadesFromWhiteToTheLightColour) {
  UIHighValuesNotice notice;
  notice.m_pIcon = Named("LIGHTBLOB");
  notice.m_fTimer = 0.0f;
  // A timer at 0 means that no notice is up, and nothing is drawn even though the icon is set.
  EXPECT_TRUE(Quads([&] { UIHighValuesNotice::Draw(notice, m_Draw); }).empty());
  notice.m_fTimer = 0.125f;
  const std::vector<Quad> icon = Of(Quads([&] { UIHighValuesNotice::Draw(notice, m_Draw); }), "LIGHTBLOB");
  ASSERT_EQ(icon.size(), 1u);
  // No font: the text is 0 wide, so the 32-pixel icon and the 8-pixel gap
  // are centred; the icon's centre stands 26 pixels down.
  ExpectRect(Bounds(icon[0]), {492, 10, 32, 32}, "the icon");
  // The blend is 1 less the square of the timer: 1 - 0.125 x 0.125 = 0.984, nearly the light
  // colour. At the start, with the timer at 1, it is 0 and the icon is white.
  EXPECT_EQ(icon[0][0].color, PackBlend(m_Setup.RGB_WHITE, m_Setup.RGB_LIGHT, 1.0f - 0.125f * 0.125f, 0.5f));
}

TEST_F(UIHudWidgetsTest, InteractionPromptFollowsTheGameObjectItCouldUse) {
  TSmartPtr<CGameObject> object(new CGameObject());
  UIInteractPrompt prompt;
  // A value the update would not produce by itself, so a restart of the fade shows as 0 and its
  // absence as 0.5.
  prompt.m_fFade = 0.5f;
  UIInteractPrompt::Update(prompt, m_Draw);
  EXPECT_EQ(prompt.m_pObject, nullptr);
  EXPECT_EQ(prompt.m_fFade, 0.5f) << "no change, no restart";
  m_spPlayer->GetGear().m_pTouchObject = object.Get();
  UIInteractPrompt::Update(prompt, m_Draw);
  // A change of target starts the fade again from 0, so the prompt for a new object comes in
  // afresh.
  EXPECT_EQ(prompt.m_pObject, object.Get());
  EXPECT_EQ(prompt.m_fFade, 0.0f);
  prompt.m_fFade = 0.5f;
  // Losing the player counts as a change of target as well, so the pointer to the object is not
  // kept.
  NoPlayer();
  UIInteractPrompt::Update(prompt, m_Draw);
  EXPECT_EQ(prompt.m_pObject, nullptr) << "forgotten without a player";
  EXPECT_EQ(prompt.m_fFade, 0.0f);
}

TEST_F(UIHudWidgetsTest, MessageBoxSwallowsInputWhileVisible) {
  UIMessageBox box;
  CTrackedTouch held = Touch({10, 10}, {10, 10}, true);
  m_In.m_pTouch = &held;
  // A hidden box has to let input through, or nothing behind it could be reached.
  EXPECT_FALSE(UIMessageBox::Tap(box, m_In)) << "hidden: nothing taken";
  EXPECT_FALSE(UIMessageBox::OnAction(box, Key(kKeyConfirm), m_In));

  box.m_uVisible = 1;
  // The touch is taken while the finger is down, but the box closes on the lift, so the same
  // finger does not reach what lies behind the box.
  EXPECT_TRUE(UIMessageBox::Tap(box, m_In));
  EXPECT_EQ(box.m_uVisible, 1) << "the finger is still down";
  // Keys that do nothing to the box are taken all the same, which keeps them from the page below.
  EXPECT_TRUE(UIMessageBox::OnAction(box, Key(kKeyOther), m_In));
  EXPECT_EQ(box.m_uVisible, 1) << "not the confirm action";
  EXPECT_TRUE(UIMessageBox::OnAction(box, Key(kKeyConfirm), m_In));
  EXPECT_EQ(box.m_uVisible, 0);

  box.m_uVisible = 1;
  CTrackedTouch lifted = Touch({10, 10}, {10, 10});
  m_In.m_pTouch = &lifted;
  EXPECT_TRUE(UIMessageBox::Tap(box, m_In));
  EXPECT_EQ(box.m_uVisible, 0);
}

TEST_F(UIHudWidgetsTest, MessageBoxFadesAndSlamsOpen) {
  UIMessageBox box;
  box.m_uVisible = 1;
  UIMessageBox::Update(box, m_Tick);
  EXPECT_FLOAT_EQ(box.m_fFade, 4.0f / 60.0f);
  // With the first update this makes 21 steps of 4/60, or 1.4; the fade has to stop at exactly 1.
  for (int i = 0; i < 20; ++i) UIMessageBox::Update(box, m_Tick);
  EXPECT_EQ(box.m_fFade, 1.0f);
  const std::vector<Quad> quads = Quads([&] { UIMessageBox::Draw(box, m_Draw); });
  const std::vector<Quad> corners = Of(quads, "POPUP_CORNER");
  ASSERT_FALSE(corners.empty());
  // At rest the box is 0.05 + 0.95 x 0.98 of 450 x 250 about (512, 268.8);
  // its frame reaches S(28) beyond.
  const float k = 0.05f + 0.95f * 0.98f;
  float left = 1e9f;
  // The corner image is drawn several times; the smallest x among them is the frame's left edge.
  for (const Quad& q : corners) left = std::min(left, Bounds(q).x);
  EXPECT_NEAR(left, 512 - 225 * k - 14, 0.01f);
  box.m_uVisible = 0;
  // 15 steps of 4/60 take the fade from 1 to nothing, but rounding can leave a tiny rest, which
  // the draw has to treat as hidden.
  for (int i = 0; i < 15; ++i) UIMessageBox::Update(box, m_Tick);
  EXPECT_NEAR(box.m_fFade, 0.0f, 1e-6f) << "a sliver is left in single precision";
  EXPECT_TRUE(Quads([&] { UIMessageBox::Draw(box, m_Draw); }).empty()) << "and is not drawn";
}

TEST_F(UIHudWidgetsTest, ScorePanelSitsInTheTopLeftAndHandsOnThePointBelow) {
  // The total is a static shared by the whole program, so it is set back to 0 at the end of the
  // test.
  CStageStats::ms_nTotalScore = 12345;
  UIScorePanel panel;
  Vec2 below;
  const std::vector<Quad> quads = Quads([&] { UIScorePanel::Draw(panel, m_Draw, below); });
  const std::vector<Quad> plate = Of(quads, "BUTTON_BASE");
  ASSERT_EQ(plate.size(), 1u);
  // Three quarters of 200 x 100 pixels, S(40) from the top.
  ExpectRect(Bounds(plate[0]), {0, 20, 150, 75}, "the plate");
  EXPECT_EQ(plate[0][0].color, 0xFF000000u);
  // The point comes back through the last argument: the plate ends at 20 + 75 = 95, and the next
  // widget starts 3 pixels below it.
  EXPECT_EQ(below, (Vec2{15, 98}));
  // The text builder still holds the last text it was given, here the score with its thousands
  // separated.
  EXPECT_EQ(std::u16string(Draw2D().GetTextBuilder().GetText()), u"12,345");
  CStageStats::ms_nTotalScore = 0;
}

}  // namespace
}  // namespace vost::test
