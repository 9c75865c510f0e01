// The popup manager over the test popups of data/ui_popups_test.hxx, with
// the real UI drawer over the recording device at 1024 x 768 (UI scale 0.5)
// and the application's UI sound bank: showing, the layout of the box and
// the buttons, touches and keys, the pop-in and what is drawn.

#include "../items/ComboTestSupport.h"
#include "UIDrawSupport.h"
#include "database/DBManager.h"
#include "database/DBParser.h"
#include "database/NamedTable.h"
#include "files/FileDevice.h"
#include "frontend/TrackedTouch.h"
#include "frontend/UIContext.h"
#include "frontend/UIPopupManager.h"
#include "frontend/UISetup.h"
#include "input/GameInput.h"
#include "platform/InputDevice.h"
#include "ui/DBPopup.h"

#include <cmath>
#include <string>
#include <vector>

namespace vost::test {
namespace {

// Shows popups written for these tests on a manager, steps its fade, and reads back the box,
// buttons, selection, sounds and recorded quads. Buttons are built by Draw, not by showing, so a
// test must draw before it touches one; ShowLaidOut does both and empties the sound log. A
// button's action runs as a command line that comes back to OnCommand, which either notes a word
// in m_aNotes or shows another popup while the first touch is still being handled.
constexpr const char* kTestPopups = "/game.ui.test_popups.";

class UIPopupManagerTest : public UIDrawFixture {
 protected:
  void SetUp() override {
    UIDrawFixture::SetUp();
    // The tile's texture position is its mark: the clipping test finds the icon among the recorded
    // quads by it. At UI scale 0.5 its 1000 pixels of height become 500 on the screen.
    AddTile("TEST_TALL_ICON", {0.9f, 0.9f, 0.01f, 0.01f}, 200, 1000);
    for (const char* name : {"MENU_popup", "MENU_action", "MENU_locked"}) {
      m_App.Sample("ui_samples", name);
      m_App.Path("game.ui.sounds")->SetString(name, (std::string("/ui_samples.") + name).c_str());
    }
    CDBManager& database = *m_App.GetDBManager();
    CFileDevice files(VOST_SOURCE_DIR "/tests/game/frontend/data", nullptr);
    database.SetFileSystem(&files);
    ASSERT_TRUE(database.LoadFile("ui_popups_test.hxx", database.GetRoot()));
    // The device lives on this function's stack, so the database has to let go of it before SetUp
    // returns. The popups are already loaded by then.
    database.SetFileSystem(nullptr);
    ASSERT_TRUE(m_Listener.Bind(this, &UIPopupManagerTest::OnCommand));
    ASSERT_TRUE(database.GetCommands().Register(9001, "test_popup", "", m_Listener));
    // As the application's start-up leaves it: lines are commands.
    m_App.GetParser()->SetConsoleMode(true);
    m_App.GetGameInput().SetupBindings();
    m_Setup.m_pInput = &m_App.GetGameInput();
    m_Draw.m_pDraw = &Draw2D();
    m_Draw.m_pSetup = &m_Setup;
    m_Input.m_pSetup = &m_Setup;
    m_Input.m_pSounds = m_App.GetUISoundEvents();
  }
  void TearDown() override {
    // The listener is declared after the app and so is destroyed before it. Its registration in
    // the app's command table is taken out here, while both still exist.
    m_App.GetDBManager()->GetCommands().RemoveOwner(m_Listener);
    UIDrawFixture::TearDown();
  }

  /// "test_popup note WORD" notes the word; "test_popup show PATH" shows
  /// the popup at PATH on the manager.
  void OnCommand(const CDBCommandCall& call, CContext*) {
    const TArray<SToken>& tokens = *call.m_pTokens;
    // The command's own name is token 0, so "test_popup note 2" has three tokens and its word is
    // token 2. Shorter lines are ignored.
    if (tokens.GetCount() < 3) return;
    if (tokens[1].text == String("note")) m_aNotes.push_back(tokens[2].text.GetCStr());
    if (tokens[1].text == String("show")) m_Popups.ShowByURL(tokens[2].text.GetCStr(), 0);
  }

