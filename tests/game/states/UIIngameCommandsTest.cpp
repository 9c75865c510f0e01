// The in-game root's script commands, run as console lines: the table they
// are registered in (and leave with the screen), their arguments, the
// camera command, the stage end that scores, pays, records, posts and saves
// the requested floor once (the world's floor end runs it too), the exit
// transitions
// that leave the stage once (the elevator advanced once a tick), and
// "ui_reload" with and without its source.

#include "GameStateTestSupport.h"
#include "cameras/UICameraChase.h"
#include "characters/GameCharacter.h"
#include "database/DBParser.h"
#include "draw2d/Draw2D.h"
#include "draw2d/UIAtlas.h"
#include "files/LocString.h"
#include "floors/FloorDifficulty.h"
#include "floors/StageStats.h"
#include "flow/ScriptManager.h"
#include "frontend/FXAtlas.h"
#include "frontend/TrackedTouch.h"
#include "frontend/UIElevator.h"
#include "frontend/UISequence.h"
#include "gameapp/App.h"
#include "gameapp/AppContext.h"
#include "gameworld/GameLocator.h"
#include "gameworld/GameWorld.h"
#include "gameworld/LocatorContainer.h"
#include "hud/UIGameOver.h"
#include "hud/UIHud.h"
#include "hud/UIIngame.h"
#include "hud/UITextPrinter.h"
#include "progress/CurrentGame.h"
#include "progress/GameDefs.h"
#include "progress/Profile.h"
#include "scenegraph/SGNode.h"
#include "social/Social.h"

#include <cstdio>
#include <string>
#include <vector>

namespace vost::test {
namespace {

/// Counts the services the stage flow asks for instead of carrying them out.
class CFlowApp : public CApp {
 public:
  using CApp::CApp;
  // Passed to `world.Start` as the maker of the application. `App()` casts `world.app` without a
  // check, so it holds only as long as the world is started with this function.
  static CApp* Make(CPlatform* platform) { return new CFlowApp(platform); }
  bool SaveGame() override { return ++m_uSaves, true; }
  // The floor and the chapter's name go into two lists kept in step, one entry each per call. A
  // null chapter is kept as an empty name, so the lists stay the same length.
  void StartStage(const CDB_chapter_def* chapter, u32 floor) override {
    m_aStarts.push_back(floor);
    m_aStartedChapters.push_back(chapter ? chapter->GetName().GetCStr() : "");
  }
  void ReturnToMenu() override { ++m_uMenus; }
  u32 m_uSaves = 0;
  u32 m_uMenus = 0;
  std::vector<u32> m_aStarts;
  std::vector<std::string> m_aStartedChapters;
};

class CPostingSocial : public CSocial {
 public:
  // Keeps a post as one line, fields parted by single spaces: floor score, chapter score, chapter,
  // floor, seed. The stage end test cuts the line at those spaces, so their order and number
  // matter there.
  bool PostScores(i64 floorScore, i64 chapterScore, const CDB_chapter_def& chapter, u32 floor, u32 seed) override {
    m_aPosts.push_back(std::to_string(floorScore) + " " + std::to_string(chapterScore) + " " +
                       chapter.GetName().GetCStr() + " " + std::to_string(floor) + " " + std::to_string(seed));
    return true;
  }
  std::vector<std::string> m_aPosts;
};

/// An elevator whose transition is done after `m_uLength` updates.
class CCountingElevator : public UIElevator {
 public:
  // Draws nothing, so a test needs no elevator art.
  void Draw(CDraw2D*) override {}
  void Update(float) override { ++m_uUpdates; }
  void PlayTransitionIn() override { m_uStart = m_uUpdates; }
  // Measured from the update count noted by the last PlayTransitionIn, so playing it again
  // restarts the wait. With a length of 3, a transition played in at update 1 is done at update 4.
  bool IsTransitionDone() override { return m_uUpdates - m_uStart >= m_uLength; }
  u32 m_uUpdates = 0;
  u32 m_uStart = 0;
  u32 m_uLength = 3;
};

/// A world whose tick runs only its flow scripts.
class CScriptWorld : public CGameWorld {
 public:
  explicit CScriptWorld(IGameServices& services) : CGameWorld(services) {}
  void Update(float dt) override { m_ScriptManager.Update(dt); }
};

/// Takes every tap and key, counting them.
class CTakingHud : public UIHud {
 public:
  // Answers true as a HUD that used the tap would. A count still at 0 afterwards therefore shows
  // that the input never got as far as the HUD.
  bool OnTap(SUIInputContext&) override { return ++m_uTaps, true; }
  bool OnAction(const Event_Key&, SUIInputContext&) override { return ++m_uKeys, true; }
  u32 m_uTaps = 0, m_uKeys = 0;
};

// Runs the in-game screen over a world that only ticks scripts, in an application whose saves,
// stage starts and menu returns are counted. Tests act through `Run` and let time pass through
// `Tick`. Those that need a screen for another floor drop `m_spRoot` and make their own, and then
// tick that one with TickPlay.
class UIIngameCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.device->m_uWidth = 1024;
    world.device->m_uHeight = 768;
    // The drawer and the context used below belong to the application, so this comes before them.
    // The device's size is set first and matches the screen size given to the drawer.
    world.Start(&CFlowApp::Make);
    world.app->GetDraw2D()->SetScreenSize(Rect{0, 0, 1024, 768}, true);
    ASSERT_TRUE(world.RunToMenu());
    // The counting services go into the context before the screen is made, so it meets them
    // whether it looks them up at creation or later.
    world.app->GetContext().m_spSocial = m_spSocial;
    world.app->GetContext().m_spElevator = m_spElevator;
    m_spWorld = new CScriptWorld(*world.app);
    m_spWorld->m_LocalPlayer = m_spPlayer.Get();
    // The floor's figures are the tracker's statics, which the tests set.
    m_spWorld->m_spStageStats = nullptr;
    // The floor the current game names, asked for as a stage start asks.
    const TSmartPtr<CDB_chapter_def> chapter = GetCurrentChapter();
    ASSERT_TRUE(chapter);
    m_spRoot =
        MakeIngame(world.app, m_spWorld.Get(), CApp::MakeFloorRequest(*chapter, static_cast<u32>(GetCurrentFloor())));
    ASSERT_TRUE(m_spRoot);
    // The rating and score are statics that outlast the test. They are kept here and put back in
    // TearDown, so the figures one test sets don't leak into the next.
    m_fRating = CStageStats::ms_fRating;
    m_iScore = CStageStats::ms_nTotalScore;
  }
  void TearDown() override {
    // The screen goes first, while the application, the world and the atlases it works with are
    // still there. The two atlas clears then empty state that is shared beyond this fixture.
    m_spRoot.Reset();
    CStageStats::ms_fRating = m_fRating;
    CStageStats::ms_nTotalScore = m_iScore;
    UIAtlas_Clear();
    FXAtlas_Clear();
  }

