// The front end's six pages over recording stand-ins: the orders they are
// made, listed, updated, offered input and drawn in, the world page's own
// operations from the root's events, the seven commands, the pages hidden
// at once when a stage starts, and what destroying the front end releases.
// Then the game's own pages with the three others' slots empty: the play
// button's line closes the real elevator's doors and reaches "LOAD".

#include "../states/StatesTestSupport.h"
#include "frontend/FrontendPages.h"
#include "frontend/UIContext.h"
#include "frontend/UIElevator.h"
#include "frontend/UIFrontend.h"
#include "frontend/UIGameSubClass.h"
#include "frontend/UIMainMenu.h"
#include "frontend/UIOptions.h"
#include "frontend/UISocial.h"
#include "frontend/UIWorld.h"
#include "notices/UINotifications.h"
#include "progress/CurrentGame.h"
#include "progress/Profile.h"
#include "states/AppStateMenu.h"

#include <string>
#include <vector>

namespace vost::test {
namespace {

/// A page that notes what reaches it and takes nothing.
class CStandIn : public UIGameSubClass {
 public:
  // Each note starts with a verb and ends with the page's name, so a test can pick one kind of
  // event out of the journal by prefix and read the page order from what is left.
  explicit CStandIn(const char* name) : m_sName(name) { Note("made " + m_sName); }
  ~CStandIn() override { Note("gone " + m_sName); }
  void Draw(SUIDrawContext&) override { Note("draw " + m_sName); }
  void Update(SUIUpdateContext&) override { Note("update " + m_sName); }
  bool OnTap(SUIInputContext&) override {
    Note("tap " + m_sName);
    return false;
  }
  bool OnAction(const Event_Key&, SUIInputContext&) override {
    Note("key " + m_sName);
    return false;
  }
  // The base class answers true to back, so without this override the first page offered it would
  // swallow it and the other five would never be noted.
  bool OnBack(SUIInputContext&) override {
    Note("back " + m_sName);
    return false;
  }
  void OnRelease(const STouchEvent*) override { Note("release " + m_sName); }
  void Reset(const Event_PlatformD*) override { Note("reset " + m_sName); }
  void Show(bool show) override { Note(m_sName + " show " + std::to_string(show)); }

