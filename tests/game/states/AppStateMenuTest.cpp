// The menu state and its front end on the application, after the start-up
// state has run: the playlist's next track, the first-run intro popup, the
// forwards of back and activity, the backdrop surviving a return, the
// popup queue, the platform's wheel reaching the floor select's free
// camera, the frame, and "fe_startstage" from the loadout check
// through the doors closing to the selected floor.

#include "../gameworld/DBPath.h"
#include "StatesTestSupport.h"
#include "cameras/UICameraFree.h"
#include "frontend/UIContext.h"
#include "frontend/UIElevator.h"
#include "frontend/UIFrontend.h"
#include "frontend/UIWorld.h"
#include "items/DBGameLoadout.h"
#include "items/Inventory.h"
#include "progress/CurrentGame.h"
#include "progress/Profile.h"
#include "scenegraph/SGCamera.h"
#include "sound/SoundManager.h"
#include "states/AppStateMenu.h"
#include "states/MusicPlaylist.h"

#include <cmath>

namespace vost::test {
namespace {

/// Notes the popups it is asked to show and the touches it releases.
class CRecordingFrontend : public UIFrontend {
 public:
  using UIFrontend::UIFrontend;
  // Notes the call before passing it on, so the journal keeps the order of the calls and the popup
  // is still handled by the real front end. A null popup is noted as "show null".
  void ShowPopup(const CDBNodePtr& popup, i32 argument) override {
    Note(std::string("show ") + (popup ? popup.GetName().GetCStr() : "null") + " " + std::to_string(argument));
    UIFrontend::ShowPopup(popup, argument);
  }
  void OnTouchRelease(const STouchEvent* event) override {
    Note(event ? "release with event" : "release");
    UIFrontend::OnTouchRelease(event);
  }
};

// The menu state gets this function through its constructor and so ends up with a recording front
// end inside an otherwise real application.
TSmartPtr<UIFrontend> MakeRecordingFrontend(IScreenServices& services, CGameWorld* world) {
  return new CRecordingFrontend(services, world);
}

CAppState* MakeMenu(const char* name, CApp* app) { return new CAppStateMenu(name, app, &MakeRecordingFrontend); }

/// Notes the transitions it plays; done as the test says.
class CRecordingElevator : public UIElevator {
 public:
  void PlayTransitionIn() override { Note("trans in"); }
  void PlayTransitionOut() override { Note("trans out"); }
  bool IsTransitionDone() override { return m_bDone; }
  bool m_bDone = false;
};

// The fixture starts the application but does not run it to the menu: the tests do that
// themselves, so that they can look at the database before the first entry or keep an elevator
// ready. The evidence comes from the journal, which the recording classes write to, and from the
// states, sounds and nodes of the application.
class AppStateMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the start, so that the "MENU" state is made by MakeMenu(). The cast in Menu()
    // relies on that class.
    CAppStateFactories::Set("MENU", &MakeMenu);
    SAppWorld::UseServices();
    world.StartOn(1024.0f, 768.0f);
  }

  CAppStateMenu& Menu() { return *static_cast<CAppStateMenu*>(world.app->GetStates().Find("MENU")); }
  UIFrontend& Frontend() { return *Menu().GetFrontend(); }
  CSoundManager& Sound() { return *world.app->GetSoundManager(); }
  std::string Current() { return NameOf(world.app->GetCurrentState()); }
  /// Leaves for "MAP" and comes back, a tick each.
  void ReEnter() {
    world.app->GetStates().Switch("MAP", nullptr, false);
    world.Tick();
    world.app->GetStates().Switch("MENU", nullptr, false);
    world.Tick();
  }
  /// The loadout "default" the check reads, made with its parent.
  CDBGameLoadout& Loadout() {
    const TSmartPtr<CDB_profile> profile = GetActiveProfile();
    CDBNodePtr(profile.Get()).FindOrCreateChild("node", "loadouts");
    const TSmartPtr<CDBGameLoadout> loadout = Profile::GetLoadout(profile.Get(), String("default"));
    EXPECT_TRUE(loadout);
    return *loadout;
  }
  // Writes both weapon slots and the outfit, so nothing is left over from an earlier case. An
  // empty string stands for an empty slot.
  void SetLoadout(const char* weapon0, const char* weapon1, const char* outfit) {
    Loadout().SetWeapon(String(weapon0), 0);
    Loadout().SetWeapon(String(weapon1), 1);
    Loadout().SetString("outfit", outfit);
  }
  // Picks the journal lines that begin with "show ". The list grows over the whole test unless the
  // journal is cleared, so later checks count earlier popups too.
  std::vector<std::string> Shown() {
    std::vector<std::string> shown;
    for (const std::string& line : Journal()) {
      if (line.rfind("show ", 0) == 0) shown.push_back(line);
    }
    return shown;
  }