  // The + 1 skips the leading slash: Path is given "game.ui.test_popups.two", while ShowByURL gets
  // the same path with the slash in front.
  CDBNodePtr Popup(const char* name) { return m_App.Path((std::string(kTestPopups + 1) + name).c_str()); }
  bool Show(const char* name, i32 argument = 0) {
    return m_Popups.ShowByURL((std::string(kTestPopups) + name).c_str(), argument);
  }
  /// Shows `name`, fades it fully in and lays it out; the sounds so far
  /// are dropped.
  void ShowLaidOut(const char* name) {
    ASSERT_TRUE(Show(name));
    // Fifteen steps of 1/60 s bring the fade to 1. The draw that follows builds the buttons, which
    // tests need before they can ask for a button's centre.
    for (int i = 0; i < 15; ++i) m_Popups.Update(1.0f / 60.0f);
    Quads([&] { m_Popups.Draw(m_Draw); });
    m_App.Played();
  }
  bool Touch(const Vec2& at, i32 state, bool down) {
    CTrackedTouch touch(1);
    // Start and current point are the same, so the touch has not moved. It is a local object, so
    // the input's pointer to it is cleared again before returning.
    touch.m_Start.m_vScreen = at;
    touch.m_Current.m_vScreen = at;
    touch.m_iState = state;
    touch.m_bDown = down;
    m_Input.m_pTouch = &touch;
    const bool answer = m_Popups.OnTouch(m_Input);
    m_Input.m_pTouch = nullptr;
    return answer;
  }
  Vec2 ButtonCentre(u32 index) {
    const Rect& r = m_Popups.GetButtons()[index].m_Rect;
    return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
  }
  bool Key(u16 code) { return m_Popups.OnAction(Event_Key{code, Event_Key::kFlagDown, 3}, m_Input); }

