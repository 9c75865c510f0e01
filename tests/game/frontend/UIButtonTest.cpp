// The button's hit test over every kind of touch, its animations and
// gleam, and its caption; locked touches are counted on the UI sound bank.

#include "../items/ComboTestSupport.h"
#include "frontend/TrackedTouch.h"
#include "frontend/UIButton.h"
#include "frontend/UIContext.h"

#include <gtest/gtest.h>

namespace vost {
namespace {

using test::CComboApp;
using test::CComboPlatform;

// Drives a UIButton directly, with no page or drawing around it. A test either fills in a touch,
// points m_Input at it and calls HitTest, or sets flags and steps Update by fixed times, then
// reads the button's public fields. The constructor registers the locked sample and the path that
// names it, so the sound can be observed through m_App.Played(). m_Input keeps a plain pointer, so
// a touch has to outlive the hit tests that use it.
class UIButtonTest : public ::testing::Test {
 protected:
  UIButtonTest() {
    m_App.Sample("ui_samples", "MENU_locked");
    m_App.Path("game.ui.sounds")->SetString("MENU_locked", "/ui_samples.MENU_locked");
    m_Input.m_pSounds = m_App.GetUISoundEvents();
    m_Button.m_Rect = {100, 100, 200, 50};
  }

  /// A touch from `start` to `now`, in `state`, down or lifted.
  CTrackedTouch Touch(Vec2 start, Vec2 now, i32 state, bool down) {
    CTrackedTouch t(1);
    t.m_Start.m_vScreen = start;
    t.m_Current.m_vScreen = now;
    t.m_iState = state;
    t.m_bDown = down;
    return t;
  }

