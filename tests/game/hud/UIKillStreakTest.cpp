// The kill streak and the combo specials through the real UI drawer into
// the recording device at 1024 x 768 (UI scale 0.5): the streak's text and
// fades, the stage tracker's bonus flash, the timer bar, and the column of
// running and cooling specials.

#include "../frontend/GlyphTextSupport.h"
#include "HudWidgetSupport.h"
#include "draw2d/TextBuilder.h"
#include "floors/StageStats.h"
#include "hud/UIHeartMonitor.h"
#include "hud/UIHud.h"
#include "hud/UIKillStreak.h"
#include "hud/UIScorePanel.h"
#include "items/ComboState.h"
#include "items/DBComboPowerDef.h"
#include "notices/UIHudEvents.h"

#include <string>

namespace vost::test {
namespace {

/// A combo meter whose streak the test sets.
class CStreakCombo : public CComboState {
 public:
  explicit CStreakCombo(CGameWorld* world) : CComboState(world) {}
  i32 GetStreakKills() const override { return m_iKills; }
  float GetStreakScore() const override { return m_fMultiplier; }
  float GetStreakTimeFraction() const override { return m_fRatio; }
  i32 m_iKills = 0;
  float m_fMultiplier = 1.0f;
  float m_fRatio = 0.5f;
};

/// RGB_PLAYERBLUE, RGB_LIGHTGREEN and RGB_RED's colour bytes.
constexpr u32 kBlue = 0xFF6633u;
constexpr u32 kGreen = 0x7FFF7Fu;
constexpr u32 kRed = 0x0000FFu;

class UIKillStreakTest : public HudWidgetFixture {
 protected:
  void SetUp() override {
    HudWidgetFixture::SetUp();
    UIHudEvents::Update(1.0f);
    m_spCombo = new CStreakCombo(m_spWorld.Get());
    m_spWorld->m_spComboState = m_spCombo.Get();
  }
  void TearDown() override {
    UIHudEvents::Update(1.0f);
    // A new tracker starts the stage's counts afresh.
    CStageStats::Create(m_spWorld.Get());
    HudWidgetFixture::TearDown();
  }
  std::vector<Quad> DrawStreak() {
    Draw2D().GetTextBuilder().Start();
    return Quads([&] { UIKillStreak::Draw(m_Streak, m_Draw); });
  }
  void Step(int updates) {
    for (int i = 0; i < updates; ++i) UIKillStreak::Update(m_Streak, m_Tick);
  }
  std::u16string Text() { return Draw2D().GetTextBuilder().GetText(); }
  /// Slot `index` with a special whose icon is "SPECIAL_<index>".
  CComboSlot& Slot(i32 index, float cooldown) {
    TSmartPtr<CDBComboSpecialDef> special(new CDBComboSpecialDef());
    special->m_fCooldown = cooldown;
    const std::string icon = "SPECIAL_" + std::to_string(index);
    TSmartPtr<CIconBox> box(new CIconBox(Named(icon.c_str())));
    box->SetName("icon");
    special->AttachChild(CDBNodePtr(box.Get()));
    m_aSpecials.push_back(special);
    CComboSlot& slot = *m_spCombo->GetSlot(index);
    slot.m_Special = special.Get();
    return slot;
  }

