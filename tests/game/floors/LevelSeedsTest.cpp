// The level generator over many seeds of the tests' catalogue
// (data/levelgen), whose slabs and chapters the game's content never moves:
// the floors of four (chapter, floor) pairs of difficulty index 0, 14, 42
// and 100 keep the layout's promises and the catalogue's rules, and
// tools/levelgen prints exactly what the independent model
// (levelgen_model.py) prints, creature mix and floors, with a committed
// SHA-256. The test takes seeds
// 0..999; levelgen_seeds.sh checks all 10,000 by hand.

#include "../../foundation/ExternalTool.h"
#include "../gameworld/InstanceTestSupport.h"
#include "files/FileDevice.h"
#include "floors/FloorDifficulty.h"
#include "floors/LevelGenerator.h"
#include "foundation/Sha256.h"
#include "progress/CurrentGame.h"

#include <bit>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace vost::test {
namespace {

const std::string kData = VOST_SOURCE_DIR "/tests/game/floors/data";
constexpr u32 kSeeds = 1000;

struct SPair {
  const char* chapter;
  i32 floor;
  i32 d;
};
const SPair kPairs[] = {{"ch_d0", 0, 0}, {"ch_d0", 14, 14}, {"ch_d40", 2, 42}, {"ch_d90", 10, 100}};

/// The application with one of the tests' catalogues as its database.
class CCatalogueApp : public CInstanceTestApp {
 public:
  explicit CCatalogueApp(const char* folder) : m_Device(kData.c_str(), nullptr) {
    m_Database.SetFileSystem(&m_Device);
    EXPECT_TRUE(m_Database.LoadDatabase(folder));
    m_Database.SetFileSystem(nullptr);
    m_spDifficulty = CFloorDifficulty::Create();
    m_spGenerator = CLevelGenerator::Create(GetDBManager());
  }
  /// Generates the floor of `chapter` and `floor` from `seed`.
  bool Generate(const char* chapter, i32 floor, u32 seed) {
    EXPECT_TRUE(IsChapter(String(chapter)));
    const SFloorRequest request{String(chapter), floor, seed};
    m_spDifficulty->Recompute(request);
    return m_spGenerator->Generate(*m_spDifficulty, request);
  }

