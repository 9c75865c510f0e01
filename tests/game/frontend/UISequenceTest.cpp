// The sequence page on a cut-scene's world at 1024 x 768 (UI scale 0.5):
// the skip label's timing in ticks of 1/60 s, its corner, the touches and
// the confirm key that end the cut-scene, the notifications relayed to the
// world's scripts, and the page inactive outside a cut-scene.

#include "../hud/HudTestSupport.h"
#include "flow/ScriptInstance.h"
#include "frontend/UISequence.h"
#include "scenegraph/SGAnimClip.h"

#include <cmath>
#include <string>
#include <vector>

namespace vost::test {
namespace {

// Drives a sequence page by hand, with taps, keys, clip notifications and fixed time steps, and
// judges it by its label's state and by which scripts run in the world. SetUp makes the named
// scripts and starts the script manager on them before it starts the page, because a started
// script is the only trace that ending the scene or a notification leaves here. The page holds its
// state between calls, so the number of updates between two inputs decides what the second one
// does.
class UISequenceTest : public HudFixture {
 protected:
  void SetUp() override {
    HudFixture::SetUp();
    const CDBNodePtr scripts = m_App.Path("sequence_level.script");
    // The page's notifications are looked up by these names, so a test that expects another script
    // has to add its name here.
    for (const char* name : {"OnEnd", "OnAnimationEnd", "intro_done"}) FindOrMakePath(scripts, name);
    m_spWorld->m_ScriptManager.Start(m_spWorld.Get(), scripts, nullptr);
    ASSERT_TRUE(m_spPage);
    m_spPage->Start(true, m_spWorld.Get());
    m_Tick.m_fDt = kHudStep;
  }
  void TearDown() override {
    // The running scripts belong to the fixture's world, so they are cleared before the base
    // fixture is torn down.
    m_spWorld->m_ScriptManager.Clear();
    HudFixture::TearDown();
  }

  /// The scripts started so far, by name.
  std::vector<std::string> Started() const {
    std::vector<std::string> names;
    for (const auto& instance : m_spWorld->m_ScriptManager.GetRunning()) {
      names.emplace_back(instance->GetScript().GetName().GetCStr());
    }
    return names;
  }
  bool Tap(const Vec2& at, const Vec2& from) {
    CTrackedTouch touch = Touch(at, from);
    m_In.m_pTouch = &touch;
    const bool taken = m_spPage->OnTap(m_In);
    // The touch is a local of this call, so the shared input context must not keep its address.
    m_In.m_pTouch = nullptr;
    return taken;
  }
  void Update(int count = 1) {
    for (int i = 0; i < count; ++i) m_spPage->Update(m_Tick);
  }
  void DrawPage() {
    Quads([&] { m_spPage->Draw(m_Draw); });
  }