  SStatesWorld world;
};

TEST_F(AppStateMenuTest, EachEntryPlaysTheNextTrackOfThePlaylist) {
  const CDBNodePtr playlist = world.Node("/music.pl_menu");
  // Looked at before the menu is entered, since the first entry stores the index. Below, -5 is the
  // default for a missing value, so it cannot be mistaken for a stored track.
  ASSERT_EQ(playlist->Find("last_played"), nullptr);
  ASSERT_TRUE(world.RunToMenu());
  // Fresh: track 0, stored.
  EXPECT_EQ(playlist->GetInt("last_played", -5), 0);
  Sound().Update(0.1f);
  EXPECT_EQ(Sound().GetCurrentMusic().m_Left, world.Node("/music.pieces.a_left"));
  EXPECT_EQ(Sound().GetCurrentMusic().m_Right, world.Node("/music.pieces.a_right"));

  ReEnter();
  // The index goes up by one and wraps at the number of tracks: with two tracks the entries give
  // 0, 1, 0.
  EXPECT_EQ(playlist->GetInt("last_played", -5), 1);
  EXPECT_EQ(Sound().GetCurrentMusic().m_Left, world.Node("/music.pieces.b_left"));
  ReEnter();
  EXPECT_EQ(playlist->GetInt("last_played", -5), 0) << "past the last track the first plays again";
}

TEST_F(AppStateMenuTest, PlaylistCases) {
  ASSERT_TRUE(world.RunToMenu());
  const CDBNodePtr root = world.app->GetDBManager()->GetRoot();
  const CDBNodePtr left = FindOrMakePath(root, "music.pieces.c_left");
  const CDBNodePtr right = FindOrMakePath(root, "music.pieces.c_right");

  // Three tracks after the last: track 0.
  const CDBNodePtr three = FindOrMakePath(root, "tests.three");
  for (const char* name : {"t0", "t1", "t2"}) {
    const CDBNodePtr track = FindOrMakePath(three, name);
    track->SetString("music_l", std::string(name) == "t0" ? "/music.pieces.c_left" : "/music.pieces.a_left");
  }
  three->SetUI32("last_played", 2);
  PlayNextTrack(world.app, three);
  EXPECT_EQ(three->GetInt("last_played", -5), 0);
  Sound().Update(0.1f);
  EXPECT_EQ(Sound().GetCurrentMusic().m_Left, left);
  // t0 names no right half: a null one is passed.
  EXPECT_FALSE(Sound().GetCurrentMusic().m_Right);

  // No tracks: nothing stored, the music as it was.
  const CDBNodePtr empty = FindOrMakePath(root, "tests.empty");
  // A list without tracks has no index to wrap to, so even the 7 stored here stays. A null
  // playlist likewise leaves the music alone.
  empty->SetUI32("last_played", 7);
  PlayNextTrack(world.app, empty);
  PlayNextTrack(world.app, CDBNodePtr());
  Sound().Update(0.1f);
  EXPECT_EQ(empty->GetInt("last_played", -5), 7);
  EXPECT_EQ(Sound().GetCurrentMusic().m_Left, left);
  (void)right;
}

TEST_F(AppStateMenuTest, TheIntroPopupIsQueuedUntilTheFirstFloorWasStarted) {
  ASSERT_TRUE(world.RunToMenu());
  EXPECT_EQ(Shown(), std::vector<std::string>{"show intro_shaft1 0"});

  ReEnter();
  EXPECT_EQ(Shown().size(), 2u) << "not started yet: queued again";

  const TSmartPtr<CDB_chapter_def> chapter = GetChapterDefByIndex(0);
  // The start of floor 0 in the first chapter is what ends the popup. The tick after the return
  // gives a popup that was still waiting its chance to show, so the count of 2 proves that none
  // was queued.
  GetFloorStats(GetActiveProfile().Get(), chapter.Get(), 0)->m_bStarted = true;
  ReEnter();
  world.Tick();
  EXPECT_EQ(Shown().size(), 2u);
  EXPECT_EQ(Frontend().GetQueuedPopupCount(), 0u);
}