  std::string m_sName;
  /// The world's view and whether a glide runs (the world's own rule: no
  /// view change during a glide or to the view shown).
  i32 m_iView = 0;
  bool m_bGliding = false;
};

// Valid only for pages made by MakeStandIn, as the cast is unchecked. A page of another class
// would be read through the wrong type.
CStandIn& As(UIGameSubClass& page) { return static_cast<CStandIn&>(page); }

// The name is a template argument because the function's only parameter is the services. Each name
// therefore gives a separate function that can fill a slot of SFrontendPages.
template <const char* kName>
TSmartPtr<UIGameSubClass> MakeStandIn(IScreenServices&) {
  return TSmartPtr<UIGameSubClass>(new CStandIn(kName));
}

// The names are arrays at namespace scope because a pointer template argument may not point to a
// string literal.
constexpr char kMainMenu[] = "main menu";
constexpr char kWorld[] = "world";
constexpr char kLoadout[] = "loadout";
constexpr char kArmour[] = "armour";
constexpr char kOptions[] = "options";
constexpr char kSocial[] = "social";

// Fills the six factories and the hooks for operations that belong to one page, such as the
// world's view or the loadout's weapon slot. The hooks take the page as an argument and write to
// the same journal, so their order relative to the pages' own notes can be checked.
SFrontendPages StandIns() {
  SFrontendPages pages;
  pages.m_pfnMainMenu = &MakeStandIn<kMainMenu>;
  pages.m_pfnWorld = &MakeStandIn<kWorld>;
  pages.m_pfnLoadout = &MakeStandIn<kLoadout>;
  pages.m_pfnArmour = &MakeStandIn<kArmour>;
  pages.m_pfnOptions = &MakeStandIn<kOptions>;
  pages.m_pfnSocial = &MakeStandIn<kSocial>;
  pages.m_pfnWorldLoad = [](UIGameSubClass&) { Note("world load"); };
  // Accepts a view only when no glide runs and the view differs from the one shown. From view 0 at
  // rest, 2 glides; 2 again is refused, and so is 0, because the first glide still runs. The
  // answer matters to the caller: a refused level select neither hides the main menu nor logs its
  // event.
  pages.m_pfnWorldShowView = [](UIGameSubClass& page, i32 view) {
    CStandIn& world = As(page);
    const bool glides = !world.m_bGliding && view != world.m_iView;
    Note("world view " + std::to_string(view) + (glides ? " glides" : " refused"));
    if (glides) {
      world.m_iView = view;
      world.m_bGliding = true;
    }
    return glides;
  };
  pages.m_pfnWorldRenewEmitters = [](UIGameSubClass&) { Note("world renew"); };
  pages.m_pfnWorldExpireEmitters = [](UIGameSubClass&) { Note("world expire"); };
  pages.m_pfnWorldFreeCameraTouch = [](UIGameSubClass&, const STouchEvent& event) {
    Note("world camera touch " + std::to_string(event.m_iX));
    return true;
  };
  pages.m_pfnWorldFreeCameraWheel = [](UIGameSubClass&, const Event_PlatformB& event) {
    Note("world camera wheel " + std::to_string(event.m_iDelta));
    return true;
  };
  // Notes every key but claims only the free camera's. The answer decides whether the six pages
  // hear the key, so a hook that always answered true would silence them.
  pages.m_pfnWorldFreeCameraKey = [](UIGameSubClass&, const Event_Key& event) {
    Note("world camera key " + std::to_string(event.m_uiCode));
    return event.m_uiCode == UIWorld::kFreeCameraKey;
  };
  // Notes the number exactly as it was handed over, which lets the command table see how an
  // argument was read.
  pages.m_pfnLoadoutSetWeaponSlot = [](UIGameSubClass&, i32 slot) { Note("loadout slot " + std::to_string(slot)); };
  pages.m_pfnLoadoutSetShownImmediate = [](UIGameSubClass&, bool shown) {
    Note("loadout at once " + std::to_string(shown));
  };
  pages.m_pfnArmourSetShownImmediate = [](UIGameSubClass&, bool shown) {
    Note("armour at once " + std::to_string(shown));
  };
  return pages;
}

/// Usage events as "event NAME" with their parameters.
class CEventPlatform : public CStatesPlatform {
 public:
  using CStatesPlatform::CStatesPlatform;
  // Only the parameters' keys are written, not their values. An event with parameters gives a
  // longer line, so a bare "event NAME" in an expectation also says that the event carries none.
  void LogAnalyticsEvent(const String& name, const TArray<CEventParam>& params) override {
    std::string line = std::string("event ") + name.GetCStr();
    for (const CEventParam& param : params) line += std::string(" ") + param.m_sKey.GetCStr();
    Note(line);
  }
};

/// Notes the render device's flushes.
class CFlushDevice : public CStatesDevice {
 public:
  // The note comes first and the call is then passed to the base device, so recording does not
  // replace what the base does with a flush.
  void FlushQueues(u32 discard) override {
    Note("flush queues " + std::to_string(discard));
    CStatesDevice::FlushQueues(discard);
  }
  void FlushQueue2(u32 flags) override {
    Note("flush queue2 " + std::to_string(flags));
    CStatesDevice::FlushQueue2(flags);
  }
};

class CRecordingBanners : public UINotifications {
 public:
  void Draw(SUIDrawContext&) override { Note("draw banners"); }
};

/// Done as the test says; notes its draw.
class CRecordingElevator : public UIElevator {
 public:
  void PlayTransitionIn() override { Note("doors close"); }
  void PlayTransitionOut() override { Note("doors open"); }
  // The answer is whatever the test has set, so no clip has to play. The front end acts on it in
  // its Update, which is why the tests call Update after a transition has begun.
  bool IsTransitionDone() override { return m_bDone; }
  void Draw(CDraw2D*) override { Note("draw doors"); }
  // True from the start: a transition then ends at the first Update. A test that needs the doors
  // to stay in motion sets it to false.
  bool m_bDone = true;
};

/// The console's output, line by line.
struct SConsole {
  // Binds the listener to this very object, so a console has to stay where it was made for as long
  // as it listens.
  SConsole() { m_Listener.Bind(this, &SConsole::OnText); }
  void OnText(const String& text, CContext*) { m_aLines.push_back(text.GetCStr()); }
  TEventListener<String> m_Listener;
  std::vector<std::string> m_aLines;
};

/// The lines of the journal that begin with one of `prefixes`.
std::vector<std::string> Lines(std::initializer_list<const char*> prefixes) {
  std::vector<std::string> out;
  for (const std::string& line : Journal()) {
    for (const char* prefix : prefixes) {
      // Searching backwards from position 0 can match only at the start of the line, so a prefix
      // found further in does not count.
      if (line.rfind(prefix, 0) == 0) {
        out.push_back(line);
        // Stops at the first prefix that fits, so a line matching two of them is listed once. The
        // result keeps the journal's order, not the order of the prefixes.
        break;
      }
    }
  }
  return out;
}

/// The application with the states' own "MENU" recording and a front end of
/// the test's over stand-in pages.
class UIFrontendPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SAppWorld::UseServices();
    // The recording platform and device are put in place before StartOn, so the application starts
    // on them and not on the ones the world brought.
    world.platform = std::make_unique<CEventPlatform>(world.settings);
    world.device = std::make_unique<CFlushDevice>();
    CRenderDevice::Set(world.device.get());
    world.StartOn(1024.0f, 768.0f);
    ASSERT_TRUE(world.RunToMenu());
    // Replaces the elevator once the menu is reached. The context's pointer holds the object from
    // here on, and m_pElevator remains as the way to steer m_bDone.
    world.app->GetContext().m_spElevator = m_pElevator;
    // The pages have to be set before Create, since Create is what calls the factories. The
    // journal is cleared in between, so the notes of the start-up do not mix with those of the
    // front end.
    UIFrontend::SetPages(StandIns());
    Journal().clear();
    m_spFrontend = UIFrontend::Create(*world.app, nullptr);
    ASSERT_TRUE(m_spFrontend);
  }
  void TearDown() override {
    // The front end goes first, while the application it was created on still exists. The page
    // table is shared by all front ends, so the defaults are put back for whichever test runs
    // next.
    m_spFrontend.Reset();
    UIFrontend::SetPages(SFrontendPages::Defaults());
  }
  // Runs one command line and returns everything the console printed, joined without separators.
  // An empty string means the command was accepted and had nothing to say.
  std::string Run(const char* line) {
    SConsole console;
    world.app->GetParser()->GetOutputEvent().Connect(console.m_Listener);
    world.app->ExecuteCommandLine(String(line));
    std::string all;
    for (const std::string& text : console.m_aLines) all += text;
    return all;
  }
  SStatesWorld world;
  CRecordingElevator* m_pElevator = new CRecordingElevator();
  // Declared after the world, so the front end would also be destroyed before it by the order of
  // the members alone.
  TSmartPtr<UIFrontend> m_spFrontend;
};

