// tools/slabbuild: the committed slab files of the tests are what the tool
// makes of their folders, the game's kit builds, a slab file read back
// through the database holds its tile blob byte for byte as the tile format
// lays it out and its lists in order, a slab naming a shared source in
// "slab.use" builds as if the text were its own, and bad folders are
// refused.

#include "../../foundation/ExternalTool.h"
#include "InstanceTestSupport.h"
#include "files/DBBlob.h"
#include "files/FileDevice.h"
#include "gameworld/GameLocator.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace vost::test {
namespace {

namespace fs = std::filesystem;

const std::string kData = VOST_SOURCE_DIR "/tests/game/gameworld/data";
const std::string kSlabFiles = kData + "/app/data/slabs";

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string Slabbuild(const std::string& arguments) { return std::string("'") + VOST_SLABBUILD + "' " + arguments; }

TEST(SlabBuildTest, CommittedSlabFilesMatchTheTool) {
  ScratchDir out;
  RunTool(Slabbuild("-o '" + out.GetPath().string() + "' '" + kData + "/slab_src/'*/ > /dev/null"));
  u32 compared = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(kData + "/slab_src")) {
    const std::string name = entry.path().filename().string();
    EXPECT_EQ(ReadBytes(out.GetPath() / name), ReadBytes(kSlabFiles + "/" + name))
        << name
        << " drifted: run slabbuild -o tests/game/gameworld/data/app/data/slabs tests/game/gameworld/data/slab_src/*/";
    ++compared;
  }
  EXPECT_EQ(compared, 4u);
}

TEST(SlabBuildTest, TheGamesKitBuilds) {
  ScratchDir out;
  RunTool(Slabbuild("-o '" + out.GetPath().string() + "' '" VOST_SOURCE_DIR "/data/slabs/'*/ > /dev/null"));
  std::set<std::string> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(out.GetPath())) {
    EXPECT_GT(entry.file_size(), 6408u) << entry.path();
    files.insert(entry.path().filename().string());
  }
  // Five ordinary shapes, entry, exit, five objective shapes, the last
  // floor's objective: each catalogued under "/game.slabs" and each
  // definition with its file.
  EXPECT_EQ(files.size(), 13u);
  std::istringstream catalogue(ReadBytes(VOST_SOURCE_DIR "/data/db/slabs.hxx"));
  std::set<std::string> defined;
  std::string word;
  while (catalogue >> word) {
    if (word == "game_slab_def" && catalogue >> word) defined.insert(word);
  }
  EXPECT_EQ(defined, files);
}

u16 U16At(const u8* bytes, u32 offset) { return static_cast<u16>(bytes[offset] | bytes[offset + 1] << 8); }
u32 U32At(const u8* bytes, u32 offset) {
  return U16At(bytes, offset) | static_cast<u32>(U16At(bytes, offset + 2)) << 16;
}

TEST(SlabBuildTest, ASlabFileReadsBackAsTilesAndLists) {
  CInstanceTestApp app;
  CFileDevice device((kData + "/app").c_str(), nullptr);
  app.m_Database.SetFileSystem(&device);
  const CDBNodePtr slab = app.Path("Slabs.sample");
  ASSERT_TRUE(app.m_Database.LoadFile("data/slabs/sample", slab));
  app.m_Database.SetFileSystem(nullptr);

  const char* const order[] = {"tiles", "locators", "triggers", "lights", "effects"};
  ASSERT_EQ(slab.GetChildCount(), 5u);
  for (u32 i = 0; i < 5; ++i) EXPECT_EQ(slab.GetChild(i).GetName(), String(order[i]));

  const CDBNodePtr tiles = slab.ResolveChild("tiles");
  EXPECT_EQ(tiles->GetInt("version", 0), 2);
  CDBBlob* blob = KindCast<CDBBlob>(tiles.ResolveChild("data").GetNode());
  ASSERT_NE(blob, nullptr);
  ASSERT_EQ(blob->m_Payload.GetLength(), 6408u);
  const u8* bytes = blob->m_Payload.GetData();
  const u8 header[8] = {0x7a, 0xda, 0x0b, 0xb1, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(bytes, header, 8), 0);
  // Record (i, j) at 8 + 16 (20 i + j): {i, j, floor, occupant, +z edge,
  // +x edge, surface, occupant surface, +z code, +x code, flags}.
  const struct {
    u32 i, j;
    u16 floor, occupant, edgeZ, edgeX;
    u8 surface, occupantCode, edgeZCode, edgeXCode;
    u32 flags;
  } records[] = {
      {3, 5, 0xFE80, 128, 32512, 512, 77, 5, 4, 3, 1},  // -1.5, 0.5, 127 and 2 units
      {19, 0, 256, 0, 0, 320, 3, 0, 0, 9, 0},           // 1.25 units on the local +x edge
      {0, 19, 128, 0, 0xFF00, 0, 1, 0, 1, 0, 1},        // -1 unit on the local +z edge
      {0, 12, 0, 768, 0, 0, 0, 2, 0, 0, 0},             // a wall: occupant 3 units
      {10, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0},              // the gap in it
  };
  for (const auto& r : records) {
    const u32 at = 8 + 16 * (20 * r.i + r.j);
    EXPECT_EQ(U16At(bytes, at), r.floor) << r.i << "," << r.j;
    EXPECT_EQ(U16At(bytes, at + 2), r.occupant) << r.i << "," << r.j;
    EXPECT_EQ(U16At(bytes, at + 4), r.edgeZ) << r.i << "," << r.j;
    EXPECT_EQ(U16At(bytes, at + 6), r.edgeX) << r.i << "," << r.j;
    const u8 codes[4] = {r.surface, r.occupantCode, r.edgeZCode, r.edgeXCode};
    EXPECT_EQ(std::memcmp(bytes + at + 8, codes, 4), 0) << r.i << "," << r.j;
    EXPECT_EQ(U32At(bytes, at + 12), r.flags) << r.i << "," << r.j;
  }

  const CDBNodePtr checkpoint = slab.ResolveChild("locators").ResolveChild("checkpoint");
  const CDBGameLocator* locator = KindCast<CDBGameLocator>(checkpoint.GetNode());
  ASSERT_NE(locator, nullptr);
  EXPECT_EQ(locator->m_uPositionKey, 0x80098009u);
  EXPECT_EQ(slab.ResolveChild("locators").GetChildCount(), 2u);
  EXPECT_EQ(slab.ResolveChild("triggers").ResolveChild("doorway").GetChildCount(), 2u);
  EXPECT_TRUE(slab.ResolveChild("lights").ResolveChild("lamp"));
  EXPECT_TRUE(slab.ResolveChild("effects").ResolveChild("sparks"));
}

