// The social list page over rows made in a test database: its layout at
// 1024 x 768 (UI scale 0.5), when it rebuilds its rows, its empty and
// signed-out messages, and its input (key navigation with its sounds, taps
// and confirm). The pages' own data and actions are in UISocialPagesTest.

#include "../items/ComboTestSupport.h"
#include "UIDrawSupport.h"
#include "analytics/SocialNodes.h"
#include "draw2d/TextBuilder.h"
#include "frontend/TrackedTouch.h"
#include "frontend/UIContext.h"
#include "frontend/UISetup.h"
#include "frontend/UISocialList.h"
#include "input/GameInput.h"
#include "online/Leaderboards.h"

#include <string>

namespace vost::test {
namespace {

// Exercises a concrete UISocialList by itself, with no page around it. The fixture fills a
// database node with friends, draws the list, and then reads back its rows, selection, last text
// and sounds. It is the draw that brings the rows in line with the data, so tests draw again after
// changing the data and before they look at rows or send input. The surroundings are small test
// classes whose state steers or records a case: the service's sign-in answer, the answer a row
// gives when activated, and the owner's log of Show calls.
constexpr u16 kUp = 901, kDown = 902, kConfirm = 903;

class CSignInService : public CLeaderboards {
 public:
  bool IsLoggedIn() override { return m_bIn; }
  bool m_bIn = true;
};

class CListPlatform : public CComboPlatform {
 public:
  CLeaderboards* GetLeaderboards() override { return &m_Service; }
  CSignInService m_Service;
};

/// A page of friends whose rows act by answering `m_bAnswer`, counting.
class CTestList : public UISocialList {
 public:
  struct Item : UISocialListItem {
    bool Activate(UISocialList& list, SUIInputContext& context) override {
      (void)context;
      // The cast holds because these items are made by CTestList::MakeItem, so the list that runs
      // one is a CTestList.
      auto& self = static_cast<CTestList&>(list);
      ++self.m_iActivations;
      return self.m_bAnswer;
    }
  };
  CTestList(IGameServices& services, UIGameSubClass* owner, const CDBNodePtr& data, u32 flags)
      : UISocialList(services, owner, data, &DrawRow, flags) {}
  /// The friend row, noting the clip it is drawn under (drawer pixels).
  static void DrawRow(SUIDrawContext& context, const SSocialRowView& row) {
    ms_Clip = context.m_pDraw->m_rcClip;
    UIDraw::SocialFriendRow(context, row);
  }
  // Static because the base is given the drawer as a plain function, which has no list to write
  // to. It keeps the clip of the row drawn last.
  static inline SDrawIntRect ms_Clip;
  i32 m_iActivations = 0;
  bool m_bAnswer = true;

 protected:
  // Decides which children of the data node become rows; the lb_challenge child one test adds is
  // passed over here.
  bool IsRowNode(CDBNode* node) const override { return KindCast<CDBFriend>(node) != nullptr; }
  UISocialListItem* MakeItem() const override { return new Item(); }
  const char* GetEmptyKey() const override { return "ui_no_friends_found"; }
};

class COwner : public UIGameSubClass {
 public:
  // Records the value and hides nothing, so a test can read how often, and with what, the list
  // called its owner.
  void Show(bool show) override { m_aShows.push_back(show); }
  std::vector<bool> m_aShows;
};

class UISocialListTest : public UIDrawFixture {
 protected:
  void SetUp() override {
    UIDrawFixture::SetUp();
    // A sound needs both a sample and a string under game.ui.sounds that points to it, here
    // MENU_action to /ui_samples.MENU_action.
    for (const char* name : {"MENU_navigate", "MENU_action"}) {
      m_App.Sample("ui_samples", name);
      m_App.Path("game.ui.sounds")->SetString(name, (std::string("/ui_samples.") + name).c_str());
    }
    m_Input.AddBinding(UISocialList::kActionUp, kUp, EUIImage::Count);
    m_Input.AddBinding(UISocialList::kActionDown, kDown, EUIImage::Count);
    m_Input.AddBinding(UISocialList::kActionConfirm, kConfirm, EUIImage::Count);
    m_Setup.m_pInput = &m_Input;
    m_Draw.m_pDraw = &Draw2D();
    m_Draw.m_pSetup = &m_Setup;
    m_In.m_pSetup = &m_Setup;
    m_In.m_pSounds = m_App.GetUISoundEvents();
    m_Data = m_App.Path("test_friends");
    // With kFlagHideOwner, a row that acts with success leads to m_Owner.Show(false), which the
    // confirm test reads.
    m_spList = new CTestList(m_App, &m_Owner, m_Data, UISocialList::kFlagLongButtons | UISocialList::kFlagHideOwner);
    m_spList->SetFocused(true);
  }