  // Members are built in this order and destroyed in reverse: the platform outlives the app that
  // points to it, and the app outlives the popup manager made over it.
  CComboPlatform m_Platform;
  CComboApp m_App{&m_Platform};
  UISetup m_Setup;
  SUIDrawContext m_Draw;
  SUIInputContext m_Input;
  UIPopupManager m_Popups{&m_App};
  CDBCommandListener m_Listener;
  std::vector<std::string> m_aNotes;
};

void ExpectRect(const Rect& actual, const Rect& expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 0.01f) << what;
  EXPECT_NEAR(actual.y, expected.y, 0.01f) << what;
  EXPECT_NEAR(actual.width, expected.width, 0.01f) << what;
  EXPECT_NEAR(actual.height, expected.height, 0.01f) << what;
}

using Sounds = std::vector<std::string>;

TEST_F(UIPopupManagerTest, ShowsOnlyPopupNodesAndKeepsTheFadeOfTheOneItReplaces) {
  EXPECT_FALSE(m_Popups.Show(CDBNodePtr(), 4));
  EXPECT_FALSE(Show("no_such_popup"));
  EXPECT_FALSE(m_Popups.ShowByURL("/game.ui", 0)) << "a plain node";
  EXPECT_FALSE(m_Popups.IsShowing());
  // The refused call passed 4, so the 0 here shows that a refusal stores nothing; the empty sound
  // log shows that it is silent as well.
  EXPECT_EQ(m_Popups.GetArgument(), 0);
  EXPECT_TRUE(m_App.Played().empty());

  ShowLaidOut("two");
  ASSERT_EQ(m_Popups.GetButtons().GetCount(), 2u);
  EXPECT_EQ(m_Popups.GetFade(), 1.0f);
  EXPECT_TRUE(Show("three", 7));
  EXPECT_EQ(m_App.Played(), Sounds{"MENU_popup"});
  EXPECT_EQ(m_Popups.GetFade(), 1.0f) << "no fade-out between two popups";
  EXPECT_EQ(m_Popups.GetArgument(), 7);
  EXPECT_TRUE(m_Popups.GetButtons().IsEmpty()) << "rebuilt at the next draw";
  Quads([&] { m_Popups.Draw(m_Draw); });
  ASSERT_EQ(m_Popups.GetButtons().GetCount(), 3u);
  EXPECT_EQ(m_Popups.GetSelected(), 2) << "the third is marked default_selection";
  EXPECT_TRUE(m_Popups.GetButtons()[2].m_bFixed);

  ASSERT_TRUE(Show("disabled"));
  Quads([&] { m_Popups.Draw(m_Draw); });
  EXPECT_EQ(m_Popups.GetSelected(), 0) << "none marked: the first";
}

TEST_F(UIPopupManagerTest, ADestroyedPopupNodeDrawsNothingAndTakesNoInput) {
  ShowLaidOut("two");
  CDBNodePtr node = Popup("two");
  CDBNodePtr::RemoveFromParent(node);
  // RemoveFromParent drops the parent's hold and this drops the test's own. The manager must not
  // keep the node alive, and from here on it answers false so that input passes on to others.
  node = CDBNodePtr();
  EXPECT_TRUE(Quads([&] { m_Popups.Draw(m_Draw); }).empty());
  EXPECT_FALSE(m_Popups.IsShowing());
  EXPECT_FALSE(Touch({10, 10}, CTrackedTouch::kTap, false));
  EXPECT_FALSE(Key(kKeyA));
  EXPECT_FALSE(m_Popups.Back());
}

TEST_F(UIPopupManagerTest, LaysTheBoxAndTheButtonsOut) {
  ShowLaidOut("two");
  // The box is centred on the 1024 x 768 screen: 287 + 225 = 512 and 249 + 135 = 384.
  ExpectRect(m_Popups.GetBox(), {287, 249, 450, 270}, "box");
  ExpectRect(m_Popups.GetTextRect(), {287, 249, 450, 125}, "text");
  const TArray<UIMenuButton>& buttons = m_Popups.GetButtons();
  ASSERT_EQ(buttons.GetCount(), 2u);
  // The buttons start below the 125 of text, inset 50 from the box's sides. Each is 55 high with
  // 10 between them, so the second is at 374 + 55 + 10 = 439. It ends at 494, which leaves 25
  // above the box's bottom at 519.
  ExpectRect(buttons[0].m_Rect, {337, 374, 350, 55}, "button 0");
  ExpectRect(buttons[1].m_Rect, {337, 439, 350, 55}, "button 1");
  for (const UIMenuButton& button : buttons) {
    EXPECT_TRUE(button.m_bFixed);
    EXPECT_EQ(button.m_uStyle, u32{UIButton::kStyleGray});
  }

  // The same popup seen other ways: each case relaid on the next draw.
  CDB_popup& two = *KindCast<CDB_popup>(Popup("two").GetNode());
  struct Case {
    const char* name;
    String title;
    i32 width;
    const char* background;
    Rect box;
  } cases[] = {
      {"a title", String("popup_test_title"), 0, "", {287, 234, 450, 300}},
      {"width 0 keeps the image's", String(), 0, "", {287, 249, 450, 270}},
      {"width 800", String(), 800, "", {262, 249, 500, 270}},
      {"a missing background counts as none", String(), 0, "NO_SUCH_IMAGE", {287, 249, 450, 270}},
  };
  // A width of 800 is 400 at UI scale 0.5; with 50 on each side that makes 500, and 512 - 250 puts
  // the left edge at 262. A title adds 30 to the height, so the top moves up by half of that, from
  // 249 to 234.
  for (const Case& c : cases) {
    // All three fields are written in every case, so nothing carries over from the case before.
    two.m_sTitle = c.title;
    two.m_iWidth = c.width;
    two.m_sBackground = String(c.background);
    m_Popups.ClearButtons();
    Quads([&] { m_Popups.Draw(m_Draw); });
    ExpectRect(m_Popups.GetBox(), c.box, c.name);
  }

  // "welcome" against the same text popup in the plain style.
  ShowLaidOut("welcome");
  const Rect welcome = m_Popups.GetBox();
  // The popup is not shown again, so the second draw alone must pick up the changed style. The
  // welcome box reaches 50 further out on each side, hence 100 more in width and height about the
  // same centre.
  KindCast<CDB_popup>(Popup("welcome").GetNode())->m_sStyle = String();
  Quads([&] { m_Popups.Draw(m_Draw); });
  const Rect plain = m_Popups.GetBox();
  ExpectRect(welcome, {plain.x - 50, plain.y - 50, plain.width + 100, plain.height + 100}, "welcome");
}

TEST_F(UIPopupManagerTest, TouchesAndKeysOnThreeButtons) {
  enum { kNone = -1 };
  struct Case {
    const char* name;
    bool disabled;
    /// The selection a held touch on a button sets first; -1: a tap that
    /// hits no button.
    i32 from;
    /// A key, or 0 for a completed tap on button `tap` (-1: on none).
    u16 key;
    i32 tap;
    bool showing;
    i32 selected;
    Sounds sounds;
    std::vector<std::string> notes;
  } cases[] = {
      {"a touch on no button", false, kNone, 0, kNone, true, -1, {}, {}},
      {"a tap on button 2", false, 0, 0, 2, false, 2, {"MENU_action"}, {"2"}},
      {"next from 0", false, 0, kKeyDown, 0, true, 1, {"MENU_action"}, {}},
      {"next from 1", false, 1, kKeyDown, 0, true, 2, {"MENU_action"}, {}},
      {"next from 2 wraps", false, 2, kKeyDown, 0, true, 0, {"MENU_action"}, {}},
      {"previous from 0, all disabled", true, 0, kKeyUp, 0, true, 2, {"MENU_action"}, {}},
      {"confirm with no selection", false, kNone, kKeyA, 0, true, -1, {}, {}},
      {"confirm runs the selected", false, 1, kKeyA, 0, false, 1, {"MENU_action"}, {"1"}},
      {"back closes silently", false, 0, kKeyB, 0, false, 0, {}, {}},
      {"any other key", false, 0, kKeyX, 0, true, 0, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowLaidOut("three");
    // With every button disabled, the step back from 0 must still end, and it lands on 2 as it
    // would with all of them enabled.
    for (UIMenuButton& button : m_Popups.GetButtons()) button.m_bEnabled = !c.disabled;
    if (c.from == kNone) {
      // This popup starts with button 2 selected, so a tap beside the buttons is what brings the
      // selection to -1. The popup takes the tap and stays up.
      EXPECT_TRUE(Touch({5, 5}, CTrackedTouch::kTap, false));
    } else {
      // A held touch selects the button without running it, which sets up the starting selection
      // for the key cases.
      EXPECT_TRUE(Touch(ButtonCentre(c.from), CTrackedTouch::kHold, true));
    }
    EXPECT_EQ(m_Popups.GetSelected(), c.from);
    m_aNotes.clear();
    // Worked out before the action, since a close destroys the buttons and their rectangles.
    const Vec2 tap = c.tap == kNone ? Vec2{5, 5} : ButtonCentre(c.tap);
    EXPECT_TRUE(c.key ? Key(c.key) : Touch(tap, CTrackedTouch::kTap, false));
    EXPECT_EQ(m_Popups.IsShowing(), c.showing);
    EXPECT_EQ(m_Popups.GetButtons().IsEmpty(), !c.showing) << "a close destroys the buttons";
    // The selection outlives the close: after the tap on button 2 it is still 2, although the
    // buttons are gone.
    EXPECT_EQ(m_Popups.GetSelected(), c.selected);
    // The log was last emptied in ShowLaidOut, so this also shows that the touch that set the
    // starting selection made no sound.
    EXPECT_EQ(m_App.Played(), c.sounds);
    EXPECT_EQ(m_aNotes, c.notes);
  }
  m_Popups.Close();
  EXPECT_FALSE(Key(kKeyX)) << "no popup: keys pass on";
}

TEST_F(UIPopupManagerTest, AButtonsCommandThatShowsAPopupLeavesItUp) {
  ShowLaidOut("chain");
  ASSERT_TRUE(Touch(ButtonCentre(0), CTrackedTouch::kTap, false));
  // The popup's sound comes first, so the button's command runs before the action sound is played.
  // The close that normally follows a tap must then spare the popup the command has just shown.
  EXPECT_EQ(m_App.Played(), (Sounds{"MENU_popup", "MENU_action"}));
  EXPECT_TRUE(m_Popups.IsShowing());
  EXPECT_EQ(m_Popups.GetPopup(), Popup("three").GetNode());
  Quads([&] { m_Popups.Draw(m_Draw); });
  EXPECT_EQ(m_Popups.GetButtons().GetCount(), 3u) << "its own buttons";
}

TEST_F(UIPopupManagerTest, ATextPopupClosesOnAnyTouchAndBackOnlyOnceFadedIn) {
  ShowLaidOut("text");
  EXPECT_TRUE(m_Popups.GetButtons().IsEmpty());
  EXPECT_EQ(m_Popups.GetSelected(), -1);
  EXPECT_TRUE(Key(kKeyDown)) << "next is swallowed";
  EXPECT_TRUE(m_App.Played().empty());
  EXPECT_TRUE(Touch({1000, 700}, CTrackedTouch::kHold, true)) << "a hold begun elsewhere";
  EXPECT_FALSE(m_Popups.IsShowing());
  EXPECT_EQ(m_App.Played(), Sounds{"MENU_action"});

  // Four updates run the fade only part of the way down. The popup shown next starts from what is
  // left, so Back is taken at once, without another update.
  for (int i = 0; i < 4; ++i) m_Popups.Update(1.0f / 60.0f);
  ASSERT_GT(m_Popups.GetFade(), 0.0f);
  ASSERT_TRUE(Show("text"));
  EXPECT_TRUE(m_Popups.Back());
  EXPECT_FALSE(m_Popups.IsShowing());
  EXPECT_FALSE(m_Popups.Back()) << "nothing left to close";

  // A manager that has never been updated has a fade of zero. Back is refused there and the popup
  // stays up.
  UIPopupManager fresh(&m_App);
  ASSERT_TRUE(fresh.ShowRef(Popup("text"), 0));
  EXPECT_FALSE(fresh.Back()) << "not faded in yet";
  EXPECT_TRUE(fresh.IsShowing());
}

TEST_F(UIPopupManagerTest, ATextPopupPopsInAlongSlamAndShowsItsTextLate) {
  ASSERT_TRUE(Show("text"));
  struct Step {
    // The updates are totals since the popup was shown, not extra steps: going from 1 to 7 runs
    // six more. A negative scale or alpha means that the value is not checked at that step.
    int updates;
    float scale, textAlpha;
  } steps[] = {{1, 0.0686f, 0.0f},   {7, -1.0f, 0.0f},    {8, -1.0f, 0.0667f},
               {10, 1.0197f, -1.0f}, {12, 1.127f, -1.0f}, {15, 0.981f, 1.0f}};
  int done = 0;
  for (const Step& step : steps) {
    for (; done < step.updates; ++done) m_Popups.Update(1.0f / 60.0f);
    // The second argument is the number of buttons. With none, the scale overshoots, 1.127 after
    // 12 updates, and settles near 0.981. The text stays hidden for the first half of the fade: 8
    // updates give 8 / 15 = 0.533, and twice that less 1 is the 0.0667 expected.
    const UIPopupManager::SPopIn pop = UIPopupManager::PopIn(m_Popups.GetFade(), 0);
    if (step.scale >= 0.0f) {
      EXPECT_NEAR(pop.m_fScale, step.scale, 5e-4f) << step.updates;
    }
    if (step.textAlpha >= 0.0f) {
      EXPECT_NEAR(pop.m_fTextAlpha, step.textAlpha, 5e-4f) << step.updates;
    }
  }
  // With buttons there is no slam: the scale stays at 1 and the text simply follows the fade.
  const UIPopupManager::SPopIn buttons = UIPopupManager::PopIn(0.3f, 2);
  EXPECT_EQ(buttons.m_fScale, 1.0f);
  EXPECT_EQ(buttons.m_fTextAlpha, 0.3f);
}

TEST_F(UIPopupManagerTest, AWelcomeIconTallerThanTheBoxIsClippedAboveIt) {
  struct Case {
    const char* icon;
    bool clipped;
  } cases[] = {{"TEST_TALL_ICON", true}, {"POPUP_BUTTON", false}};
  // The scissor is kept within the target: the screen's size.
  Device().m_uWidth = 1024;
  Device().m_uHeight = 768;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.icon);
    KindCast<CDB_popup>(Popup("welcome").GetNode())->m_sIcon = String(c.icon);
    ShowLaidOut("welcome");
    CPlateTile* icon = Draw2D().FindTile(c.icon);
    Quads([&] { m_Popups.Draw(m_Draw); });
    // Even fully faded in, a popup without buttons is drawn at about 0.981 of its laid-out size.
    // The box is therefore shrunk about its own centre here before the icon is measured against
    // it.
    const float scale = UIPopupManager::PopIn(m_Popups.GetFade(), 0).m_fScale;
    const Rect& laid = m_Popups.GetBox();
    const float w = laid.width * scale, h = laid.height * scale;
    const Rect box{laid.x + (laid.width - w) * 0.5f, laid.y + (laid.height - h) * 0.5f, w, h};
    const SRecordedDraw* found = nullptr;
    const Quad* quad = nullptr;
    for (const SRecordedDraw& draw : Device().m_aDraws) {
      for (const Quad& q : draw.m_aQuads) {
        // The first corner's texture position identifies the icon's quad. Both pointers lead into
        // the device's own records, so nothing more is drawn until the checks below are done.
        if (std::fabs(q[0].u - icon->m_fU) < 1e-4f && std::fabs(q[0].v - icon->m_fV) < 1e-4f) {
          found = &draw;
          quad = &q;
        }
      }
    }
    ASSERT_NE(quad, nullptr);
    const Rect at = Bounds(*quad);
    // The tile's height is halved by the UI scale and then shrunk by the pop-in: 1000 gives 500,
    // then about 490.
    EXPECT_NEAR(at.height, float(icon->m_uHeight) * 0.5f * scale, 0.5f);
    EXPECT_NEAR(at.x + at.width, box.x + box.width, 0.5f) << "against the box's right";
    if (c.clipped) {
      // 80 at UI scale 0.5 is 40 on the screen. Neither this offset nor the 100 added to the
      // scissor's height is shrunk by the pop-in scale.
      EXPECT_NEAR(at.y, box.y - 40.0f, 0.5f) << "its top 80 s above the box";
      ASSERT_EQ(found->m_aScissor.size(), 4u);
      EXPECT_NEAR(found->m_aScissor[0], box.x, 1.0f);
      EXPECT_NEAR(found->m_aScissor[2], box.width, 1.0f);
      EXPECT_NEAR(found->m_aScissor[3], box.height + 100.0f, 1.0f) << "the box and 200 s above it";
    } else {
      EXPECT_NEAR(at.y + at.height, box.y + box.height, 0.5f) << "on the box's bottom";
      EXPECT_TRUE(found->m_aScissor.empty());
    }
  }
}

