// The play state on the application: entering builds the world and the
// in-game root and plays the next playlist track, the floor loading was
// asked for is the one its session plays, a world that fails to
// load leaves only the fading overlay, the overlay's opacity tick by tick
// with the one unload of "/game.loading", the forwards with no root, and
// leaving, or the application closing, tears everything down again.

#include "GameStateTestSupport.h"
#include "draw2d/UIAtlas.h"
#include "frontend/FXAtlas.h"
#include "gameworld/GameWorld.h"
#include "gameworld/PlaySession.h"
#include "hud/UIIngame.h"
#include "notices/UINotifications.h"
#include "states/AppStateLoad.h"
#include "states/GameCommands.h"

#include <algorithm>
#include <string>
#include <vector>

namespace vost::test {
namespace {

/// Everything the parser prints, as one text.
class COutput {
 public:
  // The listener is bound to this object's address, so an instance has to be used where it was
  // made, not copied or moved.
  COutput() { m_Listener.Bind(this, &COutput::OnText); }
  // Appends, because a command's output may arrive in several pieces.
  void OnText(const String& text, CContext*) { m_sText += text.GetCStr(); }
  TEventListener<String> m_Listener;
  std::string m_sText;
};

class AppStateGameTest : public ::testing::Test {
 protected:
  // Each test starts from the menu, so entering the game is a real change of state. A failed
  // assertion here makes googletest skip the test's body.
  void SetUp() override {
    world.StartOn(1024.0f, 768.0f);
    ASSERT_TRUE(world.RunToMenu());
  }
  // googletest calls this before it destroys the fixture, so the atlases are cleared while the
  // world member still exists. In the closing test the application itself is already gone by then.
  void TearDown() override {
    UIAtlas_Clear();
    FXAtlas_Clear();
  }

  std::string Current() { return NameOf(world.app->GetCurrentState()); }
  // -99 stands for a "last_played" that was never written, which keeps that case apart from a
  // stored track 0.
  i32 LastPlayed() { return world.Playlist()->GetInt("last_played", -99); }
  /// Whether a draw puts any 2D quad on the device.
  bool DrawsQuads() {
    // Draws of earlier frames are dropped first, so the answer is about this one frame.
    world.device->m_aDraws.clear();
    world.Draw();
    return !world.device->AllQuads().empty();
  }

  // Collects just what is printed while the command line executes, since the listener belongs to
  // this call.
  std::string Run(const char* line) {
    COutput output;
    world.app->GetParser()->GetOutputEvent().Connect(output.m_Listener);
    world.app->ExecuteCommandLine(String(line));
    return output.m_sText;
  }
  /// The ids of the commands the play state owns, in the table's order.
  std::vector<u32> OwnedIds() {
    // A command counts as owned when the play state's listener is connected to its entry, whatever
    // its name or id.
    std::vector<u32> ids;
    CDBCommandListener& owner = world.Game().GetCommandListener();
    world.app->GetDBManager()->GetCommands().ForEach([&](const String&, const CNamedTable::SEntry& entry) {
      if (owner.IsConnectedTo(entry.m_Listeners)) ids.push_back(entry.m_uId);
    });
    return ids;
  }

