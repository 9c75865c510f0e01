// flowrun prints the transcript of every fixture of data/flowrun exactly as
// the committed golden file beside it (tools/flowrun/regenerate.sh writes
// them), and the same on every run.

#include "../../foundation/ExternalTool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace vost::test {
namespace {

// Runs the flowrun program as a separate process and judges it from outside, by what it prints and
// by its exit status. One test runs each .hxx fixture twice, to tell output that varies between
// runs from output that merely differs from the golden file; the other passes it command lines it
// has to refuse.
constexpr const char* kFixtures = VOST_SOURCE_DIR "/tests/game/flow/data/flowrun";

// Binary mode keeps the bytes as committed. A file that cannot be opened gives an empty string, so
// a fixture without a golden file fails the comparison if the tool prints anything.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(FlowRunTest, EveryFixturePrintsItsGoldenTranscript) {
  int fixtures = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kFixtures)) {
    if (entry.path().extension() != ".hxx") continue;
    ++fixtures;
    const std::string command = "'" VOST_FLOWRUN "' '" + entry.path().string() + "'";
    const std::string first = RunTool(command);
    EXPECT_EQ(RunTool(command), first) << entry.path();
    std::filesystem::path golden = entry.path();
    golden.replace_extension(".txt");
    EXPECT_EQ(first, ReadFile(golden)) << "regenerate with tools/flowrun/regenerate.sh: " << entry.path();
  }
  // A directory without fixtures would pass the loop with nothing checked, hence the lower bound.
  EXPECT_GE(fixtures, 7);
}

TEST(FlowRunTest, UsageAndMissingFilesAreRefused) {
  const std::string flowrun = "'" VOST_FLOWRUN "'";
  const std::string fixture = std::string(kFixtures) + "/wait.hxx";
  // Status 2 stands for arguments that cannot be used (none at all, or numbers such as -1 and
  // 12x), status 1 for well-formed ones that name a missing file or script.
  const struct {
    std::string arguments;
    int status;
  } kCases[] = {{"", 2},
                {"'" + fixture + "' main -1", 2},
                {"'" + fixture + "' main 0.1 12x", 2},
                {"/nonexistent/none.hxx", 1},
                {"'" + fixture + "' missing", 1}};
  for (const auto& c : kCases) {
    const ProgramRun run = RunProgram(flowrun + " " + c.arguments);
    EXPECT_EQ(run.status, c.status) << run;
  }
}

}  // namespace
}  // namespace vost::test
