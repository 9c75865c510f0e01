// The sample level as the build makes and runs it: sgbuild's scene read by
// a Python reader written from the stored formats, and worldsim's transcript
// of 600 ticks, the same on every run.

#include "../foundation/ExternalTool.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

using vost::test::RunTool;
using vost::test::ScratchDir;

namespace {

std::string Quote(const std::string& text) { return "'" + text + "'"; }

/// Whether `first` occurs in `text` and `second` after it.
bool InOrder(const std::string& text, const std::string& first, const std::string& second) {
  const size_t at = text.find(first);
  return at != std::string::npos && text.find(second, at + first.size()) != std::string::npos;
}

/// Runs `command` (stderr joined to stdout): its exit status and output.
int RunStatus(const std::string& command, std::string& output) {
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return -1;
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class SampleLevelTest : public ::testing::Test {
 protected:
  void SetUp() override { RunTool(Quote(VOST_SGBUILD) + " " + Quote(m_Folder.GetPath().string())); }

  std::string Level() const { return m_Folder.GetPath().string(); }

  ScratchDir m_Folder;
};

TEST_F(SampleLevelTest, AReaderWrittenFromTheFormatsReadsTheScene) {
  const std::string out = RunTool("/usr/bin/python3 " + Quote(std::string(VOST_TEST_DATA_DIR) + "/level/sgread.py") +
                                  " " + Quote(Level() + "/sample_level.sg"));
  EXPECT_NE(out.find("SGGR 'sample_level'\n  SGG2 'room'\n    SGPS 'floor'\n"), std::string::npos) << out;
  for (const char* name : {"'wall_south'", "SGMR 'door_marker'", "SGMR 'trigger_marker'", "SGLI 'sun'",
                           "SGCA 'overview'", "  SGCO 'collision'"}) {
    EXPECT_NE(out.find(name), std::string::npos) << name;
  }
  EXPECT_NE(out.find("grid room: 2 x 2 from (-10, -10) scale 0.1000 x 0.1000, height 0..4, 4 cells"), std::string::npos)
      << out;
  EXPECT_NE(out.find("cell 3: flags 0x100 box (0, 0, 0)..(10, 4, 10)"), std::string::npos);
  EXPECT_NE(out.find("map 0 1 2 3"), std::string::npos);
}

TEST_F(SampleLevelTest, WorldsimRunsTheLevelTheSameWayEveryTime) {
  const std::string command = Quote(VOST_WORLDSIM) + " " + Quote(Level());
  const std::string first = RunTool(command);
  EXPECT_EQ(RunTool(command), first);

  // Spawned at the three markers, with local ids in locator order.
  EXPECT_NE(first.find("   0 object 1 CWorldAnimation 'door_marker' active\n"
                       "   0 object 2 CSimBall 'ball_marker' active\n"
                       "   0 object 3 CSimTrigger 'trigger_marker' inactive\n"),
            std::string::npos)
      << first;
  // The falling ball passes the trigger (the trigger hears of it first) and
  // comes to rest on the floor.
  EXPECT_TRUE(InOrder(first, "trigger_marker OnTouch ball_marker\n", "ball_marker OnTouch trigger_marker\n"));
  EXPECT_TRUE(InOrder(first, "ball_marker OnTouch trigger_marker\n", "ball_marker OnContact at y 0.25"));
  // The door's collision node follows the panel of the playing clip, there
  // and back; its event hid the lamp and ran the script once.
  EXPECT_TRUE(InOrder(first, "  30 door plays 'open' (clip 0)\n  30 event door_open (fired 0 times before)\n",
                      "  55 door node at (1.85, 1.50, 0.00)\n"));
  EXPECT_TRUE(InOrder(first, " 300 door plays 'close' (clip 1)\n", " 325 door node at (0.15, 1.50, 0.00)\n"));
  // Draws per pass: the lamp is in the light-map pass until the event hid
  // it; floor, walls and door in the main pass; the blob in the shadow pass.
  EXPECT_NE(first.find(" 100 draws shadow=1 lightmap=0 main=6\n 100 lamp hidden, door_opened 1\n"), std::string::npos);
  EXPECT_NE(first.find(" 600 object 3 CSimTrigger 'trigger_marker' inactive\n"), std::string::npos);
}

TEST_F(SampleLevelTest, TheCompiledLevelsSoundsPlayAtFullVolume) {
  // One value statement a line: a second one on a sample's line was lost,
  // and a sample without a volume is silent.
  const std::string compiled = Level() + "/sample.qvc";
  RunTool(Quote(VOST_DBTOOL) + " compile " + Quote(Level() + "/sample_level.hxx") + " -o " + Quote(compiled));
  std::string text = RunTool(Quote(VOST_DBTOOL) + " export " + Quote(compiled));
  std::erase(text, '\r');
  for (const char* sample : {"creak", "latch", "thud"}) {
    const size_t at = text.find(std::string("sample ") + sample + "\n");
    ASSERT_NE(at, std::string::npos) << sample << "\n" << text;
    const size_t end = text.find('}', at);
    const std::string body = text.substr(at, end - at);
    EXPECT_NE(body.find("real volume = 1.00\n"), std::string::npos) << body;
    EXPECT_NE(body.find("string url = \"file:sounds/"), std::string::npos) << body;
  }
}

TEST_F(SampleLevelTest, WorldsimRefusesATickCountThatIsNotAWholeNumberInRange) {
  for (const char* ticks : {"abc", "-1", "4294967296", "1080001", "12x", " 5", ""}) {
    std::string out;
    EXPECT_EQ(RunStatus(Quote(VOST_WORLDSIM) + " " + Quote(Level()) + " " + Quote(ticks), out), 2) << ticks;
    EXPECT_NE(out.find(std::string("worldsim: bad tick count '") + ticks + "' (a whole number from 0 to 1080000)"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find(" object "), std::string::npos) << "nothing ran";
  }
  std::string out;
  EXPECT_EQ(RunStatus(Quote(VOST_WORLDSIM) + " " + Quote(Level()) + " 0", out), 0) << out;
}

}  // namespace
