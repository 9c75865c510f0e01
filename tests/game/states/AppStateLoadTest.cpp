// The stage loading state on the application, after the start-up state has
// run: the steps tick by tick for a generated stage and a hand-made mission,
// the mission database and its links, a failed load, a transition that never
// ends, which taps count and when "GAME" follows, the pulse, the texts, and
// the loading screen's panels at 1024 x 768.

#include "../../foundation/ExternalTool.h"
#include "StatesTestSupport.h"
#include "database/DBURL.h"
#include "draw2d/UIAtlas.h"
#include "floors/FloorDifficulty.h"
#include "floors/LevelGenerator.h"
#include "frontend/FXAtlas.h"
#include "frontend/UIElevator.h"
#include "gameapp/GameTranscript.h"
#include "input/GameInput.h"
#include "progress/CurrentGame.h"
#include "states/AppStateLoad.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vost::test {
namespace {

// Notes the call and still does the real computation, because one test reads the difficulty index
// and objective count that result. The generator double below, by contrast, never calls its base.
class CRecordingDifficulty : public CFloorDifficulty {
 public:
  void Recompute(const SFloorRequest& request) override {
    Note("recompute");
    CFloorDifficulty::Recompute(request);
  }
};

/// Notes what the state asks of the generator, without building a floor.
class CRecordingGenerator : public CLevelGenerator {
 public:
  bool Generate(const CFloorDifficulty& difficulty, const SFloorRequest& request) override {
    (void)request;
    // Comparing addresses shows that the layout gets the application's own difficulty object, the
    // one just recomputed, and not a copy. Returning true lets the loading steps go on.
    Note(&difficulty == CApp::Get()->GetFloorDifficulty() ? "generate" : "generate with another difficulty");
    return true;
  }
  void Reset() override { Note("reset"); }
  void LoadSlabs(CFactoryContext*) override { Note("slabs"); }
};

/// Notes how many 2D quads had reached the device when it was drawn.
class CCountingElevator : public UIElevator {
 public:
  // Only a reference is kept, so the device has to outlive the elevator's last draw.
  explicit CCountingElevator(const CDrawRecordingDevice& device) : m_Device(device) {}
  void Draw(CDraw2D* draw) override {
    // Counted before the base class draws, so the number holds only quads that came ahead of the
    // elevator.
    m_uQuadsBefore = static_cast<u32>(m_Device.AllQuads().size());
    ++m_uDraws;
    UIElevator::Draw(draw);
  }
  const CDrawRecordingDevice& m_Device;
  u32 m_uQuadsBefore = 0;
  u32 m_uDraws = 0;
};

/// A transition that never ends.
class CStuckElevator : public UIElevator {
 public:
  bool IsTransitionDone() override { return false; }
};

// The fixture brings the application through its start-up to MENU and then swaps in the recording
// difficulty and generator. Tests call Start to request a stage and drive LOAD by ticks; the
// journal shows which loading work was asked for and in what order.
class AppStateLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.StartOn(1024.0f, 768.0f);
    // A fatal failure here also keeps the test body from running, so no test works on an
    // application that never reached MENU.
    ASSERT_TRUE(world.RunToMenu());
    CAppContext& context = world.app->GetContext();
    // Replaced before any stage is requested, so every load in these tests goes through the
    // recording objects.
    context.m_spFloorDifficulty = new CRecordingDifficulty();
    context.m_spLevelGenerator = new CRecordingGenerator();
  }
  void TearDown() override {
    UIAtlas_Clear();
    FXAtlas_Clear();
  }

  CAppStateLoad& Load() { return *static_cast<CAppStateLoad*>(world.app->GetStates().Find("LOAD")); }
  /// Starts `stage` as the stage start does; the next tick enters LOAD.
  /// `stage` of the current game, floor 0 of "chapter_1" requested as a
  /// stage start asks for it.
  void Start(const char* stage) {
    // The stage name decides the route: "slabs_empty" is generated, while "harbour" is loaded as a
    // hand-made mission.
    world.Node("/game.current")->SetString("stage", stage);
    world.app->SwitchToLoad(SFloorRequest{String("chapter_1"), 0, 1000});
  }
  /// Ticks until loaded; how many (0 when not within 20).
  u32 TicksToLoad() {
    // Counting starts at 1, which leaves 0 free to mean that loading never finished. A tick spent
    // before the call, such as the one that enters LOAD, is not included.
    for (u32 i = 1; i <= 20; ++i) {
      world.Tick();
      if (Load().IsLoaded()) return i;
    }
    return 0;
  }
  std::string Current() { return NameOf(world.app->GetCurrentState()); }
  u32 SaveFiles() {
    u32 count = 0;
    const std::filesystem::path user = world.dir.GetPath() / "user";
    // The folder may not exist before the first save, and the directory iterator throws on a
    // missing path.
    if (!std::filesystem::exists(user)) return 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(user)) count += entry.is_regular_file();
    return count;
  }

  SStatesWorld world;
};