TEST_F(UIFrontendPagesTest, ThePagesAreMadeListedAndDrawnInTheirOrders) {
  Journal().clear();
  // A second front end is made only to hear the factories run. The rest of the test drives the
  // fixture's own, so the second adds no update, input or draw notes.
  const TSmartPtr<UIFrontend> second = UIFrontend::Create(*world.app, nullptr);
  EXPECT_EQ(Lines({"made "}), (std::vector<std::string>{"made main menu", "made world", "made loadout", "made armour",
                                                        "made options", "made social"}));
  EXPECT_EQ(second->GetPageList().GetCount(), 6u);

  // The list order differs from the order of making: options and social come before loadout and
  // armour. Updates, resets and releases follow the list from its start, input follows it from its
  // end.
  Journal().clear();
  m_spFrontend->Update(1.0f / 60.0f);
  EXPECT_EQ(Lines({"update "}), (std::vector<std::string>{"update main menu", "update world", "update options",
                                                          "update social", "update loadout", "update armour"}));

  // Input nobody takes goes up the list, to the bottom.
  const std::vector<std::string> upwards = {"armour", "loadout", "social", "options", "world", "main menu"};
  // Puts the verb before each page name, so one list of names serves taps, keys and back alike.
  const auto with = [&](const char* verb) {
    std::vector<std::string> lines;
    for (const std::string& page : upwards) lines.push_back(verb + page);
    return lines;
  };
  Journal().clear();
  CTrackedTouch touch(1);
  // The state is written directly, so the front end is handed a finished tap without the tracker
  // having to recognise one.
  touch.m_iState = CTrackedTouch::kTap;
  EXPECT_FALSE(m_spFrontend->OnTouchReport(touch));
  m_spFrontend->OnKeyAction(Event_Key{});
  EXPECT_TRUE(m_spFrontend->Back()) << "taken whether or not a page took it";
  EXPECT_EQ(Lines({"tap "}), with("tap "));
  EXPECT_EQ(Lines({"key "}), with("key "));
  EXPECT_EQ(Lines({"back "}), with("back "));

  // The draw: the world's scene flushed before the 2D pages.
  world.app->GetContext().m_spNotifications = new CRecordingBanners();
  // The doors are drawn only while a transition is active, so one is started and then kept
  // unfinished. Clearing the journal afterwards drops the "doors close" note.
  m_spFrontend->StartTransitionIn();
  m_pElevator->m_bDone = false;
  Journal().clear();
  m_spFrontend->OnEvent(Event_Draw{});
  // Drawing has an order of its own. The world comes first and both queues are flushed behind it;
  // options come last among the pages, although they stand third in the list. Banners cover the
  // pages, and the doors cover everything.
  EXPECT_EQ(Lines({"draw ", "flush "}),
            (std::vector<std::string>{"draw world", "flush queues 0", "flush queue2 0", "draw main menu", "draw social",
                                      "draw loadout", "draw armour", "draw options", "draw banners", "draw doors"}));

  // Reset and release reach every page in list order.
  Journal().clear();
  m_spFrontend->Reset(nullptr);
  m_spFrontend->OnTouchRelease(nullptr);
  const std::vector<std::string> downwards = {"main menu", "world", "options", "social", "loadout", "armour"};
  std::vector<std::string> expected;
  for (const char* verb : {"reset ", "release "}) {
    for (const std::string& page : downwards) expected.push_back(verb + page);
  }
  EXPECT_EQ(Lines({"reset ", "release "}), expected);
}

