// The fight of tools/play/fight.input, run headless from an empty user
// folder on floor 1 of chapter 1, then on floor 0 of chapter 2: its
// transcript is the committed golden one (tests/main/data/fight.txt,
// written by a run of the Release build: this build, with the sanitizers,
// agrees with it) and its six snapshots the golden frames
// (tests/main/data/fight/, within 2 levels a channel on 99.9% of the
// pixels, read by Pillow); and the transcript tells the fight: creatures
// that see or are shot turn to attack, their strikes take the player's
// health (no console line does), the player's shots kill one, the player
// dies and its body falls, the game-over panel, the respawn; on chapter
// 2's floor a harder strike and a creature shot dead.

#include "../foundation/ExternalTool.h"
#include "GameRun.h"
#include "TranscriptText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace vost {
namespace {

using test::CompareFrames;
using test::Events;
using test::FirstDifference;
using test::Lines;
using test::ReadFile;
using test::ScratchDir;

const char* const kScript = VOST_SOURCE_DIR "/tools/play/fight.input";
const char* const kGolden = VOST_SOURCE_DIR "/tests/main/data/fight.txt";
const char* const kGoldenFrames = VOST_SOURCE_DIR "/tests/main/data/fight";

/// The tick of the first line holding `text` (the last when `last`); -1
/// when none does.
long TickOf(const std::string& transcript, const std::string& text, bool last = false) {
  long tick = -1;
  for (const std::string& line : Lines(transcript)) {
    if (line.find(text) == std::string::npos) continue;
    tick = std::stol(line);
    if (!last) break;
  }
  return tick;
}

/// The ticks of the lines starting with `kind` (after tick and frame).
std::vector<long> TicksOf(const std::string& transcript, const std::string& kind) {
  std::vector<long> ticks;
  const std::regex line("^([0-9]+) [0-9]+ " + kind + "( .*)?$");
  std::smatch match;
  for (const std::string& text : Lines(transcript)) {
    if (std::regex_match(text, match, line)) ticks.push_back(std::stol(match[1]));
  }
  return ticks;
}

/// The creature's strikes on the player, in order ("gorran_A1 16"), each
/// taking what the health then shows; the player's health after the last.
std::vector<std::string> Strikes(const std::string& transcript, long& health) {
  const std::regex strike("(gorran_A1 [0-9]+) damage ([0-9]+) health ([0-9]+) shield 0");
  std::vector<std::string> attackers;
  health = 100;
  for (const std::string& hurt : Events(transcript, "hurt no_armor [0-9]+ by")) {
    std::smatch match;
    EXPECT_TRUE(std::regex_match(hurt, match, strike)) << hurt;
    if (match.empty()) continue;
    attackers.push_back(match[1]);
    EXPECT_EQ(std::stol(match[3]), std::max(0L, health - std::stol(match[2]))) << hurt;
    health = std::stol(match[3]);
  }
  return attackers;
}

/// "16" of "gorran_A1 16".
std::string IdOf(const std::string& creature) { return creature.substr(creature.find(' ') + 1); }

TEST(FightTest, TheScriptedFightWritesTheGoldenTranscriptAndFrames) {
  ScratchDir dir;
  SGameOptions options;
  options.m_bHeadless = true;
  options.m_sDataFolder = VOST_GAMEDATA;
  options.m_sInputPath = kScript;
  options.m_sTranscriptPath = (dir.GetPath() / "fight.txt").c_str();
  options.m_sUserFolder = (dir.GetPath() / "user").c_str();
  options.m_sFramesDir = (dir.GetPath() / "frames").c_str();
  ASSERT_EQ(RunGame(options, nullptr), 0);
  const std::string t = ReadFile(options.m_sTranscriptPath.GetCStr());
  EXPECT_EQ(FirstDifference(ReadFile(kGolden), t), "")
      << "the fight differs from its golden transcript; after a change of the game's behaviour, regenerate it as "
         "tools/play/README.md says and commit the difference";
  EXPECT_EQ(CompareFrames(kGoldenFrames, dir.GetPath() / "frames"), "");
  EXPECT_EQ(test::FrameNames(kGoldenFrames).size(), 6u);
  EXPECT_EQ(Events(t, "snapshot").size(), 6u);
  EXPECT_TRUE(Events(t, "fault").empty());
  EXPECT_FALSE(std::regex_search(t, std::regex("[0-9][.][0-9]"))) << "no real is printed as one";

  // The two floors: chapter 1's, then chapter 2's.
  const size_t home = t.find(" state GAME MENU\n");
  ASSERT_NE(home, std::string::npos);
  const std::string first = t.substr(0, home);
  const std::string second = t.substr(home);
  EXPECT_EQ(Events(first, "current")[0], "stage slabs_empty chapter chapter_1 floor 1 level_seed 1001");
  EXPECT_EQ(Events(second, "current")[0], "stage slabs_empty chapter chapter_2 floor 0 level_seed 2000");

  // Only the creatures' strikes take the player's health: no console line
  // runs from the floor's start to the respawn, nor on the second floor.
  const long entered = TickOf(first, " state LOAD GAME");
  const long lives = TickOf(first, " player lives");
  ASSERT_GT(entered, 0);
  ASSERT_GT(lives, entered);
  for (const long command : TicksOf(first, "command")) EXPECT_TRUE(command < entered || command > lives) << command;
  const long enteredAgain = TickOf(second, " state LOAD GAME");
  ASSERT_GT(enteredAgain, 0);
  for (const long command : TicksOf(second, "command")) EXPECT_LT(command, enteredAgain);

  // Chapter 1: two creatures strike, each in combat first, the first when it
  // saw the player, the second within a tenth of a second of the player's
  // shot in its back; the player's shots kill the first (two critical hits
  // of 50 from point blank, from its 69); the last strike kills the player.
  long health = 0;
  const std::vector<std::string> attackers = Strikes(first, health);
  ASSERT_GE(attackers.size(), 2u);
  const std::string seen = IdOf(attackers.front());
  const std::string shot = IdOf(attackers.back());
  EXPECT_NE(seen, shot);
  EXPECT_EQ(health, 0);
  EXPECT_LT(TickOf(first, " ai gorran_A1 " + seen + " attack MeleeAttack"), TickOf(first, " hurt no_armor"));
  EXPECT_EQ(Events(first, "hurt gorran_A1 " + seen + " by no_armor [0-9]+"),
            (std::vector<std::string>{"damage 50 health 19 shield 0", "damage 50 health 0 shield 0"}));
  const long hit = TickOf(first, " hurt gorran_A1 " + shot + " by no_armor");
  const long turned = TickOf(first, " ai gorran_A1 " + shot + " attack MeleeAttack");
  ASSERT_GT(hit, 0);
  EXPECT_GE(turned, hit);
  EXPECT_LE(turned - hit, 6);

  // The death with the last strike, the game over 2.5 s later, the respawn.
  const long died = TickOf(first, " player died");
  EXPECT_EQ(died, TickOf(first, " by " + attackers.back() + " damage 30 health 0 shield 0"));
  const long shown = TickOf(first, " game_over shown");
  EXPECT_GT(shown - died, 150);
  EXPECT_GT(lives, shown);
  EXPECT_GT(TickOf(first, " game_over hidden"), lives);

  // Chapter 2: a creature strikes twice as hard as on chapter 1's floor 1
  // did (difficulty 5: 200 per hundred against 120), and the player's
  // shots kill it.
  const std::vector<std::string> struck = Strikes(second, health);
  ASSERT_FALSE(struck.empty());
  EXPECT_NE(second.find(" by " + struck.front() + " damage 50 health 50 shield 0\n"), std::string::npos);
  EXPECT_GT(health, 0);
  const std::vector<std::string> shots = Events(second, "hurt " + struck.front() + " by no_armor [0-9]+");
  ASSERT_FALSE(shots.empty());
  EXPECT_NE(shots.back().find(" health 0 "), std::string::npos) << shots.back();
  EXPECT_EQ(TickOf(second, " player died"), -1);
}

}  // namespace
}  // namespace vost
