// The scripted input's language: every step parsed into its values, and bad
// lines refused with their line number. (The replay is tested through the
// game's run, tests/main.)

#include "platform/linux/InputScript.h"

#include "../foundation/ExternalTool.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>

namespace vost {
namespace {

TEST(InputScriptTest, ParsesEveryStep) {
  CInputScript script;
  String error;
  ASSERT_TRUE(
      script.Parse("# start-up\n"
                   "wait 3\n"
                   "\n"
                   "wait state GAME\r\n"
                   "tap 10 20.5\n"
                   "touch moved -1 2\n"
                   "key down left ctrl\n"
                   "key up 119\n"
                   "pad down 16\n"
                   "axis 1 -0.5\n"
                   "console   set /game.current.floor 1  \n"
                   "snapshot\n"
                   "quit",
                   error))
      << error.GetCStr();
  const TArray<SInputStep>& steps = script.GetSteps();
  ASSERT_EQ(steps.GetCount(), 11u);
  EXPECT_EQ(steps[0].m_eKind, SInputStep::kWait);
  EXPECT_EQ(steps[0].m_uiValue, 3u);
  EXPECT_EQ(steps[0].m_uiLine, 2u);
  EXPECT_EQ(steps[1].m_eKind, SInputStep::kWaitState);
  // The script's line ends in "\r\n"; the carriage return must not become part of the state's
  // name.
  EXPECT_STREQ(steps[1].m_sText.GetCStr(), "GAME");
  EXPECT_EQ(steps[1].m_uiLine, 4u);
  EXPECT_EQ(steps[2].m_eKind, SInputStep::kTap);
  EXPECT_EQ(steps[2].m_fY, 20.5f);
  EXPECT_EQ(steps[3].m_eKind, SInputStep::kTouch);
  EXPECT_EQ(steps[3].m_uiPhase, SInputStep::kMoved);
  EXPECT_EQ(steps[3].m_fX, -1.0f);
  // A key's name is the whole rest of the line, so "left ctrl" is one name. The step after it
  // gives a number instead, and 119 is taken as the key's value unchanged.
  EXPECT_EQ(steps[4].m_uiValue, static_cast<u32>(SDLK_LCTRL)) << "a name with a space";
  // For keys m_uiPhase is 1 for down and 0 for up, whereas a touch step keeps its touch phase in
  // the same field.
  EXPECT_EQ(steps[4].m_uiPhase, 1u);
  EXPECT_EQ(steps[5].m_uiValue, 119u);
  EXPECT_EQ(steps[5].m_uiPhase, 0u);
  EXPECT_EQ(steps[6].m_eKind, SInputStep::kPad);
  EXPECT_EQ(steps[6].m_uiValue, 16u);
  EXPECT_EQ(steps[7].m_eKind, SInputStep::kAxis);
  EXPECT_EQ(steps[7].m_uiValue, 1u);
  EXPECT_EQ(steps[7].m_fAxis, -0.5f);
  EXPECT_EQ(steps[8].m_eKind, SInputStep::kConsole);
  // Spaces before and after the command are dropped, while those inside it stay.
  EXPECT_STREQ(steps[8].m_sText.GetCStr(), "set /game.current.floor 1");
  EXPECT_EQ(steps[9].m_eKind, SInputStep::kSnapshot);
  EXPECT_EQ(steps[10].m_eKind, SInputStep::kQuit);
  EXPECT_EQ(steps[10].m_uiLine, 13u);
}

TEST(InputScriptTest, RefusesBadLinesNamingThem) {
  using namespace std::string_literals;
  // The text is a std::string so that a case can hold a zero byte: the "s" literals keep what
  // follows it, where a plain literal would end there. Among the numeric cases, "nan" is refused
  // as a coordinate, 0 and 4096 as pad values, 4 as an axis and 1.5 as an axis position.
  const struct {
    std::string text;
    const char* error;
  } cases[] = {
      {"jump 1", "line 1: unknown step 'jump'"},
      {"wait\n", "line 1: bad step 'wait'"},
      {"wait 1\nwait -2", "line 2: bad step 'wait -2'"},
      {"wait state", "line 1: bad step"},
      {"tap 1", "line 1: bad step 'tap 1' (tap X Y)"},
      {"tap 1 nan", "line 1: bad step"},
      {"touch pressed 1 2", "line 1: bad step"},
      {"key down nosuchkey", "line 1: bad step"},
      {"key hold a", "line 1: bad step"},
      {"pad down 4096", "line 1: bad step"},
      {"pad up 0", "line 1: bad step"},
      {"axis 4 0", "line 1: bad step"},
      {"axis 0 1.5", "line 1: bad step"},
      {"console", "line 1: bad step"},
      {"snapshot now", "line 1: bad step"},
      {"\n\nquit 0", "line 3: bad step 'quit 0' (quit)"},
      // A zero byte is a bad line, and the lines after it are never reached.
      {"wait 1\nwait 2\0 jump\nquit"s, "line 2: a zero byte; a script is text"},
      {"\0"s, "line 1: a zero byte"},
      // What is quoted is escaped: one line of printable text.
      {"\x1B[2J\xFF\tx", "line 1: unknown step '\\x1B[2J\\xFF'"},
      {"wait \x7F\\", "line 1: bad step 'wait \\x7F\\\\' (wait N | wait state NAME)"},
  };
  for (const auto& c : cases) {
    CInputScript script;
    String error;
    // The length is passed along with the data, which lets Parse see a zero byte and the text
    // beyond it.
    EXPECT_FALSE(script.Parse(c.text.data(), c.text.size(), error)) << c.text;
    // rfind from position 0 yields 0 just when the message begins with the expected text, so a
    // case may leave out the end of a long message.
    EXPECT_EQ(std::string(error.GetCStr()).rfind(c.error, 0), 0u) << c.text << ": " << error.GetCStr();
  }
}

// The path is checked for its kind as well as for being there. Opening a FIFO that has no writer
// would normally block, and /dev/zero has no end, so reading either as a script could hang the
// run.
TEST(InputScriptTest, LoadRefusesFoldersDevicesFIFOsAndOverlongInputNamingThePath) {
  test::ScratchDir dir;
  const std::string fifo = (dir.GetPath() / "fifo.input").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string over = (dir.GetPath() / "over.input").string();
  const std::string most = (dir.GetPath() / "most.input").string();
  // Blank lines up to the limit parse; one byte more does not.
  std::ofstream(most, std::ios::binary) << std::string(CInputScript::kMaxBytes, '\n');
  // The limit is 1048576 bytes, so this file holds 1048577 newlines. Blank lines are valid and
  // give no steps, which leaves the size as the one reason to refuse it.
  std::ofstream(over, std::ios::binary) << std::string(CInputScript::kMaxBytes + 1, '\n');
  const std::string folder = dir.GetPath().string();
  const struct {
    std::string path;
    std::string error;
  } cases[] = {
      {folder, "'" + folder + "': is a folder, not a script"},
      {"/dev/zero", "'/dev/zero': is not a regular file"},
      {fifo, "'" + fifo + "': is not a regular file"},
      {over, "'" + over + "': is longer than 1048576 bytes, the most a script may hold"},
      // A path reaches the log quoted, its control bytes escaped.
      {"/no/such/\x1b[2J.input", "'/no/such/\\x1B[2J.input': cannot be opened: No such file or directory"},
  };
  for (const auto& c : cases) {
    CInputScript script;
    String error;
    EXPECT_FALSE(script.Load(c.path.c_str(), error)) << c.path;
    // Here the whole message must match, path and quotes included, unlike the prefix test used for
    // Parse.
    EXPECT_EQ(error.GetCStr(), c.error);
  }
  CInputScript script;
  String error;
  EXPECT_TRUE(script.Load(most.c_str(), error)) << error.GetCStr();
}

TEST(InputScriptTest, FindsConsoleCommandsCaseBlindAndNamesMissingFiles) {
  CInputScript script;
  String error;
  ASSERT_TRUE(script.Parse("console network\nconsole fe_startstage\nconsole NET open", error));
  const SInputStep* net = script.FindConsoleCommand("net");
  ASSERT_NE(net, nullptr);
  EXPECT_EQ(net->m_uiLine, 3u);
  EXPECT_EQ(script.FindConsoleCommand("quit"), nullptr);
  EXPECT_FALSE(script.Load("/nonexistent/script.input", error));
  EXPECT_STREQ(error.GetCStr(), "'/nonexistent/script.input': cannot be opened: No such file or directory");
}

TEST(InputScriptTest, TheCommittedScriptsParse) {
  for (const char* name : {"first_floor.input", "main_menu.input"}) {
    CInputScript script;
    String error;
    // The scripts are read from the source tree through VOST_SOURCE_DIR, so the test does not
    // depend on the folder it is started in.
    EXPECT_TRUE(script.Load((std::string(VOST_SOURCE_DIR) + "/tools/play/" + name).c_str(), error)) << error.GetCStr();
    // Neither script may hold a net command, in upper or lower case.
    EXPECT_EQ(script.FindConsoleCommand("net"), nullptr) << name;
  }
}

}  // namespace
}  // namespace vost