  CFileDevice m_Device;
  TSmartPtr<CFloorDifficulty> m_spDifficulty;
  TSmartPtr<CLevelGenerator> m_spGenerator;
};

/// Whether (type, rotation) is what the links allow: fixed rotations for
/// dead ends, turns and splits, either of two for straights, any for crosses.
bool ShapeFits(u32 links, i32 type, i32 rotation) {
  const i32 count = std::popcount(links);
  switch (type) {
    case CLevelGenerator::SlabNothing:
      return links == 0 && rotation == 0;
    case CLevelGenerator::SlabDeadEnd:
      return count == 1 && links == 1u << rotation;
    case CLevelGenerator::SlabTurn: {
      const u32 turns[4] = {3, 6, 12, 9};
      return links == turns[rotation & 3];
    }
    case CLevelGenerator::SlabStraight:
      return (links == 5 && (rotation == 0 || rotation == 2)) || (links == 10 && (rotation == 1 || rotation == 3));
    case CLevelGenerator::SlabSplit:
      return count == 3 && (links & (1u << rotation)) == 0;
    case CLevelGenerator::SlabCross:
      return links == 15 && rotation < 4;
    default:
      return false;
  }
}

std::string SlabName(const CLevelGenerator& g, i32 x, i32 y) {
  const std::string path = g.GetPlacement(x, y).m_sPath.GetCStr();
  return path.empty() ? path : path.substr(std::string("/game.slabs.").size());
}

/// The layout's promises and the catalogue's rules for one floor.
void ExpectSoundFloor(const CLevelGenerator& g, const SPair& pair, i32 objectives, u32 seed) {
  SCOPED_TRACE(std::string(pair.chapter) + " floor " + std::to_string(pair.floor) + " seed " + std::to_string(seed));
  const i32 w = g.GetWidth();
  const i32 h = g.GetHeight();
  const i32 ex = CLevelGenerator::PackedX(g.GetEntryCell());
  const i32 ey = CLevelGenerator::PackedY(g.GetEntryCell());
  const i32 xx = CLevelGenerator::PackedX(g.GetExitCell());
  const i32 xy = CLevelGenerator::PackedY(g.GetExitCell());
  EXPECT_TRUE((ex == 0 && xx == w - 1) || (ex == w - 1 && xx == 0) || (ey == 0 && xy == h - 1) ||
              (ey == h - 1 && xy == 0));
  EXPECT_NE(g.GetEntryCell(), g.GetExitCell());
  std::set<u32> candidates(g.GetCandidates().begin(), g.GetCandidates().end());
  const i32 stepX[4] = {0, 1, 0, -1};
  const i32 stepY[4] = {-1, 0, 1, 0};
  i32 cells = 0;
  i32 objectiveCells = 0;
  std::vector<std::string> turns;
  for (i32 x = 0; x < w; ++x) {
    for (i32 y = 0; y < h; ++y) {
      const u32 value = g.GetLayoutCell(x, y);
      const u32 links = value & 0xF;
      cells += value != 0 ? 1 : 0;
      for (i32 d = 0; d < 4; ++d) {
        if (!(links & (1u << d))) continue;
        const i32 nx = x + stepX[d];
        const i32 ny = y + stepY[d];
        ASSERT_TRUE(nx >= 0 && ny >= 0 && nx < w && ny < h) << x << "," << y;
        EXPECT_TRUE(g.GetLayoutCell(nx, ny) & (1u << ((d + 2) % 4))) << x << "," << y;
      }
      if ((value & 0xF00) == CLevelGenerator::SpecialObjective) {
        ++objectiveCells;
        EXPECT_TRUE(candidates.count(CLevelGenerator::Pack(x, y))) << x << "," << y;
      }
      const u32 slab = g.GetSlabCell(x, y);
      const i32 type = static_cast<i32>(slab & 0xF);
      const i32 rotation = static_cast<i32>((slab >> 4) & 0xF);
      EXPECT_EQ(slab, (value & 0xF00) + static_cast<u32>(rotation * 16 + type)) << x << "," << y;
      EXPECT_TRUE(ShapeFits(links, type, rotation)) << x << "," << y;
      const std::string name = SlabName(g, x, y);
      EXPECT_NE(name, "void_cross");
      EXPECT_NE(name, "odd_shape");
      if (std::string(pair.chapter) != "ch_d40") {
        EXPECT_NE(name, "second_only_straight");
      }
      if ((value & 0xF00) == CLevelGenerator::SpecialEntry) {
        EXPECT_EQ(name, pair.d % 2 ? "lift_entry_b" : "lift_entry_a");
      }
      if ((value & 0xF00) == 0 && type == CLevelGenerator::SlabTurn) turns.push_back(name);
    }
  }
  EXPECT_EQ(cells, g.GetCellCount());
  EXPECT_GE(cells, g.GetTargetCount());
  EXPECT_EQ(objectiveCells, objectives);
  EXPECT_FALSE(candidates.count(g.GetEntryCell()));
  EXPECT_FALSE(candidates.count(g.GetExitCell()));
  // The three ordinary turns are each used once before any repeats.
  for (size_t start = 0; start + 3 <= turns.size(); start += 3) {
    EXPECT_EQ(
        std::set<std::string>(turns.begin() + static_cast<long>(start), turns.begin() + static_cast<long>(start) + 3)
            .size(),
        3u);
  }
}

TEST(LevelSeedsTest, EveryFloorKeepsTheLayoutsPromises) {
  CCatalogueApp app("levelgen");
  bool secondChapterSlab = false;
  for (const SPair& pair : kPairs) {
    for (u32 seed = 0; seed < kSeeds; ++seed) {
      ASSERT_TRUE(app.Generate(pair.chapter, pair.floor, seed)) << pair.chapter << " seed " << seed;
      ASSERT_EQ(app.m_spDifficulty->GetDifficultyIndex(), pair.d);
      ExpectSoundFloor(*app.m_spGenerator, pair, app.m_spDifficulty->GetObjectiveCount(), seed);
      for (i32 x = 0; x < app.m_spGenerator->GetWidth(); ++x) {
        for (i32 y = 0; y < app.m_spGenerator->GetHeight(); ++y)
          secondChapterSlab = secondChapterSlab || SlabName(*app.m_spGenerator, x, y) == "second_only_straight";
      }
      if (HasFailure()) return;
    }
  }
  // The slab of the second chapter alone does come up there.
  EXPECT_TRUE(secondChapterSlab);
}

TEST(LevelSeedsTest, ObjectivesForTheLastFloorOnlyFailOtherFloorsAtOnce) {
  CCatalogueApp app("final_only");
  EXPECT_FALSE(app.Generate("ch_final", 0, 7));
  EXPECT_EQ(app.m_spGenerator->GetAttemptCount(), 0);
  EXPECT_FALSE(app.m_spGenerator->HasLayout());
  // The chapter's last floor has them.
  EXPECT_TRUE(app.Generate("ch_final", 4, 7));
  EXPECT_TRUE(app.m_spGenerator->HasLayout());
}

std::string Hex(const u8* digest, u32 size) {
  std::string text;
  char pair[3];
  for (u32 i = 0; i < size; ++i) {
    std::snprintf(pair, sizeof pair, "%02x", digest[i]);
    text += pair;
  }
  return text;
}

/// The committed hash of the pairs' output over `seeds`.
std::string CommittedHash(const std::string& seeds) {
  std::ifstream in(kData + "/levelgen/levelgen.sha256");
  std::string hash;
  std::string range;
  while (in >> hash >> range) {
    if (range == seeds) return hash;
  }
  return std::string();
}

/// levelgen's floors of `chapter` and `floor` over `seeds` from the
/// catalogue in `folder`, checked against the model's; empty on a mismatch.
std::string ToolAgreesWithModel(const char* folder, const char* chapter, i32 floor, const std::string& seeds) {
  const std::string where =
      std::string(" --chapter ") + chapter + " --floor " + std::to_string(floor) + " --seeds " + seeds;
  const std::string tool = RunTool("cd '" + kData + "' && '" VOST_LEVELGEN "' --db " + folder + where);
  const std::string model =
      RunTool("'" VOST_REFERENCE_PYTHON "' '" VOST_SOURCE_DIR "/tests/game/floors/levelgen_model.py' '" + kData + "/" +
              folder + "/catalogue.hxx'" + where);
  EXPECT_EQ(tool, model) << folder << " " << chapter << " floor " << floor;
  return tool == model ? tool : std::string();
}

TEST(LevelSeedsTest, LevelgenPrintsTheModelsFloors) {
  const std::string seeds = "0-" + std::to_string(kSeeds - 1);
  std::string printed;
  for (const SPair& pair : kPairs) printed += ToolAgreesWithModel("levelgen", pair.chapter, pair.floor, seeds);
  CSha256 sha;
  sha.Update(printed.data(), printed.size());
  u8 digest[CSha256::kDigestSize];
  sha.Final(digest);
  EXPECT_EQ(Hex(digest, CSha256::kDigestSize), CommittedHash(seeds));
}

TEST(LevelSeedsTest, LevelgenReadsAnAbsoluteDatabasePath) {
  const std::string where = " --chapter ch_short --floor 3 --seeds 0-4";
  const std::string relative = RunTool("cd '" + kData + "' && '" VOST_LEVELGEN "' --db levelgen" + where);
  const std::string absolute = RunTool("cd / && '" VOST_LEVELGEN "' --db '" + kData + "/levelgen'" + where);
  EXPECT_NE(relative.find("seed 4 "), std::string::npos) << relative;
  EXPECT_EQ(absolute, relative);
}

TEST(LevelSeedsTest, LevelgenAgreesWithTheModelOnLastFloorsAndFailures) {
  // A chapter's last floor (one objective more, the last floor's objective
  // slab alone), the short chapter of shaft 3, and the catalogue whose
  // objectives serve only the last floor, on another floor and on it.
  EXPECT_FALSE(ToolAgreesWithModel("levelgen", "ch_d0", 19, "0-99").empty());
  EXPECT_FALSE(ToolAgreesWithModel("levelgen", "ch_short", 3, "0-99").empty());
  EXPECT_NE(ToolAgreesWithModel("final_only", "ch_final", 0, "0-9").find("seed 9 failed attempts 0"),
            std::string::npos);
  EXPECT_FALSE(ToolAgreesWithModel("final_only", "ch_final", 4, "0-99").empty());
}

}  // namespace
}  // namespace vost::test