  // Declared before m_App, whose initialiser takes its address: members are built in this order
  // and destroyed in reverse.
  CComboPlatform m_Platform;
  CComboApp m_App{&m_Platform};
  SUIInputContext m_Input;
  UIButton m_Button;
};

TEST_F(UIButtonTest, HitTestsOverEveryKindOfTouch) {
  // With the rectangle {100, 100, 200, 50}, `edge` is its far corner: 100 + 200 = 300 and 100 + 50
  // = 150.
  const Vec2 in{150, 120}, out{20, 20}, edge{300, 150};
  struct Case {
    const char* name;
    Vec2 start, now;
    i32 state;
    bool down, locked;
    bool answer, activated, inside;
  } cases[] = {
      {"starts outside, ends inside", out, in, CTrackedTouch::kTap, false, false, false, false, false},
      {"starts inside, ends inside", in, in, CTrackedTouch::kTap, false, false, true, true, false},
      {"edges count as inside", edge, edge, CTrackedTouch::kTap, false, false, true, true, false},
      {"still down inside", in, in, CTrackedTouch::kHold, true, false, true, false, true},
      {"left the button", in, out, CTrackedTouch::kHold, true, false, true, false, false},
      {"drag over it", in, in, CTrackedTouch::kDrag, false, false, true, false, false},
      {"locked", in, in, CTrackedTouch::kTap, false, true, false, false, false},
  };
  for (const Case& c : cases) {
    // A fresh button keeps one case's activation out of the next; it also loses the fixture's
    // rectangle, which is set again below.
    m_Button = UIButton();
    m_Button.m_Rect = {100, 100, 200, 50};
    m_Button.m_bLocked = c.locked;
    // Starts true so that the cases expecting false show HitTest clearing it.
    m_Button.m_bInside = true;
    CTrackedTouch touch = Touch(c.start, c.now, c.state, c.down);
    m_Input.m_pTouch = &touch;
    EXPECT_EQ(m_Button.HitTest(m_Input), c.answer) << c.name;
    EXPECT_EQ(m_Button.m_bActivated, c.activated) << c.name;
    EXPECT_EQ(m_Button.m_bPressHold, c.activated) << c.name;
    // Skips the case that starts outside, where the flag's value is left open.
    if (c.start.x != out.x) {
      EXPECT_EQ(m_Button.m_bInside, c.inside) << c.name;
    }
  }
}

TEST_F(UIButtonTest, ATouchThatLeavesAndComesBackActivates) {
  CTrackedTouch touch = Touch({150, 120}, {20, 20}, CTrackedTouch::kHold, true);
  m_Input.m_pTouch = &touch;
  // The answer is true although the finger is now outside, because the touch began on the button.
  EXPECT_TRUE(m_Button.HitTest(m_Input));
  EXPECT_FALSE(m_Button.m_bInside);
  touch.m_Current.m_vScreen = {160, 130};
  touch.m_bDown = false;
  EXPECT_TRUE(m_Button.HitTest(m_Input));
  EXPECT_TRUE(m_Button.m_bActivated);
  // The next hit test starts by clearing the activation.
  m_Input.m_pTouch = nullptr;
  EXPECT_FALSE(m_Button.HitTest(m_Input));
  EXPECT_FALSE(m_Button.m_bActivated);
}

TEST_F(UIButtonTest, ALockedButtonPlaysLockedOnEveryHitTest) {
  m_Button.m_bLocked = true;
  CTrackedTouch touch = Touch({150, 120}, {150, 120}, CTrackedTouch::kHold, true);
  m_Input.m_pTouch = &touch;
  // The same held touch is tested three times, so the sound follows calls, not new touches.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(m_Button.HitTest(m_Input));
  EXPECT_EQ(m_App.Played(), (std::vector<std::string>{"MENU_locked", "MENU_locked", "MENU_locked"}));
  EXPECT_FALSE(m_Button.m_bActivated);
}

TEST_F(UIButtonTest, PressRisesToOneAfterAnActivationThenFalls) {
  m_Button.m_bPressHold = true;
  // Press moves by 8 a second: 0.0625 * 8 = 0.5. Reaching 1 clears the hold, so the third step
  // falls at the same rate.
  m_Button.Update(0.0625f);
  EXPECT_FLOAT_EQ(m_Button.m_fPress, 0.5f);
  m_Button.Update(0.0625f);
  EXPECT_FLOAT_EQ(m_Button.m_fPress, 1.0f);
  EXPECT_FALSE(m_Button.m_bPressHold);
  m_Button.Update(0.0625f);
  EXPECT_FLOAT_EQ(m_Button.m_fPress, 0.5f);
}

TEST_F(UIButtonTest, SelectionAndVisibilityFollowTheirFlagsClamped) {
  m_Button.m_bSelected = true;
  m_Button.m_uFlags = 0;
  // Selection moves by 8 a second and visibility by 6: here 0 + 0.8 and 1 - 0.6. A second equal
  // step would give 1.6 and -0.2 without the clamps.
  m_Button.Update(0.1f);
  EXPECT_FLOAT_EQ(m_Button.m_fSelection, 0.8f);
  EXPECT_FLOAT_EQ(m_Button.m_fVisibility, 0.4f);
  m_Button.Update(0.1f);
  EXPECT_FLOAT_EQ(m_Button.m_fSelection, 1.0f);
  EXPECT_FLOAT_EQ(m_Button.m_fVisibility, 0.0f);
  m_Button.m_bSelected = false;
  m_Button.m_uFlags = UIButton::kShown;
  m_Button.Update(0.05f);
  EXPECT_FLOAT_EQ(m_Button.m_fSelection, 0.6f);
  EXPECT_FLOAT_EQ(m_Button.m_fVisibility, 0.3f);
}

TEST_F(UIButtonTest, TheFirstGleamComesAfterItsOwnPeriodAndDecays) {
  // A fixed seed makes the two random periods repeatable, so the check that they differ cannot
  // fail by chance.
  m_Platform.GetRandom()->Seed(7);
  UIButton a, b;
  for (const UIButton* button : {&a, &b}) {
    EXPECT_GE(button->m_Gleam.m_fPeriod, 5.0f);
    EXPECT_LT(button->m_Gleam.m_fPeriod, 15.0f);
    EXPECT_EQ(button->m_Gleam.m_fCountdown, button->m_Gleam.m_fPeriod);
  }
  EXPECT_NE(a.m_Gleam.m_fPeriod, b.m_Gleam.m_fPeriod);
  UIGleamTimer timer;
  timer.SetPeriod(6.0f);
  timer.Update(0.0f);
  EXPECT_EQ(timer.m_fGleam, 0.0f) << "never at once";
  timer.Update(5.9f);
  EXPECT_EQ(timer.m_fGleam, 0.0f);
  // 5.9 + 0.1 uses up the period of 6: the gleam jumps to 1 and the countdown reloads at once.
  timer.Update(0.1f);
  EXPECT_EQ(timer.m_fGleam, 1.0f);
  EXPECT_EQ(timer.m_fCountdown, 6.0f);
  timer.Update(0.25f);
  EXPECT_FLOAT_EQ(timer.m_fGleam, 0.5f);
  // The gleam fades by 2 a second, so this step would take 1.0 from the remaining 0.5; it stops at
  // 0.
  timer.Update(0.5f);
  EXPECT_EQ(timer.m_fGleam, 0.0f);
  EXPECT_EQ(timer.m_fCountdown, 6.0f) << "no countdown while a gleam decays";
}

TEST_F(UIButtonTest, SetCaptionRestartsTheRevealWithTheLocalisedText) {
  m_Button.m_Reveal.SetText(StringW(u"OLD"));
  // Gives the old text's reveal time to advance, so that the zero count below points to a restart.
  m_Button.Update(0.2f);
  m_Button.SetCaption("no_such_key");
  EXPECT_STREQ(m_Button.m_sCaption.GetCStr(), "no_such_key");
  EXPECT_EQ(m_Button.m_Reveal.GetCount(), 0u);
  // Looking up the same key here keeps the test independent of what an unknown key turns into.
  CLocString text("no_such_key");
  EXPECT_EQ(m_Button.m_Reveal.GetFullText(), StringW(text.c_str()));
}

}  // namespace
}  // namespace vost