  CFlowApp& App() { return *static_cast<CFlowApp*>(world.app); }
  CDBParser& Parser() { return *world.app->GetParser(); }
  /// Runs `line` as the console runs it; the parser's result text.
  std::string Run(const char* line) {
    // Cleared first so that an empty answer means this line set no result, not that an earlier
    // line's text was left standing.
    Parser().SetReturnText(String());
    world.app->ExecuteCommandLine(String(line));
    return Parser().GetReturnText().GetCStr();
  }
  static std::vector<std::string> Events() {
    std::vector<std::string> events;
    for (const std::string& line : Journal()) {
      // `rfind` with position 0 matches only at the start of the line. The 10 characters cut off
      // are "analytics " with its space. The journal keeps growing, so tests clear it before the
      // lines they want to look at.
      if (line.rfind("analytics ", 0) == 0) events.push_back(line.substr(10));
    }
    return events;
  }
  void Tick(int count = 1) {
    // Ticks `m_spRoot`, which must not be empty.
    for (int i = 0; i < count; ++i) TickPlay(*m_spRoot, 1.0f / 60.0f);
  }
  CDB_profile_stats& Stats() { return *GetProfileStatistics(GetActiveProfile().Get()); }
  /// The chapter `name` with `difficulty` and three floors, made when
  /// missing; the current game on its floor `floor`, the difficulty
  /// worked out for it as a stage start does.
  /// `floor` of the chapter `name`, current and asked for.
  SFloorRequest PlayFloor(const char* name, i32 difficulty, i32 floor) {
    // Only the chapter's definition and the difficulty are written here. The current game's
    // chapter and floor stay as they were, so a test must hand the returned request to MakeIngame
    // for the floor to count. A second call with the same name finds the same definition and
    // overwrites its difficulty.
    const CDBNodePtr chapters = FindOrMakePath(world.Root(), "game.chapters");
    const CDBNodePtr chapter = chapters.FindOrCreateChild("chapter_def", name);
    CDB_chapter_def* def = KindCast<CDB_chapter_def>(chapter.GetNode());
    EXPECT_NE(def, nullptr);
    if (!def) return SFloorRequest{};
    def->m_iDifficulty = difficulty;
    // Floors count from 0, so with three of them floor 2 is the last.
    def->m_iStageCount = 3;
    const SFloorRequest request = CApp::MakeFloorRequest(*def, static_cast<u32>(floor));
    // Worked out from the request, so it has to follow it; the rewards the tests expect depend on
    // this difficulty.
    world.app->GetFloorDifficulty()->Recompute(request);
    return request;
  }

