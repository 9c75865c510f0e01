// The start-up state on the application: the step order and pace with one
// to three ticks per frame, the indicator frame by frame, the resource
// step's count, the cloud waits, the finish and "MENU" on the next tick, a
// finish without "MENU" that is not repeated, no work without draws,
// presenting from the first drawn screen, a second entry, and the screen's
// bar and caption at UI scale 1.

#include "StatesTestSupport.h"
#include "draw2d/TileMap.h"
#include "draw2d/UIAtlas.h"
#include "frontend/FXAtlas.h"
#include "states/AppStateInit.h"

#include <cmath>

namespace vost::test {
namespace {

// The fixture starts a world and leaves INIT at its beginning; each test then moves it on with
// Frame, which is a tick followed by a draw, or with Tick and Draw apart where the pacing itself
// is tested.
class AppStateInitTest : public ::testing::Test {
 protected:
  void SetUp() override { world.StartOn(); }
  void TearDown() override {
    // The atlases are reached through free functions, not through the world, so tiles looked up by
    // one test could still be found by the next. NothingIsDrawnOrPresentedBeforeTheAtlasLoads
    // depends on starting with none.
    UIAtlas_Clear();
    FXAtlas_Clear();
  }

  CAppStateInit& Init() { return *static_cast<CAppStateInit*>(world.app->GetStates().Find("INIT")); }
  std::string Active() {
    // No step is active before the first working tick. "none" stands in for null then, so RunUntil
    // can compare names from the very start.
    CLoadStep* step = Init().GetActiveStep();
    return step ? step->GetName().GetCStr() : "none";
  }
  // Steps count from 0 in running order: SPLASH, GENDEF, CLOUD, PARTICLES, RESOURCE,
  // RESOLVE_SAVEGAME. Index 4 is therefore RESOURCE, and the cast holds only while that order
  // does.
  CLoadStepResource& Resource() { return *static_cast<CLoadStepResource*>(Init().GetStep(4)); }
  /// Frames until the active step is `name`; false after 40.
  bool RunUntil(const char* name) {
    // The name is checked before each frame, so nothing runs if the step is already active. On
    // return the step has had its first operation but, for the steps waited for here, has not
    // finished. The bound makes a stuck step fail the test instead of hanging it.
    for (int i = 0; i < 40 && Active() != name; ++i) world.Frame();
    return Active() == name;
  }