TEST_F(AppStateLoadTest, AGeneratedStageRunsOneStepPerTick) {
  Start("slabs_empty");
  world.Tick();
  // Drops the notes of the start-up and of step 0, so the final comparison covers steps 1 to 7
  // only.
  Journal().clear();
  EXPECT_EQ(Current(), "LOAD");
  EXPECT_EQ(Load().GetStep(), 1u) << "step 0 ran on the switch tick";
  world.Tick();
  EXPECT_EQ(Load().GetStep(), 2u) << "no transition: step 1 passes at once";
  // Counted right before the tick that runs step 2, so a higher count afterwards is due to that
  // step.
  const u32 saves = SaveFiles();
  world.Tick();
  EXPECT_EQ(Load().GetStep(), 3u);
  EXPECT_GT(SaveFiles(), saves) << "the save is written at step 2";
  const CDBNodePtr mission = world.Node("/game.mission");
  ASSERT_TRUE(mission);
  EXPECT_EQ(mission->GetString("from", String()), String("slabs_empty"));
  EXPECT_EQ(mission->GetString("mission_name", String()), String("slabs_empty"));
  EXPECT_EQ(world.Node("current_game")->GetString("world", String()), String("/game.mission"));
  world.Tick();
  EXPECT_TRUE(world.Node("/game.mission.art").IsResourceLoaded()) << "step 3 loads the mission's resources";
  // Ticks 5 to 7 run steps 4 to 6. Step 7 runs on the 8th tick, and the counter then stays at 7
  // because no step follows.
  for (int i = 0; i < 3; ++i) world.Tick();
  EXPECT_FALSE(Load().IsLoaded());
  world.Tick();
  EXPECT_TRUE(Load().IsLoaded()) << "after the 8th tick";
  EXPECT_EQ(Load().GetStep(), 7u);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"recompute", "generate", "slabs"}));
}

TEST_F(AppStateLoadTest, TheTranscriptCallsTwoStepOperationsInOneFrameAFault) {
  ScratchDir dir;
  const std::string path = (dir.GetPath() / "t.txt").string();
  CGameTranscript transcript;
  ASSERT_TRUE(transcript.Open(path.c_str()));
  transcript.Attach(*world.app, *world.platform);
  u32 frame = 0;
  // This call is frame 1, before the stage is requested. The three single-tick frames are 2 to 4,
  // which makes the two-tick frame below number 5.
  transcript.AfterFrame(++frame);
  Start("slabs_empty");
  for (int i = 0; i < 3; ++i) {
    world.Frame();
    transcript.AfterFrame(++frame);
  }
  world.Frame(2);  // two ticks, so two load steps, before one draw
  transcript.AfterFrame(++frame);
  world.Frame();
  transcript.AfterFrame(++frame);
  // Detached and closed before reading, so the text read back is the complete file.
  transcript.Detach();
  ASSERT_TRUE(transcript.Close());
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  const std::string lines = text.str();
  const size_t fault = lines.find(" fault ");
  ASSERT_NE(fault, std::string::npos) << lines;
  // Cuts out the whole line, its newline included: with the previous newline at p and the next at
  // q, it takes q - p characters from p + 1. If the line were the first, npos + 1 wraps to 0 and
  // the length becomes q + 1, which is still right.
  EXPECT_EQ(lines.substr(lines.rfind('\n', fault) + 1, lines.find('\n', fault) - lines.rfind('\n', fault)),
            "5 5 fault 2 step operations in one frame\n")
      << lines;
  EXPECT_EQ(lines.find(" fault ", fault + 1), std::string::npos) << "one frame only: " << lines;
}