TEST_F(UIFrontendPagesTest, TheWorldPageHearsTheRootsOwnEvents) {
  m_spFrontend->OnDataLoaded();
  m_spFrontend->OnEnter();
  STouchEvent touch;
  touch.m_uiState = kTouchBegan;
  touch.m_iX = 17;
  // Taken by the opening doors, not by the camera: of the two touches sent in this test only the
  // second leaves "world camera touch 17" in the journal.
  EXPECT_TRUE(m_spFrontend->OnRawTouch(touch));
  EXPECT_EQ(m_spFrontend->GetTouchController()->GetCount(), 0u) << "the doors still open";
  m_spFrontend->Update(1.0f / 60.0f);
  EXPECT_TRUE(m_spFrontend->OnRawTouch(touch));
  EXPECT_EQ(m_spFrontend->GetTouchController()->GetCount(), 1u) << "the tracker sees it as well";
  EXPECT_TRUE(m_spFrontend->OnWheel(Event_PlatformB{-2}));
  // The free camera's key goes no further; any other reaches the pages.
  m_spFrontend->OnKeyAction(Event_Key{UIWorld::kFreeCameraKey, Event_Key::kFlagDown, 0});
  EXPECT_TRUE(Lines({"key "}).empty());
  // The camera hook hears key 5 as well but answers false, so the key travels on to all six pages.
  // Both keys therefore appear in the world's notes below, and only this one in the pages'.
  m_spFrontend->OnKeyAction(Event_Key{5, Event_Key::kFlagDown, 0});
  EXPECT_EQ(Lines({"key "}).size(), 6u);
  m_spFrontend->OnLeave();
  EXPECT_EQ(Lines({"world "}),
            (std::vector<std::string>{"world load", "world renew", "world camera touch 17", "world camera wheel -2",
                                      "world camera key 70", "world camera key 5", "world expire"}));
}

