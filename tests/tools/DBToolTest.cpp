// The database tool run as authors and the build run it: a fixture folder
// compiled to both forms, the exports of the compiled files against that of
// the sources, python's zlib on the compressed form, and the failures that
// must stop a build.

#include "../database/DBFixtures.h"
#include "../foundation/ExternalTool.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using vost::test::RunTool;
using vost::test::ScratchDir;

namespace fs = std::filesystem;

namespace {

const std::string kFixture = std::string(VOST_TEST_DATA_DIR) + "/dbtool";

struct SRun {
  int status = -1;
  std::string out;
  std::string err;
};

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

/// Runs dbtool with `args` in the folder `cwd`; its exit status, stdout and
/// stderr.
SRun Tool(const fs::path& cwd, const std::string& args, const fs::path& scratch) {
  const fs::path err = scratch / "stderr.txt";
  const std::string command = "cd '" + cwd.string() + "' && '" VOST_DBTOOL "' " + args + " 2>'" + err.string() + "'";
  SRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) run.out.append(buffer, got);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.err = ReadText(err);
  return run;
}

}  // namespace

TEST(DBToolTest, CompiledFilesExportAsTheirSources) {
  ScratchDir scratch;
  const fs::path out = scratch.GetPath();
  for (const char* name : {"db.qvc", "db.qvb"}) {
    const SRun run = Tool(kFixture, "compile db -o '" + (out / name).string() + "'", out);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
  }

  const SRun sources = Tool(kFixture, "export db", out);
  ASSERT_EQ(sources.status, 0) << sources.err;
  // The fixture's import and conditional sections were read, once.
  EXPECT_NE(sources.out.find("      node second\r\n"), std::string::npos);
  EXPECT_NE(sources.out.find("      real speed = 2.00\r\n"), std::string::npos);
  EXPECT_EQ(sources.out.find("hidden"), std::string::npos);

  for (const char* name : {"db.qvc", "db.qvb"}) {
    SCOPED_TRACE(name);
    const SRun compiled = Tool(out, std::string("export ") + name, out);
    EXPECT_EQ(compiled.status, 0) << compiled.err;
    EXPECT_EQ(compiled.out, sources.out);
  }
  const SRun toFile = Tool(out, "export db.qvc -o text/db.txt", out);
  EXPECT_NE(toFile.status, 0);  // the folder is not made
  fs::create_directories(out / "text");
  EXPECT_EQ(Tool(out, "export db.qvc -o text/db.txt", out).status, 0);
  EXPECT_EQ(ReadText(out / "text/db.txt"), sources.out);

  // python's zlib inflates the compressed body (after the 12-byte "QvZP"
  // header) into the plain file, which starts with the database's header.
  const std::string inflated = RunTool(
      "/usr/bin/python3 -c \"import sys, zlib, struct; d = open(sys.argv[1], 'rb').read(); "
      "assert d[:4] == b'QvZP'; n, c = struct.unpack('<II', d[4:12]); b = zlib.decompress(d[12:12 + c]); "
      "assert len(b) == n; assert b == open(sys.argv[2], 'rb').read(); print(b[:8].hex())\" '" +
      (out / "db.qvc").string() + "' '" + (out / "db.qvb").string() + "'");
  EXPECT_EQ(inflated, "5eba7ada00000100\n");
}

TEST(DBToolTest, FilesAreReadWithTheirImportsWhereverTheyAre) {
  // A bare file name still has its imports resolved next to it; several
  // files load in order, absolute paths too.
  ScratchDir scratch;
  const fs::path out = scratch.GetPath();
  const SRun folder = Tool(kFixture, "export db", out);
  const SRun bare = Tool(kFixture + "/db", "export settings.hxx", out);
  EXPECT_EQ(bare.status, 0) << bare.err;
  EXPECT_EQ(bare.err, "");
  EXPECT_EQ(bare.out, folder.out);

  WriteText(out / "extra.hxx", "game { int extra = 1 }\n");
  const SRun both = Tool(kFixture, "export db/main.hxx '" + (out / "extra.hxx").string() + "'", out);
  EXPECT_EQ(both.status, 0) << both.err;
  EXPECT_NE(both.out.find("      int extra = 1\r\n"), std::string::npos);
}

