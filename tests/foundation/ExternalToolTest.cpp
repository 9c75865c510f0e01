// The runs of the project's programs that the tests make: what a program
// said on stderr is kept apart from its output and shown with how it ended.

#include "ExternalTool.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sstream>

namespace vost::test {
namespace {

TEST(ExternalTool, ARunKeepsItsErrorOutputApartAndSaysHowItEnded) {
  const ProgramRun run = RunProgram("echo out; echo err >&2; echo more >&2; exit 3");
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.output, "out\n");
  EXPECT_EQ(run.errors, "err\nmore\n");
  std::ostringstream message;
  message << run;
  EXPECT_EQ(message.str(), "\necho out; echo err >&2; echo more >&2; exit 3\nexit status 3; its stderr:\nerr\nmore\n");

  const ProgramRun killed = RunProgram("echo going >&2; kill -TERM $$");
  EXPECT_EQ(killed.status, -1);
  EXPECT_EQ(killed.signal, SIGTERM);
  EXPECT_EQ(killed.errors, "going\n");

  const ProgramRun quiet = RunProgram("true # a comment to the line's end");
  EXPECT_EQ(quiet.status, 0);
  message.str("");
  message << quiet;
  EXPECT_EQ(message.str(), "\ntrue # a comment to the line's end\nexit status 0; nothing on stderr");
}

}  // namespace
}  // namespace vost::test