  // Members are destroyed in reverse order: the screen goes before the game world it shows, and
  // the application's world goes last of all.
  SGameStateWorld world;
  TSmartPtr<CPostingSocial> m_spSocial{new CPostingSocial()};
  TSmartPtr<CCountingElevator> m_spElevator{new CCountingElevator()};
  TSmartPtr<CGameCharacter> m_spPlayer{new CGameCharacter()};
  TSmartPtr<CScriptWorld> m_spWorld;
  TSmartPtr<UIIngame> m_spRoot;
  float m_fRating = 0.0f;
  i32 m_iScore = 0;
};

// The table below is in order of registration, not of id: 12 follows 9, 21 comes before 20, and 10
// and 11 close it. Each id from 0 to 21 appears once.
TEST_F(UIIngameCommandsTest, TheTableHoldsTheTwentyTwoUntilTheScreenGoes) {
  struct {
    const char* name;
    u32 id;
    const char* help;
  } const expected[] = {
      {"ui_screen", 0, ""},
      {"ui_hud", 1, ""},
      {"ui_controls", 2, ""},
      {"ui_reload", 3, ""},
      {"ui_countdown", 4, "<message> <seconds> <mission-event-on-finish>"},
      {"ui_stopwatch", 5, "<message> <(bool)start/stop> <(bool)reset>"},
      {"pause", 6, ""},
      {"resume", 7, ""},
      {"exit_stage", 8, ""},
      {"restart_stage", 9, ""},
      {"camera", 12, "camera <command> [speed] <target_type> [target_name]"},
      {"mission_complete", 21, ""},
      {"set_home", 20, "<stage> <home_prio>"},
      {"loadout", 13, ""},
      {"cutscene_end", 14, ""},
      {"ui_control_settings_changed", 15, ""},
      {"hud_text", 16, "<action> <slot> [loc_id]"},
      {"hud_quote", 17, "<loc-id> <bAddQuotes> <duration> <x0> <y0> <s0> <x1> <y1> <s1>"},
      {"ui_show_rategame", 18, "Show rate game popup ."},
      {"issue_challenge", 19, "Challenge player to play stage."},
      {"goto_frontend", 10, "Exit to frontend."},
      {"ingame_continue", 11, "Continue on the stage end screen."},
  };
  CNamedTable& table = world.app->GetDBManager()->GetCommands();
  std::vector<std::string> order;
  // The application has other commands in this table too. Keeping only the expected names lets the
  // order be compared whatever else is registered between them.
  table.ForEach([&](const String& name, const CNamedTable::SEntry&) {
    for (const auto& c : expected) {
      if (name == c.name) order.emplace_back(c.name);
    }
  });
  std::vector<std::string> names;
  for (const auto& c : expected) {
    names.emplace_back(c.name);
    const CNamedTable::SEntry* entry = table.Find(String(c.name));
    ASSERT_NE(entry, nullptr) << c.name;
    EXPECT_EQ(entry->m_uId, c.id) << c.name;
    EXPECT_EQ(entry->m_strHelp, c.help) << c.name;
  }
  EXPECT_EQ(order, names) << "registered in this order";

  CDBCommandCall beyond;
  // One past the highest id. The screen must ignore it and play on.
  beyond.m_uId = 22;
  m_spRoot->OnCommand(beyond, nullptr);
  EXPECT_EQ(m_spRoot->GetPlayState(), UIIngame::kPlaying);

  m_spRoot.Reset();
  for (const auto& c : expected) EXPECT_EQ(table.Find(String(c.name)), nullptr) << c.name;
}

