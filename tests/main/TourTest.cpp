// The tour of the whole game (tools/play/tour.input) on the data folder the
// project's tools build, at 1334 x 750. Without the fixtures of
// tools/play/fixtures/ and the store's catalogue the tour plays offline: the
// same states, no purchase, no score posted. With them, headless as the
// process's second run, after the offline one, it writes the golden
// transcript (tests/main/data/tour.txt, written by a first run in a process
// of the Release build: this build, with the sanitizers, agrees with it) and
// the eight golden frames (tests/main/data/tour/, within 2 levels a channel
// on 99.9% of the pixels, read by Pillow); in a window, a first run, the
// same (with the window's back buffer losing its picture at each swap), and
// a window close after the tour ends the run.
//
// A run of the tour is minutes of software rendering, so the offline run is
// played once a process and shared: the headless and offline tests run in
// one process (tests/main/CMakeLists.txt), the windowed test in its own.

#include "../foundation/ExternalTool.h"
#include "GameRun.h"
#include "PrivateDisplay.h"
#include "TranscriptText.h"
#include "gles/GLES.h"
#include "gles/GLState.h"
#include "gles/RenderGLES.h"
#include "platform/linux/GamePlatform.h"
#include "platform/linux/LinuxGLSurface.h"
#include "platform/linux/PlatformDisplay.h"
#include "platform/linux/Shell.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace vost {
namespace {

using test::CompareFrames;
using test::CPrivateDisplay;
using test::Events;
using test::FirstDifference;
using test::Lines;
using test::ReadFile;

using test::ScratchDir;

/// The tour's last tick (tools/play/README.md; tools/play/regenerate.sh).
constexpr u32 kTourTicks = 1766;

const char* const kScript = VOST_SOURCE_DIR "/tools/play/tour.input";
const char* const kGolden = VOST_SOURCE_DIR "/tests/main/data/tour.txt";
const char* const kGoldenFrames = VOST_SOURCE_DIR "/tests/main/data/tour";

/// The tick of the first line holding `text`; -1 when none does.
long TickOf(const std::string& transcript, const std::string& text) {
  for (const std::string& line : Lines(transcript)) {
    if (line.find(text) != std::string::npos) return std::stol(line);
  }
  return -1;
}

/// One run of the tour from an empty user folder of its own (`name`),
/// writing `name`.txt and the snapshots' frames in `name`/.
struct STour {
  ScratchDir dir;