  TSmartPtr<UISequence> m_spPage = UISequence::Create(m_App);
};

TEST_F(UISequenceTest, TheLabelFadesInStaysFourSecondsAndFadesOut) {
  // The page is drawn once before the label's rectangle is read or touched. The rectangle ends at
  // 949 + 75 = 1024, the right edge of the screen.
  DrawPage();
  EXPECT_EQ(m_spPage->GetLabelRect(), (Rect{949, 0, 75, 35}));
  EXPECT_TRUE(Tap(Vec2{512, 384}, Vec2{512, 384}));
  EXPECT_EQ(m_spPage->GetLabelState(), UISequence::kFadingIn);
  Update(12);
  EXPECT_LT(m_spPage->GetLabelAlpha(), 1.0f) << "twelve steps of 5/60 sum to 0.99999988";
  Update();
  EXPECT_EQ(m_spPage->GetLabelAlpha(), 1.0f);
  EXPECT_EQ(m_spPage->GetLabelState(), UISequence::kSteady);
  // The tap's own update was the first of 240.
  Update(240 - 13);
  EXPECT_GT(m_spPage->GetCountdown(), 0.0f);
  EXPECT_EQ(m_spPage->GetLabelState(), UISequence::kSteady);
  Update();
  EXPECT_EQ(m_spPage->GetLabelState(), UISequence::kFadingOut) << "the 241st";
  EXPECT_LT(m_spPage->GetLabelAlpha(), 1.0f) << "which already fades";
  Update(39);
  EXPECT_GT(m_spPage->GetLabelAlpha(), 0.0f);
  Update();
  EXPECT_EQ(m_spPage->GetLabelAlpha(), 0.0f) << "out over 41 updates";
  EXPECT_EQ(m_spPage->GetLabelState(), UISequence::kSteady);
  EXPECT_TRUE(Started().empty());
}

TEST_F(UISequenceTest, OnlyATouchThatStartsAndEndsOnTheLabelEndsTheScene) {
  DrawPage();
  // The label spans x 949 to 1024 and y 0 to 35, so this touch ends on it but began at x 500. It
  // is still taken, and shows the label as a tap elsewhere does.
  EXPECT_TRUE(Tap(Vec2{1000, 20}, Vec2{500, 20}));
  EXPECT_TRUE(Started().empty()) << "started outside";
  EXPECT_EQ(m_spPage->GetLabelState(), UISequence::kFadingIn);
  // No update has run since the first tap: a touch ends the scene even while the label is fading
  // in, which the confirm key does not.
  EXPECT_TRUE(Tap(Vec2{1000, 20}, Vec2{960, 30}));
  EXPECT_EQ(Started(), std::vector<std::string>{"OnEnd"});
}

TEST_F(UISequenceTest, ConfirmShowsTheLabelThenEndsOnlyWhenSteady) {
  EXPECT_TRUE(m_spPage->OnAction(Key(kKeyConfirm), m_In)) << "shows the label";
  Update();
  EXPECT_FALSE(m_spPage->OnAction(Key(kKeyConfirm), m_In)) << "fading in";
  EXPECT_FALSE(m_spPage->OnAction(Key(kKeyOther), m_In));
  // With the one before, these make 21 updates: past the 13 of the fade in and well short of the
  // 240 before the fade out.
  Update(20);
  EXPECT_TRUE(m_spPage->OnAction(Key(kKeyConfirm), m_In));
  EXPECT_EQ(Started(), std::vector<std::string>{"OnEnd"});
}

TEST_F(UISequenceTest, ClipNotificationsRunTheirScripts) {
  // The finished clip may be null, as its script has a fixed name; an event brings the name of its
  // script with it.
  m_spPage->OnClipFinished(nullptr);
  SAnimEvent event;
  event.m_strName = "intro_done";
  m_spPage->OnClipEvent(&event);
  EXPECT_EQ(Started(), (std::vector<std::string>{"OnAnimationEnd", "intro_done"}));
}

TEST_F(UISequenceTest, EndingTheCutSceneStopsTheSoundsAndLetsInputPass) {
  m_App.GetUISoundEvents()->Play("MENU_action", 1.0f);
  // SetUp started the page as active, so this is the change from a running cut-scene to none, with
  // no world left to run scripts in.
  m_spPage->Start(false, nullptr);
  EXPECT_TRUE(m_App.Played().empty()) << "every sound stopped";
  EXPECT_FALSE(m_spPage->IsActive());
  EXPECT_FALSE(Tap(Vec2{512, 384}, Vec2{512, 384}));
  EXPECT_FALSE(m_spPage->OnAction(Key(kKeyConfirm), m_In));
  EXPECT_FALSE(m_spPage->SwallowsRelease(nullptr));
  EXPECT_TRUE(m_spPage->OnBack(m_In)) << "back is still taken";
  m_spPage->OnClipFinished(nullptr);
  EXPECT_TRUE(Started().empty());
  const std::vector<Quad> quads = Quads([&] { m_spPage->Draw(m_Draw); });
  EXPECT_TRUE(quads.empty());
}

TEST_F(UISequenceTest, ThePulseRepeatsEverySevenOfATurn) {
  // One update is a quarter of the pulse's period, so the sine is at its peak after the first and
  // back at zero after four.
  m_Tick.m_fDt = 0.8975714f / 4.0f;
  Update();
  EXPECT_NEAR(std::sin(m_spPage->GetPhase()), 1.0f, 1e-3f) << "a quarter turn";
  Update(3);
  EXPECT_NEAR(std::sin(m_spPage->GetPhase()), 0.0f, 1e-3f) << "a whole turn";
}

}  // namespace
}  // namespace vost::test