TEST_F(UIFrontendPagesTest, WhileTheDoorsOpenADueRateGamePopupIsUpAndNothingTakesInput) {
  // The popup's node, the five finished missions and the expired countdown are all in place before
  // OnEnter, because the popup is expected to be up as soon as that call returns.
  world.Node("/game.ui").FindOrCreateChild("ui_Popup", "rate_game");
  GetProfileStatistics(GetActiveProfile().Get())->m_iMissionsComplete = 5;
  world.app->GetContext().m_fRatePromptCountdown = 0.0f;
  m_pElevator->m_bDone = false;
  Journal().clear();
  m_spFrontend->OnEnter();
  EXPECT_EQ(Lines({"doors "}), std::vector<std::string>{"doors open"});
  EXPECT_TRUE(m_spFrontend->GetPopups().IsShowing()) << "beneath the doors";
  // Opening the doors leaves no callback to run at the end, unlike closing them for a stage, where
  // the end of the transition asks for "LOAD".
  EXPECT_FALSE(m_spFrontend->GetTransition().m_pfnCallback);

  CTrackedTouch touch(1);
  touch.m_iState = CTrackedTouch::kTap;
  // True although no page saw the tap: the running transition takes it. The empty list of input
  // notes below confirms that neither the tap, the key nor back went any further.
  EXPECT_TRUE(m_spFrontend->OnTouchReport(touch));
  m_spFrontend->OnKeyAction(Event_Key{});
  EXPECT_TRUE(m_spFrontend->Back());
  EXPECT_TRUE(m_spFrontend->GetPopups().IsShowing()) << "back reached no popup";
  // Only input is held back. Pages go on being updated and drawn behind the doors, and the main
  // menu stands for them here.
  m_spFrontend->Update(1.0f / 60.0f);
  m_spFrontend->OnEvent(Event_Draw{});
  EXPECT_TRUE(Lines({"tap ", "key ", "back "}).empty());
  EXPECT_EQ(Lines({"update main menu", "draw main menu"}),
            (std::vector<std::string>{"update main menu", "draw main menu"}));

  // Changing the flag alone ends nothing; the Update that follows notices it and closes the
  // transition. Only then does back reach the popup and close it.
  m_pElevator->m_bDone = true;
  m_spFrontend->Update(1.0f / 60.0f);
  EXPECT_FALSE(m_spFrontend->IsTransitionActive()) << "nothing called back: the doors are no longer drawn";
  EXPECT_TRUE(m_spFrontend->Back());
  EXPECT_FALSE(m_spFrontend->GetPopups().IsShowing());
}

TEST_F(UIFrontendPagesTest, TheCommandsShowTheirPages) {
  GetProfileStatistics(GetActiveProfile().Get())->m_iSelectedChapter = 1;
  struct SCase {
    const char* line;
    std::vector<std::string> seen;
  };
  const std::string shown = "event WEAPON_PAGE_SHOWN";
  // The rows build on each other, because the world keeps its view and its glide from one to the
  // next. Row one starts a glide to view 2, so row two is refused and logs nothing, and fe_main is
  // refused too but shows the main menu all the same. The slot rows cover reading the argument:
  // none sets no slot, 0x1 is 1, 010 is ten and not octal eight, a word is 0, and 4294967297 stops
  // at the largest i32 where cutting it to 32 bits would give 1.
  const SCase cases[] = {
      {"fe_levelselect", {"world view 2 glides", "main menu show 0", "event LEVEL_SELECT_SHOWN"}},
      {"fe_levelselect", {"world view 2 refused"}},
      {"fe_main", {"world view 0 refused", "main menu show 1"}},
      {"fe_options", {"options show 1"}},
      {"fe_social", {"social show 1", "event SOCIAL_PAGE_SHOWN"}},
      {"fe_armorselect", {"armour show 1", "event ARMOR_PAGE_SHOWN"}},
      {"fe_weaponselect", {"loadout show 1", shown}},
      {"fe_weaponselect 1", {"loadout show 1", shown, "loadout slot 1"}},
      {"fe_weaponselect 0x1", {"loadout show 1", shown, "loadout slot 1"}},
      {"fe_weaponselect 0", {"loadout show 1", shown, "loadout slot 0"}},
      // Every number is passed on; the page edits the secondary slot for
      // any but 0.
      {"fe_weaponselect -1", {"loadout show 1", shown, "loadout slot -1"}},
      {"fe_weaponselect 2", {"loadout show 1", shown, "loadout slot 2"}},
      // The line's grammar reads "7x10" as the number 7 and the word "x10".
      {"fe_weaponselect 7x10", {"loadout show 1", shown, "loadout slot 7"}},
      {"fe_weaponselect 010", {"loadout show 1", shown, "loadout slot 10"}},
      {"fe_weaponselect slot", {"loadout show 1", shown, "loadout slot 0"}},
      {"fe_weaponselect 4294967297", {"loadout show 1", shown, "loadout slot 2147483647"}},
      {"fe_weaponselect 1 extra", {"loadout show 1", shown, "loadout slot 1"}},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.line);
    // Clears the notes but not the pages' state, which the first three rows depend on.
    Journal().clear();
    EXPECT_EQ(Run(c.line), "");
    EXPECT_EQ(
        Lines({"world view", "event ", "main menu show", "options show", "social show", "armour show", "loadout "}),
        c.seen);
  }

  // Once the glide is over the world moves again.
  As(*m_spFrontend->GetWorldPage()).m_bGliding = false;
  Journal().clear();
  Run("fe_main");
  EXPECT_EQ(Lines({"world view", "main menu show"}),
            (std::vector<std::string>{"world view 0 glides", "main menu show 1"}));

  Journal().clear();
  CDBCommandCall call;
  // One past the last command's number. The whole journal is compared here, not a selection, so
  // any reaction at all would fail the test.
  call.m_uId = UIFrontend::kCommandCount;
  m_spFrontend->OnCommand(call, nullptr);
  EXPECT_TRUE(Journal().empty()) << "no such command";
}