  int Run(const std::string& name, bool headless, bool fixtures,
          const std::function<void(CGamePlatform&, u32)>& afterFrame = nullptr) {
    SGameOptions options;
    options.m_bHeadless = headless;
    options.m_uiFrames = kTourTicks;
    options.m_sDataFolder = VOST_GAMEDATA;
    options.m_sInputPath = kScript;
    options.m_sTranscriptPath = (dir.GetPath() / (name + ".txt")).c_str();
    options.m_sUserFolder = (dir.GetPath() / ("user-" + name)).c_str();
    options.m_sFramesDir = Frames(name).c_str();
    if (fixtures) {
      options.m_sGameNetworkFixture = VOST_SOURCE_DIR "/tools/play/fixtures/network.txt";
      options.m_sStoreCatalogue = VOST_SOURCE_DIR "/data/linux/store_catalogue.txt";
      options.m_bStorePayments = true;
    }
    if (afterFrame) options.m_uiFrames = 0;
    const auto start = std::chrono::steady_clock::now();
    const int status = RunGame(options, afterFrame);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("the tour (%s): %u ticks in %.1f s of wall time\n", name.c_str(), kTourTicks, wall);
    return status;
  }
  std::filesystem::path Frames(const std::string& name) const { return dir.GetPath() / name; }
  std::string Transcript(const std::string& name) const { return ReadFile(dir.GetPath() / (name + ".txt")); }
};

/// What a driver that keeps no picture in the window's back buffer across a
/// swap may leave there (GL does not promise it; Mesa's software GLX keeps
/// it): a colour no frame has, over the frame drawn into the window, after
/// its captures and before its swap. A frame that read the view before
/// drawing it (a screen blur's copy) would take the colour into the golden
/// frames.
void LoseWindowPicture() {
  CLinuxGLSurface* display = Platform::GetDisplaySurface();
  auto* device = dynamic_cast<CRenderGLES*>(CRenderDevice::Get());
  if (!display || !display->IsDrawnIntoWindow() || !device) return;
  const Color4 kept = device->GetClearColor();
  Color4 magenta;
  magenta.a = magenta.r = magenta.b = 1.0f;
  device->SetClearColor(magenta);
  display->Bind();
  GLState::Disable(GL_SCISSOR_TEST);
  GLState::SetColorMask(1, 1, 1, 1);
  GLState::Commit();
  GLState::Clear(GL_COLOR_BUFFER_BIT);
  device->SetClearColor(kept);
}

const std::vector<std::string> kStates = {"- INIT", "INIT MENU", "MENU LOAD", "LOAD GAME", "GAME MENU"};

/// The tour played offline, once a process, on first use: the offline
/// test reads it, and it is the first of the headless test's two runs.
struct SOfflineTour {
  STour tour;
  int status = tour.Run("offline", true, false);
};

const SOfflineTour& OfflineTour() {
  static const SOfflineTour offline;
  return offline;
}

TEST(TourTest, HeadlessTwiceTheTourWritesTheGoldenTranscriptAndFrames) {
  // The second run of the process, after the offline tour, must not carry
  // anything over from it: it writes what a process's first run writes.
  ASSERT_EQ(OfflineTour().status, 0);
  STour tour;
  ASSERT_EQ(tour.Run("second", true, true), 0);
  const std::string t = tour.Transcript("second");
  EXPECT_EQ(FirstDifference(ReadFile(kGolden), t), "")
      << "the tour's second run in a process differs from its golden transcript; after a change of the game's "
         "behaviour, regenerate it as tools/play/README.md says and commit the difference";
  EXPECT_EQ(test::FrameNames(kGoldenFrames).size(), 8u);
  EXPECT_EQ(CompareFrames(kGoldenFrames, tour.Frames("second")), "");

  // The tour in order, as the run's transcript tells it.
  EXPECT_EQ(Events(t, "state"), kStates);
  EXPECT_EQ(Events(t, "init_step"),
            (std::vector<std::string>{"SPLASH", "GENDEF", "CLOUD", "PARTICLES", "RESOURCE", "RESOLVE_SAVEGAME"}));
  // The load's current game, after the snapshots of the front end's.
  const std::vector<std::string> current = Events(t, "current");
  EXPECT_NE(std::find(current.begin(), current.end(), "stage slabs_empty chapter chapter_1 floor 1 level_seed 1001"),
            current.end());
  EXPECT_LT(TickOf(t, " current stage slabs_empty chapter chapter_1 floor 1 level_seed 1001"),
            TickOf(t, " state LOAD GAME"));
  EXPECT_EQ(Events(t, "play_state"), (std::vector<std::string>{"0", "1", "0", "2"}));
  const std::vector<std::string> pages = Events(t, "page");
  for (const char* page :
       {"shown UIMainMenu", "shown UILoadout", "shown UIStore", "hidden UIStore", "shown UIChapterPage",
        "shown UIPause", "shown UIMinimap", "shown UIStageEnd", "hidden UIStageEnd"}) {
    EXPECT_NE(std::find(pages.begin(), pages.end(), page), pages.end()) << page;
  }
  EXPECT_LT(TickOf(t, " page shown UIStore"), TickOf(t, " popup /game.ui.store.popups.purchase_complete"));
  EXPECT_LT(TickOf(t, " page shown UIChapterPage"), TickOf(t, " state MENU LOAD"));

  // The purchase pays the offer's credits into the profile.
  EXPECT_EQ(Events(t, "purchase"), (std::vector<std::string>{"credits_small result 0 credits 500"}));
  EXPECT_NE(t.find(" analytics IAP_BOUGHT item=credits_small\n"), std::string::npos);

  // The death, the game over 2.5 s of death later, the respawn.
  const long died = TickOf(t, " player died");
  const long shown = TickOf(t, " game_over shown");
  const long respawn = TickOf(t, " analytics FLOOR_DEATH_0_1 action=respawn dead=1");
  ASSERT_GT(died, 0);
  EXPECT_GT(shown - died, 150);
  EXPECT_GT(respawn, shown);
  EXPECT_GT(TickOf(t, " game_over hidden"), respawn);
  EXPECT_LT(TickOf(t, " game_over hidden"), TickOf(t, " play_state 2"));

  // The stage end: the reward of floor 1 at difficulty 0 with no stars,
  // the floor's and the chapter's scores posted with the floor's context.
  EXPECT_EQ(Events(t, "stage_end"),
            (std::vector<std::string>{"score 0 reward 95 chapter_bonus 0 rating 0 credits 595"}));
  EXPECT_EQ(Events(t, "score_post"), (std::vector<std::string>{"chapter_1 score 0 context 0x000003E901010000",
                                                               "chapter_1_1 score 0 context 0x000003E901010000"}));
  EXPECT_NE(t.find(" analytics FLOOR_START_0_1 "), std::string::npos);
  EXPECT_NE(t.find(" analytics FLOOR_COMPLETE_0_1 "), std::string::npos);
  EXPECT_TRUE(Events(t, "fault").empty());
  EXPECT_FALSE(std::regex_search(t, std::regex("[0-9][.][0-9]"))) << "no real is printed as one";
  EXPECT_LE(std::stoul(Lines(t).back()), kTourTicks);
}

TEST(TourTest, InAWindowTheTourWritesTheSameTranscriptAndFramesAndACloseEndsIt) {
  CPrivateDisplay display;
  if (!display.IsReady()) GTEST_SKIP() << "no virtual X server (Xvfb) to open a window on";
  STour tour;
  u32 last = 0;
  // The tour, then a window close from outside on its last tick.
  const int status = tour.Run("windowed", false, true, [&](CGamePlatform& platform, u32 frame) {
    last = frame;
    LoseWindowPicture();
    if (frame == kTourTicks) {
      SDL_Event event;
      SDL_zero(event);
      event.type = SDL_WINDOWEVENT;
      event.window.event = SDL_WINDOWEVENT_CLOSE;
      event.window.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
      SDL_PushEvent(&event);
    }
    if (frame == kTourTicks + 100) platform.RequestExit(99);
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(last, kTourTicks + 1) << "the frame after the close was the last";
  EXPECT_EQ(FirstDifference(ReadFile(kGolden), tour.Transcript("windowed")), "");
  EXPECT_EQ(CompareFrames(kGoldenFrames, tour.Frames("windowed")), "");
}

TEST(TourTest, OfflineTheTourPlaysTheSameStatesWithoutPurchasesOrScores) {
  const STour& tour = OfflineTour().tour;
  ASSERT_EQ(OfflineTour().status, 0);
  const std::string t = tour.Transcript("offline");
  EXPECT_EQ(Events(t, "state"), kStates);
  EXPECT_EQ(Events(t, "play_state"), (std::vector<std::string>{"0", "1", "0", "2"}));
  EXPECT_TRUE(Events(t, "purchase").empty()) << "the default store sells nothing";
  EXPECT_TRUE(Events(t, "score_post").empty()) << "nothing is posted offline";
  EXPECT_EQ(t.find(" analytics IAP_BOUGHT"), std::string::npos);
  EXPECT_NE(t.find(" analytics FLOOR_DEATH_0_1 action=respawn dead=1\n"), std::string::npos);
  EXPECT_EQ(t.find(" page shown UIStore\n"), std::string::npos) << "the default store takes no payments";
  // The credits are the floor's reward alone.
  EXPECT_EQ(Events(t, "stage_end"),
            (std::vector<std::string>{"score 0 reward 95 chapter_bonus 0 rating 0 credits 95"}));
  EXPECT_EQ(
      std::distance(std::filesystem::directory_iterator(tour.Frames("offline")), std::filesystem::directory_iterator()),
      8);
}

TEST(TourTest, AFramesFolderThatCannotBeWrittenFailsTheRunAtTheFirstSnapshot) {
  ScratchDir dir;
  std::ofstream(dir.GetPath() / "taken") << "a file, not a folder";
  std::ofstream(dir.GetPath() / "s.input") << "wait 3\nsnapshot\nwait 1000\n";
  SGameOptions options;
  options.m_bHeadless = true;
  options.m_sDataFolder = VOST_GAMEDATA;
  options.m_sInputPath = (dir.GetPath() / "s.input").c_str();
  options.m_sTranscriptPath = (dir.GetPath() / "t.txt").c_str();
  options.m_sUserFolder = (dir.GetPath() / "user").c_str();
  options.m_sFramesDir = (dir.GetPath() / "taken").c_str();
  u32 last = 0;
  EXPECT_EQ(RunGame(options, [&](CGamePlatform&, u32 frame) { last = frame; }), kGameFailed);
  EXPECT_LT(last, 10u);
  EXPECT_NE(ReadFile(dir.GetPath() / "t.txt").find(" failed line 2: the frame could not be written to "),
            std::string::npos);
}

TEST(TourTest, AMalformedFixtureIsNamedWithItsLineAndTheRunPlaysOffline) {
  ScratchDir dir;
  const std::filesystem::path folder = dir.GetPath();
  std::ofstream(folder / "network.txt") << "player\tp1\tOne\tone\nfriend\tonly_an_id\n";
  std::ofstream(folder / "store.txt") << "product\tcredits_small\tHandful\n";
  std::ofstream(folder / "s.input") << "wait state MENU\nwait 5\nquit\n";
  const std::string command = "ALSOFT_DRIVERS=null " + std::string(VOST_GAME) +
                              " --headless --data '" VOST_GAMEDATA "' --input '" + (folder / "s.input").string() +
                              "' --network '" + (folder / "network.txt").string() + "' --store '" +
                              (folder / "store.txt").string() + "' --store-payments --user-folder '" +
                              (folder / "user").string() + "' 2>&1; echo exit $?";
  const std::string output = test::RunTool(command);
  EXPECT_NE(output.find("network.txt':2: "), std::string::npos) << output;
  EXPECT_NE(output.find("; no game network"), std::string::npos) << output;
  EXPECT_NE(output.find("store.txt':1: "), std::string::npos) << output;
  EXPECT_NE(output.find("; the default store"), std::string::npos) << output;
  EXPECT_NE(output.find("exit 0"), std::string::npos) << output;
}

}  // namespace
}  // namespace vost