TEST(DBToolTest, ProblemsFailWithTheirFileAndLineAndWriteNothing) {
  ScratchDir scratch;
  const fs::path out = scratch.GetPath();
  WriteText(out / "broken/a.hxx", "good { int n = 1 }\nint = 2\n");
  WriteText(out / "missing/a.hxx", "#import \"gone.hxx\"\n");
  WriteText(out / "kinds/a.hxx",
            "template weapon_def = \"WPDF\"\n{\n\tint damage = 1\n}\narmory { weapon_def pistol = 10 }\n");
  WriteText(out / "plain/readme.txt", "");

  struct Case {
    const char* args;
    int status;
    const char* message;
  };
  const Case cases[] = {
      {"compile broken -o out.qvc", 1,
       "broken/a.hxx(2) : error DBCONSOLE: syntax error : = found after int but was expecting a user name.\n"},
      {"export broken", 1, "broken/a.hxx(2) : error DBCONSOLE:"},
      {"compile missing -o out.qvc", 1, "missing/a.hxx(1): cannot open 'missing/gone.hxx'"},
      {"compile plain -o out.qvc", 1, "no *.hxx sources in 'plain'"},
      {"compile nothing.hxx -o out.qvc", 1, "no such file or folder 'nothing.hxx'"},
      {"export plain/readme.txt", 1, "'plain/readme.txt' is not a compiled database file (its first bytes"},
      // Their kind exists only while the text is read: a database reading
      // the compiled file would skip them.
      {"compile kinds -o out.qvb", 1, "'/armory.pistol' is an instance of a template, which a compiled file"},
      {"compile broken -o out.bin", 2, "must end in .qvc"},
      {"compile broken", 2, "usage"},
      {"export", 2, "usage"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const SRun run = Tool(out, c.args, out);
    EXPECT_EQ(run.status, c.status);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(fs::exists(out / "out.qvc"));
    EXPECT_FALSE(fs::exists(out / "out.qvc.tmp"));
    EXPECT_FALSE(fs::exists(out / "out.qvb"));
  }
  // Templates are fine in text.
  EXPECT_EQ(Tool(out, "export kinds", out).status, 0);
}

TEST(DBToolTest, TheGamesOwnSourcesCompileCleanly) {
  // The build compiles them the same way; an error there stops the run command.
  ScratchDir scratch;
  const fs::path out = scratch.GetPath();
  const SRun run = Tool(VOST_SOURCE_DIR, "compile data/db -o '" + (out / "db.qvc").string() + "'", out);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  const SRun text = Tool(out, "export db.qvc", out);
  EXPECT_NE(text.out.find("\r\n   node savegame\r\n   {\r\n\r\n      node settings\r\n"), std::string::npos)
      << text.out;
}

TEST(DBToolTest, EveryProblemNamesWhatRefusedItAndCountsAsAnError) {
  ScratchDir scratch;
  const fs::path out = scratch.GetPath();
  using vost::test::Bytes;
  auto put = [&out](const std::string& name, const Bytes& bytes) {
    fs::create_directories((out / name).parent_path());
    std::ofstream(out / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  };
  const Bytes header = vost::test::DatabaseHeader();
  put("deep.qvb", vost::test::Cat({header, vost::test::DeepChainRoot(300)}));
  const Bytes whole = vost::test::Cat({header, vost::test::DeepChainRoot(3)});
  put("cut.qvb", Bytes(whole.begin(), whole.begin() + 30));
  put("nodes/f.qvb", whole);
  // The reader refuses the count before it reads a child.
  put("wide.qvb", vost::test::Cat({header, vost::test::Record("DBNO", vost::test::NodeBody("", 150001))}));
  put("newer.qvb", vost::test::Cat({vost::test::Le32(0xDA7ABA5E), vost::test::Le32(0x20000), Bytes(20, 0)}));
  WriteText(out / "nodes/a.hxx", "game { }\n#import \"/x|f.qvb\"\n#import \"/game|gone.qvb\"\n");
  std::string many = "big\n{\n";
  for (int i = 0; i <= 2048; ++i) many += "int p" + std::to_string(i) + " = 1\n";
  WriteText(out / "params/a.hxx", many + "}\n");
  WriteText(out / "long/a.hxx", "a\n" + std::string(40000, 'x') + "\n");
  // An import that climbs out of the sources, into a file that imports a
  // broken one.
  WriteText(out / "climb/a.hxx", "game { }\n#import \"../outside/b.inl\"\n");
  WriteText(out / "outside/b.inl", "x { }\n\n#import \"../outside/c.inl\"\n");
  WriteText(out / "outside/c.inl", "int = 2\n");

  struct Case {
    const char* args;
    std::vector<std::string> messages;
    unsigned errors;
  };
  const Case cases[] = {
      // It loaded before, showing "BEFORE" and a cut chain without "AFTER".
      {"export deep.qvb", {"dbtool: 'deep.qvb' is refused: its nodes nest deeper than 256 levels\n"}, 1},
      {"export cut.qvb", {"dbtool: 'cut.qvb' is damaged: its nodes are cut short"}, 1},
      {"export wide.qvb", {"dbtool: 'wide.qvb' is refused: a node holds more than 150000 children\n"}, 1},
      {"export newer.qvb", {"dbtool: 'newer.qvb' is a database file of version 0x20000; this tool reads 0x10000\n"}, 1},
      // A compiled import into a node that does not exist was dropped without
      // a word, and the output written.
      {"compile nodes -o out.qvb",
       {"dbtool: nodes/a.hxx(2): no node '/x' to import 'nodes/f.qvb' into\n",
        "dbtool: nodes/a.hxx(3): 'nodes/gone.qvb' (named in an import) cannot be opened\n"},
       2},
      {"compile params -o out.qvb",
       {"dbtool: '/big' has 2049 parameters; a compiled file holds at most 2048 a node\n"},
       1},
      {"export long",
       {"long/a.hxx(2) : error DBCONSOLE: Unable to parse line!\n",
        "long/a.hxx(2) : error DBCONSOLE: Line longer than 32764 characters - the reading stops here.\n"},
       2},
      // The error names the file it is in, then each import on the way.
      {"compile climb -o out.qvb",
       {"climb/../outside/c.inl(1) : error DBCONSOLE: syntax error : = found after int",
        "dbtool: climb/../outside/b.inl(3): the errors above are in 'climb/../outside/c.inl' (named in an import)\n"
        "dbtool: climb/a.hxx(2): the errors above are in 'climb/../outside/b.inl' (named in an import)\n"},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const SRun run = Tool(out, c.args, out);
    EXPECT_EQ(run.status, 1);
    for (const std::string& message : c.messages) EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("dbtool: " + std::to_string(c.errors) + " error(s)"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(fs::exists(out / "out.qvb"));
  }
}

TEST(DBToolTest, ResourceNodesCompileAndUnknownKindsAreRefused) {
  ScratchDir scratch;
  const fs::path out = scratch.GetPath();
  // The sound tests' database: samples, groups of samples, music halves.
  const std::string sounds = std::string(VOST_SOURCE_DIR) + "/tests/sound/data";
  const SRun run = Tool(out, "compile '" + sounds + "' -o sounds.qvb", out);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const SRun text = Tool(out, "export sounds.qvb", out);
  EXPECT_NE(text.out.find("      sample click\r\n"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("            string url = \"file:sounds/impact.psn\"\r\n"), std::string::npos);

  WriteText(out / "resources/a.hxx",
            "models { res crate { string url = \"file:models/crate.res\" }\n"
            "  tex stone { string url = \"file:textures/stone.png\" bool mipmap = false }\n"
            "  plate hud { string url = \"file:ui/hud.plate\" string texture = \"ui/hud.png\" }\n"
            "  atlas glyphs { string url = \"file:ui/glyphs.plate\" }\n"
            "  box icon { string box = \"medkit\" }\n"
            "  blob data { } }\n");
  const SRun resources = Tool(out, "compile resources -o resources.qvb", out);
  ASSERT_EQ(resources.status, 0) << resources.err;
  const SRun exported = Tool(out, "export resources.qvb", out);
  for (const char* line : {"      tex stone\r\n", "      plate hud\r\n", "      atlas glyphs\r\n", "      box icon\r\n",
                           "         string box = \"medkit\"\r\n", "      blob data\r\n"}) {
    EXPECT_NE(exported.out.find(line), std::string::npos) << line << exported.out;
  }
  WriteText(out / "later/a.hxx", "walls { gadget stone { string url = \"file:textures/stone.png\" } }\n");
  const SRun refused = Tool(out, "compile later -o later.qvb", out);
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("later/a.hxx(1) : error DBCONSOLE: Failed to create node (gadget) stone."),
            std::string::npos)
      << refused.err;
  EXPECT_FALSE(fs::exists(out / "later.qvb"));
}

TEST(DBToolTest, TheGamesKindsCompile) {
  // The game's profiling window beside the engine's UI animation keyframe,
  // which its slot registers once.
  ScratchDir scratch;
  const fs::path out = scratch.GetPath();
  WriteText(out / "game/a.hxx",
            "debug {\n profiling_window perf {\n  string title = \"frame\"\n  bool hidden = true\n }\n"
            " keyframe first {\n  int frame = 3\n }\n}\n");
  const SRun run = Tool(out, "compile game -o game.qvb", out);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const SRun text = Tool(out, "export game.qvb", out);
  for (const char* line :
       {"      profiling_window perf\r\n", "         string title = \"frame\"\r\n", "         bool hidden = true\r\n",
        "      keyframe first\r\n", "         int frame = 3\r\n"}) {
    EXPECT_NE(text.out.find(line), std::string::npos) << line << text.out;
  }
}
