// The game's log times its start-up: one line a phase, in the order the
// phases run, each a whole number of milliseconds, and the whole start-up to
// the end of the first frame no shorter than any of them.

#include "../foundation/ExternalTool.h"
#include "GameRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>

namespace vost {
namespace {

TEST(StartupPhasesTest, TheLogTimesEachPhaseOfTheStartUpOnceInOrder) {
  test::ScratchDir dir;
  SGameOptions options;
  options.m_bHeadless = true;
  options.m_uiFrames = 2;
  options.m_sDataFolder = VOST_GAMEDATA;
  options.m_sUserFolder = (dir.GetPath() / "user").c_str();
  testing::internal::CaptureStderr();
  ASSERT_EQ(RunGame(options, nullptr), 0);
  const std::string log = testing::internal::GetCapturedStderr();

  size_t from = 0;
  long longest = 0;
  for (const char* phase : {"audio device", "display", "archives", "render device and the engine's shader programs",
                            "the game's shader programs", "databases", "the game's services, states and texts",
                            "first frame", "all of it, to the end of the first frame"}) {
    const std::regex line(std::string("(^|\n)start-up: ") + phase + " ([0-9]+) ms\n");
    std::smatch found;
    const std::string rest = log.substr(from);
    ASSERT_TRUE(std::regex_search(rest, found, line)) << phase << "\n" << log;
    const std::string again = found.suffix();
    EXPECT_FALSE(std::regex_search(again, line)) << phase << " twice\n" << log;
    const long ms = std::stol(found[2]);
    if (std::string(phase).rfind("all of it", 0) == 0) {
      EXPECT_GE(ms, longest) << log;
    } else {
      longest = std::max(longest, ms);
    }
    from += static_cast<size_t>(found.position(0) + found.length(0));
  }
}

}  // namespace
}  // namespace vost