// The lines write "UI_" where the table holds "ui_", so they also show that a command is found
// whatever the case of its name.
TEST_F(UIIngameCommandsTest, ArgumentsReachTheHud) {
  UIHud& hud = *m_spRoot->GetHud();
  // Numbers may be written in hex: 0x1e is 30 seconds.
  Run("UI_countdown msg 0x1e end");
  EXPECT_EQ(hud.m_Countdown.m_fRemaining, 30.0f);
  EXPECT_EQ(hud.m_Countdown.m_uActive, 1);
  Run("UI_stopwatch msg");
  EXPECT_EQ(hud.m_Stopwatch.m_uRunning, 0) << "no bools: not started";
  EXPECT_EQ(hud.m_Stopwatch.m_fElapsed, -999.0f) << "nor reset";
  // The line gives red, green, blue and then alpha, while Color4 starts with alpha, so the last
  // "100%" becomes the leading 1. The rate is one over the duration: 1 / 0.5 = 2.
  Run("UI_screen 0 0 0 100% 0.5");
  EXPECT_EQ(hud.m_Tint.m_Target, (Color4{1, 0, 0, 0}));
  EXPECT_FLOAT_EQ(hud.m_Tint.m_fRate, 2.0f) << "half a second";
  Run("UI_screen 0 1 0 1 0.00005");
  EXPECT_EQ(hud.m_Tint.m_Current, (Color4{1, 0, 1, 0})) << "at once";
  Run("UI_hud hide");
  EXPECT_EQ(hud.m_uVisible, 0);
  EXPECT_EQ(Run("hud_text print"), "") << "one argument: nothing";
  EXPECT_EQ(m_spRoot->GetPrinter()->GetSlot(0).m_aLines.GetCount(), 0u);
  Run("hud_text style ST typewriter");
  // No tick runs between this line and the question after it, so the text cannot have been typed
  // out yet and the answer must be "1".
  EXPECT_EQ(Run("hud_text print ST line"), "");
  EXPECT_EQ(Run("hud_text is_typing all"), "1") << "the printer's answer is the result";
  Run("pause");
  EXPECT_EQ(m_spRoot->GetPlayState(), UIIngame::kPaused);
  Run("resume");
  EXPECT_EQ(m_spRoot->GetPlayState(), UIIngame::kPlaying);
}

TEST_F(UIIngameCommandsTest, TheCameraGlidesToItsTargetOrSwitchesAtOnce) {
  CUICameraChase* chase = m_spWorld->m_spChaseCamera.Get();
  ASSERT_NE(chase, nullptr);
  m_spWorld->m_pCamera = chase;
  TSmartPtr<CSGNode> node(new CSGNode());
  // Row 3 of the transform is the position. The player stands 8 units away along x, which gives
  // the glide at speed 4 its 8 / 4 = 2 seconds.
  node->GetSpatial()->m_Local.m_Transform[3] = Vec3{8, 0, 0};
  m_spPlayer->SetSceneNode(node.Get());
  // The locator container holds "post_1" and a plain child.
  TSmartPtr<CDBNode> locators(new CDBNode());
  TSmartPtr<CDBGameLocator> post(new CDBGameLocator());
  post->SetName("post_1");
  locators->AttachChild(CDBNodePtr(post.Get()));
  // A plain node with a findable name but not a locator: the name alone must not make it a target.
  TSmartPtr<CDBNode> plain(new CDBNode());
  plain->SetName("plain");
  locators->AttachChild(CDBNodePtr(plain.Get()));
  m_spWorld->m_spLocators->SetSourceNode(CDBNodePtr(locators.Get()));

  // The target is not cleared between cases, so the four lines that must find nothing come first,
  // while it is still empty. The last two find theirs without a speed, and the very last without a
  // camera command either.
  struct {
    const char* line;
    CRefObject* target;
    float duration;
  } const cases[] = {
      {"camera jump 2 local_player", nullptr, 0.0f},  // 2 is the target type
      {"camera LP", nullptr, 0.0f},                   // "lp" is compared exactly
      {"camera glide 2 locator.post_1 post_1", nullptr, 0.0f},
      {"camera glide 2 locator plain", nullptr, 0.0f},
      {"camera glide 4 lp", m_spPlayer.Get(), 2.0f},  // 8 units at 4 a second
      {"camera easein locator post_1", post.Get(), 0.0f},
      {"camera Local_Player", m_spPlayer.Get(), 0.0f},
  };
  for (const auto& c : cases) {
    // Zeroed for each line, or the 2 seconds of the glide could show up in the cases after it.
    chase->m_fGlideDuration = 0.0f;
    Run(c.line);
    EXPECT_EQ(chase->m_Target.Get(), c.target) << c.line;
    EXPECT_FLOAT_EQ(chase->m_fGlideDuration, c.duration) << c.line;
  }
  // The locator's live object is the target while it lives.
  post->m_SpawnedObject = m_spPlayer.Get();
  // The last case left the player as the target. Without this reset the check below would pass
  // even if the line did nothing.
  chase->m_Target.Reset();
  Run("camera easein locator post_1");
  EXPECT_EQ(chase->m_Target.Get(), m_spPlayer.Get());
  // The player belongs to the fixture and outlives `node`, so it lets go of it before the test
  // ends.
  m_spPlayer->SetSceneNode(nullptr);
}