  SGameStateWorld world;
};

TEST_F(AppStateGameTest, TheThirtyCommandsComeWithEnterAndGoWithLeave) {
  // The table lists entries in its store's order, which reuses the slots of
  // removed commands; compare the sets.
  const auto sorted = [](std::vector<u32> ids) {
    std::sort(ids.begin(), ids.end());
    return ids;
  };
  std::vector<u32> all;
  // Ids 6 to 35 inclusive make the thirty commands.
  for (u32 id = 6; id <= 35; ++id) all.push_back(id);
  world.MakeMission(1);
  world.EnterGame();
  EXPECT_EQ(sorted(OwnedIds()), all);
  const std::string help = Run("help");
  EXPECT_NE(help.find(" rtod - Reload time of day\r\n"), std::string::npos);
  EXPECT_NE(help.find(" camera_set - camera_set <camera_name> <bool - adjust_for_aspect_ratio>\r\n"),
            std::string::npos);

  world.LeaveGame();
  EXPECT_TRUE(OwnedIds().empty());
  // Looks the commands up by name as well, because an entry that stayed in the table without its
  // listener would not show up in OwnedIds.
  for (const SGameStateCommand& command : kGameStateCommands) {
    EXPECT_EQ(world.app->GetDBManager()->GetCommands().Find(String(command.m_pszName)), nullptr) << command.m_pszName;
  }
  EXPECT_NE(Run("rtod").find("Invalid command."), std::string::npos);

  // A second enter shows that leaving took the commands away cleanly enough for all of them to be
  // registered again.
  world.EnterGame();
  EXPECT_EQ(sorted(OwnedIds()), all) << "all thirty back";
}

TEST_F(AppStateGameTest, EnteringBuildsWorldAndRootAndPlaysTrackZero) {
  world.MakeMission(2);
  world.EnterGame();
  ASSERT_EQ(Current(), "GAME");
  CAppStateGame& game = world.Game();
  ASSERT_NE(game.GetWorld(), nullptr);
  ASSERT_NE(game.GetIngame(), nullptr);
  // The root and the state must share one world; a root over another world would show a different
  // floor from the one being played.
  EXPECT_EQ(game.GetIngame()->GetWorld(), game.GetWorld());
  EXPECT_EQ(game.GetWorld()->GetWorldNode(), world.Node("/game.mission"));
  EXPECT_EQ(LastPlayed(), 0) << "a fresh playlist stores 0";
  EXPECT_EQ(world.MusicLeft(), world.Node("/music.l0"));
  EXPECT_EQ(world.app->GetSoundManager()->GetCurrentMusic().m_Right, world.Node("/music.r0"));
}

TEST_F(AppStateGameTest, TheFloorLoadingWasAskedForIsTheOneItsSessionPlays) {
  // The current game is made to disagree with the request below, so a session that took its floor
  // from there would fail the checks.
  world.Node("/game.current")->SetString("stage", "harbour");
  world.app->SwitchToLoad(SFloorRequest{String("chapter_1"), 2, 1002});
  CAppStateLoad& load = *static_cast<CAppStateLoad*>(world.app->GetStates().Find("LOAD"));
  // The bound of 20 ticks turns a load that never finishes into a failed assertion instead of a
  // hang.
  for (u32 i = 0; i < 20 && !load.IsLoaded(); ++i) world.Tick();
  ASSERT_TRUE(load.IsLoaded());
  world.MakeMission(1);  // a scene the play world can be built of
  STouchEvent tap;
  // The loading state leaves on the end of a touch, so a single ended event is enough for the tap.
  tap.m_uiState = kTouchEnded;
  load.OnTouch(tap, nullptr);
  world.Tick();
  world.Tick();
  ASSERT_EQ(Current(), "GAME");
  const CPlaySession* session = world.Game().GetSession();
  ASSERT_NE(session, nullptr);
  // The current game says floor 0: the session goes by the request.
  EXPECT_EQ(session->GetFloorRequest().m_sChapter, String("chapter_1"));
  EXPECT_EQ(session->GetFloorRequest().m_iFloor, 2);
  EXPECT_EQ(session->GetFloorRequest().m_uSeed, 1002u);
}

TEST_F(AppStateGameTest, EveryNewFloorPlaysTheNextTrackAndWrapsAround) {
  world.MakeMission(3);
  // With three tracks and 2 played last, the next is track 0. The floors then store 0, 1, 2 and,
  // wrapping around, 0 again.
  world.Playlist()->SetI32("last_played", 2);
  const char* expected[] = {"/music.l0", "/music.l1", "/music.l2", "/music.l0"};
  for (u32 floor = 0; floor < 4; ++floor) {
    world.EnterGame();
    EXPECT_EQ(LastPlayed(), static_cast<i32>(floor % 3)) << floor;
    EXPECT_EQ(world.MusicLeft(), world.Node(expected[floor])) << floor;
    // Leaving between floors empties the music, so the track seen on the next pass must have been
    // started by that enter.
    world.LeaveGame();
    EXPECT_FALSE(world.MusicLeft()) << "leaving stops the music";
  }
}

TEST_F(AppStateGameTest, AMissingPlaylistOrTrackListKeepsTheMusic) {
  // The mission has a playlist with no tracks, so there is nothing to choose: the menu music goes
  // on and "last_played" stays unwritten.
  world.MakeMission(0);
  CSoundManager& sounds = *world.app->GetSoundManager();
  const CDBNodePtr menuMusic = FindOrMakePath(world.Root(), "music.menu_l");
  sounds.SetMusic(menuMusic, CDBNodePtr(), true);
  world.Tick();
  world.EnterGame();
  EXPECT_EQ(world.MusicLeft(), menuMusic) << "no tracks";
  EXPECT_EQ(LastPlayed(), -99) << "not written";
  world.LeaveGame();

  // Leaving stops the music, so the menu track has to be set again before the second case can show
  // that it is kept.
  sounds.SetMusic(menuMusic, CDBNodePtr(), true);
  world.Tick();
  // The environment's "playlist" is the path by which entering finds its tracks; this one leads to
  // no playlist.
  world.Node("/game.mission.environment")->SetString("playlist", "/music.nothing");
  world.EnterGame();
  EXPECT_EQ(world.MusicLeft(), menuMusic) << "no playlist";
}

TEST_F(AppStateGameTest, AWorldThatFailsToLoadLeavesNoRootKeepsMusicAndDrawsOnlyTheOverlay) {
  // No "current_game": the world gets a null node to load.
  FindOrMakePath(world.Root(), "game.mission.environment")->SetString("playlist", SGameStateWorld::kPlaylist);
  CSoundManager& sounds = *world.app->GetSoundManager();
  const CDBNodePtr menuMusic = FindOrMakePath(world.Root(), "music.menu_l");
  sounds.SetMusic(menuMusic, CDBNodePtr(), true);
  world.Tick();
  world.EnterGame();
  ASSERT_EQ(Current(), "GAME");
  EXPECT_EQ(world.Game().GetWorld(), nullptr);
  EXPECT_EQ(world.Game().GetIngame(), nullptr);
  EXPECT_EQ(world.MusicLeft(), menuMusic);
  EXPECT_TRUE(DrawsQuads()) << "the loading overlay";
  // With no root to ask, back still reports that it was handled. The key, touch and popup calls
  // after it have no result to check: they must simply get by without a root.
  EXPECT_TRUE(world.Game().HandleBack()) << "back with no root";
  Event_Key key;
  world.Game().OnKey(key, nullptr);
  world.Game().OnTouch(STouchEvent(), nullptr);
  world.Game().ShowPopup(world.Node("/music"), 1);
  // Entering already ran one tick, so these 22 take the overlay past the tick on which it reaches
  // 0.
  for (int i = 0; i < 22; ++i) world.Tick();
  EXPECT_FALSE(DrawsQuads()) << "no root, and the overlay has faded";
}

TEST_F(AppStateGameTest, TheOverlayFadesOverTwentyTwoTicksAndUnloadsLoadingOnce) {
  world.MakeMission(1);
  const CDBNodePtr loading = FindOrMakePath(world.Root(), "game.loading");
  // The resource is a probe: it reads null as soon as "/game.loading" has been unloaded.
  SGameStateWorld::SetResource(loading, "picture", new CSGGroup());
  const CDBNodePtr picture = loading.ResolveChild("picture");
  world.EnterGame();  // tick 1
  CAppStateGame& game = world.Game();
  for (u32 tick = 1; tick <= 21; ++tick) {
    // The opacity is above 1 at first, 1.05 after tick 1, so it is capped as drawn. It falls by
    // 0.05 a tick: 1.0 after tick 2, 0.95 after tick 3 and 0.05 after tick 21.
    const float drawn = game.GetOverlayAlpha() > 1.0f ? 1.0f : game.GetOverlayAlpha();
    const float expected = tick <= 2 ? 1.0f : 1.0f - 0.05f * static_cast<float>(tick - 2);
    EXPECT_NEAR(drawn, expected, 1e-5f) << "after tick " << tick;
    EXPECT_TRUE(DrawsQuads()) << tick;
    EXPECT_NE(picture.GetResource(), nullptr) << "still loaded after tick " << tick;
    world.Tick();
  }
  // Compared exactly, because a small remainder from repeated float steps would keep the overlay
  // from counting as finished.
  EXPECT_EQ(game.GetOverlayAlpha(), 0.0f) << "exactly 0 after the 22nd tick";
  EXPECT_EQ(picture.GetResource(), nullptr) << "unloaded on the 22nd tick";
  EXPECT_FALSE(DrawsQuads()) << "no overlay any more";
  // A new resource is put where the old one was unloaded; if the unload ran again on a later tick,
  // this one would vanish too.
  SGameStateWorld::SetResource(loading, "picture", new CSGGroup());
  for (int i = 0; i < 5; ++i) world.Tick();
  EXPECT_NE(picture.GetResource(), nullptr) << "unloaded once";
}

TEST_F(AppStateGameTest, LeavingClearsBannersAndReleasesRootAndWorld) {
  world.MakeMission(1);
  world.EnterGame();
  CAppStateGame& game = world.Game();
  // Weak pointers turn null only when no owner is left, so they show that the objects are really
  // gone, not just that the state dropped its own references.
  TWeakPtr<CGameWorld> playWorld(game.GetWorld());
  TWeakPtr<UIIngame> root(game.GetIngame());
  ASSERT_TRUE(playWorld.Get() && root.Get());
  // A banner is put up first, so the count of 0 after leaving proves a clearing.
  world.app->GetNotifications()->Push(UINotifications::kHighScore, SNotificationData());
  world.LeaveGame();
  EXPECT_EQ(Current(), "MENU");
  EXPECT_EQ(world.app->GetNotifications()->GetCount(), 0u);
  EXPECT_EQ(root.Get(), nullptr);
  EXPECT_EQ(playWorld.Get(), nullptr);
  EXPECT_EQ(game.GetWorld(), nullptr);
  EXPECT_TRUE(game.HandleBack());

  world.EnterGame();
  EXPECT_NE(game.GetIngame(), nullptr) << "a new root on the next enter";
  // The second enter has run one tick, hence 1.05 again, although the same state object had been
  // left before.
  EXPECT_NEAR(game.GetOverlayAlpha(), 1.05f, 1e-5f) << "the overlay starts again";
}

TEST_F(AppStateGameTest, TheApplicationClosingDuringPlayLeavesWithoutReachingItsBanners) {
  // The application's context holds the states and the banners; closing it
  // makes the current state leave while the application no longer has it.
  world.MakeMission(1);
  world.EnterGame();
  // Taken before the closing, since the state cannot be asked for its world once the application
  // is deleted.
  TWeakPtr<CGameWorld> playWorld(world.Game().GetWorld());
  ASSERT_NE(playWorld.Get(), nullptr);
  world.app->GetNotifications()->Push(UINotifications::kHighScore, SNotificationData());
  // Deleting the application by hand runs the leave in the middle of play, with a banner still up.
  // The pointer is then nulled so that nothing reaches the deleted object through it.
  delete world.app;
  world.app = nullptr;
  EXPECT_EQ(playWorld.Get(), nullptr);
}

TEST_F(AppStateGameTest, BackAndPopupsReachTheRoot) {
  world.MakeMission(1);
  world.EnterGame();
  UIIngame& root = *world.Game().GetIngame();
  EXPECT_TRUE(world.Game().HandleBack());
  EXPECT_EQ(root.GetPlayState(), UIIngame::kPaused) << "the root's back pauses";

  const CDBNodePtr popup = FindOrMakePath(world.Root(), "game.ui.some_popup");
  // A separate copy is passed, so that it can be compared with the original after the call.
  CDBNodePtr reference = popup;
  world.Game().ShowPopup(reference, 3);
  EXPECT_EQ(reference, popup) << "the caller's reference is unchanged";
  EXPECT_FALSE(root.GetPopups().IsShowing()) << "a plain node is no popup";
  // Same parent and argument as before, but made as a "ui_Popup": the node's kind decides whether
  // it is shown, and the 3 must arrive with it.
  world.Game().ShowPopup(popup.GetParent().FindOrCreateChild("ui_Popup", "real_popup"), 3);
  EXPECT_TRUE(root.GetPopups().IsShowing());
  EXPECT_EQ(root.GetPopups().GetArgument(), 3);
}

}  // namespace
}  // namespace vost::test