TEST_F(AppStateMenuTest, PopupsQueuedTogetherComeLastFirstOnePerTick) {
  ASSERT_TRUE(world.RunToMenu());
  world.Tick();
  Journal().clear();
  ASSERT_TRUE(world.app->ShowMenuPopup(world.Node("/game.hints.hint_a"), 1));
  ASSERT_TRUE(world.app->ShowMenuPopup(world.Node("/game.loading.screen_a"), 2));
  EXPECT_EQ(Frontend().GetQueuedPopupCount(), 2u);
  // The queue gives back the newest first, one in each tick: screen_a, then hint_a, then nothing
  // on the third.
  world.Tick();
  EXPECT_EQ(Shown(), std::vector<std::string>{"show screen_a 2"});
  world.Tick();
  EXPECT_EQ(Shown(), (std::vector<std::string>{"show screen_a 2", "show hint_a 1"}));
  world.Tick();
  EXPECT_EQ(Shown().size(), 2u);
}

TEST_F(AppStateMenuTest, ActivityReleasesTouchesOnlyWithAFlagSet) {
  ASSERT_TRUE(world.RunToMenu());
  struct SCase {
    u8 inactive;
    u8 filler;
    bool releases;
  };
  for (const SCase& c : {SCase{0, 0, false}, SCase{1, 0, true}, SCase{0, 1, true}}) {
    Journal().clear();
    Menu().OnActiveChanged(Event_Active{c.inactive, c.filler}, world.Context());
    EXPECT_EQ(world.Noted("release"), c.releases) << int(c.inactive) << " " << int(c.filler);
  }
}

TEST_F(AppStateMenuTest, BackIsAlwaysTakenAndTheBackdropSurvivesAReturn) {
  // The raw pointer is kept so that the test can end the doors' movement. Until m_bDone is set the
  // transition stays running, however many ticks pass.
  CRecordingElevator* elevator = new CRecordingElevator();
  ASSERT_TRUE(world.RunToMenu());
  world.app->GetContext().m_spElevator = elevator;
  CGameWorld* backdrop = Menu().GetWorld();
  UIFrontend* frontend = Menu().GetFrontend();
  ASSERT_NE(backdrop, nullptr);
  EXPECT_EQ(frontend->GetWorld(), backdrop);

  Journal().clear();
  ReEnter();
  EXPECT_EQ(Menu().GetWorld(), backdrop);
  EXPECT_EQ(Menu().GetFrontend(), frontend);
  // The doors open over the menu; nothing is called back at their end.
  EXPECT_TRUE(world.Noted("trans out"));
  EXPECT_TRUE(frontend->IsTransitionRunning());
  EXPECT_TRUE(Menu().HandleBack()) << "while the doors move";
  elevator->m_bDone = true;
  world.Tick();
  EXPECT_FALSE(frontend->IsTransitionRunning());
  // Opening doors end both running and active, as nothing is left to draw. Closing doors stay
  // active, as the test of the stage start shows.
  EXPECT_FALSE(frontend->IsTransitionActive());
  EXPECT_TRUE(Menu().HandleBack()) << "with nothing to take it";
  EXPECT_EQ(Current(), "MENU");
}

TEST_F(AppStateMenuTest, ThePlatformsWheelMovesTheFloorSelectsFreeCamera) {
  ASSERT_TRUE(world.RunToMenu());
  UIWorld* page = static_cast<UIWorld*>(Frontend().GetWorldPage());
  ASSERT_NE(page, nullptr);
  world.Frame(60);  // the doors open
  Event_PlatformB wheel;
  wheel.m_iDelta = 3;
  // Fired first with the free camera off, to show that the wheel by itself does not turn it on.
  world.Platform().GetPlatformEventB().Fire(wheel, world.Context());
  EXPECT_FALSE(page->IsFreeCameraOn());
  Frontend().OnKeyAction(Event_Key{UIWorld::kFreeCameraKey, Event_Key::kFlagDown, 0});
  ASSERT_TRUE(page->IsFreeCameraOn());
  CUICameraFree& camera = *page->GetFreeCamera();
  const Vec3 eye = camera.m_vEye;
  world.Platform().GetPlatformEventB().Fire(wheel, world.Context());
  // Three steps of 0.2 against the view: the camera backs away.
  const Vec3 moved = camera.m_vEye - eye;
  EXPECT_NEAR(moved.x, camera.m_vView.x * -0.6f, 1e-4f);
  EXPECT_NEAR(moved.y, camera.m_vView.y * -0.6f, 1e-4f);
  EXPECT_NEAR(moved.z, camera.m_vView.z * -0.6f, 1e-4f);
}