// On the same floor a rating of 2.4 pays 285, three times the 95 paid for 0.9. On floor 2 at a
// rating of 3, chapter_2 with difficulty 5 pays 645 and chapter_1 with difficulty 0 pays 345. The
// cases share one profile and must keep their order: the bonus of 1000 comes with the first finish
// of chapter_2 and not with the second.
TEST_F(UIIngameCommandsTest, TheStageEndScoresPaysRecordsPostsAndSavesOnce) {
  struct {
    const char* chapter;
    i32 difficulty, floor;
    float rating;
    i32 reward, bonus;
  } const cases[] = {
      {"chapter_1", 0, 1, 2.4f, 285, 0},    {"chapter_1", 0, 1, 0.9f, 95, 0},
      {"chapter_2", 5, 2, 3.0f, 645, 1000},  // the chapter's last floor, the first time
      {"chapter_2", 5, 2, 3.0f, 645, 0},     // again
      {"chapter_1", 0, 2, 3.0f, 345, 0},     // the first chapter's bonus is 0
  };
  m_spRoot.Reset();  // one screen at a time hears the command
  const CDBNodePtr stage = FindOrMakePath(world.Root(), "game.stages").FindOrCreateChild("sg_StageDef", "st_a");
  CDB_stage_def* def = KindCast<CDB_stage_def>(stage.GetNode());
  ASSERT_NE(def, nullptr);
  // The current game's stage names the next home, and finishing that stage makes it the profile's
  // active one, which is checked after all the cases.
  def->m_sNextHome = "home_b";
  def->m_iNextHomeIndex = 2;
  GetCurrentGameNode()->SetString("stage", "st_a");
  for (const auto& c : cases) {
    SFloorRequest request = PlayFloor(c.chapter, c.difficulty, c.floor);
    // A seed made up here, 7001 or 7002, so that finding it in the post shows it came from the
    // request.
    request.m_uSeed = 7000 + static_cast<u32>(c.floor);
    CStageStats::ms_fRating = c.rating;
    CStageStats::ms_nTotalScore = 1234;
    // Statics again: what the previous case paid would otherwise still stand in them.
    for (i32& credit : CStageStats::ms_aCredits) credit = 0;
    // A screen ends its stage only once, so each case needs a new one.
    TSmartPtr<UIIngame> root(MakeIngame(world.app, m_spWorld.Get(), request));
    // The end rules go by the floor the session was asked for, whatever the
    // current game says by then.
    SetCurrentFloor(7);
    // Taken after the screen is made, so the differences below hold only what the command does.
    const i32 credits = Stats().m_iCredits;
    const u32 saves = App().m_uSaves;
    m_spSocial->m_aPosts.clear();

    Run("mission_complete");
    EXPECT_EQ(root->GetPlayState(), UIIngame::kStageComplete);
    EXPECT_EQ(root->GetHud()->m_uVisible, 0) << "faded out";
    EXPECT_TRUE(root->GetStageEnd()->IsShown());
    EXPECT_TRUE(root->GetStageEnd()->IsSalaryOpen()) << "the page shows what the floor paid";
    // The profile's credits rise by the reward alone, even in the case with a bonus. The bonus is
    // looked for in its own entry, `ms_aCredits[2]`.
    EXPECT_EQ(Stats().m_iCredits - credits, c.reward) << c.chapter << " " << c.rating;
    EXPECT_EQ(CStageStats::ms_aCredits[1], c.reward);
    EXPECT_EQ(CStageStats::ms_aCredits[2], c.bonus) << c.chapter << " " << c.floor;
    EXPECT_EQ(App().m_uSaves - saves, 1u);
    ASSERT_EQ(m_spSocial->m_aPosts.size(), 1u);
    const std::string post = m_spSocial->m_aPosts[0];
    EXPECT_EQ(post.substr(0, 5), "1234 ");
    // The search starts behind "1234 ", so it finds the space after the chapter score. That score
    // is skipped and the rest compared, for the first case " chapter_1 1 7001".
    EXPECT_EQ(post.substr(post.find(' ', 5)),
              " " + std::string(c.chapter) + " " + std::to_string(c.floor) + " " + std::to_string(request.m_uSeed));

    Run("mission_complete");
    EXPECT_EQ(Stats().m_iCredits - credits, c.reward) << "a second one pays nothing";
    EXPECT_EQ(App().m_uSaves - saves, 1u);
    EXPECT_EQ(m_spSocial->m_aPosts.size(), 1u);
    root.Reset();
  }
  EXPECT_NE(std::string(GetActiveProfile()->m_sActiveHome.GetCStr()).find("home_b"), std::string::npos);
}

