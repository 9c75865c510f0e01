// The options list: loading its groups, the key actions and touches that
// edit the linked values (the menu sounds counted on the UI sound bank),
// the settings applied after each change, and the placement and drawing
// of the items through the real UI drawer.

#include "GlyphTextSupport.h"
#include "OptionsTestSupport.h"
#include "database/DBNode.h"
#include "draw2d/TextBuilder.h"
#include "files/LocString.h"
#include "files/LocaleManager.h"
#include "frontend/UILayout.h"
#include "frontend/UIOptionsList.h"

#include <cstdint>

namespace vost::test {
namespace {

// Tests drive m_List through the same entry points a screen would use, then judge by three traces:
// the values left in m_Settings, the sounds drained by Played() and the quads recorded while
// drawing. m_List is built on the base class's m_App, which exists before this class's members.
class UIOptionsListTest : public OptionsFixture {
 protected:
  /// The list open on `group`, nothing played yet.
  void Open(const char* group) {
    // Played() hands over the recorded sounds and empties the record, so the call at the end keeps
    // anything heard while opening out of a test's first sound check. The fatal assertion leaves
    // just this helper, not the calling test.
    m_List.Load(String(group), String("ui_title"));
    ASSERT_TRUE(m_List.IsOpen()) << group;
    Played();
  }
  /// The index of the item named `name`.
  u32 Index(const char* name) {
    // Returns the first item whose node has the name. A miss records a failure and answers 0, so
    // the calling test runs on with item 0; a bare call therefore serves as a check that the item
    // exists.
    for (u32 i = 0; i < m_List.GetItemCount(); ++i) {
      if (m_List.GetItem(i).m_node.GetName() == name) return i;
    }
    ADD_FAILURE() << name;
    return 0;
  }
  // Fetch the reference anew after another Open, since loading rebuilds the items.
  UIOptionItem& Item(const char* name) { return m_List.GetItem(Index(name)); }
  void Select(const char* name) { m_List.SetSelection(static_cast<i32>(Index(name))); }
  // The answer tells whether the list took the key, not whether a value changed: an open list
  // answers true even for a slider already at its end. Call ChangeSelected on the list to learn
  // about the change itself.
  bool Act(u32 action) { return m_List.OnAction(Key(action), m_Context); }
  /// One draw of the list (placing its items); whether it placed any.
  bool DrawList() {
    // Items have no placement until a draw gives them one, so tests that tap by position call this
    // first. The quads stay in m_aQuads for later checks.
    m_aQuads = Quads([&] { m_List.Draw(m_Draw); });
    return m_List.GetHitRect().width > 0.0f;
  }