TEST_F(AppStateLoadTest, AnyOtherStageIsAHandMadeMissionLoadedAtStepFour) {
  // The second name differs from the generated stage only in case, which shows that the match is
  // case-sensitive.
  for (const char* stage : {"harbour", "Slabs_Empty"}) {
    SCOPED_TRACE(stage);
    Start(stage);
    world.Tick();
    Journal().clear();
    // One tick has already run step 0, so four more run steps 1 to 4. The counter stays at 4, the
    // last step on this route, where a generated stage goes on to 7.
    EXPECT_EQ(TicksToLoad(), 4u);
    EXPECT_EQ(Load().GetStep(), 4u);
    EXPECT_EQ(Journal(), std::vector<std::string>{"reset"}) << "no layout, no slabs";
    EXPECT_EQ(world.Node("/game.mission")->GetString("from", String()), String(stage));
    // Leaves LOAD, so that the next stage enters it afresh.
    world.app->ReturnToMenu();
    world.Tick();
  }
}

TEST_F(AppStateLoadTest, AMissionThatDoesNotLoadReturnsToTheMenu) {
  Start("slabs_empty");
  // A mission is loaded first so that there is one to detach when the next load fails.
  ASSERT_NE(TicksToLoad(), 0u);
  world.app->ReturnToMenu();
  world.Tick();
  Start("nowhere");
  // The ticks run steps 0, 1 and 2. Step 2 cannot load the mission, so the counter does not move
  // on and MENU becomes pending, to be entered on the following tick.
  for (int i = 0; i < 3; ++i) world.Tick();
  EXPECT_EQ(Load().GetStep(), 2u);
  EXPECT_EQ(NameOf(world.app->GetStates().GetPending()), "MENU");
  EXPECT_FALSE(world.Node("/game.mission")) << "the previous mission is detached";
  world.Tick();
  EXPECT_EQ(Current(), "MENU");
  EXPECT_EQ(Load().GetStep(), 2u) << "no further step ran";
  Start("slabs_empty");
  world.Tick();
  EXPECT_EQ(Load().GetStep(), 1u) << "the next entry starts at step 0";
}

TEST_F(AppStateLoadTest, TheRequestedFloorIsLaidOutWhateverTheCurrentGameSays) {
  // The layout's size and difficulty came from the current game and only
  // the seed from the request: floor 2's seed was laid out at floor 0's
  // size and difficulty.
  ASSERT_TRUE(SetCurrentChapter(String("chapter_1")));
  // The current game is put on floor 0 while the request below names floor 2, so a value taken
  // from the current game would show up in the checks.
  SetCurrentFloor(0);
  world.Node("/game.current")->SetString("stage", "slabs_empty");
  world.app->SwitchToLoad(SFloorRequest{String("chapter_1"), 2, 1002});
  world.Tick();
  Journal().clear();
  ASSERT_NE(TicksToLoad(), 0u);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"recompute", "generate", "slabs"}));
  const CFloorDifficulty& difficulty = *world.app->GetFloorDifficulty();
  EXPECT_EQ(difficulty.GetDifficultyIndex(), 2);
  EXPECT_EQ(difficulty.GetObjectiveCount(), 2) << "the chapter's last floor needs one more";
  EXPECT_EQ(GetCurrentFloor(), 2) << "the current game records the floor built";
}