TEST_F(UIIngameCommandsTest, TheWorldsFloorEndEndsTheStageOnceAsTheCommandDoes) {
  const SFloorRequest request = PlayFloor("chapter_1", 0, 1);
  m_spRoot.Reset();  // one screen at a time hears the command
  m_spRoot = MakeIngame(world.app, m_spWorld.Get(), request);
  // The same floor, difficulty and rating as the first case of the test above, hence the same 285.
  CStageStats::ms_fRating = 2.4f;
  for (i32& credit : CStageStats::ms_aCredits) credit = 0;
  const i32 credits = Stats().m_iCredits;
  const u32 saves = App().m_uSaves;
  m_spWorld->RaiseFloorEnd();
  EXPECT_EQ(m_spRoot->GetPlayState(), UIIngame::kStageComplete);
  EXPECT_EQ(m_spRoot->GetHud()->m_uVisible, 0) << "faded out";
  EXPECT_TRUE(m_spRoot->GetStageEnd()->IsShown());
  EXPECT_EQ(Stats().m_iCredits - credits, 285);
  EXPECT_EQ(App().m_uSaves - saves, 1u);

  // Once the stage has ended, both ways of ending it are tried again, since either could pay a
  // second time.
  Run("mission_complete");
  m_spWorld->RaiseFloorEnd();
  EXPECT_EQ(Stats().m_iCredits - credits, 285) << "a second end pays nothing, by line or by the world";
  EXPECT_EQ(App().m_uSaves - saves, 1u);
}

TEST_F(UIIngameCommandsTest, APopupTheFloorAsksForShowsAtOnceWhileTheScreenLives) {
  const CDBNodePtr tutorial = FindOrMakePath(world.Root(), "game.ui").FindOrCreateChild("ui_Popup", "tutorial_test");
  ASSERT_TRUE(tutorial.IsValid());
  // No tick runs between this call and the check, so the popup has to open inside the call itself.
  PlayNotices::RaisePopupAsked(tutorial, 0);
  ASSERT_TRUE(m_spRoot->GetPopups().IsShowing()) << "within the raising call, as the floor's tick asked";
  EXPECT_EQ(m_spRoot->GetPopups().GetPopup(), tutorial.Get());

  // Closed first, so that a popup showing after the next call could only come from that call.
  m_spRoot->GetPopups().Close();
  PlayNotices::RaisePopupAsked(CDBNodePtr(), 0);
  EXPECT_FALSE(m_spRoot->GetPopups().IsShowing()) << "no node, no popup";
  m_spRoot.Reset();
  EXPECT_EQ(PlayNotices::PopupAsked().GetListenerCount(), 0u) << "the screen leaves the notice with it";
}

TEST_F(UIIngameCommandsTest, RestartingTwiceLeavesOnceWhenTheElevatorIsDone) {
  // This HUD would take any tap or key it is offered, so its counters tell whether the screen
  // passed input on.
  TSmartPtr<CTakingHud> hud(new CTakingHud());
  m_spRoot->UseHud(hud);
  Journal().clear();
  Run("restart_stage");
  Tick();
  Run("restart_stage");
  // Each line reports its event, although the stage is left only once.
  EXPECT_EQ(Events(), (std::vector<std::string>{"FLOOR_DEATH_0_0 action=restart dead=1",
                                                "FLOOR_DEATH_0_0 action=restart dead=1"}));
  CTrackedTouch touch(1);
  touch.m_iState = CTrackedTouch::kTap;
  // The screen answers true itself: input during the transition counts as used, though no page
  // gets it.
  EXPECT_TRUE(m_spRoot->OnTouchReport(touch));
  EXPECT_TRUE(m_spRoot->OnKey(Event_Key{}));
  EXPECT_EQ(hud->m_uTaps + hud->m_uKeys, 0u) << "no page hears input during the transition";
  // The second line played the transition in again at update 1, so it is done at update 4, which
  // these three ticks reach. The screen acts on that in the tick after, so nothing has started
  // yet.
  Tick(3);
  EXPECT_TRUE(App().m_aStarts.empty());
  Tick();
  EXPECT_EQ(App().m_aStarts, std::vector<u32>{0}) << "once, when the elevator is done";
  // The elevator still says it is done in these ticks, and the stage must not start again.
  Tick(5);
  EXPECT_EQ(App().m_aStarts.size(), 1u);
}

TEST_F(UIIngameCommandsTest, ARestartStartsTheFloorTheSessionWasAskedFor) {
  // The restart read the current game again, which a console line or a
  // script may have moved since the floor started.
  const SFloorRequest request = PlayFloor("chapter_2", 5, 2);
  m_spRoot.Reset();  // one screen at a time hears the command
  m_spRoot = MakeIngame(world.app, m_spWorld.Get(), request);
  // Moves the current game to another chapter and floor. A restart that went by it would record
  // floor 0 of chapter_1 instead of floor 2 of chapter_2.
  ASSERT_TRUE(SetCurrentChapter(String("chapter_1")));
  SetCurrentFloor(0);
  Run("restart_stage");
  // Four ticks are enough with the elevator's length of 3; two more are harmless, as the stage
  // starts once.
  Tick(6);
  EXPECT_EQ(App().m_aStarts, std::vector<u32>{2});
  EXPECT_EQ(App().m_aStartedChapters, std::vector<std::string>{"chapter_2"});
}

