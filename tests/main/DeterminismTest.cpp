// The scripted floor of tools/play/determinism.input, run headless from empty
// user folders: two runs in one process write the same transcript, which is
// the committed golden one (tests/main/data/determinism.txt; the build that
// wrote it, Release, and this one, with the sanitizers, agree); what the
// transcript must show of the run; no "net" node; and floor 2 selected in
// the same script gives its own seed and layout.

#include "../foundation/ExternalTool.h"
#include "GameRun.h"
#include "TranscriptText.h"
#include "database/DBManager.h"
#include "gameapp/App.h"
#include "platform/linux/GamePlatform.h"
#include "states/GameCommands.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace vost {
namespace {

using test::Events;
using test::FirstDifference;
using test::Lines;
using test::ReadFile;

using test::ScratchDir;

const char* const kScript = VOST_SOURCE_DIR "/tools/play/determinism.input";
const char* const kGolden = VOST_SOURCE_DIR "/tests/main/data/determinism.txt";

/// A headless run of `script` in a user folder of its own under `dir`.
struct SRun {
  int status = -1;
  std::string transcript;
  bool netNode = true;
};

SRun RunScript(const ScratchDir& dir, const std::string& name, const std::string& script) {
  const std::filesystem::path input = dir.GetPath() / (name + ".input");
  std::ofstream(input) << script;
  SGameOptions options;
  options.m_bHeadless = true;
  options.m_sDataFolder = VOST_GAMEDATA;
  options.m_sInputPath = input.c_str();
  options.m_sTranscriptPath = (dir.GetPath() / (name + ".txt")).c_str();
  options.m_sUserFolder = (dir.GetPath() / name).c_str();
  SRun run;
  run.status = RunGame(options, [&](CGamePlatform& platform, u32) {
    // The network manager never opened: it would have made "/net".
    if (!platform.IsExitRequested()) return;
    CApp* app = CApp::Get();
    run.netNode = app && app->GetDBManager()->GetRoot().ResolveString(String("net")).IsValid();
  });
  run.transcript = ReadFile(options.m_sTranscriptPath.GetCStr());
  return run;
}

TEST(DeterminismTest, TheScriptedFloorWritesTheGoldenTranscriptEveryRun) {
  const std::string script = ReadFile(kScript);
  ASSERT_FALSE(script.empty()) << kScript;
  ScratchDir dir;
  const SRun first = RunScript(dir, "first", script);
  ASSERT_EQ(first.status, 0) << first.transcript;
  const SRun second = RunScript(dir, "second", script);
  ASSERT_EQ(second.status, 0);
  EXPECT_EQ(FirstDifference(first.transcript, second.transcript), "") << "two runs differ";
  EXPECT_FALSE(first.netNode);
  EXPECT_EQ(FirstDifference(ReadFile(kGolden), first.transcript), "")
      << "the run differs from the golden transcript; after a change of the game's behaviour, regenerate it as "
         "tools/play/README.md says and commit the difference";

  const std::string& t = first.transcript;
  EXPECT_EQ(Events(t, "init_step"),
            (std::vector<std::string>{"SPLASH", "GENDEF", "CLOUD", "PARTICLES", "RESOURCE", "RESOLVE_SAVEGAME"}));
  EXPECT_EQ(Events(t, "state"),
            (std::vector<std::string>{"- INIT", "INIT MENU", "MENU LOAD", "LOAD GAME", "GAME MENU", "MENU MAP"}));
  EXPECT_EQ(Events(t, "load_step"), (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7"}));
  const std::vector<std::string> current = Events(t, "current");
  ASSERT_FALSE(current.empty());
  EXPECT_EQ(current[0], "stage slabs_empty chapter chapter_1 floor 1 level_seed 1001");
  EXPECT_EQ(Events(t, "layout").size(), 1u);
  EXPECT_TRUE(Events(t, "fault").empty()) << "a frame ran two step operations";
  EXPECT_EQ(t.find("Invalid command."), std::string::npos);
  EXPECT_FALSE(std::regex_search(t, std::regex("[0-9][.][0-9]"))) << "no real is printed as one";

  // Every command of the play state ran, while the state was there to hear it.
  const std::vector<std::string> commands = Events(t, "command");
  for (const SGameStateCommand& command : kGameStateCommands) {
    const std::string name = command.m_pszName;
    const bool ran = std::any_of(commands.begin(), commands.end(), [&](const std::string& line) {
      return line.rfind(name + " ", 0) == 0 || line == name;
    });
    EXPECT_TRUE(ran) << name;
  }
  EXPECT_NE(t.find(" console Now wielding weapon.rifle.\n"), std::string::npos);

  // The smite adds to the tracker, but the creature was its own killer.
  const std::vector<std::string> trackers = Events(t, "tracker");
  const size_t smite = t.find(" command smite ");
  ASSERT_NE(smite, std::string::npos);
  const std::vector<std::string> before = Events(t.substr(0, smite), "tracker");
  ASSERT_FALSE(before.empty());
  ASSERT_FALSE(trackers.empty());
  EXPECT_NE(before.back(), trackers.back());
  EXPECT_NE(t.find(" statistics gorran_kills 0 "), std::string::npos);
  EXPECT_NE(t.find(" analytics FLOOR_DEATH_0_1 action=abort "), std::string::npos);
}

TEST(DeterminismTest, FloorTwoOfTheSameScriptHasItsOwnSeedAndLayout) {
  // The script up to the floor's layout, for floors 1 and 2.
  const std::string script = ReadFile(kScript);
  const size_t load = script.find("wait state LOAD\n");
  ASSERT_NE(load, std::string::npos);
  const std::string start = script.substr(0, load) + "wait state LOAD\nwait 60\nquit\n";
  const std::string selection = "selected_floor = 1";
  std::string floor2 = start;
  ASSERT_NE(floor2.find(selection), std::string::npos);
  floor2.replace(floor2.find(selection), selection.size(), "selected_floor = 2");

  ScratchDir dir;
  const SRun one = RunScript(dir, "one", start);
  const SRun two = RunScript(dir, "two", floor2);
  ASSERT_EQ(one.status, 0);
  ASSERT_EQ(two.status, 0);
  ASSERT_FALSE(Events(two.transcript, "current").empty()) << two.transcript;
  EXPECT_EQ(Events(two.transcript, "current")[0], "stage slabs_empty chapter chapter_1 floor 2 level_seed 1002");
  const std::vector<std::string> layout1 = Events(one.transcript, "layout");
  const std::vector<std::string> layout2 = Events(two.transcript, "layout");
  ASSERT_EQ(layout1.size(), 1u) << one.transcript;
  ASSERT_EQ(layout2.size(), 1u) << two.transcript;
  EXPECT_NE(layout1, layout2);
}

}  // namespace
}  // namespace vost