TEST_F(UIFrontendPagesTest, AStartedStageHidesTheLoadoutAndArmourPagesAtOnce) {
  // Two different weapons and an outfit are needed: with a slot empty or the same weapon twice,
  // starting a stage shows a popup and the doors never close.
  SetActiveLoadout("rifle", "shotgun", "vest");
  GetProfileStatistics(GetActiveProfile().Get())->m_iSelectedFloor = 2;  // the selected chapter's last floor
  // The challenge flag without a challenge: the selected floor.
  SetChallengeGame(true);
  Run("fe_startstage");
  EXPECT_TRUE(m_spFrontend->IsTransitionRunning());
  EXPECT_TRUE(Lines({"loadout at once", "armour at once"}).empty()) << "not before the doors have closed";
  // The elevator reports done at once, so this single Update ends the closing and runs what was
  // waiting for it: the pages are hidden and the floor is requested.
  m_spFrontend->Update(1.0f / 60.0f);
  // The state is still only pending, since the test updates the front end directly and does not
  // tick the application, which would carry out the change.
  EXPECT_EQ(NameOf(world.app->GetStates().GetPending()), "LOAD");
  EXPECT_EQ(world.app->GetFloorRequest().m_uSeed, 1002u);
  EXPECT_EQ(world.app->GetFloorRequest().m_iFloor, 2);
  EXPECT_EQ(Lines({"loadout at once", "armour at once"}),
            (std::vector<std::string>{"armour at once 0", "loadout at once 0"}));
  EXPECT_TRUE(m_spFrontend->IsTransitionActive()) << "the closed doors stay drawn";
  m_spFrontend->OnLeave();
  EXPECT_FALSE(m_spFrontend->IsTransitionActive()) << "until the menu is left";
}

TEST_F(UIFrontendPagesTest, DestroyingReleasesInOrderAndTakesTheCommandsAlong) {
  Journal().clear();
  m_spFrontend.Reset();
  // The main menu goes first, then the others in the reverse of the order they were made in, which
  // leaves the world for last.
  EXPECT_EQ(Lines({"gone "}), (std::vector<std::string>{"gone main menu", "gone social", "gone options", "gone armour",
                                                        "gone loadout", "gone world"}));
  for (const char* line : {"fe_main", "fe_levelselect", "fe_options", "fe_social", "fe_weaponselect 1",
                           "fe_armorselect", "fe_startstage"}) {
    SCOPED_TRACE(line);
    // The text is searched for and not compared whole, so the console may print more around it.
    // Being refused shows that no command still points at the destroyed front end.
    EXPECT_NE(Run(line).find("Invalid command."), std::string::npos);
  }
}