TEST_F(UIIngameCommandsTest, LeavingForTheMenuReportsWhetherThePlayerIsDead) {
  ASSERT_TRUE(m_spPlayer->IsDead()) << "a character without a body";
  struct {
    bool player;
    const char* line;
    std::vector<std::string> events;
  } const cases[] = {
      {true, "goto_frontend", {"FLOOR_DEATH_0_0 action=abort dead=1"}},
      {false, "goto_frontend", {"FLOOR_DEATH_0_0 action=abort dead=0"}},
      {true, "ingame_continue", {}},
  };
  for (const auto& c : cases) {
    // Without a local player the event says dead=0. Going on from the stage end screen reports no
    // event at all.
    m_spWorld->m_LocalPlayer = c.player ? m_spPlayer.Get() : nullptr;
    TSmartPtr<UIIngame> root(MakeIngame(world.app, m_spWorld.Get()));
    m_spRoot.Reset();
    // Cleared after the screen is made, so only the events of the line itself are compared.
    Journal().clear();
    const u32 menus = App().m_uMenus;
    Run(c.line);
    EXPECT_EQ(Events(), c.events) << c.line;
    // Three updates finish the transition and the fourth tick leaves. `Tick` cannot be used here,
    // as `m_spRoot` is empty.
    for (int i = 0; i < 4; ++i) TickPlay(*root, 1.0f / 60.0f);
    EXPECT_EQ(App().m_uMenus - menus, 1u) << c.line;
  }
}

TEST_F(UIIngameCommandsTest, DuringTheExitTransitionTheElevatorMovesOnceATick) {
  // Long enough that the transition cannot end within the ticks below, which would take the screen
  // away from the count.
  m_spElevator->m_uLength = 100;
  Run("mission_complete");
  Tick();
  const u32 before = m_spElevator->m_uUpdates;
  Tick();
  EXPECT_EQ(m_spElevator->m_uUpdates - before, 1u) << "the stage-end page alone";
  Run("ingame_continue");
  // The stage end page and the exit transition both work the same elevator. If both updated it in
  // one tick it would move by 2 and run at double speed.
  for (int i = 0; i < 10; ++i) {
    const u32 now = m_spElevator->m_uUpdates;
    Tick();
    EXPECT_EQ(m_spElevator->m_uUpdates - now, 1u) << "the transition alone, tick " << i;
  }
}

TEST_F(UIIngameCommandsTest, AFlowScriptWaitsWhileALineTypes) {
  const CDBNodePtr scripts = FindOrMakePath(world.Root(), "flow_test");
  const CDBNodePtr typing = FindOrMakePath(scripts, "typing");
  // The four steps run in the order they are added. "wait" holds the script for as long as its
  // command answers that a line is typing, and hiding the HUD in "after" is the sign that the
  // script went on.
  typing.FindOrCreateChild("f_cmd", "style")->SetString("cmd", "hud_text style ST typewriter 0");
  // Ten characters (no translation: the key is shown), done once 11 are
  // typed at 50 a second: on the 14th tick.
  typing.FindOrCreateChild("f_cmd", "print")->SetString("cmd", "hud_text print ST abcdefghij");
  typing.FindOrCreateChild("f_sync_cmd", "wait")->SetString("cmd", "hud_text is_typing all");
  typing.FindOrCreateChild("f_cmd", "after")->SetString("cmd", "UI_hud hide");
  m_spWorld->m_ScriptManager.Start(m_spWorld.Get(), scripts, nullptr);
  ASSERT_EQ(m_spWorld->m_ScriptManager.RunByName("typing"), kScriptStarted);
  const UIHud& hud = *m_spRoot->GetHud();
  int ticks = 0;
  // The limit of 60 ends the loop if the script never goes on; the check after it then fails
  // instead of the test hanging.
  while (hud.m_uVisible && ticks < 60) {
    Tick();
    ++ticks;
    // 13 ticks at 50 characters a second type 13 * 50 / 60 = 10.8, short of 11, so the line must
    // still be typing. The 14th tick brings it to 11.7.
    if (ticks == 13) {
      EXPECT_EQ(Run("hud_text is_typing ST"), "1");
    }
  }
  EXPECT_EQ(hud.m_uVisible, 0) << "the script went on";
  EXPECT_GE(ticks, 14) << "not before the line was typed";
  EXPECT_LE(ticks, 16);
  m_spWorld->m_ScriptManager.Clear();
}