  TSmartPtr<CStreakCombo> m_spCombo;
  std::vector<TSmartPtr<CDBComboSpecialDef>> m_aSpecials;
  UIKillStreak m_Streak;
};

TEST_F(UIKillStreakTest, AStreakShowsItsKillsAndTheTruncatedMultiplier) {
  m_spCombo->m_iKills = 4;
  m_spCombo->m_fMultiplier = 2.9f;
  m_Streak.m_fFade = 1.0f;
  const std::vector<Quad> quads = DrawStreak();
  EXPECT_EQ(Text(), u"4 x 2");
  // The bar: black at 60 % under the blue fill of the time left.
  ASSERT_EQ(quads.size(), 2u);
  ExpectRect(Bounds(quads[0]), Rect{67.5f, 85.0f + 40.0f - 5.0f, 200, 5}, "bar");
  EXPECT_EQ(quads[0][0].color, 0x99000000u);
  ExpectRect(Bounds(quads[1]), Rect{67.5f, 120.0f, 100, 5}, "half the time left");
  EXPECT_EQ(quads[1][0].color, 0xFF000000u | kBlue);

  m_spCombo->m_fRatio = 1.5f;
  EXPECT_EQ(Bounds(DrawStreak()[1]).width, 200.0f) << "clamped to the bar";
}

TEST_F(UIKillStreakTest, WithTheGamesImagesTheScorePanelAndHealthBarKeepClearOfTheStreak) {
  // The score panel's plate sets where the heart and health bar below it
  // stand; the streak is placed on its own, 170 units down. A plate too
  // tall pushes the bar over the streak; one too narrow ends in the middle
  // of the panel's caption.
  const char* const bar[] = {"HEART_STATE_1",        "HEART_STATE_2",      "HEART_STATE_3",
                             "HEALTHBAR_STARTFRAME", "HEALTHBAR_MIDFRAME", "HEALTHBAR_ENDFRAME",
                             "HEALTHBAR_STARTPART",  "HEALTHBAR_MID",      "HEALTHBAR_END"};
  UseGameArtSize("BUTTON_BASE");
  for (const char* name : bar) UseGameArtSize(name);
  CGlyphText glyphs;
  glyphs.Install(m_spTiles.Get(), Draw2D(),
                 [&](const char* name, const Rect& uv, u16 w, u16 h) { return AddTile(name, uv, w, h); });
  CStageStats::ms_nTotalScore = 98765;
  m_spCombo->m_iKills = 3;
  m_spCombo->m_fMultiplier = 45.0f;
  m_Streak.m_fFade = 1.0f;

  UIScorePanel panel;
  UIHeartMonitor heart;
  Vec2 below;
  const std::vector<Quad> top = Quads([&] {
    UIScorePanel::Draw(panel, m_Draw, below);
    UIHeartMonitor::Draw(heart, m_Draw, below);
  });
  const std::vector<Quad> plate = Of(top, "BUTTON_BASE");
  ASSERT_EQ(plate.size(), 1u);
  const Rect p = Bounds(plate[0]);
  const std::vector<SDrawnText> texts = glyphs.Texts(top);
  ASSERT_EQ(texts.size(), 2u) << "the caption and the score";
  // The caption lies on the plate whole, the score starts on it (the
  // fixture's glyphs are wider than the game's, and the plate fades out at
  // its far end anyway).
  for (const SDrawnText& text : texts) {
    SCOPED_TRACE(std::string(text.m_sText.begin(), text.m_sText.end()));
    EXPECT_GE(text.m_First.x, p.x);
    EXPECT_LE(&text == &texts[0] ? text.Right() : text.m_First.x + text.m_First.width, p.x + p.width);
    EXPECT_GE(text.m_First.y, p.y);
    EXPECT_LE(text.m_First.y + text.m_First.height, p.y + p.height);
  }
  // The heart and the bar's frame and fill; the glow over them is soft.
  float barBottom = 0.0f;
  for (const char* name : bar) {
    for (const Quad& q : Of(top, name)) barBottom = std::max(barBottom, Bounds(q).y + Bounds(q).height);
  }
  ASSERT_GT(barBottom, p.y + p.height) << "the heart and the bar stand below the plate";

  const std::vector<SDrawnText> streak = glyphs.Texts(DrawStreak());
  ASSERT_FALSE(streak.empty()) << "the caption and the count";
  for (const SDrawnText& text : streak) {
    SCOPED_TRACE(std::string(text.m_sText.begin(), text.m_sText.end()));
    EXPECT_LT(barBottom, std::min(text.m_First.y, text.m_Last.y));
  }
  CStageStats::ms_nTotalScore = 0;
}

TEST_F(UIKillStreakTest, AStreakOfOneShowsNothingButAPendingBonus) {
  m_spCombo->m_iKills = 1;
  m_Streak.m_fFade = 1.0f;
  EXPECT_TRUE(DrawStreak().empty());
  EXPECT_EQ(Text(), u"");

  // A streak bonus the stage tracker pays: "+150" at 1.2 times its size at
  // once, shrinking and fading within a second, also in a paused world.
  const TSmartPtr<CStageStats> stats = CStageStats::Create(m_spWorld.Get());
  stats->OnKillStreak(75.0f, 2);
  EXPECT_TRUE(DrawStreak().empty());
  EXPECT_EQ(Text(), u"+150");
  EXPECT_FLOAT_EQ(Draw2D().m_fUniformScale, 1.2f);
  EXPECT_EQ(Draw2D().m_uColor0, 0xFF000000u | kBlue);
  TSmartPtr<UIHud> hud = UIHud::Create();
  m_spWorld->m_bUpdateSuspended = true;
  for (int i = 0; i < 30; ++i) hud->Update(m_Tick);
  DrawStreak();
  EXPECT_NEAR(Draw2D().m_fUniformScale, 1.1f, 1e-5f);
  EXPECT_EQ(Draw2D().m_uColor0 >> 24, 127u);
  // 60 steps of 1/60 s leave a sliver in single precision.
  for (int i = 0; i < 31; ++i) hud->Update(m_Tick);
  DrawStreak();
  EXPECT_EQ(Text(), u"") << "gone after a second";
}

TEST_F(UIKillStreakTest, TheCaptionsNumbersAreTheFactorsOfTheStreaksBonus) {
  // The combo meter's streak value is points a kill (15 for each 100-point
  // kill, times the floor's score factor); the streak pays kills x points
  // when it ends, so three kills read "3 x 45" and pay "+135".
  const TSmartPtr<CStageStats> stats = CStageStats::Create(m_spWorld.Get());
  const TSmartPtr<CComboState> combo = CComboState::Create(m_spWorld.Get());
  m_spWorld->m_spComboState = combo.Get();
  for (int i = 0; i < 3; ++i) combo->OnKill(nullptr, nullptr);
  m_Streak.m_fFade = 1.0f;
  DrawStreak();
  EXPECT_EQ(Text(), u"3 x 45");
  combo->FlushStreak();
  EXPECT_EQ(UIHudEvents::GetKillBonusValue(), 135);
}

TEST_F(UIKillStreakTest, ThePanelFadesInOverThirteenUpdatesAndOutOverThirty) {
  m_spCombo->m_iKills = 2;
  Step(12);
  EXPECT_LT(m_Streak.m_fFade, 1.0f);
  Step(1);
  EXPECT_EQ(m_Streak.m_fFade, 1.0f);
  m_spCombo->m_iKills = 1;
  m_spWorld->m_iUpdateSuspendCount = 1;
  Step(10);
  EXPECT_EQ(m_Streak.m_fFade, 1.0f) << "paused";
  m_spWorld->m_iUpdateSuspendCount = 0;
  Step(29);
  EXPECT_GT(m_Streak.m_fFade, 0.0f);
  Step(1);
  EXPECT_EQ(m_Streak.m_fFade, 0.0f);
}

TEST_F(UIKillStreakTest, RunningSpecialsComeFirstThenCoolingOnesWithTheirBars) {
  Slot(0, 8.0f).m_fCooldownLeft = 2.0f;
  Slot(1, 8.0f).m_fActiveLeft = 1.0f;
  Slot(2, 8.0f);
  Slot(3, 8.0f).m_fActiveLeft = 3.0f;
  Slot(4, 8.0f);
  const std::vector<Quad> quads = Quads([&] { UIComboSpecials::Draw(m_Draw); });
  const std::vector<Quad> blobs = Of(quads, "ADDITIVE_BLOB");
  ASSERT_EQ(blobs.size(), 3u);
  const char* icons[] = {"SPECIAL_1", "SPECIAL_3", "SPECIAL_0"};
  const u32 colours[] = {kGreen, kGreen, kRed};
  for (int row = 0; row < 3; ++row) {
    const Vec2 at{1024 - 30.0f, 40.0f + 50.0f * row};
    EXPECT_EQ(Centre(Bounds(blobs[row])), at) << row;
    EXPECT_EQ(blobs[row][0].color, 0xFF000000u | colours[row]) << row;
    const std::vector<Quad> icon = Of(quads, icons[row]);
    ASSERT_EQ(icon.size(), 1u) << icons[row];
    EXPECT_EQ(Centre(Bounds(icon[0])), at) << icons[row];
    EXPECT_NEAR(Bounds(icon[0]).width, 64 * 0.5f * 0.8f, 1e-3f) << icons[row];
  }
  EXPECT_TRUE(Of(quads, "SPECIAL_2").empty() && Of(quads, "SPECIAL_4").empty()) << "ready specials";
  // The cooling special's bar: dark grey, then white over the quarter left.
  const std::vector<Quad> dark = InColour(quads, 0x3F333333u);
  const std::vector<Quad> white = InColour(quads, 0x7FFFFFFFu);
  ASSERT_EQ(dark.size(), 1u);
  ASSERT_EQ(white.size(), 1u);
  ExpectRect(Bounds(dark[0]), Rect{994 - 20, 140 + 23, 40, 3}, "bar");
  ExpectRect(Bounds(white[0]), Rect{994 - 20, 140 + 23, 10, 3}, "a quarter left");
}

}  // namespace
}  // namespace vost::test