TEST_F(UIFrontendPagesTest, EmptySlotsAreSkipped) {
  SFrontendPages pages;
  pages.m_pfnMainMenu = &MakeStandIn<kMainMenu>;
  // The view hook is set while the world's factory is not. A hook without its page must not be
  // called, as there is no page to hand to it.
  pages.m_pfnWorldShowView = StandIns().m_pfnWorldShowView;
  UIFrontend::SetPages(pages);
  const TSmartPtr<UIFrontend> frontend = UIFrontend::Create(*world.app, nullptr);
  EXPECT_EQ(frontend->GetPageList().GetCount(), 1u);
  EXPECT_EQ(frontend->GetWorldPage(), nullptr);
  // The fixture's front end has all six pages and answers the same commands, so it is dropped
  // first. Otherwise its notes would hide what the one with a single page does.
  m_spFrontend.Reset();
  Journal().clear();
  for (const char* line : {"fe_levelselect", "fe_options", "fe_social", "fe_weaponselect 1", "fe_armorselect"}) {
    EXPECT_EQ(Run(line), "") << line;
  }
  Run("fe_main");
  frontend->OnDataLoaded();
  frontend->OnEnter();
  frontend->OnLeave();
  frontend->OnEvent(Event_Draw{});
  // The level select leaves no trace, not even "main menu show 0", because without a world no
  // glide begins. Only fe_main's note remains.
  EXPECT_EQ(Lines({"world", "event ", "main menu show"}), std::vector<std::string>{"main menu show 1"})
      << "no world to glide, no page to report";
}

/// The game's own pages (main menu, options, social) in the MENU state, the
/// world, loadout and armour slots empty.
class UIFrontendRoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UIFrontend::SetPages(SFrontendPages::Defaults());
    // Puts the game's own menu state in place before the application starts, so RunToMenu arrives
    // at a state that owns a real front end.
    CAppStateFactories::Set("MENU", &CAppStateMenu::Create);
    SAppWorld::UseServices();
    world.StartOn(1024.0f, 768.0f);
    ASSERT_TRUE(world.RunToMenu());
    // The real elevator screen over sgbuild's scenes.
    const CDBNodePtr screen = world.Node("/game.ui.level_end");
    // Both scene nodes have to exist before the elevator is created from them. The check for the
    // closing clip below stops the test early if it was not found, since without it the doors
    // would have nothing to play.
    screen.FindOrCreateChild("res", "elevator_doors")->SetString("url", "file:ui/level_end_doors.sg");
    screen.FindOrCreateChild("res", "transitions")->SetString("url", "file:ui/level_end_transitions.sg");
    world.app->GetContext().m_spElevator = UIElevator::Create(*world.app);
    ASSERT_GE(world.app->GetElevatorScreen()->GetTransInClip(), 0);
    world.Tick();
  }
  // Looks the front end up through the state on each call. The unchecked cast holds because SetUp
  // made CAppStateMenu the factory for "MENU".
  UIFrontend& Frontend() { return *static_cast<CAppStateMenu*>(world.app->GetStates().Find("MENU"))->GetFrontend(); }
  UIMainMenu& Menu() { return *static_cast<UIMainMenu*>(Frontend().GetMainMenu()); }
  /// The first run's intro popup closed (back), the columns at rest.
  void SettleMenu() {
    EXPECT_TRUE(world.app->GetCurrentState()->HandleBack());
    world.Frame(20);
    ASSERT_EQ(Menu().GetFade(), 1.0f);
    ASSERT_FALSE(Frontend().GetPopups().IsShowing());
    ASSERT_EQ(Menu().GetButton(UIMainMenu::kPlay).m_sCommand, String("fe_startstage"));
  }
  /// A touch of the play button's centre through the MENU state.
  void TouchPlay(u32 state) {
    // Takes the button's place from the menu, so the touch still hits it if the layout changes.
    // Both calls of a tap use the same touch id, which makes them one gesture.
    const Rect play = Menu().GetButton(UIMainMenu::kPlay).m_Rect;
    STouchEvent touch;
    touch.m_uiId = 1;
    touch.m_uiState = state;
    touch.m_iX = static_cast<i32>(play.x + play.width * 0.5f);
    touch.m_iY = static_cast<i32>(play.y + play.height * 0.5f);
    world.app->GetCurrentState()->OnTouch(touch, world.Context());
  }
  /// Pressed and released, then the tick that reports it.
  void TapPlay() {
    TouchPlay(kTouchBegan);
    TouchPlay(kTouchEnded);
    world.Tick();
  }

  SStatesWorld world;
};

