// floorsim on the data folder the build makes: generated floors of two
// chapters played to their end, each transcript the committed one and its
// digest that of sha256sum; a floor's frame drawn on Mesa against the
// committed golden frame (read by Pillow), with its shadow and light-map
// targets written out and holding more than their clear value; and the
// exits of a bad command line or floor. And each floor of chapter 1 with
// the player standing in its entry room and the creatures called: one of
// them strikes within a minute. And floors whose objective slab lost its
// lists to damage, finished all the same, and those whose entry or exit
// slab did, which cannot be. And the leak check's list that passes over
// what Mesa keeps, in the program.
//
// VOST_UPDATE_CONTENT=1 rewrites the golden frame (as
// tools/floorsim/regenerate.sh does).

#include "../files/DataFolderCopy.h"
#include "../foundation/ExternalTool.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

using vost::test::ProgramRun;
using vost::test::RunProgram;
using vost::test::RunTool;
using vost::test::ScratchDir;

namespace {

std::string Quote(const std::string& text) { return "'" + text + "'"; }

std::string Floorsim(const std::string& arguments, const std::string& data = VOST_GAMEDATA) {
  return Quote(VOST_FLOORSIM) + " --data " + Quote(data) + " " + arguments;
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
  for (const char* chapter : {"chapter_1", "chapter_2"}) {
    for (const char* seed : {"0", "1", "7"}) {
      const std::string name = std::string(chapter) + "_" + seed;
      SCOPED_TRACE(name);
      const ProgramRun run =
          RunProgram(Floorsim(std::string("--chapter ") + chapter + " --floor 2 --seed " + seed + " --ticks 900"));
      ASSERT_EQ(run.status, 0) << run;
      const std::string& out = run.output;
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

/// The command that draws the golden frame: floor 2 of "chapter_1" on seed 0,
/// after the entry lift has brought the player up.
const char kFrameRun[] = "--chapter chapter_1 --floor 2 --seed 0 --ticks 360";
const std::string kGoldenFrame = VOST_TEST_DATA_DIR "/floorsim/golden_frame.png";

/// What a Pillow script prints about images, as words.
std::istringstream Pillow(const std::string& script, const std::string& arguments) {
  return std::istringstream(RunTool("/usr/bin/python3 " + Quote(script) + " " + arguments));
}

TEST(FloorsimTest, TheFloorDrawsTheGoldenFrameAndWritesItsTargets) {
  ScratchDir scratch;
  const std::string png = (scratch.GetPath() / "frame.png").string();
  const ProgramRun run = RunProgram(
      Floorsim(std::string(kFrameRun) + " --png " + Quote(png) + " --targets " + Quote(scratch.GetPath().string())));
  ASSERT_EQ(run.status, 0) << run;
  if (const char* update = std::getenv("VOST_UPDATE_CONTENT"); update && std::string(update) == "1") {
    std::filesystem::copy_file(png, kGoldenFrame, std::filesystem::copy_options::overwrite_existing);
  }
  // The viewer's comparison: at most 2 levels apart per channel on 99.9%
  // of the pixels.
  std::istringstream compared =
      Pillow(VOST_SOURCE_DIR "/tests/tools/viewer/data/compare_frames.py", Quote(png) + " " + Quote(kGoldenFrame));
  std::string word, first, second;
  double within2 = 0;
  int maxDiff = -1;
  while (compared >> word) {
    if (word == "size") compared >> first >> second;
    if (word == "within2") compared >> within2;
    if (word == "maxdiff") compared >> maxDiff;
  }
  EXPECT_EQ(first + " " + second, "1024x768 1024x768");
  EXPECT_GE(within2, 0.999) << "largest difference " << maxDiff
                            << "; run tools/floorsim/regenerate.sh after a change that alters the frame on purpose";

  // The frame's shadow target (the tier's 1024 or 512 texels) and light map
  // (256 or 128) exist and hold something of the floor: more than the one
  // value they are cleared to (the slabs' depth; their ambient light and
  // the lamps' blobs).
  const struct {
    const char* file;
    const char* sizes[2];
  } targets[] = {{"shadow.tga", {"1024x1024", "512x512"}}, {"lightmap.tga", {"256x256", "128x128"}}};
  for (const auto& target : targets) {
    std::istringstream seen =
        Pillow(VOST_TEST_DATA_DIR "/floorsim/image_values.py", Quote((scratch.GetPath() / target.file).string()));
    std::string size, values;
    while (seen >> word) {
      if (word == "size") seen >> size;
      if (word == "values") seen >> values;
    }
    EXPECT_TRUE(size == target.sizes[0] || size == target.sizes[1]) << target.file << " " << size;
    EXPECT_GT(std::atoi(values.c_str()), 1) << target.file;
    RecordProperty(target.file, values);
  }
}

TEST(FloorsimTest, OnEveryFloorOfChapterOneThePlayerStandingStillIsStruck) {
  // The chapter's three floors (data/db/progress.hxx) on the seeds the game
  // gives them (its "base_level_seed" + the floor): the player stands in
  // the entry room, the creatures are woken and called once the lift is up,
  // and within 60 s one of them comes and strikes.
  for (int floor = 0; floor < 3; ++floor) {
    SCOPED_TRACE(floor);
    const ProgramRun run = RunProgram(Floorsim("--chapter chapter_1 --floor " + std::to_string(floor) + " --seed " +
                                               std::to_string(1000 + floor) + " --ticks 3900 --stand"));
    ASSERT_EQ(run.status, 0) << run;
    const std::string& out = run.output;
    EXPECT_NE(out.find("  300 player stands at cell "), std::string::npos) << out;
    std::istringstream lines(out);
    std::string line;
    unsigned strikes = 0;
    while (std::getline(lines, line)) {
      std::istringstream words(line);
      std::string tick, hurt, target, id, by, attacker;
      words >> tick >> hurt >> target >> id >> by >> attacker;
      if (hurt == "hurt" && target == "no_armor" && attacker.rfind("gorran_", 0) == 0) ++strikes;
    }
    EXPECT_GT(strikes, 0u) << out;
    EXPECT_NE(out.find(" attack MeleeAttack\n"), std::string::npos) << out;
  }
}

TEST(FloorsimTest, ItsLeakCheckPassesOverWhatMesaKeeps) {
  // A sanitised floorsim that drew under load now and then ended with 1:
  // Mesa's software driver kept a block past the process's end and the
  // leak check reported it. The sanitizer asks the program for the list
  // that passes over it, as the game's and the test programs' do: the
  // program must define it where the sanitizer's shared runtime finds it,
  // among its exported symbols. A build without the sanitizers links it
  // too, and exports nothing to a runtime it does not have.
#if defined(__SANITIZE_ADDRESS__)
  const char* table = "nm -D --defined-only ";
#else
  const char* table = "nm --defined-only ";
#endif
  const std::string symbols = RunTool(table + Quote(VOST_FLOORSIM));
  EXPECT_NE(symbols.find(" T __lsan_default_suppressions\n"), std::string::npos);
}

TEST(FloorsimTest, AnObjectiveSlabLeftWithOnlyItsCellsIsFinishedOnThem) {
  // Floor 0 of chapter 1 on the game's seed has one objective slab; its
  // locators' list lost to damage leaves it the cells to step onto. The
  // player put on them completes the floor's one objective, the way out
  // opens and the floor ends at the exit.
  vost::test::SDataCopy copy;
  copy.EditFile("data.bar", "data/slabs/slab_objective_dead_end", "locators", "locatorz");
  const ProgramRun run =
      RunProgram(Floorsim("--chapter chapter_1 --floor 0 --seed 1000 --ticks 900", copy.Folder().string()));
  ASSERT_EQ(run.status, 0) << run;
  const std::string& out = run.output;
  EXPECT_EQ(Count(out, " objective objective_"), 2u) << "the cells alone, listed at the start and the end\n" << out;
  EXPECT_NE(out.find("    0 objective objective_t1 hidden 0 completed 0 failed 0\n"), std::string::npos) << out;
  EXPECT_NE(out.find("    0 all_objective 1\n"), std::string::npos) << out;
  const size_t entered = out.find(" player to objective_t1 cell ");
  ASSERT_NE(entered, std::string::npos) << out;
  EXPECT_EQ(out.find(" all_objective 0\n"), out.find('\n', entered) + 6) << "the next tick's line\n" << out;
  EXPECT_NE(out.find("objective objective_t1 hidden 0 completed 1"), std::string::npos) << out;
  EXPECT_NE(out.find("objective reach_exit hidden 0 completed 1"), std::string::npos) << out;
  EXPECT_EQ(Count(out, "console mission_complete slabs_empty\n"), 1u) << out;
}

TEST(FloorsimTest, AnObjectiveSlabLeftWithoutObjectivesOpensTheWayOutAtOnce) {
  // Both of its lists lost: the floor has nothing to complete, the mission
  // shows the way out from its start and the floor ends at the exit.
  vost::test::SDataCopy copy;
  copy.EditFile("data.bar", "data/slabs/slab_objective_dead_end", {{"locators", "locatorz"}, {"triggers", "triggerz"}});
  const ProgramRun run =
      RunProgram(Floorsim("--chapter chapter_1 --floor 0 --seed 1000 --ticks 900", copy.Folder().string()));
  ASSERT_EQ(run.status, 0) << run;
  const std::string& out = run.output;
  EXPECT_EQ(Count(out, " objective objective_"), 0u) << out;
  EXPECT_NE(out.find("    0 all_objective 0\n"), std::string::npos) << out;
  EXPECT_NE(out.find("  300 player to exit cell "), std::string::npos) << "the driver's first turn\n" << out;
  EXPECT_NE(out.find("objective reach_exit hidden 0 completed 1"), std::string::npos) << out;
  EXPECT_EQ(Count(out, "console mission_complete slabs_empty\n"), 1u) << out;
}

TEST(FloorsimTest, AFloorWhoseEntryOrExitSlabLostWhatItNeedsCannotBeFinished) {
  // What the load refuses such a floor for: without the entry's start
  // point there is no player; without the exit's trigger the way out shows
  // once every objective is done, and no one can ever take it.
  const struct {
    const char* slab;
    const char* list;
    const char* damaged;
  } cases[] = {{"data/slabs/slab_entry", "locators", "locatorz"},
               {"data/slabs/slab_exit", "trigger_exit", "trigger_exiz"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slab);
    vost::test::SDataCopy copy;
    copy.EditFile("data.bar", c.slab, c.list, c.damaged);
    const ProgramRun run =
        RunProgram(Floorsim("--chapter chapter_1 --floor 0 --seed 1000 --ticks 900", copy.Folder().string()));
    ASSERT_EQ(run.status, 0) << run;
    EXPECT_NE(run.output.find(" exit not reached\n"), std::string::npos) << run.output;
    EXPECT_EQ(Count(run.output, "console mission_complete"), 0u) << run.output;
    EXPECT_EQ(Count(run.output, "objective reach_exit hidden 0 completed 1"), 0u) << run.output;
  }
}

TEST(FloorsimTest, ABadCommandLineOrFloorIsRefused) {
  const struct {
    const char* arguments;
    int status;
  } kCases[] = {{"--chapter chapter_1 --floor 2", 2},
                {"--chapter chapter_1 --floor x --seed 1", 2},
                {"--chapter chapter_1 --floor 2 --seed 1 --colour blue", 2},
                {"--chapter chapter_1 --floor 2 --seed 1 --targets /tmp", 2},
                {"--chapter nowhere --floor 2 --seed 1", 1},
                {"--chapter chapter_1 --floor 2 --seed 1 --stage no_such_mission", 1},
                {"--db /nonexistent/chapters.hxx --chapter chapter_1 --floor 2 --seed 1", 1}};
  for (const auto& c : kCases) {
    const ProgramRun run = RunProgram(Floorsim(c.arguments));
    EXPECT_EQ(run.status, c.status) << run;
  }
}

}  // namespace