TEST_F(AppStateMenuTest, TheFrameClearsDarkBlueAndThePhasesRun) {
  ASSERT_TRUE(world.RunToMenu());
  world.Draw();
  EXPECT_EQ(world.device->m_ClearColor, (Color4{1.0f, 0.0f, 0.0f, 0.5f}));

  // A front end of its own, updated by hand: time, angle and listener.
  const TSmartPtr<UIFrontend> frontend = UIFrontend::Create(*world.app, nullptr);
  ASSERT_TRUE(frontend);
  ASSERT_NE(frontend->GetWorld(), nullptr) << "an empty world of its own";
  frontend->GetWorld()->m_vFocusPoint = Vec3{1.0f, 2.0f, 3.0f};
  // Five steps of 0.5 make 2.5 s: the second is half gone, 0.5, and ten seconds a quarter, 2.5 /
  // 10 = 0.25. The listener sits 10 above the focus point, so y 2 becomes 12.
  for (int i = 0; i < 5; ++i) frontend->Update(0.5f);
  EXPECT_NEAR(frontend->GetTime(), 2.5f, 1e-5f);
  EXPECT_NEAR(frontend->GetAngle(), 2.5f * UIFrontend::kAngularSpeed, 1e-4f);
  EXPECT_NEAR(frontend->GetSetup().m_fSecondFraction, 0.5f, 1e-4f);
  EXPECT_NEAR(frontend->GetSetup().m_fTenSecondFraction, 0.25f, 1e-4f);
  EXPECT_EQ(Sound().GetListener().Translation(), (Vec3{1.0f, 12.0f, 3.0f}));
  // Six more steps carry the angle past a full turn, where it starts again instead of growing:
  // 6.283 is taken off.
  for (int i = 0; i < 6; ++i) frontend->Update(0.5f);
  // 5.5 s: one turn and a tenth.
  EXPECT_NEAR(frontend->GetAngle(), 5.5f * UIFrontend::kAngularSpeed - 6.283f, 1e-3f);
  EXPECT_NEAR(frontend->GetSetup().m_fSpin, frontend->GetAngle(), 1e-6f);
}

TEST_F(AppStateMenuTest, TheLoadoutCheckNamesThePopupInOrderOfPrecedence) {
  ASSERT_TRUE(world.RunToMenu());
  struct SCase {
    const char* weapon0;
    const char* weapon1;
    const char* outfit;
    const char* popup;
  };
  // Rows with two problems fix the order: an empty weapon slot is named before a missing outfit,
  // and that before two equal weapons. Weapon names are compared with case, so "rifle" and "Rifle"
  // count as different. Null means the loadout is accepted.
  const SCase cases[] = {
      {"", "rifle", "vest", UIFrontend::kMustEquipWeaponPopup},
      {"rifle", "", "", UIFrontend::kMustEquipWeaponPopup},
      {"rifle", "shotgun", "", UIFrontend::kMustEquipArmorPopup},
      {"rifle", "rifle", "", UIFrontend::kMustEquipArmorPopup},
      {"rifle", "rifle", "vest", UIFrontend::kSameWeaponPopup},
      {"rifle", "Rifle", "vest", nullptr},
      {"rifle", "shotgun", "vest", nullptr},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(std::string(c.weapon0) + "/" + c.weapon1 + "/" + c.outfit);
    SetLoadout(c.weapon0, c.weapon1, c.outfit);
    const char* popup = UIFrontend::GetLoadoutProblem();
    EXPECT_STREQ(popup ? popup : "none", c.popup ? c.popup : "none");
  }
}

TEST_F(AppStateMenuTest, StartStageChecksClosesTheDoorsThenStartsTheSelectedFloor) {
  CRecordingElevator* elevator = new CRecordingElevator();
  // Done from the start, so the tick after the menu is reached ends the opening doors and leaves
  // none running when the command comes. It is set back before the accepted command, so that the
  // closing can be watched.
  elevator->m_bDone = true;
  ASSERT_TRUE(world.RunToMenu());
  world.app->GetContext().m_spElevator = elevator;
  world.Tick();
  GetProfileStatistics(GetActiveProfile().Get())->m_iSelectedFloor = 2;

  // A refused loadout starts nothing.
  SetLoadout("rifle", "rifle", "vest");
  Journal().clear();
  world.app->ExecuteCommandLine(String("fe_startstage"));
  EXPECT_FALSE(world.Noted("trans in"));
  EXPECT_FALSE(Frontend().IsTransitionRunning());
  world.Tick();
  EXPECT_EQ(world.app->GetStates().GetPending(), nullptr);

  SetLoadout("rifle", "shotgun", "vest");
  elevator->m_bDone = false;
  world.app->ExecuteCommandLine(String("fe_startstage"));
  EXPECT_TRUE(world.Noted("trans in"));
  EXPECT_TRUE(Frontend().IsTransitionRunning());
  EXPECT_TRUE(Menu().HandleBack());
  world.Tick();
  EXPECT_EQ(world.app->GetStates().GetPending(), nullptr) << "the doors are still closing";

  elevator->m_bDone = true;
  // The doors are done, so this tick runs the callback, which asks for "LOAD". The state is still
  // pending when the tick returns, so the request and the nodes can be read before loading begins.
  world.Tick();
  EXPECT_EQ(NameOf(world.app->GetStates().GetPending()), "LOAD");
  const CDBNodePtr current = world.Node("/game.current");
  EXPECT_EQ(world.app->GetFloorRequest().m_uSeed, 1002u);
  EXPECT_EQ(world.app->GetFloorRequest().m_iFloor, 2);
  EXPECT_EQ(current->GetInt("floor", -1), 2);
  EXPECT_STREQ(current->GetString("stage", String::GetEmpty()).GetCStr(), "slabs_empty");
  EXPECT_TRUE(Frontend().IsTransitionActive()) << "the closed doors stay drawn";
  EXPECT_FALSE(Frontend().IsTransitionRunning());
}