TEST_F(AppStateLoadTest, AFloorOutsideItsChapterIsNeverLaidOut) {
  // The stage start refuses it; one handed to the loading state all the
  // same overflowed its label and was generated.
  for (const i32 floor : {3, -5, 2147483647}) {
    SCOPED_TRACE(floor);
    world.Node("/game.current")->SetString("stage", "slabs_empty");
    // The sum is unsigned, so it is defined for every floor tried: -5 wraps round to 995, and the
    // largest one gives 2147484647.
    world.app->SwitchToLoad(SFloorRequest{String("chapter_1"), floor, 1000u + static_cast<u32>(floor)});
    world.Tick();
    Journal().clear();
    // Cleared for each floor, so a count of one means that this request was refused exactly once.
    world.Platform().m_Log.clear();
    // Stops as soon as LOAD is left, so no tick is spent in MENU. Eight ticks would be enough for
    // a complete generated load.
    for (int i = 0; i < 8 && Current() == "LOAD"; ++i) world.Tick();
    EXPECT_EQ(Current(), "MENU");
    // Steps 0 to 3 pass, and the floor is refused at step 4, before the difficulty is computed.
    EXPECT_EQ(Load().GetStep(), 4u);
    for (const std::string& line : Journal()) {
      // The prefix test covers both notes the recording generator can make for a layout.
      EXPECT_TRUE(line != "recompute" && line.rfind("generate", 0) != 0) << "no difficulty, no layout: " << line;
    }
    const std::string refused =
        "game: floor " + std::to_string(floor) + " of 'chapter_1' is none of its floors, 0 to 2: it is not started";
    const std::vector<std::string>& log = world.Platform().m_Log;
    EXPECT_EQ(std::count(log.begin(), log.end(), refused), 1) << refused;
  }
}

TEST_F(AppStateLoadTest, TheElevatorScreenDrawsOverEverythingElse) {
  // Held here as well as in the context, so the counters can still be read after the draw.
  const TSmartPtr<CCountingElevator> elevator(new CCountingElevator(*world.device));
  world.app->GetContext().m_spElevator = elevator.Get();
  Start("harbour");
  world.Tick();
  world.device->m_aDraws.clear();
  world.Draw();
  EXPECT_EQ(elevator->m_uDraws, 1u);
  // Five is the least the screen draws in 2D: two picture bands, the hint panel and the two halves
  // of the caption band.
  EXPECT_GE(elevator->m_uQuadsBefore, 5u);
  // The totals match only if no 2D quad follows, from the state or from the elevator's own
  // drawing.
  EXPECT_EQ(elevator->m_uQuadsBefore, world.device->AllQuads().size()) << "every 2D quad was out before it";
}

TEST_F(AppStateLoadTest, ATransitionThatNeverEndsHoldsStepOne) {
  world.app->GetContext().m_spElevator = new CStuckElevator();
  Start("slabs_empty");
  // Ten ticks are more than the eight a generated stage needs, so only the transition can be
  // holding it.
  for (int i = 0; i < 10; ++i) world.Tick();
  EXPECT_EQ(Load().GetStep(), 1u);
}

TEST_F(AppStateLoadTest, OnlyTapsAfterLoadingCountAndGameFollowsTwoTicksLater) {
  struct SInput {
    const char* what;
    bool gamepadMode;
    std::function<void(CAppStateLoad&)> send;
    bool accepted;
  };
  // Builds a sender for one touch state, so that each table row can deliver its own event to the
  // state.
  const auto touch = [](u32 state) {
    return [state](CAppStateLoad& load) {
      STouchEvent event;
      event.m_uiState = state;
      load.OnTouch(event, nullptr);
    };
  };
  const auto key = [](u16 code, u16 flags, u32 source) {
    return [=](CAppStateLoad& load) { load.OnKey(Event_Key{code, flags, source}, nullptr); };
  };
  // What counts is the end of a touch or the press of key 16. The mode makes no difference to the
  // key: it is accepted from source 3 in gamepad and in touch mode alike.
  const SInput inputs[] = {
      {"touch began", false, touch(kTouchBegan), false},
      {"touch moved", false, touch(kTouchMoved), false},
      {"touch state 2", false, touch(2), false},
      {"touch ended", false, touch(kTouchEnded), true},
      {"A from a gamepad", true, key(16, Event_Key::kFlagDown, 3), true},
      {"A released", true, key(16, 0, 3), false},
      // The desktop's keyboard plays in touch mode with touch's source.
      {"the keyboard's confirm key", false, key(16, Event_Key::kFlagDown, 2), true},
      {"A in touch mode", false, key(16, Event_Key::kFlagDown, 3), true},
      {"another key", true, key(17, Event_Key::kFlagDown, 3), false},
  };
  for (const SInput& input : inputs) {
    SCOPED_TRACE(input.what);
    Start("harbour");
    world.Tick();
    world.app->GetGameInput().GetFadeState().m_uiMode =
        input.gamepadMode ? CGameInput::kModeGamepad : CGameInput::kModeTouch;
    input.send(Load());
    // The same input is sent before and after loading; the early one must not be remembered and
    // start the game later.
    EXPECT_FALSE(Load().IsTapped()) << "before loading nothing counts";
    ASSERT_NE(TicksToLoad(), 0u);
    input.send(Load());
    EXPECT_EQ(Load().IsTapped(), input.accepted);
    if (input.accepted) {
      // The first tick after the tap only makes GAME pending, and LOAD stays current until the
      // second.
      world.Tick();
      EXPECT_EQ(NameOf(world.app->GetStates().GetPending()), "GAME");
      EXPECT_EQ(Current(), "LOAD");
      world.Tick();
      EXPECT_EQ(Current(), "GAME");
    }
    world.app->ReturnToMenu();
    world.Tick();
  }
}