TEST_F(UIFrontendRoadTest, ThePlayButtonStartsTheSelectedFloor) {
  UIFrontend& frontend = Frontend();
  // Checks the type once with a checked cast, as Menu() relies on it with an unchecked one.
  ASSERT_NE(dynamic_cast<UIMainMenu*>(frontend.GetMainMenu()), nullptr);
  ASSERT_NE(dynamic_cast<UIOptions*>(frontend.GetOptionsPage()), nullptr);
  ASSERT_NE(frontend.GetSocialPage(), nullptr);
  SetActiveLoadout("rifle", "shotgun", "vest");
  GetProfileStatistics(GetActiveProfile().Get())->m_iSelectedFloor = 2;  // the selected chapter's last floor
  SetChallengeGame(true);
  SettleMenu();

  TapPlay();
  EXPECT_FALSE(IsChallengeGame()) << "the play button plays the selected floor";
  EXPECT_TRUE(frontend.IsTransitionRunning()) << "the doors close";
  // While they close a second press reaches nothing.
  TouchPlay(kTouchBegan);
  EXPECT_EQ(frontend.GetTouchController()->GetCount(), 0u);
  // Starts at 1 because TapPlay has already ticked once. The limit of 600 ends the loop if the
  // doors never finish, and the check for "LOAD" then fails.
  u32 ticks = 1;
  while (ticks < 600 && !world.app->GetStates().GetPending()) {
    world.Tick();
    ++ticks;
  }
  // Tells the real doors from a transition that ends at once, as it does with the recording
  // elevator.
  EXPECT_GT(ticks, 10u) << "the doors took their time";
  EXPECT_EQ(NameOf(world.app->GetStates().GetPending()), "LOAD");
  EXPECT_TRUE(frontend.IsTransitionActive()) << "the closed doors stay drawn";
  const CDBNodePtr current = world.Node("/game.current");
  EXPECT_EQ(world.app->GetFloorRequest().m_uSeed, 1002u);
  EXPECT_EQ(world.app->GetFloorRequest().m_iFloor, 2);
  // The default of -1 makes a floor that was never written differ from every real one.
  EXPECT_EQ(current->GetInt("floor", -1), 2);
}

TEST_F(UIFrontendRoadTest, ARefusedLoadoutShowsItsPopupAndStartsNothing) {
  for (const char* name : {"popup_must_equip_weapon", "popup_must_equip_armor", "popup_same_weapon"}) {
    world.Node("/game.ui").FindOrCreateChild("ui_Popup", name);
  }
  SettleMenu();
  struct SCase {
    const char* weapon0;
    const char* weapon1;
    const char* outfit;
    const char* popup;
  };
  // The rows fix the order of the checks. The first lacks both a weapon and an outfit and is told
  // of the weapon; the third has the same weapon twice and no outfit and is told of the outfit.
  // Only with everything filled does the doubled weapon count.
  const SCase cases[] = {
      {"", "Pistol", "", "popup_must_equip_weapon"},
      {"Pistol", "rifle", "", "popup_must_equip_armor"},
      {"Pistol", "Pistol", "", "popup_must_equip_armor"},
      {"Pistol", "Pistol", "vest", "popup_same_weapon"},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.popup);
    SetActiveLoadout(c.weapon0, c.weapon1, c.outfit);
    TapPlay();
    const CMetaData* popup = Frontend().GetPopups().GetPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_STREQ(popup->GetName().GetCStr(), c.popup);
    EXPECT_FALSE(Frontend().IsTransitionActive());
    // One more tick gives a wrongly started stage the chance to show itself as a pending state.
    world.Tick();
    EXPECT_EQ(world.app->GetStates().GetPending(), nullptr);
    Frontend().GetPopups().Close();
  }
  // Names differing only in case are two weapons.
  SetActiveLoadout("Pistol", "pistol", "vest");
  // Waits until no popup is up, thirty ticks at the most, so that the next press meets the menu
  // itself.
  for (int i = 0; i < 30 && Frontend().GetPopups().IsShowing(); ++i) world.Tick();
  TapPlay();
  EXPECT_TRUE(Frontend().IsTransitionRunning());
}

}  // namespace
}  // namespace vost::test