TEST_F(AppStateMenuTest, ATransitionWhoseTargetIsGoneCallsNothingAndStopsDrawing) {
  CRecordingElevator* elevator = new CRecordingElevator();
  ASSERT_TRUE(world.RunToMenu());
  world.app->GetContext().m_spElevator = elevator;
  const TSmartPtr<UIFrontend> root = UIFrontend::Create(*world.app, nullptr);
  TSmartPtr<UIFrontend> target = UIFrontend::Create(*world.app, nullptr);
  ASSERT_TRUE(root && target);
  // A loadout the check accepts, so that a refusal cannot be the reason why no stage starts.
  SetLoadout("rifle", "shotgun", "vest");
  // The callback type belongs to the base class, so the member of UIFrontend is cast to it. Here
  // root plays the doors and target is the one to be called at their end.
  root->StartTransitionInWithCallback(target.Get(),
                                      static_cast<UIScreenTransition::Callback>(&UIFrontend::OnStartStage));
  // Drops the test's only reference. The doors go on moving without the target: their end is found
  // by the update, which then has nobody to call and switches the drawing off too.
  target.Reset();
  root->Update(0.1f);
  EXPECT_TRUE(root->IsTransitionRunning());
  elevator->m_bDone = true;
  root->Update(0.1f);
  EXPECT_FALSE(root->IsTransitionRunning());
  EXPECT_FALSE(root->IsTransitionActive());
  EXPECT_EQ(world.app->GetStates().GetPending(), nullptr) << "no stage was started";
}

TEST_F(AppStateMenuTest, AFrontEndsCommandGoesWithIt) {
  ASSERT_TRUE(world.RunToMenu());
  CNamedTable& commands = world.app->GetDBManager()->GetCommands();
  const CNamedTable::SEntry* entry = commands.Find(String("fe_startstage"));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->m_uId, UIFrontend::kCmdStartStage);
  EXPECT_EQ(entry->m_Listeners.GetListenerCount(), 1u);
  {
    // A second front end joins the same entry as another listener; at the end of this block it is
    // destroyed and takes its listener along, so the count goes 1, 2, 1.
    const TSmartPtr<UIFrontend> second = UIFrontend::Create(*world.app, nullptr);
    ASSERT_TRUE(second);
    EXPECT_EQ(entry->m_Listeners.GetListenerCount(), 2u);
  }
  // The menu's front end still owns the command.
  ASSERT_EQ(commands.Find(String("fe_startstage")), entry);
  EXPECT_EQ(entry->m_Listeners.GetListenerCount(), 1u);
}

TEST(AppStateMenuRun, TheGamesOwnStatesGoFromInitToTheMenu) {
  SStatesWorld world;
  // Puts the game's own factories in place of the recording ones before the application starts.
  // The dynamic_cast below then checks the class of the state reached, where the fixture's Menu()
  // can take it for granted.
  RegisterGameStates();
  world.StartOn(1024.0f, 768.0f);
  ASSERT_TRUE(world.RunToMenu());
  const CAppStateMenu* menu = dynamic_cast<const CAppStateMenu*>(world.app->GetCurrentState());
  ASSERT_NE(menu, nullptr);
  ASSERT_NE(menu->GetFrontend(), nullptr);
  EXPECT_EQ(menu->GetFrontend()->GetWorld(), menu->GetWorld());
  world.Frame(3);
  EXPECT_EQ(NameOf(world.app->GetCurrentState()), "MENU");
}

}  // namespace
}  // namespace vost::test