TEST_F(AppStateLoadTest, TheTextsNameTheRequestedFloorNotTheCurrentGamesStrings) {
  world.Node("/game.current")->SetString("stage", "harbour");
  // The request is made directly and not through Start, which would ask for floor 0. The shown
  // number is the floor plus one, so floor 2 reads 3.
  world.app->SwitchToLoad(SFloorRequest{String("chapter_1"), 2, 1002});
  world.Tick();
  EXPECT_EQ(Load().GetFloorText().GetShownText(), StringW(u"3")) << "the current game says floor 0";
  EXPECT_EQ(Load().GetChapterText().GetShownText(), StringW(u"Chapter One"));
}

TEST_F(AppStateLoadTest, ThePulseAfterOneSecond) {
  Start("harbour");
  // Sixty ticks of a sixtieth add up to one second, the entering tick included. The pulse follows
  // the time passed to the ticks and runs on through the load.
  for (int i = 0; i < 60; ++i) world.Tick(1.0f / 60.0f);
  EXPECT_NEAR(Load().GetPulsePhase(), 0.55f, 1e-4f);
  EXPECT_NEAR(Load().GetPulse(), 0.1961f, 1e-4f);
}

TEST_F(AppStateLoadTest, TheTextsAreWholeFromTheStart) {
  Start("harbour");
  world.Tick();
  CAppStateLoad& load = Load();
  EXPECT_EQ(load.GetChapterText().GetShownText(), StringW(u"Chapter One"));
  EXPECT_EQ(load.GetFloorText().GetShownText(), StringW(u"1")) << "floor 0 reads 1";
  EXPECT_TRUE(load.GetChapterText().IsDone());
  EXPECT_TRUE(load.GetFloorText().IsDone());
  EXPECT_EQ(StringW(load.GetHintTitle().c_str()), StringW(u"Hint"));
  EXPECT_EQ(StringW(load.GetHintBody().c_str()), StringW(u"hint_body")) << "a key without a string shows as itself";
}

