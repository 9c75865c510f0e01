// The engine viewer as the run command starts it: headless and in a window
// (under an X server; skipped without one) on the data folder the project's
// tools build, its log, its last frame against the committed golden frame
// (read by Pillow), the TGA capture of the same frame, a window closed from
// outside, a machine without sound, and bad command lines.
//
// VOST_UPDATE_CONTENT=1 rewrites the golden frame from the headless run.

#include "../../foundation/ExternalTool.h"
#include "../../platform_linux/DisplayLock.h"
#include "ViewerRun.h"
#include "platform/linux/GamePlatform.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

using namespace vost;
using vost::test::CDisplayLock;
using vost::test::RunTool;
using vost::test::ScratchDir;

namespace {

std::string Quote(const std::string& text) { return "'" + text + "'"; }

const std::string kGolden = std::string(VOST_TEST_DATA_DIR) + "/golden_frame.png";

/// The viewer's command with the test's data folder and `arguments`; its log
/// (stderr) joins its output. The leak check skips what D-Bus keeps.
std::string ViewerCommand(const std::string& arguments, const std::string& environment = "") {
  return environment + " LSAN_OPTIONS=suppressions=" + Quote(std::string(VOST_TEST_DATA_DIR) + "/lsan.supp") + " " +
         Quote(VOST_VIEWER) + " --data " + Quote(VOST_GAMEDATA) + " " + arguments + " 2>&1";
}

struct SComparison {
  std::string m_sSizes;
  double m_dWithin2 = 0.0;
  int m_iMaxDiff = -1;
};

SComparison Compare(const std::string& a, const std::string& b) {
  std::istringstream out(RunTool("/usr/bin/python3 " + Quote(std::string(VOST_TEST_DATA_DIR) + "/compare_frames.py") +
                                 " " + Quote(a) + " " + Quote(b)));
  SComparison result;
  std::string word;
  while (out >> word) {
    if (word == "size") {
      std::string first, second;
      out >> first >> second;
      result.m_sSizes = first + " " + second;
    } else if (word == "within2") {
      out >> result.m_dWithin2;
    } else if (word == "maxdiff") {
      out >> result.m_iMaxDiff;
    }
  }
  return result;
}

/// The frame matches the golden one: the same size, and at most 2 levels
/// apart per channel on 99.9% of the pixels.
void ExpectGolden(const std::string& png) {
  const SComparison golden = Compare(png, kGolden);
  EXPECT_EQ(golden.m_sSizes, "1024x768 1024x768");
  EXPECT_GE(golden.m_dWithin2, 0.999) << "largest difference " << golden.m_iMaxDiff;
}

/// The frame-time line, for the test's own output.
void PrintFrameTime(const std::string& log) {
  const size_t at = log.find("frame time");
  if (at == std::string::npos) return;
  const size_t start = log.rfind('\n', at);
  const size_t end = log.find('\n', at);
  std::cout << log.substr(start == std::string::npos ? 0 : start + 1, end - start - 1) << std::endl;
}

TEST(Viewer, TheHeadlessRunDrawsTheGoldenFrameAndItsTGACaptureAgrees) {
  ScratchDir scratch;
  const std::string png = (scratch.GetPath() / "out.png").string();
  const std::string tga = (scratch.GetPath() / "out.tga").string();
  const std::string log =
      RunTool(ViewerCommand("--headless --frames 120 --png " + Quote(png) + " --tga " + Quote(tga)));
  PrintFrameTime(log);
  for (const char* line :
       {"viewer: headless", "renderer=llvmpipe caps=10", "mounted archive data.bar", "mounted archive shaders.bar",
        "mounted archive frontend.bar", "loaded the databases data/db and data/levels/sample", "'hud' playing",
        "the character of /characters.hero walks under its blend tree", "built the world of /levels.room.environment",
        "120 frames at 1024x768"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  }
  // Sound on openal-soft's null driver (the test command's), and the
  // start-up sound reached the sound manager's active list.
  EXPECT_NE(log.find("viewer: sound on the audio device"), std::string::npos) << log;
  EXPECT_NE(log.find("played MENU_popup (1 sounds active)"), std::string::npos) << log;
  if (const char* update = std::getenv("VOST_UPDATE_CONTENT"); update && std::string(update) == "1") {
    std::filesystem::copy_file(png, kGolden, std::filesystem::copy_options::overwrite_existing);
  }
  ExpectGolden(png);
  const SComparison capture = Compare(png, tga);
  EXPECT_EQ(capture.m_sSizes, "1024x768 1024x768");
  EXPECT_EQ(capture.m_iMaxDiff, 0) << "the TGA capture holds the same pixels";
}

TEST(Viewer, TheWindowedRunOpensItsWindowAndDrawsTheSameFrame) {
  if (!Platform::HasDisplay()) GTEST_SKIP() << "no display to open a window on (run under xvfb-run)";
  CDisplayLock display;
  ScratchDir scratch;
  const std::string png = (scratch.GetPath() / "out.png").string();
  const std::string log = RunTool(ViewerCommand("--frames 120 --png " + Quote(png)));
  PrintFrameTime(log);
  EXPECT_NE(log.find("viewer: windowed"), std::string::npos) << log;
  EXPECT_NE(log.find("viewer: window 1024x768"), std::string::npos) << log;
  EXPECT_NE(log.find("120 frames at 1024x768"), std::string::npos) << log;
  ExpectGolden(png);
}

TEST(Viewer, AClosedWindowEndsTheRunCleanly) {
  if (!Platform::HasDisplay()) GTEST_SKIP() << "no display to open a window on (run under xvfb-run)";
  CDisplayLock display;
  setenv("ALSOFT_DRIVERS", "null", 0);
  ScratchDir scratch;
  SViewerOptions options;
  options.m_sDataFolder = VOST_GAMEDATA;
  options.m_sPngPath = (scratch.GetPath() / "closed.png").c_str();
  // No frame limit of its own: only the close ends the run (or the guard).
  options.m_uiFrames = 0;
  u32 lastFrame = 0;
  const int result = RunViewer(options, [&](CGamePlatform& platform, u32 frame) {
    lastFrame = frame;
    if (frame == 3) {
      SDL_Event event;
      SDL_zero(event);
      event.type = SDL_WINDOWEVENT;
      event.window.event = SDL_WINDOWEVENT_CLOSE;
      event.window.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
      SDL_PushEvent(&event);
    }
    if (frame == 300) platform.RequestExit(99);
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(lastFrame, 4u) << "the frame after the close was the last";
  EXPECT_EQ(Platform::GetShellPlatform(), nullptr) << "the platform went with the run";
  // The frame the window closed after was saved.
  EXPECT_EQ(Compare(options.m_sPngPath.GetCStr(), kGolden).m_sSizes, "1024x768 1024x768");
}

TEST(Viewer, ThreeRunsInOneProcessEndWellAndDrawTheSameFrame) {
  // What a run leaves behind (GL state the next context does not have,
  // process-wide tables, registrations) must not reach the next one.
  setenv("ALSOFT_DRIVERS", "null", 0);
  ScratchDir scratch;
  std::vector<std::string> frames;
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    SViewerOptions options;
    options.m_bHeadless = true;
    options.m_uiFrames = 30;
    options.m_sDataFolder = VOST_GAMEDATA;
    frames.push_back((scratch.GetPath() / ("run" + std::to_string(run) + ".png")).string());
    options.m_sPngPath = frames.back().c_str();
    EXPECT_EQ(RunViewer(options), 0);
    EXPECT_EQ(Platform::GetShellPlatform(), nullptr) << "the platform went with the run";
  }
  for (int run = 1; run < 3; ++run) {
    const SComparison same = Compare(frames[0], frames[size_t(run)]);
    EXPECT_EQ(same.m_sSizes, "1024x768 1024x768");
    EXPECT_EQ(same.m_iMaxDiff, 0) << "run " << run << " drew another frame";
  }
}

TEST(Viewer, WithoutAnAudioDeviceTheViewerSaysSoAndRunsSilent) {
  const std::string log = RunTool(ViewerCommand("--headless --frames 2", "ALSOFT_DRIVERS=no_such_driver"));
  EXPECT_NE(log.find("no audio device"), std::string::npos) << log;
  EXPECT_NE(log.find("2 frames at 1024x768"), std::string::npos) << log;
}

TEST(Viewer, AMissingDataFolderFailsWithTheReason) {
  ScratchDir scratch;
  const std::string command =
      Quote(VOST_VIEWER) + " --headless --frames 2 --data " + Quote((scratch.GetPath() / "none").string()) + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string log;
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) log.append(buffer, got);
  const int status = pclose(pipe);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kViewerFailed) << log;
  EXPECT_NE(log.find("cannot mount 'data.bar' from the data folder: there is no such file"), std::string::npos) << log;
}

TEST(ViewerOptions, TheCommandLineIsReadOrRefusedWithTheReason) {
  const char* good[] = {"--headless", "--frames", "120",    "--png",  "a.png",  "--tga",
                        "a.tga",      "--data",   "folder", "--size", "640x480"};
  SViewerOptions options;
  String error;
  ASSERT_TRUE(ParseViewerOptions(int(std::size(good)), good, options, error)) << error.GetCStr();
  EXPECT_TRUE(options.m_bHeadless);
  EXPECT_EQ(options.m_uiFrames, 120u);
  EXPECT_STREQ(options.m_sPngPath.GetCStr(), "a.png");
  EXPECT_STREQ(options.m_sTgaPath.GetCStr(), "a.tga");
  EXPECT_STREQ(options.m_sDataFolder.GetCStr(), "folder");
  EXPECT_EQ(options.m_Config.m_uiWidth, 640u);
  EXPECT_EQ(options.m_Config.m_uiHeight, 480u);

  const struct {
    std::vector<const char*> args;
    const char* error;
  } kBad[] = {
      {{"--window"}, "unknown option '--window'"},         {{"--frames"}, "--frames needs a value"},
      {{"--frames", "-1"}, "bad value '-1' for --frames"}, {{"--frames", "12x"}, "bad value '12x' for --frames"},
      {{"--size", "1024"}, "bad value '1024' for --size"}, {{"--size", "8x8"}, "bad value '8x8' for --size"},
      {{"--png", ""}, "bad value '' for --png"},
  };
  for (const auto& c : kBad) {
    SViewerOptions bad;
    EXPECT_FALSE(ParseViewerOptions(int(c.args.size()), c.args.data(), bad, error)) << c.error;
    EXPECT_STREQ(error.GetCStr(), c.error);
  }
}

}  // namespace