TEST_F(UIPopupManagerTest, DrawsTheButtonsAtTheFadeAndTheArgument) {
  ASSERT_TRUE(Show("three", 3));
  // Two updates leave the fade at about 0.133, well short of full, so the opacity check can tell
  // the fade from a fixed value.
  for (int i = 0; i < 2; ++i) m_Popups.Update(1.0f / 60.0f);
  const float fade = m_Popups.GetFade();
  m_Draw.m_fAlpha = 0.75f;
  const std::vector<Quad> quads = Quads([&] { m_Popups.Draw(m_Draw); });
  ASSERT_FALSE(quads.empty());
  // The buttons' frames, in white at the popup's opacity.
  EXPECT_EQ(quads[0][0].color & 0xFFFFFFu, 0xFFFFFFu);
  // The top byte is the opacity: 0.133 of 255 is about 34. Multiplied by the caller's 0.75 it
  // would be about 25, so the popup draws with its own fade in place of the caller's opacity.
  EXPECT_NEAR(double(quads[0][0].color >> 24), std::floor(fade * 255.0f), 1.0);
  EXPECT_EQ(m_Draw.m_fAlpha, 0.75f) << "the caller's opacity is back";

  // The last text a popup with buttons writes is its argument.
  Quads([&] { m_Popups.DrawTextPopup(m_Draw); });
  EXPECT_EQ(StringW(Draw2D().GetTextBuilder().GetText()), StringW(u"(3)"));
  // An argument of 0 counts as none, so no "(0)" is written. The draw in between builds the
  // buttons again after the new show.
  ASSERT_TRUE(Show("three", 0));
  Quads([&] { m_Popups.Draw(m_Draw); });
  Quads([&] { m_Popups.DrawTextPopup(m_Draw); });
  EXPECT_NE(StringW(Draw2D().GetTextBuilder().GetText()), StringW(u"(0)"));
}

}  // namespace
}  // namespace vost::test