TEST_F(AppStateLoadTest, ThePanelsAtHalfScale) {
  Start("harbour");
  world.Tick();
  world.device->m_aDraws.clear();
  // Both records are emptied, so the first clear and the first quads below belong to this one
  // draw.
  world.device->m_aClears.clear();
  world.Draw();
  EXPECT_EQ(world.device->m_ClearColor, (Color4{1.0f, 0.0f, 0.0f, 0.0f}));
  ASSERT_FALSE(world.device->m_aClears.empty());
  EXPECT_EQ(world.device->m_aClears[0], std::make_pair(true, true));
  const std::vector<Quad> quads = world.device->AllQuads();
  // No picture: two bands of half the screen; the hint panel; the band's
  // two halves.
  ASSERT_GE(quads.size(), 5u);
  // Half of 768 is 384, so the two bands cover the screen. The hint panel ends at the bottom edge,
  // 663 + 105 = 768, and the halves of the caption band meet in the middle at 512.
  const Rect expected[] = {
      {0, 0, 1024, 384}, {0, 384, 1024, 384}, {0, 663, 1024, 105}, {0, 608, 512, 40}, {512, 608, 512, 40}};
  for (u32 i = 0; i < 5; ++i) {
    const Rect box = Bounds(quads[i]);
    EXPECT_FLOAT_EQ(box.x, expected[i].x) << i;
    EXPECT_FLOAT_EQ(box.y, expected[i].y) << i;
    EXPECT_FLOAT_EQ(box.width, expected[i].width) << i;
    EXPECT_FLOAT_EQ(box.height, expected[i].height) << i;
  }
  // The alpha is 0.7 * 255 = 178.5, cut to 178, in the top byte over black.
  EXPECT_EQ(quads[2][0].color, 178u << 24) << "black at 0.7";
  EXPECT_EQ(EdgeColor(quads[3], false), 0x00000000u);
  // 0xCC is 204 of 255, or 0.8. One half goes from clear to this black and the other from it back
  // to clear.
  EXPECT_EQ(EdgeColor(quads[3], true), 0xCC000000u);
  EXPECT_EQ(EdgeColor(quads[4], false), 0xCC000000u);
  EXPECT_EQ(EdgeColor(quads[4], true), 0x00000000u);
}

/// The texts of the loading screen at 1024 x 768 (UI scale 0.5), each
/// against the same text written with the drawer as the screen should.
class AppStateLoadTextTest : public AppStateLoadTest {
 protected:
  void SetUp() override {
    // The font has to be set up before the base SetUp starts the application.
    world.UseFont();
    AppStateLoadTest::SetUp();
  }
  std::vector<Quad> Screen() {
    world.device->m_aDraws.clear();
    world.Draw();
    return world.device->AllQuads();
  }
  // Writes the text with the drawer alone and returns its quads, for ContainsRun to look for among
  // the screen's. The defaults suit texts at normal size; the pulsing prompt passes its own flags
  // and scale.
  std::vector<Quad> Text(i32 font, u32 color, i32 align, const char16_t* text, float x, float y, u32 flags = 0,
                         float scale = 1.0f) {
    return world.Reference([&](CDraw2D& draw) {
      draw.SetFont(font);
      draw.m_uColor0 = color;
      draw.m_iAlign = align;
      draw.m_fUniformScale = scale;
      // Snapping is off because some expected positions fall between pixels, such as y 629.5, and
      // the pulse scales the prompt by fractions.
      draw.SetPixelSnap(false);
      draw.GetTextBuilder().Start(text).Write(x, y, flags);
    });
  }
  /// The x at which `text` in `font` ends at 974.
  float EndingAt974(i32 font, const char16_t* text) {
    float width = 0.0f;
    world.Reference([&](CDraw2D& draw) {
      draw.SetFont(font);
      width = draw.GetTextBuilder().Start(text).Measure();
    });
    // 974 is 50 pixels in from the right edge of 1024, so a longer text starts further left and
    // ends at the same place.
    return 974.0f - width;
  }
};

TEST_F(AppStateLoadTextTest, HeaderHintAndCaptionWhileLoading) {
  Start("harbour");
  world.Tick();
  const std::vector<Quad> screen = Screen();
  EXPECT_TRUE(ContainsRun(screen, Text(12, 0xFFFFFFFFu, 0, u"Chapter One", EndingAt974(12, u"Chapter One"), 25.0f)));
  float below = 0.0f;
  world.Reference([&](CDraw2D& draw) {
    draw.SetFont(12);
    // The floor number starts one line of font 12 below the chapter's name, so its position
    // follows the font's height and not a fixed number.
    below = 25.0f + draw.GetFontHeight(0);
  });
  EXPECT_TRUE(ContainsRun(screen, Text(10, 0xFFFFFFFFu, 0, u"1", EndingAt974(10, u"1"), below)));
  // Ten pixels inside the hint panel, whose corner is at 0, 663.
  EXPECT_TRUE(ContainsRun(screen, Text(10, 0xFFFFFFFFu, 0, u"Hint", 10.0f, 673.0f)));
  EXPECT_TRUE(ContainsRun(screen, Text(11, 0xFFFFFFFFu, 0x14, u"Loading", 512.0f, 629.5f)));
}