TEST_F(UIIngameCommandsTest, ACutSceneSwallowsBackUntilItEnds) {
  m_spRoot.Reset();
  // Needed only while the screen is made. It is turned off again right after, and the sequence
  // stays active all the same.
  GetCurrentGameNode()->SetBool("is_cutscene", true);
  TSmartPtr<UIIngame> root(MakeIngame(world.app, m_spWorld.Get()));
  GetCurrentGameNode()->SetBool("is_cutscene", false);
  ASSERT_TRUE(root->GetSequence()->IsActive());
  // Back answers true whether it swallows the press or pauses the game, so the play state is what
  // tells the two apart.
  EXPECT_TRUE(root->Back());
  EXPECT_EQ(root->GetPlayState(), UIIngame::kPlaying) << "swallowed";
  EXPECT_TRUE(root->ReleaseTouches(nullptr)) << "the sequence page takes the release";
  Run("cutscene_end");
  EXPECT_FALSE(root->GetSequence()->IsActive());
  EXPECT_FALSE(root->ReleaseTouches(nullptr));
  EXPECT_TRUE(root->Back());
  EXPECT_EQ(root->GetPlayState(), UIIngame::kPaused);
}

TEST_F(UIIngameCommandsTest, AQuoteShowsTheTextBetweenStraightQuotes) {
  // The arguments after the id are the quotes flag, the duration, then position and scale at the
  // start and at the end. A duration of 2 gives the rate 1 / 2 = 0.5.
  Run("hud_quote ui_respawn 1 2 100 100 1 300 200 2");
  Run("hud_quote ui_respawn 0 0.00005 100 100 1 300 200 2");
  const TArray<UIQuote>& quotes = m_spRoot->GetGameOver()->GetQuotes();
  ASSERT_EQ(quotes.GetCount(), 1u) << "a duration of 0.00005 adds nothing";
  StringW expected(u"\"");
  // Built from the game's own lookup, so the test holds whatever text the key has.
  expected += CLocString("ui_respawn").ToString();
  expected += u"\"";
  EXPECT_EQ(quotes[0].m_sText, expected);
  EXPECT_EQ(quotes[0].m_vEnd, (Vec2{300, 200}));
  EXPECT_EQ(quotes[0].m_fEndScale, 2.0f);
  EXPECT_FLOAT_EQ(quotes[0].m_fRate, 0.5f);
}

TEST_F(UIIngameCommandsTest, ReloadingTheUIKeepsItWhenTheSourceFailsIt) {
  const CDBNodePtr ui = world.Node("/game.ui");
  ASSERT_TRUE(ui.IsValid());
  ui->SetColor4("RGB_RED", Color4{1, 1, 0, 0});
  // Reads the changed red into the screen's setup, giving the failed reloads a known colour to
  // keep.
  m_spRoot->LoadUISetup();
  world.platform->m_Log.clear();
  Run("ui_reload");
  EXPECT_EQ(world.Node("/game.ui").GetNode(), ui.GetNode()) << "without its source nothing changes";
  EXPECT_EQ(m_spRoot->GetSetup().RGB_RED, (Color4{1, 1, 0, 0}));

  const auto write = [&](const char* text) {
    // Opening with "wb" empties the file, so the second text replaces the first.
    std::FILE* file = std::fopen((world.DataFolder() / "data" / "db" / "uigame.hxx").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs(text, file);
    std::fclose(file);
  };
  // A source that can be read but holds no game.ui: the old node must not be dropped before a new
  // one is there.
  write("// no game.ui here\nelsewhere\n{\n}\n");
  Run("ui_reload");
  EXPECT_EQ(world.Node("/game.ui").GetNode(), ui.GetNode()) << "a load without it keeps the old node";
  EXPECT_EQ(m_spRoot->GetSetup().RGB_RED, (Color4{1, 1, 0, 0}));

  // Green is 0.5 here against 1 before, so the palette check can tell the new node's red from the
  // old one.
  write("game\n{\n\tui\n\t{\n\t\targb RGB_RED = 1, 0.5, 0, 0\n\t}\n}\n");
  Run("ui_reload");
  EXPECT_NE(world.Node("/game.ui").GetNode(), ui.GetNode());
  EXPECT_EQ(m_spRoot->GetSetup().RGB_RED, (Color4{1, 0.5f, 0, 0})) << "the palette follows the new node";
}

}  // namespace
}  // namespace vost::test
