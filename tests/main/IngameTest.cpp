// The in-game pages' sheet of tools/play/ingame.input, run headless from an
// empty user folder on floor 1 of chapter 1: its transcript is the
// committed golden one (tests/main/data/ingame.txt, written by a run of the
// Release build: this build, with the sanitizers, agrees with it) and its
// snapshots the golden frames (tests/main/data/ingame/, within 2 levels a
// channel on 99.9% of the pixels); and the transcript tells the pages in
// the order a player meets them, each snapshot taken while its page stood.

#include "GameRun.h"
#include "TranscriptText.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace vost {
namespace {

using test::CompareFrames;
using test::Events;
using test::FirstDifference;
using test::FrameNames;
using test::Lines;
using test::ReadFile;
using test::ScratchDir;

const char* const kScript = VOST_SOURCE_DIR "/tools/play/ingame.input";
const char* const kGolden = VOST_SOURCE_DIR "/tests/main/data/ingame.txt";
const char* const kGoldenFrames = VOST_SOURCE_DIR "/tests/main/data/ingame";

/// The events the sheet's pages turn on, and its snapshots as "snapshot",
/// in the transcript's order.
std::vector<std::string> Story(const std::string& transcript) {
  const std::regex event(
      "^[0-9]+ [0-9]+ (snapshot|page shown UI(Pause|Options|StageEnd)|special .*|player died|player lives|"
      "game_over shown|state GAME MENU|state MENU LOAD)( .*)?$");
  std::vector<std::string> story;
  std::smatch match;
  for (const std::string& line : Lines(transcript)) {
    if (std::regex_match(line, match, event)) story.push_back(match[1]);
  }
  return story;
}

TEST(IngameTest, TheSheetOfTheInGamePagesWritesTheGoldenTranscriptAndFrames) {
  ScratchDir dir;
  SGameOptions options;
  options.m_bHeadless = true;
  options.m_sDataFolder = VOST_GAMEDATA;
  options.m_sInputPath = kScript;
  options.m_sTranscriptPath = (dir.GetPath() / "ingame.txt").c_str();
  options.m_sUserFolder = (dir.GetPath() / "user").c_str();
  options.m_sFramesDir = (dir.GetPath() / "frames").c_str();
  ASSERT_EQ(RunGame(options, nullptr), 0);
  const std::string t = ReadFile(options.m_sTranscriptPath.GetCStr());
  EXPECT_EQ(FirstDifference(ReadFile(kGolden), t), "")
      << "the sheet differs from its golden transcript; after a change of the game's behaviour, regenerate it as "
         "tools/play/README.md says and commit the difference";
  EXPECT_EQ(CompareFrames(kGoldenFrames, dir.GetPath() / "frames"), "");
  EXPECT_EQ(FrameNames(kGoldenFrames).size(), 12u);
  EXPECT_TRUE(Events(t, "fault").empty());

  // Each snapshot after the page or event it shows: the HUD, the pause page
  // before the walk, the wheel open and its slice refused, the camera, the
  // pause page after the walk, its options, the death, the game over, the
  // respawn, the exit, the stage end's salary popup, the next floor's load.
  EXPECT_EQ(Story(t), (std::vector<std::string>{"state MENU LOAD",
                                                "snapshot",
                                                "page shown UIPause",
                                                "snapshot",
                                                "snapshot",
                                                "special 0 full_heal refused",
                                                "snapshot",
                                                "page shown UIPause",
                                                "snapshot",
                                                "page shown UIOptions",
                                                "snapshot",
                                                "player died",
                                                "snapshot",
                                                "game_over shown",
                                                "snapshot",
                                                "player lives",
                                                "snapshot",
                                                "page shown UIStageEnd",
                                                "snapshot",
                                                "snapshot",
                                                "state GAME MENU",
                                                "state MENU LOAD",
                                                "snapshot"}));
  // Floor 1 played, then floor 2's load, its stage end paying the floor's
  // reward alone.
  EXPECT_EQ(Events(t, "current")[0], "stage slabs_empty chapter chapter_1 floor 1 level_seed 1001");
  EXPECT_EQ(Events(t, "current").back(), "stage slabs_empty chapter chapter_1 floor 2 level_seed 1002");
  EXPECT_EQ(Events(t, "stage_end"),
            (std::vector<std::string>{"score 0 reward 95 chapter_bonus 0 rating 0 credits 95"}));
  // The first run's intro popup, closed before the floor, does not come
  // back on the way home.
  EXPECT_EQ(Events(t, "popup").size(), 1u);
}

}  // namespace
}  // namespace vost