TEST_F(AppStateLoadTextTest, ThePromptPulsesInSizeAndInTouchModeInOpacity) {
  Start("harbour");
  // The hand-made mission is loaded after five of these ticks; the rest only move the pulse to the
  // value checked in ThePulseAfterOneSecond.
  for (int i = 0; i < 60; ++i) world.Tick(1.0f / 60.0f);
  ASSERT_TRUE(Load().IsLoaded());
  // With the pulse at 0.1961 this is 0.8039 cubed, about 0.5195, times 0.10125, so about 1.0526.
  const float scale = 1.0f + std::pow(1.0f - Load().GetPulse(), 3.0f) * 0.10125f;
  EXPECT_NEAR(scale, 1.0526f, 1e-4f);
  world.app->GetGameInput().GetFadeState().m_uiMode = CGameInput::kModeTouch;
  EXPECT_TRUE(ContainsRun(Screen(), Text(11, 0xE6FFFFFFu, 0x14, u"Tap to start", 512.0f, 629.5f, 8, scale)))
      << "alpha 230";
  // No tick runs between the two screens, so the pulse and the scale are the same. Only the
  // wording and the opacity differ: full alpha here, 230 in touch mode.
  world.app->GetGameInput().GetFadeState().m_uiMode = CGameInput::kModeGamepad;
  EXPECT_TRUE(ContainsRun(Screen(), Text(11, 0xFFFFFFFFu, 0x14, u"Press A to start", 512.0f, 629.5f, 8, scale)));
}

TEST_F(AppStateLoadTextTest, TheHintBodyStartsBelowAndRightOfItsTitleApart) {
  // 60 and 50 units (30 and 25 pixels) from the title's corner.
  Start("harbour");
  world.Tick();
  const std::vector<Quad> screen = Screen();
  // The title is at 10, 673, so the body starts at 10 + 25 = 35 and 673 + 30 = 703.
  EXPECT_TRUE(ContainsRun(screen, Text(7, 0xFF7F7F7Fu, 0, u"hint_body", 35.0f, 703.0f)));
  float titleBottom = 0.0f, bodyTop = 768.0f;
  for (const Quad& q : screen) {
    const Rect box = Bounds(q);
    // The colour tells the lines apart: grey is the body, and white at or below the panel's top at
    // 663 is the title. The white header and caption start higher and are left out.
    if (q[0].color == 0xFF7F7F7Fu) bodyTop = std::min(bodyTop, box.y);
    if (q[0].color == 0xFFFFFFFFu && box.y >= 663.0f) titleBottom = std::max(titleBottom, box.y + box.height);
  }
  EXPECT_GT(bodyTop, titleBottom + 2.0f) << "the two lines do not touch";
}

TEST_F(AppStateLoadTextTest, ALongHintBodyKeepsInsideItsPanel) {
  // The body starts below the title in the panel along the bottom edge,
  // which holds two lines of it at full size: a longer one (a translation,
  // say) would run off the screen.
  Start("harbour");
  world.Tick();
  const std::string sentences =
      "Walls and crates stop bullets. Move from cover to cover and let the enemy come to you. "
      "Ammunition caches refill your weapons. Note where they are before a fight. ";
  // A key without a string shows as itself, so the long text can be passed as the key and no
  // translation entry is needed.
  Load().GetHintBody().SetKey((sentences + sentences + sentences).c_str());
  u32 glyphs = 0;
  for (const Quad& q : Screen()) {
    if (q[0].color != 0xFF7F7F7Fu) continue;  // the body's grey
    ++glyphs;
    const Rect box = Bounds(q);
    // The screen ends at 768 and the panel keeps 10 free, so no glyph may reach below 758.
    EXPECT_LE(box.y + box.height, 768.0f - 10.0f) << "within the panel's margin";
    EXPECT_GE(box.y, 703.0f) << "below the title's line";
  }
  // Without this count, a body that was cut short to fit would pass the position checks too.
  EXPECT_GT(glyphs, 400u) << "the whole body is written";
}

}  // namespace
}  // namespace vost::test