  SStatesWorld world;
};

TEST_F(AppStateInitTest, OneStepOperationPerDrawnFrameWhateverTheTicks) {
  // frame -> (active step after it, indicator after it, in sixths)
  struct SFrame {
    const char* step;
    float sixths;
  };
  // The indicator is the count of finished steps plus the active step's own share. RESOURCE spends
  // a frame listing its four nodes, then gains a quarter per load: 4.25, 4.5, 4.75, 5. On its
  // finishing frame the count is already 5 while its full share still counts, giving 6; once
  // RESOLVE_SAVEGAME becomes active the share starts over and the indicator reads 5.
  const SFrame expected[] = {{"SPLASH", 1},          {"GENDEF", 2},   {"CLOUD", 2},        {"CLOUD", 3},
                             {"PARTICLES", 4},       {"RESOURCE", 4}, {"RESOURCE", 4.25f}, {"RESOURCE", 4.5f},
                             {"RESOURCE", 4.75f},    {"RESOURCE", 5}, {"RESOURCE", 6},     {"RESOLVE_SAVEGAME", 5},
                             {"RESOLVE_SAVEGAME", 6}};
  for (u32 ticksPerFrame : {1u, 2u, 3u}) {
    SCOPED_TRACE(ticksPerFrame);
    // Each pace gets a world of its own, because the fixture's start-up can be walked through only
    // once from the beginning.
    SStatesWorld run;
    run.StartOn();
    auto& init = *static_cast<CAppStateInit*>(run.app->GetStates().Find("INIT"));
    EXPECT_EQ(init.GetProgress(), 0.0f);
    u32 finishedAt = 0;
    u32 menuAt = 0;
    for (const SFrame& frame : expected) {
      for (u32 t = 0; t < ticksPerFrame; ++t) {
        // Step and indicator are sampled before the tick, so the extra ticks of a frame can be
        // shown to change neither.
        const float before = init.GetProgress();
        CLoadStep* active = init.GetActiveStep();
        run.Tick();
        if (t > 0) {
          EXPECT_EQ(init.GetActiveStep(), active) << "only the first tick of a frame works";
          EXPECT_EQ(init.GetProgress(), before);
        }
        // Zero means not seen yet, so only the first tick on which all six steps are done is kept.
        if (!finishedAt && init.GetNextStepIndex() == 6) finishedAt = run.ticks;
        // With two or three ticks per frame MENU is entered on the second tick of the last frame,
        // inside this loop. With one tick it is entered by the extra tick after the loop, which is
        // why the same check appears twice.
        if (!menuAt && run.app->GetCurrentState() == run.app->GetStates().Find("MENU")) menuAt = run.ticks;
      }
      ASSERT_NE(init.GetActiveStep(), nullptr);
      EXPECT_EQ(init.GetActiveStep()->GetName(), String(frame.step));
      EXPECT_NEAR(init.GetProgress(), std::min(frame.sixths / 6.0f, 1.0f), 1e-6f) << frame.step;
      // The draw is what lets the next tick do work; without it the state would go on waiting.
      run.Draw();
    }
    EXPECT_EQ(init.GetProgress(), 1.0f);
    run.Tick();
    if (!menuAt && run.app->GetCurrentState() == run.app->GetStates().Find("MENU")) menuAt = run.ticks;
    EXPECT_EQ(menuAt, finishedAt + 1) << "MENU is entered on the tick after the finishing one";
    // The application finished its start-up on the finishing tick, before
    // MENU was entered; the busy indicator went with it.
    const std::vector<std::string>& journal = Journal();
    // A line that is absent gives end(), which is before nothing, so each check below fails unless
    // its left-hand line was noted.
    const auto at = [&](const std::string& line) { return std::find(journal.begin(), journal.end(), line); };
    EXPECT_LT(at("busy shown"), at("MENU ready"));
    EXPECT_LT(at("MENU ready"), at("busy hidden"));
    EXPECT_LT(at("busy hidden"), at("MENU enter INIT"));
  }
}

TEST_F(AppStateInitTest, WithoutDrawsOneStepOperationThenWaiting) {
  // The first tick runs SPLASH and the other four find the state waiting, so the next step index
  // stays at 1.
  for (int i = 0; i < 5; ++i) world.Tick();
  EXPECT_EQ(Active(), "SPLASH");
  EXPECT_EQ(Init().GetNextStepIndex(), 1u);
  EXPECT_TRUE(Init().IsWaitingForDraw());
  world.Draw();
  world.Tick();
  EXPECT_EQ(Active(), "GENDEF");
}

TEST_F(AppStateInitTest, NothingIsDrawnOrPresentedBeforeTheAtlasLoads) {
  world.Frame();
  EXPECT_TRUE(world.device->AllQuads().empty());
  EXPECT_FALSE(world.Noted("present enabled"));
  EXPECT_EQ(UIAtlas_GetTile(EUIImage::BIOHAZARD_SPINNER), nullptr);
  // The second frame runs GENDEF in its tick, so the draw of that same frame can already show the
  // images.
  world.Frame();
  EXPECT_NE(UIAtlas_GetTile(EUIImage::BIOHAZARD_SPINNER), nullptr) << "GENDEF looked the UI images up";
  EXPECT_FALSE(world.device->AllQuads().empty());
  EXPECT_TRUE(world.Noted("present enabled"));
  EXPECT_TRUE(world.Platform().IsDisplayReady());
}

TEST_F(AppStateInitTest, TheBarIsGreyUnderAnAdditiveCopyCroppedToTheProgress) {
  ASSERT_TRUE(RunUntil("CLOUD"));
  // Drops what earlier frames recorded, so the quads below come from one draw only.
  world.device->m_aDraws.clear();
  world.Draw();
  std::vector<std::pair<Rect, u32>> quads;
  for (const SRecordedDraw& draw : world.device->m_aDraws) {
    for (const Quad& quad : draw.m_aQuads) quads.emplace_back(Bounds(quad), quad[0].color);
  }
  ASSERT_GE(quads.size(), 2u);
  // 2048 x 1536 at UI scale 1, a 200 x 40 image: centred, 80 above the bottom.
  EXPECT_FLOAT_EQ(quads[0].first.x, 924.0f);
  // From the top this is 1536 - 80 - 40 = 1416, and the left edge is (2048 - 200) / 2 = 924.
  EXPECT_FLOAT_EQ(quads[0].first.y, 1416.0f);
  EXPECT_FLOAT_EQ(quads[0].first.width, 200.0f);
  EXPECT_FLOAT_EQ(quads[0].first.height, 40.0f);
  EXPECT_EQ(quads[0].second, 0xFF7F7F7Fu);
  // Two of six steps done.
  EXPECT_FLOAT_EQ(quads[1].first.x, 924.0f);
  // Cropping changes only the width, 200 * 2 / 6 = 66.67; the left edge and the height stay those
  // of the grey bar, so the two line up.
  EXPECT_NEAR(quads[1].first.width, 200.0f * 2.0f / 6.0f, 1e-3f);
  EXPECT_FLOAT_EQ(quads[1].first.height, 40.0f);
  EXPECT_EQ(quads[1].second, 0xFFFFFFFFu);
}

TEST(AppStateInitCaptionTest, LoadingIsCentredTenAboveTheBarWithAShadow) {
  SStatesWorld world;
  // The font is set up before the start. The fixture's SetUp would already have started the world,
  // so this test builds its own and clears the atlases itself.
  world.UseFont();
  world.StartOn();
  world.Frame();
  world.Frame();
  world.device->m_aDraws.clear();
  world.Draw();
  // The expected quads are made by writing the same text with the drawer. The anchor is the
  // screen's middle, 2048 / 2 = 1024, and 10 above the bar's top, 1416 - 10 = 1406.
  const std::vector<Quad> caption = world.Reference([](CDraw2D& draw) {
    draw.SetFont(1);
    draw.m_uColor0 = 0xFFFFFFFFu;
    draw.m_iAlign = 0x24;
    draw.GetTextBuilder().Start(u"Loading").Write(1024.0f, 1406.0f, kTextShadow);
  });
  EXPECT_TRUE(ContainsRun(world.device->AllQuads(), caption));
  UIAtlas_Clear();
  FXAtlas_Clear();
}

TEST_F(AppStateInitTest, CloudWaitsUntilReadyAndIdle) {
  CTestCloud& cloud = world.Platform().m_Cloud;
  // Set before the step is reached, since a cloud that is ready and idle lets CLOUD finish on its
  // second frame.
  cloud.m_bReady = false;
  ASSERT_TRUE(RunUntil("CLOUD"));
  for (int i = 0; i < 5; ++i) world.Frame();
  EXPECT_EQ(Init().GetNextStepIndex(), 2u) << "idle but not ready";
  cloud.m_bReady = true;
  // Made busy before another frame runs, so the step never sees a cloud that is both ready and
  // idle.
  cloud.IncBusy("test");
  for (int i = 0; i < 5; ++i) world.Frame();
  EXPECT_EQ(Init().GetNextStepIndex(), 2u) << "ready but busy";
  cloud.DecBusy("test");
  world.Frame();
  EXPECT_EQ(Init().GetNextStepIndex(), 3u);
}

TEST_F(AppStateInitTest, ResolvingWaitsWhileTheCloudIsBusy) {
  ASSERT_TRUE(RunUntil("RESOLVE_SAVEGAME"));
  // RunUntil stops with the step active but unfinished, so work begun now still holds it back.
  world.Platform().m_Cloud.IncBusy("test");
  for (int i = 0; i < 5; ++i) world.Frame();
  EXPECT_EQ(Init().GetNextStepIndex(), 5u);
  world.Platform().m_Cloud.DecBusy("test");
  world.Frame();
  EXPECT_EQ(Init().GetNextStepIndex(), 6u);
}

TEST_F(AppStateInitTest, ResourcesLoadOnePerFrameAndLoadedOnesCostNothing) {
  struct SCase {
    const char* name;
    std::function<void(SStatesWorld&)> prepare;
    u32 listed;
    u32 updates;
    u32 loads;
  };
  // Updates are loads plus one finishing frame, since a node already loaded is passed over without
  // using a frame. The first case lists 4 and loads 3, so 4 updates. In the last, a node under two
  // flagged ones is listed twice: 5 listed, 4 loads, 5 updates.
  const SCase cases[] = {
      {"four, one loaded",
       [](SStatesWorld& w) { w.Node("/game.startup.a").LoadResources(w.app->GetFactoryContext(), 0); }, 4, 4, 3},
      {"none flagged", [](SStatesWorld& w) { w.Node("/game.startup")->SetBool("load_at_init", false); }, 0, 1, 0},
      {"one below two flagged nodes", [](SStatesWorld& w) { w.Node("/game.startup.d")->SetBool("load_at_init", true); },
       5, 5, 4},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    SStatesWorld run;
    run.StartOn();
    // The nodes exist only after the start, and their flags and loaded state must be settled
    // before RESOURCE lists them.
    c.prepare(run);
    auto& init = *static_cast<CAppStateInit*>(run.app->GetStates().Find("INIT"));
    for (int i = 0; i < 40 && !(init.GetActiveStep() && init.GetActiveStep()->GetName() == String("RESOURCE")); ++i) {
      run.Frame();
    }
    // Counted after the listing frame, so plates loaded by earlier steps, or by the case's own
    // preparation, are left out of the difference.
    const u32 plates = run.app->GetPlates()->GetPlateCount();
    auto& resource = *static_cast<CLoadStepResource*>(init.GetStep(4));
    EXPECT_EQ(resource.GetResourceCount(), c.listed);
    u32 updates = 0;
    while (init.GetNextStepIndex() == 4 && updates < 20) {
      run.Frame();
      ++updates;
    }
    EXPECT_EQ(updates, c.updates);
    EXPECT_EQ(run.app->GetPlates()->GetPlateCount() - plates, c.loads) << "each load adds its plate";
  }
}

TEST_F(AppStateInitTest, ThePlatesOfEachFlagLoadInTheirStep) {
  ASSERT_TRUE(RunUntil("CLOUD"));
  EXPECT_NE(world.app->GetPlates()->FindTile("BIOHAZARD_SPINNER"), nullptr);
  // The plate with "spark" is absent while CLOUD is active, as PARTICLES has not run yet.
  EXPECT_EQ(world.app->GetPlates()->FindTile("spark"), nullptr);
  ASSERT_TRUE(RunUntil("RESOURCE"));
  EXPECT_NE(FXAtlas_GetTile(EFXImage::SPARK), nullptr) << "PARTICLES looked the effect images up";
}

TEST(AppStateInitFinishTest, WithoutAMenuTheStartUpFinishesOnce) {
  SStatesWorld world;
  // Must come before the start, so that the states are set up without a MENU.
  CAppStateFactories::Set("MENU", nullptr);
  world.StartOn();
  // The whole start-up takes 13 frames, so many more follow in which a repeated finish would add a
  // second "busy hidden".
  for (int i = 0; i < 40; ++i) world.Frame();
  EXPECT_EQ(NameOf(world.app->GetCurrentState()), "INIT");
  EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "busy hidden"), 1);
  EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "GAME ready"), 1) << "the start-up finished once";
  UIAtlas_Clear();
  FXAtlas_Clear();
}

TEST_F(AppStateInitTest, EnteredAgainItFinishesAgainAtOnce) {
  ASSERT_TRUE(RunUntil("RESOLVE_SAVEGAME"));
  for (int i = 0; i < 3; ++i) world.Frame();
  ASSERT_EQ(NameOf(world.app->GetCurrentState()), "MENU");
  // The first run noted "busy hidden" as well; clearing leaves only what the second entry adds.
  Journal().clear();
  world.app->GetStates().Switch("INIT", world.Context(), false);
  // All six steps are still done from the first run, so one tick is enough to finish again and the
  // next one enters MENU.
  world.Tick();
  EXPECT_EQ(NameOf(world.app->GetCurrentState()), "INIT");
  EXPECT_TRUE(world.Noted("busy hidden"));
  world.Tick();
  EXPECT_EQ(NameOf(world.app->GetCurrentState()), "MENU");
}

}  // namespace
}  // namespace vost::test
