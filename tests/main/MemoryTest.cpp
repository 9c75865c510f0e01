// What the game holds over a long run, headless on llvmpipe, where most of
// the process's memory is the driver's: the menu's resident size stays
// flat once its first frames are drawn, and each front-end page opened and
// closed ten times leaves as many GL objects alive as after its first time.
//
// The resident size is read in a process of its own, a fresh run of this
// program: with the sanitizers the freed blocks wait in the allocator's
// quarantine, which would grow the size with the heap's churn, so the child
// runs without one.

#include "../foundation/ExternalTool.h"
#include "../platform_linux/ScopedEnv.h"
#include "GameRun.h"
#include "TranscriptText.h"
#include "gles/GLObjectCounter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace vost {
namespace {

using test::Events;
using test::ReadFile;
using test::ScopedEnv;
using test::ScratchDir;

/// The main menu, its doors open and the first run's intro popup closed
/// (tools/play/tour.input's start).
constexpr const char kToTheMenu[] = "wait state MENU\nwait 200\ntap 667 438\nwait 30\n";

/// The process's resident size in kB; 0 when it cannot be read.
long ResidentKB() {
  long size = 0, resident = 0;
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (!statm) return 0;
  if (std::fscanf(statm, "%ld %ld", &size, &resident) != 2) resident = 0;
  std::fclose(statm);
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

SGameOptions HeadlessRun(const ScratchDir& dir, const std::string& script) {
  std::ofstream(dir.GetPath() / "s.input") << script;
  SGameOptions options;
  options.m_bHeadless = true;
  options.m_sDataFolder = VOST_GAMEDATA;
  options.m_sInputPath = (dir.GetPath() / "s.input").c_str();
  options.m_sTranscriptPath = (dir.GetPath() / "t.txt").c_str();
  options.m_sUserFolder = (dir.GetPath() / "user").c_str();
  options.m_sGameNetworkFixture = VOST_SOURCE_DIR "/tools/play/fixtures/network.txt";
  options.m_sStoreCatalogue = VOST_SOURCE_DIR "/data/linux/store_catalogue.txt";
  options.m_bStorePayments = true;
  return options;
}

/// 3,000 frames on the menu; exits 0 when the resident size at the last
/// frame is within 5 % of the size at frame 500, else 1, printing both.
void RunTheMenu() {
  ScratchDir dir;
  SGameOptions options = HeadlessRun(dir, kToTheMenu);
  options.m_uiFrames = 3000;
  long early = 0, late = 0;
  const int status = RunGame(options, [&](CGamePlatform&, u32 frame) {
    if (frame == 500) early = ResidentKB();
    if (frame == 3000) late = ResidentKB();
  });
  std::fprintf(stderr, "status %d, resident %ld kB at frame 500, %ld kB at frame 3000\n", status, early, late);
  const bool flat = status == 0 && early > 0 && late > 0 && late * 100 <= early * 105 && late * 100 >= early * 95;
  std::_Exit(flat ? 0 : 1);
}

TEST(MemoryTest, OnTheMenuTheResidentSizeAtFrame3000IsWithin5PercentOfFrame500) {
  const char* options = std::getenv("ASAN_OPTIONS");
  const std::string childOptions =
      std::string(options ? options : "") + ":quarantine_size_mb=0:thread_local_quarantine_size_kb=0:detect_leaks=0";
  const ScopedEnv noQuarantine("ASAN_OPTIONS", childOptions.c_str());
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunTheMenu(), ::testing::ExitedWithCode(0), "");
}

/// Escape, the back key: the page on top closes.
constexpr const char kBack[] = "key down Escape\nwait 2\nkey up Escape\nwait 10\n";

/// One round: each page the front end opens, from the main menu, then
/// closed with the back key (the store over the loadout page, the floor
/// select in place of the main menu), and a snapshot once all are closed.
std::string PageRound() {
  std::string round;
  round += std::string("console fe_weaponselect 0\nwait 10\nconsole fe_open_store\nwait 10\n") + kBack + kBack;
  for (const char* command : {"fe_armorselect", "fe_options"}) {
    round += std::string("console ") + command + "\nwait 10\n" + kBack;
  }
  // The social page and the world's glide to the chapter's view take the
  // back key only once they are in.
  round += std::string("console fe_social\nwait 30\n") + kBack;
  return round + "console fe_levelselect\nwait 40\n" + kBack + "wait 20\nsnapshot\n";
}

TEST(MemoryTest, EachFrontEndPageOpenedAndClosedTenTimesLeavesTheSameGLObjectsAlive) {
  constexpr int kRounds = 10;
  std::string script = kToTheMenu;
  for (int i = 0; i < kRounds; ++i) script += PageRound();
  // A snapshot is noted in the frame after its step's.
  script += "wait 2\n";
  ScratchDir dir;
  const SGameOptions options = HeadlessRun(dir, script);
  // Installed before the device starts, so that it knows every object.
  const CGLObjectCounter counter;
  std::map<u32, CGLObjectCounter::SCounts> alive;
  ASSERT_EQ(RunGame(options, [&](CGamePlatform&, u32 frame) { alive[frame] = counter.GetAlive(); }), 0);

  const std::string t = ReadFile(dir.GetPath() / "t.txt");
  std::map<std::string, int> shown, hidden;
  for (const std::string& page : Events(t, "page")) {
    if (page.rfind("shown ", 0) == 0) ++shown[page.substr(6)];
    if (page.rfind("hidden ", 0) == 0) ++hidden[page.substr(7)];
  }
  for (const char* page : {"UILoadout", "UIStore", "UIArmorSelect", "UIOptions", "UISocial", "UIChapterPage"}) {
    EXPECT_EQ(shown[page], kRounds) << page;
    EXPECT_EQ(hidden[page], kRounds) << page;
  }

  // The snapshot lines' second number is their frame.
  std::vector<u32> ends;
  for (const std::string& line : test::Lines(t)) {
    u32 tick = 0, frame = 0;
    if (std::sscanf(line.c_str(), "%u %u snapshot", &tick, &frame) == 2 && line.find(" snapshot ") != line.npos)
      ends.push_back(frame);
  }
  ASSERT_EQ(ends.size(), size_t(kRounds));
  const CGLObjectCounter::SCounts first = alive[ends[0]];
  EXPECT_GT(first.m_uTextures, 0u);
  for (int i = 1; i < kRounds; ++i) {
    const CGLObjectCounter::SCounts now = alive[ends[i]];
    EXPECT_EQ(now, first) << "after round " << i + 1 << ": buffers " << now.m_uBuffers << " (" << first.m_uBuffers
                          << " after the first), textures " << now.m_uTextures << " (" << first.m_uTextures
                          << "), framebuffers " << now.m_uFramebuffers << " (" << first.m_uFramebuffers
                          << "), renderbuffers " << now.m_uRenderbuffers << " (" << first.m_uRenderbuffers
                          << "), programs " << now.m_uPrograms << " (" << first.m_uPrograms << "), shaders "
                          << now.m_uShaders << " (" << first.m_uShaders << ")";
  }
}

}  // namespace
}  // namespace vost
