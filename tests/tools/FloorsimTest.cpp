// floorsim on the data folder the build makes: generated floors of two
// chapters played to their end, each transcript the committed one and its
// digest that of sha256sum; and the exits of a bad command line or floor.

#include "../foundation/ExternalTool.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

using vost::test::RunTool;
using vost::test::ScratchDir;

namespace {

std::string Quote(const std::string& text) { return "'" + text + "'"; }

/// Runs `command`: its exit status and standard output.
int RunStatus(const std::string& command, std::string& output) {
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return -1;
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Floorsim(const std::string& arguments) {
  return Quote(VOST_FLOORSIM) + " --data " + Quote(VOST_GAMEDATA) + " --db " +
         Quote(VOST_SOURCE_DIR "/tools/floorsim/chapters.hxx") + " " + arguments;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

size_t Count(const std::string& text, const std::string& word) {
  size_t count = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++count;
  return count;
}

TEST(FloorsimTest, GeneratedFloorsArePlayedToTheirEndTheSameEveryRun) {
  ScratchDir scratch;
  for (const char* chapter : {"sim_easy", "sim_hard"}) {
    for (const char* seed : {"0", "1", "7"}) {
      const std::string name = std::string(chapter) + "_" + seed;
      SCOPED_TRACE(name);
      std::string out;
      ASSERT_EQ(
          RunStatus(Floorsim(std::string("--chapter ") + chapter + " --floor 2 --seed " + seed + " --ticks 900"), out),
          0);
      EXPECT_EQ(out, ReadFile(VOST_TEST_DATA_DIR "/floorsim/" + name + ".txt"))
          << "run tools/floorsim/regenerate.sh after a change that alters a floor on purpose";
      EXPECT_NE(out.find(" all_objective 0\n"), std::string::npos);
      EXPECT_NE(out.find("objective reach_exit hidden 0 completed 1"), std::string::npos);
      EXPECT_EQ(Count(out, "console mission_complete slabs_empty\n"), 1u);

      // The digest line is sha256sum's of everything above it.
      const size_t line = out.rfind("sha256 ");
      ASSERT_NE(line, std::string::npos);
      const std::string body = scratch.GetPath().string() + "/" + name;
      std::ofstream(body, std::ios::binary) << out.substr(0, line);
      const std::string sum = RunTool("sha256sum " + Quote(body));
      EXPECT_EQ(out.substr(line + 7, 64), sum.substr(0, 64));
    }
  }
}

TEST(FloorsimTest, ABadCommandLineOrFloorIsRefused) {
  const struct {
    const char* arguments;
    int status;
  } kCases[] = {{"--chapter sim_easy --floor 2", 2},
                {"--chapter sim_easy --floor x --seed 1", 2},
                {"--chapter sim_easy --floor 2 --seed 1 --colour blue", 2},
                {"--chapter nowhere --floor 2 --seed 1", 1},
                {"--chapter sim_easy --floor 2 --seed 1 --stage no_such_mission", 1}};
  for (const auto& c : kCases) {
    std::string out;
    EXPECT_EQ(RunStatus(Floorsim(c.arguments), out), c.status) << c.arguments;
  }
}

}  // namespace