TEST(SlabBuildTest, BadSlabFoldersAreRefused) {
  std::string rows;
  for (int j = 0; j < 20; ++j) rows += "....................\n";
  const struct {
    const char* what;
    std::string map;
    std::string text;
  } cases[] = {
      {"a character outside the legend", "legend\n. floor=0\nmap\nx" + rows.substr(1), ""},
      {"19 rows", "legend\n. floor=0\nmap\n" + rows.substr(21), ""},
      {"a row of 21", "legend\n. floor=0\nmap\n." + rows, ""},
      {"a height past 127 units", "legend\n. floor=128\nmap\n" + rows, ""},
      {"an unknown key", "legend\n. colour=1\nmap\n" + rows, ""},
      {"a list that is not a slab's", "legend\n. floor=0\nmap\n" + rows, "doors\n{\n}\n"},
  };
  // One run over every folder: the tool goes on after a refused folder, so
  // each must be refused on its own account and leave no file.
  ScratchDir dir;
  std::string folders;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const fs::path folder = dir.GetPath() / ("bad" + std::to_string(i));
    fs::create_directories(folder);
    std::ofstream(folder / "tiles.map") << cases[i].map;
    std::ofstream(folder / "slab.hxx") << cases[i].text;
    folders += " '" + folder.string() + "'";
  }
  const fs::path out = dir.GetPath() / "out";
  fs::create_directories(out);
  const ProgramRun run = RunProgram(Slabbuild("-o '" + out.string() + "'" + folders + " > /dev/null"));
  EXPECT_EQ(run.status, 1) << run;
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_FALSE(fs::exists(out / ("bad" + std::to_string(i)))) << cases[i].what;
  }
  EXPECT_TRUE(fs::is_empty(out));
}

TEST(SlabBuildTest, ASharedSourceBuildsAsTheSlabsOwnText) {
  ScratchDir dir;
  const fs::path sample = kData + "/slab_src/sample";
  const fs::path own = dir.GetPath() / "own" / "sample";
  const fs::path shared = dir.GetPath() / "shared" / "sample";
  for (const fs::path& folder : {own, shared}) {
    fs::create_directories(folder);
    fs::copy_file(sample / "tiles.map", folder / "tiles.map");
  }
  fs::copy_file(sample / "slab.hxx", own / "slab.hxx");
  fs::copy_file(sample / "slab.hxx", dir.GetPath() / "kit.hxx");
  std::ofstream(shared / "slab.use") << "../../kit.hxx\n";
  for (const char* out : {"out_own", "out_shared"}) fs::create_directories(dir.GetPath() / out);
  RunTool(Slabbuild("-o '" + (dir.GetPath() / "out_own").string() + "' '" + own.string() + "' > /dev/null"));
  RunTool(Slabbuild("-o '" + (dir.GetPath() / "out_shared").string() + "' '" + shared.string() + "' > /dev/null"));
  const std::string built = ReadBytes(dir.GetPath() / "out_own" / "sample");
  EXPECT_GT(built.size(), 6408u);
  EXPECT_EQ(ReadBytes(dir.GetPath() / "out_shared" / "sample"), built);

  // Both files, neither, or a use that names nothing: refused, no file.
  const struct {
    const char* what;
    bool own;
    const char* use;
  } bad[] = {{"both", true, "../../kit.hxx"}, {"neither", false, nullptr}, {"a missing file", false, "missing.hxx"}};
  for (const auto& c : bad) {
    const fs::path folder = dir.GetPath() / "bad" / "slab";
    fs::remove_all(dir.GetPath() / "bad");
    fs::create_directories(folder);
    fs::copy_file(sample / "tiles.map", folder / "tiles.map");
    if (c.own) fs::copy_file(sample / "slab.hxx", folder / "slab.hxx");
    if (c.use) std::ofstream(folder / "slab.use") << c.use << "\n";
    const fs::path out = dir.GetPath() / "bad" / "out";
    fs::create_directories(out);
    const ProgramRun run = RunProgram(Slabbuild("-o '" + out.string() + "' '" + folder.string() + "' > /dev/null"));
    EXPECT_EQ(run.status, 1) << c.what << run;
    EXPECT_TRUE(fs::is_empty(out)) << c.what;
  }
}

}  // namespace
}  // namespace vost::test