  UIOptionsList m_List{m_App};
  std::vector<Quad> m_aQuads;
};

TEST_F(UIOptionsListTest, EachTypeWordGivesItsKind) {
  // Loaded directly under a capital K to show the case-blind match with the group that other tests
  // open as "kinds".
  m_List.Load(String("Kinds"), String("ui_title"));
  ASSERT_TRUE(m_List.IsOpen()) << "group names compare without case";
  const struct {
    const char* name;
    EOptionKind kind;
  } cases[] = {{"text", OPTION_TEXT},        {"credits", OPTION_CREDITS},  {"choice", OPTION_ENUM_STRING},
               {"unit", OPTION_SLIDER_UNIT}, {"stepped", OPTION_SLIDER},   {"check", OPTION_CHECKBOX},
               {"link", OPTION_URL},         {"press", OPTION_BUTTON},     {"version", OPTION_VERSION},
               {"untyped", OPTION_CHECKBOX}, {"capital", OPTION_CHECKBOX}, {"web", OPTION_BUTTON}};
  // Stops here on a differing count, because the loop uses one index for both the table and the
  // list. The table must keep the order of the group's nodes.
  ASSERT_EQ(m_List.GetItemCount(), std::size(cases));
  for (u32 i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(m_List.GetItem(i).m_node.GetName(), cases[i].name);
    EXPECT_EQ(m_List.GetItem(i).m_eKind, cases[i].kind) << cases[i].name;
  }
  // Loading a group that has items selects its first one.
  EXPECT_EQ(m_List.GetSelection(), 0);
  EXPECT_EQ(Item("check").m_link.GetName(), "test_settings");
  EXPECT_EQ(Item("check").m_strParam, "check");
  EXPECT_EQ(Item("untyped").m_sCaption, "ui_untyped");
  EXPECT_TRUE(Item("press").m_link.IsNull());
}

TEST_F(UIOptionsListTest, WithoutWebLinksOnlyTheWebEntriesAreLeftOut) {
  // Set before Open, so that the load sees it. Of the group's 12 entries, "link" and "web" drop
  // out and 10 stay; "web" goes although its kind is a plain button, so the kind alone does not
  // decide.
  m_App.m_bLinks = false;
  Open("kinds");
  EXPECT_EQ(m_List.GetItemCount(), 10u);
  for (u32 i = 0; i < m_List.GetItemCount(); ++i) {
    EXPECT_NE(m_List.GetItem(i).m_node.GetName(), "link");
    EXPECT_NE(m_List.GetItem(i).m_node.GetName(), "web") << "\"www\" begins a web address";
  }
  Index("press");  // "ww" is no web address
}

TEST_F(UIOptionsListTest, GroupsOpenEmptyMissingOrRebuilt) {
  Open("empty");
  EXPECT_EQ(m_List.GetItemCount(), 0u);
  // An empty group still counts as open, but has no item to select; -1 stands for no selection.
  EXPECT_EQ(m_List.GetSelection(), -1);

  Open("kinds");
  // Loads over an open group on purpose: a failed load must close the list and drop the old items
  // rather than leave the former group showing.
  m_List.Load(String("nowhere"), String("ui_title"));
  EXPECT_FALSE(m_List.IsOpen());
  EXPECT_EQ(m_List.GetItemCount(), 0u);

  Open("about");
  EXPECT_EQ(m_List.GetItemCount(), 2u);
  // Adds a third child in the database itself, which the list takes up at its next load.
  m_List.GetGroup().FindOrCreateChild("node", "more")->SetString("type", "text");
  // Spoils the loaded item, so that finding OPTION_VERSION after the second Open proves the item
  // was read again from its node and not kept.
  m_List.GetItem(0).m_eKind = OPTION_URL;
  Open("about");
  ASSERT_EQ(m_List.GetItemCount(), 3u);
  EXPECT_EQ(m_List.GetItem(0).m_eKind, OPTION_VERSION);
  EXPECT_EQ(m_List.GetItem(2).m_eKind, OPTION_TEXT);
}

TEST(BuildStepsTest, SplitsIntoEqualColumns) {
  // 90 wide in 3 columns gives 30 each, starting at x 10, 40 and 70, with y and height passed
  // through. One step gives the rectangle back unchanged, and a count of zero or below gives an
  // empty array.
  const Rect r{10, 20, 90, 40};
  const TArray<Rect> three = BuildSteps(r, 3);
  ASSERT_EQ(three.GetCount(), 3u);
  for (u32 i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(three[i].x, 10.0f + 30.0f * float(i));
    EXPECT_EQ(three[i].y, 20.0f);
    EXPECT_EQ(three[i].width, 30.0f);
    EXPECT_EQ(three[i].height, 40.0f);
  }
  const TArray<Rect> one = BuildSteps(r, 1);
  ASSERT_EQ(one.GetCount(), 1u);
  EXPECT_EQ(one[0], r);
  EXPECT_TRUE(BuildSteps(r, 0).IsEmpty());
  EXPECT_TRUE(BuildSteps(r, -2).IsEmpty());
}

// --- Key actions -----------------------------------------------------------------------------

TEST_F(UIOptionsListTest, AUnitSliderStopsAtOneAndThenAnswersFalseSilently) {
  Open("sliders");
  // One key step is 0.05, so 0.97 would reach 1.02; the stored value must stop at exactly 1.
  // Starting off the step grid shows that the last step is shortened, not refused.
  m_Settings->SetReal("unit", 0.97f);
  Select("unit");
  EXPECT_TRUE(Act(8));
  EXPECT_EQ(m_Settings->GetReal("unit", 0.0f), 1.0f);
  EXPECT_EQ(Played(), std::vector<std::string>{"MENU_navigate"});
  // With the value already at 1 nothing changes, so ChangeSelected answers false and no sound is
  // due, while OnAction below still takes the key.
  EXPECT_FALSE(m_List.ChangeSelected(8, m_Context));
  EXPECT_TRUE(Act(8)) << "an open list takes the key anyway";
  EXPECT_EQ(m_Settings->GetReal("unit", 0.0f), 1.0f);
  EXPECT_TRUE(Played().empty());
}

TEST_F(UIOptionsListTest, ASliderValueOutOfItsRangeIsStoredBackInIt) {
  Open("sliders");
  // 7 lies outside this slider's range. The press counts as a change because the value brought
  // back into range, 3, differs from the stored one.
  m_Settings->SetI32("s31", 7);
  Select("s31");
  EXPECT_TRUE(m_List.ChangeSelected(1, m_Context));
  EXPECT_EQ(m_Settings->GetInt("s31", 0), 3);
  // The first call has already stored 3, so the bad value is put back before the same press goes
  // through OnAction, the path whose sound is checked.
  m_Settings->SetI32("s31", 7);
  EXPECT_TRUE(Act(1));
  EXPECT_EQ(Played(), std::vector<std::string>{"MENU_action"});
}

TEST_F(UIOptionsListTest, ACheckboxTakesLeftAsOnAndRightAsOff) {
  Open("sliders");
  m_Settings->SetBool("check", true);
  Select("check");
  // The box is already on, so left has nothing to change and stays silent; left and right set a
  // fixed state, while action 1 below flips it.
  EXPECT_TRUE(Act(7));
  // The fallback passed to GetBool is the opposite of the expected value, here and below, so a
  // missing entry fails the check instead of passing by its default.
  EXPECT_TRUE(m_Settings->GetBool("check", false));
  EXPECT_TRUE(Played().empty());
  EXPECT_TRUE(Act(8));
  EXPECT_FALSE(m_Settings->GetBool("check", true));
  EXPECT_EQ(Played(), std::vector<std::string>{"MENU_navigate"});
  EXPECT_TRUE(Act(1));
  EXPECT_TRUE(m_Settings->GetBool("check", false));
  EXPECT_EQ(Played(), std::vector<std::string>{"MENU_action"});
}

TEST_F(UIOptionsListTest, UpAndDownWrapInAnOrdinaryGroup) {
  Open("sliders");
  // Action 20 moves down and 19 moves up. The selection starts on the last item so that a single
  // step down has to wrap to 0, and a single step up from there has to wrap back.
  const i32 last = static_cast<i32>(m_List.GetItemCount()) - 1;
  m_List.SetSelection(last);
  EXPECT_TRUE(Act(20));
  EXPECT_EQ(m_List.GetSelection(), 0);
  EXPECT_EQ(Played(), std::vector<std::string>{"MENU_navigate"});
  EXPECT_TRUE(Act(19));
  EXPECT_EQ(m_List.GetSelection(), last);
  // From the last item, down would wrap to 0; with 0 locked the search goes on to 1.
  m_List.GetItem(0).m_bLocked = true;
  EXPECT_TRUE(Act(20));
  EXPECT_EQ(m_List.GetSelection(), 1) << "a locked item is skipped";
}

TEST_F(UIOptionsListTest, TheLanguageGridMovesBetweenItsColumns) {
  Open("language");
  ASSERT_EQ(m_List.GetItemCount(), 10u);
  // Ten items stand in two columns of five, 0 to 4 and 5 to 9. Left from 7 lands on 7 - 5 = 2 and
  // right from 2 on 7, while down from 4 runs on into 5. Unlike an ordinary group, the ends 0 and
  // 9 do not wrap. A sound is due just when the selection moves.
  const struct {
    i32 from;
    u32 action;
    i32 to;
    bool sound;
  } cases[] = {{7, 7, 2, true},   {7, 8, 7, false},  {2, 8, 7, true},  {2, 7, 2, false},
               {9, 20, 9, false}, {0, 19, 0, false}, {4, 20, 5, true}, {5, 19, 4, true}};
  for (const auto& c : cases) {
    m_List.SetSelection(c.from);
    EXPECT_TRUE(Act(c.action));
    EXPECT_EQ(m_List.GetSelection(), c.to) << c.from << " " << c.action;
    EXPECT_EQ(Played().size(), c.sound ? 1u : 0u) << c.from << " " << c.action;
  }
}

TEST_F(UIOptionsListTest, WithNothingSelectedActionsChangeNothing) {
  Open("sliders");
  // The sliders start away from their ends and the box starts off, so a change made by mistake
  // would show in the values compared at the end.
  m_Settings->SetReal("unit", 0.5f);
  m_Settings->SetBool("check", false);
  m_Settings->SetI32("s02", 1);
  // A tap inside the hit rectangle that hits no item.
  ASSERT_TRUE(DrawList());
  const Rect hit = m_List.GetHitRect();
  // One pixel in from the corner is inside the hit rectangle but on no item. The tap is taken, the
  // list stays open, and the selection that Open had set is cleared to -1.
  Touch({hit.x + 1, hit.y + 1}, {hit.x + 1, hit.y + 1}, false);
  EXPECT_TRUE(m_List.OnTap(m_Context));
  ASSERT_EQ(m_List.GetSelection(), -1);
  for (u32 action : {7u, 8u, 1u}) {
    EXPECT_TRUE(Act(action));
    // Asked directly, the list reports no change, although Act has just answered true for the same
    // action.
    EXPECT_FALSE(m_List.ChangeSelected(static_cast<i32>(action), m_Context));
  }
  EXPECT_EQ(m_Settings->GetReal("unit", 0.0f), 0.5f);
  EXPECT_FALSE(m_Settings->GetBool("check", true));
  EXPECT_EQ(m_Settings->GetInt("s02", 0), 1);
  EXPECT_TRUE(Played().empty());
}

TEST_F(UIOptionsListTest, AnOpenListTakesEveryActionAndAClosedOneNone) {
  Open("sliders");
  // An action the list has no use for is still taken, so it does not reach whatever lies behind
  // the open list.
  Event_Key unbound = Key(3);
  EXPECT_TRUE(m_List.OnAction(unbound, m_Context));
  // Action 6 goes back and closes the list; from then on OnAction and OnBack answer false and play
  // nothing.
  EXPECT_TRUE(Act(6));
  EXPECT_FALSE(m_List.IsOpen());
  EXPECT_EQ(Played(), std::vector<std::string>{"MENU_back"});
  for (u32 action : {1u, 6u, 7u, 8u, 19u, 20u}) EXPECT_FALSE(Act(action));
  EXPECT_FALSE(m_List.OnBack(m_Context));
  EXPECT_TRUE(Played().empty());
}

// --- Stepped sliders at their limits -------------------------------------------------------------

TEST_F(UIOptionsListTest, TheWidestSliderStepsByOneWithoutWrapping) {
  Open("sliders");
  Select("wide");
  // One below the largest i32: the first step right reaches the limit exactly, and a second must
  // be refused, since adding 1 in 32 bits would overflow.
  m_Settings->SetI32("wide", INT32_MAX - 1);
  EXPECT_TRUE(m_List.ChangeSelected(8, m_Context));
  EXPECT_EQ(m_Settings->GetInt("wide", 0), INT32_MAX);
  EXPECT_FALSE(m_List.ChangeSelected(8, m_Context));
  EXPECT_EQ(m_Settings->GetInt("wide", 0), INT32_MAX);
  // The same at the other limit: left is refused at INT32_MIN, while right still moves by one. The
  // full span between the limits does not fit in an i32 either.
  m_Settings->SetI32("wide", INT32_MIN);
  EXPECT_FALSE(m_List.ChangeSelected(7, m_Context));
  EXPECT_TRUE(m_List.ChangeSelected(8, m_Context));
  EXPECT_EQ(m_Settings->GetInt("wide", 0), INT32_MIN + 1);
}

// --- Touches ---------------------------------------------------------------------------------

TEST_F(UIOptionsListTest, AUnitSliderFollowsTheTouchAcrossItsSpan) {
  Open("sliders");
  UIOptionItem& unit = Item("unit");
  // Placed by hand, as no draw has run; ActivateItem takes the item directly, without a search for
  // what lies under the touch.
  unit.m_Rect = {100, 300, 400, 60};
  // x 270 is 170 into a 400 wide item, or 0.425 of its width, and gives a half. The right edge at
  // 500 gives 1, the left edge at 100 gives 0, and 20, left of the item, is held at 0.
  const struct {
    float x;
    float value;
  } cases[] = {{270, 0.5f}, {500, 1.0f}, {100, 0.0f}, {20, 0.0f}};
  for (const auto& c : cases) {
    Touch({c.x, 320}, {c.x, 320}, false);
    m_List.ActivateItem(m_Context, unit);
    EXPECT_FLOAT_EQ(m_Settings->GetReal("unit", -1.0f), c.value) << c.x;
  }
  // Following a touch is silent, unlike a step made by key.
  EXPECT_TRUE(Played().empty());
}

TEST_F(UIOptionsListTest, ATouchBegunOnASliderKeepsMovingItOutside) {
  Open("sliders");
  // The draw places the items and sets the hit rectangle, both needed for OnTap to find the slider
  // at the touch.
  ASSERT_TRUE(DrawList());
  UIOptionItem& unit = Item("unit");
  const Rect r = unit.m_Rect;
  const Vec2 start{r.x + 10, r.y + r.height * 0.5f};
  Touch(start, start, true);
  EXPECT_TRUE(m_List.OnTap(m_Context));
  EXPECT_EQ(m_List.GetSelection(), static_cast<i32>(Index("unit")));
  // The start point stays on the slider while the current point lies 200 below it. The start
  // decides which item is moved, and the current x alone gives the value: 0.425 of the width is a
  // half, as in the test above.
  Touch(start, {r.x + r.width * 0.425f, r.y + r.height + 200}, true);
  EXPECT_TRUE(m_List.OnTap(m_Context));
  EXPECT_NEAR(m_Settings->GetReal("unit", 0.0f), 0.5f, 1e-4f);
  EXPECT_TRUE(m_List.IsOpen());
}

TEST_F(UIOptionsListTest, SteppedSlidersStoreTheValueOfTheNearestCell) {
  Open("sliders");
  // Each slider here has three values. The position picks a cell and the lowest value is added to
  // it, so on s35 x 10 falls in cell 0 and stores 3, while x 290 falls in cell 2 and stores 5.
  const struct {
    const char* name;
    float x;  // on a 300 wide item at x 0
    i32 stored;
  } cases[] = {{"s02", 260, 2}, {"s02", 150, 1}, {"s02", 100, 0}, {"s35", 10, 3}, {"s35", 290, 5}};
  for (const auto& c : cases) {
    // -99 is outside the sliders' ranges, so a value that was never written cannot pass for a
    // result.
    m_Settings->SetI32(c.name, -99);
    UIOptionItem& item = Item(c.name);
    item.m_Rect = {0, 0, 300, 50};
    Touch({c.x, 10}, {c.x, 10}, false);
    m_List.ActivateItem(m_Context, item);
    EXPECT_EQ(m_Settings->GetInt(c.name, 0), c.stored) << c.name << " " << c.x;
  }
  // These two ignore touches altogether: the stored -99 is not even brought into range.
  for (const char* ignores : {"s44", "wide"}) {
    m_Settings->SetI32(ignores, -99);
    UIOptionItem& item = Item(ignores);
    item.m_Rect = {0, 0, 300, 50};
    Touch({10, 10}, {10, 10}, false);
    m_List.ActivateItem(m_Context, item);
    EXPECT_EQ(m_Settings->GetInt(ignores, 0), -99) << ignores;
  }
}

TEST_F(UIOptionsListTest, ATapBegunOutsideTheItemsClosesTheList) {
  Open("sliders");
  // Nothing has been drawn, so the hit rectangle is empty and a touch at any point begins outside
  // it.
  Touch({5, 5}, {5, 5}, true);
  EXPECT_TRUE(m_List.OnTap(m_Context)) << "before any draw the hit rectangle is empty";
  EXPECT_FALSE(m_List.IsOpen());
  EXPECT_EQ(Played(), std::vector<std::string>{"MENU_back"});
  // A closed list still answers true to a tap, although it answers false to keys.
  EXPECT_TRUE(m_List.OnTap(m_Context));
  EXPECT_TRUE(Played().empty()) << "closing a closed list is silent";
}

// --- Buttons -------------------------------------------------------------------------------------

TEST_F(UIOptionsListTest, ButtonsShowTheirPopupOrRunTheirLine) {
  // Stands in for the two named commands and notes each line that runs; it must exist before the
  // first button is pressed.
  TSmartPtr<CCommandRecorder> recorder(new CCommandRecorder(m_App, {"options_pressed", "options_scripted"}));
  Open("buttons");
  m_List.PressButton(Item("popup"));
  EXPECT_TRUE(m_List.GetPopups().IsShowing()) << "signed out: the social button's popup";
  EXPECT_TRUE(recorder->m_aRun.empty());
  // Closed by hand, so that the next IsShowing check speaks for the second press alone.
  m_List.GetPopups().Close();
  m_OptionsPlatform.m_Network.m_bSignedIn = true;
  m_List.PressButton(Item("popup"));
  EXPECT_FALSE(m_List.GetPopups().IsShowing());
  EXPECT_EQ(recorder->m_aRun, std::vector<std::string>{"options_pressed"}) << "signed in: its line runs";

  Select("script");
  EXPECT_TRUE(Act(1));
  // The line is recorded with its argument, which shows that the script text was parsed and passed
  // on whole.
  EXPECT_EQ(recorder->m_aRun.back(), "options_scripted 7");
  EXPECT_EQ(Played(), std::vector<std::string>{"MENU_action"});
  // The press itself counts as handled, but no command runs: the record keeps its two lines,
  // "options_pressed" and "options_scripted 7".
  Select("broken");
  EXPECT_TRUE(m_List.ChangeSelected(1, m_Context)) << "a line that does not parse is dropped";
  EXPECT_EQ(recorder->m_aRun.size(), 2u);
}

TEST_F(UIOptionsListTest, ALinkedPopupWithButtonsDrawsThemAndATapPicksOne) {
  TSmartPtr<CCommandRecorder> recorder(new CCommandRecorder(m_App, {"options_chosen"}));
  Open("buttons");
  UIOptionItem& item = Item("popup");
  // Points the item at a popup that has buttons of its own. The list then shows that popup when
  // the item is pressed, even though it is the same item that the test above uses with its own
  // link.
  item.m_link = m_App.GetDBManager()->GetRoot().ResolveString(String("/game.ui.test_choice"));
  m_List.PressButton(item);
  SUIUpdateContext update;
  update.m_fDt = 0.25f;
  m_List.Update(update);
  ASSERT_TRUE(DrawList());
  const TArray<UIMenuButton>& buttons = m_List.GetPopups().GetButtons();
  ASSERT_EQ(buttons.GetCount(), 2u);
  EXPECT_FALSE(Of(m_aQuads, Tile(EUIImage::POPUP_BUTTON_GRAY)).empty()) << "the buttons are drawn";
  // The middle of the first button, read after the draw so that the rectangle is the one on
  // screen.
  const Vec2 on{buttons[0].m_Rect.x + buttons[0].m_Rect.width * 0.5f,
                buttons[0].m_Rect.y + buttons[0].m_Rect.height * 0.5f};
  Touch(on, on, false);
  EXPECT_TRUE(m_List.OnTap(m_Context));
  // Picking a button closes the popup and runs that button's line, once.
  EXPECT_FALSE(m_List.GetPopups().IsShowing());
  EXPECT_EQ(recorder->m_aRun, std::vector<std::string>{"options_chosen"});
}

// --- Drawing -------------------------------------------------------------------------------------

TEST_F(UIOptionsListTest, AUnitSliderFillsAndMarksItsValue) {
  Open("sliders");
  UIOptionItem& unit = Item("unit");
  unit.m_Rect = {100, 300, 400, 120};
  const Rect bar = UIOptionItem::GetSliderBar(m_Draw, unit.m_Rect);
  ASSERT_GT(bar.width, 0.0f);
  CPlateTile* fill = UIAtlas_GetTile(EUIImage::OPTIONS_BAR);
  CPlateTile* marker = UIAtlas_GetTile(EUIImage::OPTIONS_SLIDER);

  // A quarter is shown as the whole number 25.
  m_Settings->SetReal("unit", 0.25f);
  const std::vector<Quad> quarter = Quads([&] { unit.Draw(m_Draw); });
  EXPECT_EQ(std::u16string(Draw2D().GetTextBuilder().GetText()), u"25");
  // Looks for the recorded draw that holds the bar image, because the scissor belongs to a draw as
  // a whole and not to a single quad.
  const SRecordedDraw* clipped = nullptr;
  for (const SRecordedDraw& d : Device().m_aDraws) {
    if (!Of(d.m_aQuads, fill).empty()) clipped = &d;
  }
  ASSERT_NE(clipped, nullptr);
  const Rect drawn = Bounds(Of(clipped->m_aQuads, fill)[0]);
  EXPECT_NEAR(drawn.width, bar.width, 0.01f) << "the image spans the bar";
  // The image is drawn at full width and cut by the scissor, not squeezed. The scissor holds x, y,
  // width and height, so element 2 over the image's width must equal the value, 0.25.
  ASSERT_EQ(clipped->m_aScissor.size(), 4u);
  EXPECT_NEAR(float(clipped->m_aScissor[2]) / drawn.width, 0.25f, 0.01f) << "and shows its first quarter";
  const std::vector<Quad> markers = Of(quarter, marker);
  ASSERT_EQ(markers.size(), 1u);
  const Rect m = Bounds(markers[0]);
  EXPECT_NEAR(m.x + m.width * 0.5f, bar.x + 0.25f * bar.width, 0.01f);

  // At zero the bar image is left out entirely, while the knob stays, centred on the bar's left
  // end and so reaching half its width beyond it.
  m_Settings->SetReal("unit", 0.0f);
  const std::vector<Quad> empty = Quads([&] { unit.Draw(m_Draw); });
  EXPECT_EQ(std::u16string(Draw2D().GetTextBuilder().GetText()), u"0");
  EXPECT_TRUE(Of(empty, fill).empty());
  EXPECT_NEAR(Bounds(Of(empty, marker)[0]).x + Bounds(Of(empty, marker)[0]).width * 0.5f, bar.x, 0.01f);
}

TEST_F(UIOptionsListTest, TheGamesSlidersKeepCaptionBarAndNumberApartOnEachScreen) {
  // The game's sound and controls groups with its images, fonts and English
  // texts, at full volume and at none, on a phone's screen and a tablet's two.
  Load("ui_options.hxx", VOST_SOURCE_DIR "/data/db");
  Load("fonts.hxx", VOST_SOURCE_DIR "/data/db");
  for (const char* name : {"OPTIONS_BAR", "OPTIONS_SLIDER", "POPUP_BUTTON", "ICON_YES_ACCEPT", "ICON_NO_EXIT"}) {
    UseGameArtSize(name);
  }
  CGlyphText glyphs;
  glyphs.InstallGameFonts(m_spTiles.Get(), Draw2D(), m_App.Path("game.fonts"),
                          [&](const char* name, const Rect& uv, u16 w, u16 h) { return AddTile(name, uv, w, h); });
  // Declared before the locale manager that reads through it, so that it is destroyed after it.
  CFileDevice texts(VOST_SOURCE_DIR "/data/locale", nullptr);
  CLocaleManager english;
  english.SetFileSystem(&texts);
  m_App.Path("slider_languages").FindOrCreateChild("node", "en")->SetString("file", "en.hxx");
  ASSERT_TRUE(english.Init(m_App.Path("slider_languages"), CDBNodePtr()));
  // Puts the former locale manager back however the test ends, a failed ASSERT included. It is
  // declared after the English one and so is destroyed first: the global pointer never outlives
  // the object it names.
  struct SRestore {
    CLocaleManager* m_pLocale;
    ~SRestore() { CLocaleManager::SetInstance(m_pLocale); }
  } restore{CLocaleManager::Get()};
  CLocaleManager::SetInstance(&english);
  ASSERT_TRUE(english.SetLanguage(String("en"), false));
  const CDBNodePtr settings = m_App.Path("savegame.settings");
  // True when the rectangles are clear of each other on at least one axis; shared edges count as
  // apart.
  const auto apart = [](const Rect& a, const Rect& b) {
    return a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y;
  };

  const Vec2 screens[] = {{1334, 750}, {1024, 768}, {2048, 1536}};
  for (const Vec2& screen : screens) {
    Draw2D().SetScreenSize(Rect{0, 0, screen.x, screen.y}, false);
    Draw2D().OnScreenSize(screen);
    for (const char* group : {"sound", "controls"}) {
      for (const float value : {0.0f, 1.0f}) {
        SCOPED_TRACE(testing::Message() << screen.x << " x " << screen.y << ", " << group << " at " << value);
        // Sets the parameters of both groups on each pass, as the two groups link to different
        // ones.
        for (const char* param : {"sfx_volume", "music_volume", "move_sens", "aim_sens"}) {
          settings->SetReal(param, value);
        }
        Open(group);
        const std::vector<Quad> quads = Quads([&] { m_List.Draw(m_Draw); });
        const std::vector<Quad> knobs = Of(quads, UIAtlas_GetTile(EUIImage::OPTIONS_SLIDER));
        // Each group has two unit sliders and so two knobs; the count is settled here because the
        // loop below indexes them.
        ASSERT_EQ(knobs.size(), 2u);
        u32 sliders = 0;
        for (u32 i = 0; i < m_List.GetItemCount(); ++i) {
          const UIOptionItem& item = m_List.GetItem(i);
          if (item.m_eKind != OPTION_SLIDER_UNIT) continue;
          const Rect bar = UIOptionItem::GetSliderBar(m_Draw, item.m_Rect);
          // Knobs are matched to sliders by order: they are drawn in the order of the items, so
          // the counter moves on once for each slider.
          const Rect knob = Bounds(knobs[sliders++]);
          // The last item stands in for its own missing neighbour, and likewise the first for the
          // one above. Its y then equals the item's own, which skips the comparison further down;
          // a neighbour in the same row is skipped in the same way.
          const Rect below = m_List.GetItem(i + 1 < m_List.GetItemCount() ? i + 1 : i).m_Rect;
          const Rect above = m_List.GetItem(i > 0 ? i - 1 : i).m_Rect;
          const std::vector<SDrawnText> drawn = glyphs.Texts(quads);
          const std::u16string caption(CLocString(item.m_sCaption.GetCStr()).c_str());
          // Both sliders show the same number, so the text alone does not tell whose it is. The
          // search also wants its middle within a quarter of the knob's width and one knob height
          // of the knob's middle.
          const std::u16string number = value > 0.0f ? u"100" : u"0";
          u32 found = 0;
          for (const SDrawnText& text : drawn) {
            // The box runs from the first glyph's left to the text's right, and from the higher
            // top to the lower bottom of the first and last glyphs.
            const Rect box{text.m_First.x, std::min(text.m_First.y, text.m_Last.y), text.Right() - text.m_First.x,
                           std::max(text.m_First.y + text.m_First.height, text.m_Last.y + text.m_Last.height) -
                               std::min(text.m_First.y, text.m_Last.y)};
            if (text.m_sText == caption) {
              ++found;
              EXPECT_TRUE(apart(box, bar)) << "the caption over its bar";
              EXPECT_TRUE(apart(box, knob)) << "the caption over the knob";
              if (above.y != item.m_Rect.y) {
                EXPECT_TRUE(apart(box, above)) << "the caption over the item above";
              }
            } else if (text.m_sText == number &&
                       std::fabs(text.Middle().x - (knob.x + 0.5f * knob.width)) < 0.25f * knob.width &&
                       std::fabs(text.Middle().y - (knob.y + 0.5f * knob.height)) < knob.height) {
              ++found;
              EXPECT_TRUE(box.x >= knob.x && box.x + box.width <= knob.x + knob.width && box.y >= knob.y &&
                          box.y + box.height <= knob.y + knob.height)
                  << "the number on the knob: " << box.x << ", " << box.y << " " << box.width << " x " << box.height
                  << " on " << knob.x << ", " << knob.y << " " << knob.width << " x " << knob.height;
            }
          }
          // Exactly one caption and one number: a text that is missing, cut short or drawn twice
          // changes the count.
          EXPECT_EQ(found, 2u) << "the caption and the number of " << item.m_node.GetName().GetCStr();
          if (below.y != item.m_Rect.y) {
            EXPECT_TRUE(apart(knob, below)) << "the knob over the item below";
          }
        }
        EXPECT_EQ(sliders, 2u);
      }
    }
  }
}

TEST_F(UIOptionsListTest, SteppedSlidersMarkTheCellOfTheirValue) {
  Open("sliders");
  CPlateTile* fill = UIAtlas_GetTile(EUIImage::OPTIONS_BAR);
  CPlateTile* marker = UIAtlas_GetTile(EUIImage::OPTIONS_SLIDER);
  // The marked cell is the value less the slider's lowest: 3 on s35 marks cell 0. A value of 9 is
  // past its top of 5 and marks the last cell, 2. The wide slider draws no cells, so neither image
  // appears.
  const struct {
    const char* name;
    i32 value;
    i32 cells;
    i32 marked;  // -1: none
    const char16_t* lastLabel;
  } cases[] = {{"s02", 1, 3, 1, u"ui_gfx_high"},
               {"s04", 4, 5, 4, u"ui_gfx_high"},
               {"s35", 3, 3, 0, u"ui_gfx_high"},
               {"s35", 9, 3, 2, u"ui_gfx_high"},
               {"wide", 0, 0, -1, u""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UIOptionItem& item = Item(c.name);
    item.m_Rect = {100, 300, 400, 120};
    m_Settings->SetI32(c.name, c.value);
    const std::vector<Quad> quads = Quads([&] {
      // Leaves a known text in the builder, so the empty text expected of the wide slider must
      // come from the item's own drawing and not from an untouched builder.
      Draw2D().GetTextBuilder().Start(u"none");
      item.Draw(m_Draw);
    });
    EXPECT_EQ(std::u16string(Draw2D().GetTextBuilder().GetText()), c.lastLabel) << "cells past 2 have no label";
    if (c.marked < 0) {
      EXPECT_TRUE(Of(quads, fill).empty());
      EXPECT_TRUE(Of(quads, marker).empty());
      continue;
    }
    const TArray<Rect> cells = BuildSteps(UIOptionItem::GetSliderBar(m_Draw, item.m_Rect), c.cells);
    const Rect& cell = cells[static_cast<u32>(c.marked)];
    // Just the marked cell is filled, and with the whole image fitted to it, where the unit slider
    // cuts the image at its value.
    ASSERT_EQ(Of(quads, fill).size(), 1u);
    const Rect drawn = Bounds(Of(quads, fill)[0]);
    EXPECT_NEAR(drawn.x, cell.x, 0.01f);
    EXPECT_NEAR(drawn.width, cell.width, 0.01f);
    ASSERT_EQ(Of(quads, marker).size(), 1u);
    const Rect m = Bounds(Of(quads, marker)[0]);
    EXPECT_NEAR(m.x + m.width * 0.5f, cell.x + cell.width * 0.5f, 0.01f);
  }
}

TEST_F(UIOptionsListTest, ATextItemIgnoresThePageFade) {
  Open("kinds");
  // At half alpha a faded text would come out with a lower alpha byte; full white shows that the
  // fade was not applied. The change ends with this test, as each test gets its own fixture.
  m_Draw.m_fAlpha = 0.5f;
  UIOptionItem& text = Item("text");
  text.m_Rect = {0, 0, 200, 50};
  Quads([&] { text.Draw(m_Draw); });
  EXPECT_EQ(Draw2D().m_uColor0, 0xFFFFFFFFu);
}

TEST_F(UIOptionsListTest, TheListPlacesOnlyWhatItsLayoutGives) {
  Open("about");
  ASSERT_TRUE(DrawList());
  // The plain layout, worked out apart from the list, against which the list's own placement is
  // measured.
  const TArray<Rect> column = UILayout::NodeColumn(Draw2D(), m_List.GetGroup());
  ASSERT_EQ(column.GetCount(), 2u);
  EXPECT_FLOAT_EQ(m_List.GetItem(0).m_Rect.y, column[0].y - UIScale::Float(110.0f)) << "about's first row raised";
  EXPECT_EQ(m_List.GetItem(1).m_Rect, column[1]);
  EXPECT_FALSE(Of(m_aQuads, UIAtlas_GetTile(EUIImage::BUTTON_BACK)).empty());

  // A child gone since the load: the extra item is neither placed nor drawn.
  m_List.GetItem(1).m_Rect = {1, 2, 3, 4};
  // Removes the node from the database without a reload, so the list still holds two items while
  // the layout yields one rectangle.
  m_List.GetGroup().GetNode()->RemoveChildAt(1);
  ASSERT_TRUE(DrawList());
  EXPECT_EQ(m_List.GetItem(1).m_Rect, (Rect{1, 2, 3, 4}));
  EXPECT_FLOAT_EQ(m_List.GetItem(0).m_Rect.y, UILayout::NodeColumn(Draw2D(), m_List.GetGroup())[0].y)
      << "one row is not raised";
  const Rect hit = m_List.GetHitRect();

  // No rectangle at all: the title only, and the hit rectangle kept.
  m_List.GetGroup().GetNode()->RemoveChildAt(0);
  // The answer is not used: the hit rectangle is kept from the draw before, so it would be true
  // although nothing was placed.
  DrawList();
  EXPECT_EQ(m_List.GetHitRect(), hit);
  EXPECT_TRUE(Of(m_aQuads, UIAtlas_GetTile(EUIImage::BUTTON_BACK)).empty());
}

TEST_F(UIOptionsListTest, ALongCreditedTextIsCutNotOverrun) {
  Open("kinds");
  UIOptionItem& credits = Item("credits");
  // More text than the builder can hold. The length must stop at one below the capacity, which
  // leaves room for the terminator that reading the text back relies on.
  credits.m_node.FindOrCreateChild("node", "credited")->SetString("long", std::string(40000, 'x').c_str());
  credits.m_Rect = {100, 100, 400, 300};
  Quads([&] { credits.Draw(m_Draw); });
  EXPECT_EQ(Draw2D().GetTextBuilder().GetLength(), CTextBuilder::kCapacity - 1);
}

TEST_F(UIOptionsListTest, TheSignInButtonSaysWhatItWillDo) {
  Open("buttons");
  UIOptionItem& button = Item("signinout");
  button.m_Rect = {100, 100, 350, 55};
  // Signed in first, then out, on the same item: the caption has to follow the state at each draw,
  // and a caption set once at loading would fail one of the two passes.
  for (bool signedIn : {true, false}) {
    m_OptionsPlatform.m_Network.m_bSignedIn = signedIn;
    Quads([&] { button.Draw(m_Draw); });
    EXPECT_EQ(button.m_sCaption, signedIn ? "ui_sign_out" : "ui_sign_in");
    EXPECT_EQ(std::u16string(Draw2D().GetTextBuilder().GetText()), signedIn ? u"ui_sign_out" : u"ui_sign_in");
    EXPECT_NE(button.m_uFlags & UIOptionItem::kWideLayout, 0u);
  }
}

// --- Settings applied -----------------------------------------------------------------------------

class UIOptionsSettingsTest : public UIOptionsListTest {
 protected:
  // Loads the game's own data on top of the base fixture's, then sets the saved values the tests
  // start from: sound on, both volumes full and English.
  void SetUp() override {
    UIOptionsListTest::SetUp();
    Load("app.hxx", kGameData);
    Load("ui_options.hxx", kGameData);
    m_SaveSettings = m_App.Path("savegame.settings");
    m_SaveSettings->SetBool("sound", true);
    m_SaveSettings->SetReal("sfx_volume", 1.0f);
    m_SaveSettings->SetReal("music_volume", 1.0f);
    m_SaveSettings->SetString("language", "en");
  }
  void TearDown() override {
    // The language test hands the locale a file device that lives on its stack and is gone by now,
    // so the pointer is cleared first. The node is then released before the base class tears down.
    m_App.GetLocale().SetFileSystem(nullptr);
    m_SaveSettings.Reset();
    UIOptionsListTest::TearDown();
  }

  static constexpr const char* kGameData = VOST_SOURCE_DIR "/data/db";
  CDBNodePtr m_SaveSettings;
};

TEST_F(UIOptionsSettingsTest, VolumesAndSoundFollowTheList) {
  Open("sound");
  Select("sfx_volume");
  EXPECT_TRUE(Act(7));
  // One step of 0.05 down from full volume, which reached the sound manager without a separate
  // call to apply it.
  EXPECT_FLOAT_EQ(m_App.m_Sounds.GetSfxVolume(), 0.95f);
  Select("music_volume");
  // A touch at the item's left edge asks for volume 0.
  Touch({0, 0}, {0, 0}, false);
  Item("music_volume").m_Rect = {0, 0, 100, 50};
  m_List.ActivateItem(m_Context, Item("music_volume"));
  EXPECT_FLOAT_EQ(m_App.m_Sounds.GetMusicVolume(), 0.0f);
  Select("sound");
  // The on and off setting works through the master volume and leaves the two separate volumes
  // alone: right turns it to 0, and action 1 flips it back to 1.
  EXPECT_EQ(m_App.m_Sounds.GetMasterVolume(), 1.0f);
  EXPECT_TRUE(Act(8));
  EXPECT_EQ(m_App.m_Sounds.GetMasterVolume(), 0.0f);
  EXPECT_TRUE(Act(1));
  EXPECT_EQ(m_App.m_Sounds.GetMasterVolume(), 1.0f);
}

TEST_F(UIOptionsSettingsTest, APlayingSoundFollowsTheEffectsVolume) {
  Open("sound");  // (empties the sound manager)
  // A sound the list does not play itself.
  m_App.GetUISoundEvents()->Play("MENU_back");
  const float step = 1.0f / 60.0f;
  m_App.m_Sounds.Update(step);
  m_App.m_Sounds.Update(step);
  // A reference to the live map, so the later reads see the gains as updated.
  const std::map<CAudioVoiceBase*, float>& gains = m_OptionsPlatform.m_Voices.m_Gains;
  ASSERT_EQ(gains.size(), 1u);
  // The voice is remembered by its pointer, because the key presses below play navigation sounds
  // that may add voices of their own.
  CAudioVoiceBase* playing = gains.begin()->first;
  const float full = gains.begin()->second;
  ASSERT_GT(full, 0.0f);
  Select("sfx_volume");
  // Ten steps of 0.05 bring the effects volume from 1 to 0.5, so the voice must end at half its
  // first gain.
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(Act(7));
  m_App.m_Sounds.Update(step);
  ASSERT_EQ(gains.count(playing), 1u);
  EXPECT_NEAR(gains.at(playing), full * 0.5f, 1e-4f);
  Select("sound");
  ASSERT_TRUE(Act(8));
  m_App.m_Sounds.Update(step);
  for (const auto& [voice, gain] : gains) EXPECT_EQ(gain, 0.0f) << "sound off silences every voice";
}

TEST_F(UIOptionsSettingsTest, ChoosingALanguageSwitchesTheLocale) {
  CLocaleManager& locale = m_App.GetLocale();
  CFileDevice texts(VOST_SOURCE_DIR "/data/locale", nullptr);
  locale.SetFileSystem(&texts);
  const CDBNodePtr languages = m_App.Path("test_languages");
  for (const char* name : {"en", "ru"}) {
    languages.FindOrCreateChild("node", name)->SetString("file", (std::string(name) + ".hxx").c_str());
  }
  ASSERT_TRUE(locale.Init(languages, CDBNodePtr()));
  // Texts are looked up through the global instance, so it has to be this locale for the caption
  // check below to see the switch.
  CLocaleManager::SetInstance(&locale);
  ASSERT_TRUE(locale.SetLanguage(String("en"), false));
  const CDBNodePtr menu = m_App.GetDBManager()->GetRoot().ResolveString(String("/game.ui.options.language"));
  // The predicate accepts each child, which clears the grid before the two languages are added.
  menu.RemoveChildren([](const CDBNodePtr&) { return true; });  // the list tests' own grid
  for (const char* name : {"en", "ru"}) {
    ASSERT_TRUE(menu.InstantiateFromURL("/game.ui.options.language_entry_def", name).IsValid());
  }
  Open("language");
  ASSERT_EQ(m_List.GetItemCount(), 2u);
  EXPECT_EQ(Item("ru").m_eKind, OPTION_ENUM_STRING);

  Touch({0, 0}, {0, 0}, false);
  m_List.ActivateItem(m_Context, Item("ru"));
  EXPECT_EQ(Played(), std::vector<std::string>{"MENU_action"});
  EXPECT_EQ(m_SaveSettings->GetString("language", String()), "ru");
  EXPECT_EQ(locale.GetCurrentLanguageName(), "ru");
  // Built after the switch, so its text comes from the Russian table.
  CLocString caption("ui_options_sound");
  EXPECT_EQ(std::u16string(caption.c_str()), u"\u0417\u0432\u0443\u043a");

  // Sets the locale and the saved value at odds: the locale goes back to English while the setting
  // already says Russian. Choosing Russian is then no change of value, hence no sound, but the
  // locale must still be brought into line.
  m_SaveSettings->SetString("language", "en");
  locale.SetLanguage(String("en"), false);
  m_SaveSettings->SetString("language", "ru");
  m_List.ActivateItem(m_Context, Item("ru"));
  EXPECT_TRUE(Played().empty()) << "the current choice again: no sound";
  EXPECT_EQ(locale.GetCurrentLanguageName(), "ru") << "but the settings are applied";
  // Drawing is what refreshes m_bCurrent and the style, so they are read after it: the chosen
  // language has the normal style and the other is gray.
  Quads([&] { Item("ru").Draw(m_Draw); });
  EXPECT_EQ(Item("ru").m_bCurrent, 1);
  EXPECT_EQ(Item("ru").m_uStyle, UIButton::kStyleNormal);
  Quads([&] { Item("en").Draw(m_Draw); });
  EXPECT_EQ(Item("en").m_uStyle, UIButton::kStyleGray);
  // Clears the global pointer set above, so that it does not outlive the app that owns the locale.
  CLocaleManager::SetInstance(nullptr);
}

}  // namespace
}  // namespace vost::test