  // Replaces the rows instead of adding to them: SetRows(3) after SetRows(10) leaves three.
  void SetRows(u32 count) {
    m_Data.RemoveChildren(nullptr);
    for (u32 i = 0; i < count; ++i) CDBFriend::AddTo(m_Data);
  }
  void DrawList() {
    Quads([&] { m_spList->Draw(m_Draw); });
  }
  // A message comes back as its own key. Tests that expect no message first start a text of their
  // own, so that an older one cannot pass for the answer.
  std::u16string LastText() { return Draw2D().GetTextBuilder().GetText(); }
  bool Key(u16 code) { return m_spList->OnAction(Event_Key{code, Event_Key::kFlagDown, 0}, m_In); }
  bool Tap(Vec2 at, bool down) {
    CTrackedTouch touch(1);
    touch.m_Start.m_vScreen = touch.m_Current.m_vScreen = at;
    touch.m_iState = down ? CTrackedTouch::kHold : CTrackedTouch::kTap;
    touch.m_bDown = down;
    m_In.m_pTouch = &touch;
    const bool taken = m_spList->OnTap(m_In);
    // The touch is a local of this call, so the context must not keep pointing to it.
    m_In.m_pTouch = nullptr;
    return taken;
  }

  // Must stay above m_App, whose initialiser takes its address; it is then also destroyed after
  // it.
  CListPlatform m_Platform;
  CComboApp m_App{&m_Platform};
  CGameInput m_Input;
  UISetup m_Setup;
  SUIDrawContext m_Draw;
  SUIInputContext m_In;
  CDBNodePtr m_Data;
  COwner m_Owner;
  TSmartPtr<CTestList> m_spList;
};

TEST_F(UISocialListTest, RowsAreLaidOutInAColumnUnderTheTitle) {
  SetRows(3);
  DrawList();
  ASSERT_EQ(m_spList->GetRowCount(), 3u);
  for (u32 i = 0; i < 3; ++i) {
    // Rows are 55 high with a gap of 20, so row 2 starts at 70 + 75 * 2 = 220.
    EXPECT_EQ(m_spList->GetRow(i).m_Button.m_Rect, (Rect{124.5f, 70.0f + 75.0f * i, 775, 55})) << i;
  }
  const Vec2 pixel = Draw2D().m_vPixelScale;
  EXPECT_EQ(CTestList::ms_Clip, (SDrawIntRect{0, static_cast<i32>(60 * pixel.y), static_cast<i32>(1024 * pixel.x),
                                              static_cast<i32>(696 * pixel.y)}));
  const Rect& view = m_spList->GetScroll().m_View;
  EXPECT_EQ(view, (Rect{0, 70, 1024, 676}));

  m_spList->SetStripPosition(Vec2{-1024, 0}, false);
  DrawList();
  EXPECT_EQ(m_spList->GetRow(0).m_Button.m_Rect.x, 124.5f - 1024.0f) << "shifted with the strip";
}

TEST_F(UISocialListTest, RowsAreRebuiltOnlyWhenTheDataChanges) {
  SetRows(2);
  DrawList();
  DrawList();
  EXPECT_EQ(m_spList->GetRebuildCount(), 1u);
  CDBFriend::AddTo(m_Data);
  DrawList();
  EXPECT_EQ(m_spList->GetRebuildCount(), 2u);
  EXPECT_EQ(m_spList->GetRowCount(), 3u);
  // The data is unchanged here, so the third rebuild comes from the reset alone.
  m_spList->Reset(nullptr);
  DrawList();
  EXPECT_EQ(m_spList->GetRebuildCount(), 3u);

  // Children of other kinds make no rows and, signed in, no message.
  SetRows(0);
  m_Data.FindOrCreateChild("lb_challenge", "other");
  Draw2D().GetTextBuilder().Start(u"none");
  DrawList();
  EXPECT_EQ(m_spList->GetRowCount(), 0u);
  EXPECT_NE(LastText(), u"ui_no_friends_found");
}

TEST_F(UISocialListTest, EmptyAndSignedOutMessages) {
  SetRows(0);
  DrawList();
  EXPECT_EQ(LastText(), u"ui_no_friends_found");
  // Only the sign-in answer changes between the two draws: the message is chosen at each draw, and
  // being signed out goes before being empty.
  m_Platform.m_Service.m_bIn = false;
  DrawList();
  EXPECT_EQ(LastText(), u"ui_not_signed_in");
  m_spList->SetStripPosition(Vec2{}, true);
  Draw2D().GetTextBuilder().Start(u"none");
  DrawList();
  EXPECT_EQ(LastText(), u"") << "no message while the strip moves: the (empty) title was the last text";
}

TEST_F(UISocialListTest, ShrinkingPutsTheListAtItsTop) {
  SetRows(10);
  DrawList();
  m_spList->SetSelected(7);
  // Ten rows at 75 each exceed the view's height of 676, so the list has room to scroll. Neither
  // row 7 nor this offset makes sense once three rows are left.
  m_spList->GetScroll().m_Slider.SetTarget(0, true, -200.0f);
  SetRows(3);
  DrawList();
  EXPECT_EQ(m_spList->GetSelected(), 0);
  EXPECT_EQ(m_spList->GetScroll().m_Slider.GetValue(), 0.0f);

  m_spList->SetSelected(2);
  SetRows(10);
  DrawList();
  EXPECT_EQ(m_spList->GetSelected(), 2) << "growing keeps the selection";
}

TEST_F(UISocialListTest, KeysStepThroughTheRowsWrapping) {
  SetRows(4);
  DrawList();
  m_spList->SetSelected(-1);
  struct Case {
    i32 from;
    u16 key;
    i32 to;
  } cases[] = {{-1, kUp, 3}, {-1, kDown, 0}, {0, kUp, 3}, {3, kDown, 0}, {1, kDown, 2}};
  for (const Case& c : cases) {
    m_spList->SetSelected(c.from);
    EXPECT_TRUE(Key(c.key));
    EXPECT_EQ(m_spList->GetSelected(), c.to) << c.from << " " << c.key;
    // Reading the sounds also empties them, so each round sees only its own.
    EXPECT_EQ(m_App.Played(), (std::vector<std::string>{"MENU_navigate"}));
  }
  // One row: the step lands where it was, silently.
  SetRows(1);
  DrawList();
  m_spList->SetSelected(0);
  EXPECT_TRUE(Key(kDown));
  EXPECT_TRUE(m_App.Played().empty());
}

TEST_F(UISocialListTest, ConfirmRunsTheSelectedRowOnly) {
  SetRows(2);
  DrawList();
  m_spList->SetSelected(-1);
  EXPECT_TRUE(Key(kConfirm));
  EXPECT_EQ(m_spList->m_iActivations, 0);
  m_spList->SetSelected(1);
  EXPECT_TRUE(Key(kConfirm));
  EXPECT_EQ(m_spList->m_iActivations, 1);
  // A single sound after two confirms shows that the one without a selection was silent.
  EXPECT_EQ(m_App.Played(), (std::vector<std::string>{"MENU_action"}));
  EXPECT_EQ(m_Owner.m_aShows, (std::vector<bool>{false})) << "a success hides the owner";
  m_spList->m_bAnswer = false;
  // A row that refuses still uses up the key, but without the sound.
  EXPECT_TRUE(Key(kConfirm));
  EXPECT_TRUE(m_App.Played().empty());
  EXPECT_FALSE(Key(1234)) << "any other key is not the list's";
}

TEST_F(UISocialListTest, ATapSelectsAndItsReleaseActs) {
  SetRows(3);
  DrawList();
  // y is 165, inside row 1, which spans 145 to 200.
  const Vec2 second{300, 70 + 75 + 20};
  // The list answers false even when it selects or acts, so the caller cannot tell from the answer
  // that a row was hit.
  EXPECT_FALSE(Tap(second, true));
  EXPECT_EQ(m_spList->GetSelected(), 1);
  EXPECT_EQ(m_spList->m_iActivations, 0) << "still held";
  EXPECT_FALSE(Tap(second, false));
  EXPECT_EQ(m_spList->m_iActivations, 1);
  EXPECT_FALSE(Tap(Vec2{10, 700}, false));
  EXPECT_EQ(m_spList->GetSelected(), -1) << "beside the rows";
}

TEST_F(UISocialListTest, NoInputUnlessFocusedAndAtRest) {
  SetRows(3);
  DrawList();
  m_spList->SetSelected(0);
  // Each condition is broken alone: first focused but moving, then at rest but unfocused. The tap
  // at y = 90 lies on row 0 and would otherwise act.
  m_spList->SetStripPosition(Vec2{}, true);
  EXPECT_FALSE(Key(kDown));
  EXPECT_FALSE(Tap(Vec2{300, 90}, false));
  m_spList->SetStripPosition(Vec2{}, false);
  m_spList->SetFocused(false);
  EXPECT_FALSE(Key(kDown));
  EXPECT_EQ(m_spList->GetSelected(), 0);
  EXPECT_EQ(m_spList->m_iActivations, 0);
}

}  // namespace
}  // namespace vost::test
