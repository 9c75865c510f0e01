// The keyboard's floor of tools/play/keyboard.input, played in a window on
// a virtual X server of its own from an empty user folder, its keys read
// through the shell's keyboard and the shipped bindings: its transcript is
// the committed golden one (tests/main/data/keyboard.txt, written by a
// headless run of the Release build), and it tells the keys' play: the
// shotgun switched to and fired once, the pause and the resume, the walk
// across the floor (on it, never on a wall's top), and the terminal used:
// an objective complete.

#include "GameRun.h"
#include "PrivateDisplay.h"
#include "TranscriptText.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace vost {
namespace {

using test::CPrivateDisplay;
using test::Events;
using test::FirstDifference;
using test::ReadFile;
using test::ScratchDir;

const char* const kScript = VOST_SOURCE_DIR "/tools/play/keyboard.input";
const char* const kGolden = VOST_SOURCE_DIR "/tests/main/data/keyboard.txt";

TEST(KeyboardTest, InAWindowTheKeyboardsFloorWritesTheGoldenTranscript) {
  CPrivateDisplay display;
  if (!display.IsReady()) GTEST_SKIP() << "no virtual X server (Xvfb) to open a window on";
  ScratchDir dir;
  SGameOptions options;
  options.m_bHeadless = false;
  options.m_sDataFolder = VOST_GAMEDATA;
  options.m_sInputPath = kScript;
  options.m_sTranscriptPath = (dir.GetPath() / "keyboard.txt").c_str();
  options.m_sUserFolder = (dir.GetPath() / "user").c_str();
  ASSERT_EQ(RunGame(options, nullptr), 0);
  const std::string t = ReadFile(options.m_sTranscriptPath.GetCStr());
  EXPECT_EQ(FirstDifference(ReadFile(kGolden), t), "")
      << "the keyboard's floor differs from its golden transcript; after a change of the game's behaviour, "
         "regenerate it as tools/play/README.md says and commit the difference";

  // E switched to the shotgun and a tap of Left Ctrl fired it once.
  const std::vector<std::string> weapons = Events(t, "player weapon");
  ASSERT_FALSE(weapons.empty());
  EXPECT_EQ(weapons.front(), "pistol ammo 120 magazine 12");
  EXPECT_EQ(weapons.back(), "shotgun ammo 47 magazine 5");
  // P paused, Escape resumed.
  EXPECT_EQ(Events(t, "play_state"), (std::vector<std::string>{"0", "1", "0"}));
  EXPECT_EQ(t.find(" player died"), std::string::npos);
  // The keys walk the player on the floor: never higher than the lift's
  // platform (0.25 units, in 1/256), never onto a wall's top.
  const std::vector<std::string> places = Events(t, "object 2 CGameCharacter no_armor at");
  ASSERT_GT(places.size(), 20u);
  for (const std::string& place : places) {
    std::istringstream words(place);
    long x = 0;
    long height = 0;
    words >> x >> height;
    EXPECT_LE(height, 64) << place;
  }
  // Space used the terminal.
  const std::vector<std::string> statistics = Events(t, "statistics");
  ASSERT_FALSE(statistics.empty());
  EXPECT_NE(statistics.back().find(" objectives_complete 1 "), std::string::npos) << statistics.back();
}

}  // namespace
}  // namespace vost
