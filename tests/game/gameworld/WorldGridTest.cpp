// The world grid: cell keys and chunks, edges and their owning cells, slab
// tile data in the four placements checked cell by cell against the
// independent writer's expectation (data/make_tiles.py), refused and short
// data, the face invalidation of writes, and the grid's extent.

#include "../../foundation/ExternalTool.h"
#include "TileFixtures.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <utility>
#include <vector>

namespace vost::test {
namespace {

TEST(WorldGridKeyTest, PointsGiveTheirCellKeyChunkAndIndex) {
  struct SCase {
    float x, z;
    i32 cellX, cellZ;
    u32 low, high, chunk, index;
  };
  const SCase cases[] = {
      {-0.5f, 3.2f, -1, 3, 32766, 32770, 0x8007FF, 46},
      {0.5f, 0.5f, 0, 0, 32767, 32767, 0x7FF7FF, 255},
      {-32766.5f, -32766.5f, -32767, -32767, 0, 0, 0, 0},
      {32768.5f, 32768.5f, 32768, 32768, 65535, 65535, 0xFFFFFF, 255},
      // x 32769 wraps round to -32767.
      {32769.2f, 0.5f, -32767, 0, 0, 32767, 0x7FF000, 240},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.z);
    const u32 key = CWorldGrid::KeyFromPoint(c.x, c.z);
    EXPECT_EQ(CWorldGrid::CellX(key), c.cellX);
    EXPECT_EQ(CWorldGrid::CellZ(key), c.cellZ);
    EXPECT_EQ(key & 0xFFFFu, c.low);
    EXPECT_EQ(key >> 16, c.high);
    EXPECT_EQ(key, CWorldGrid::MakeKey(c.cellX, c.cellZ));
    EXPECT_EQ(CWorldGrid::ChunkKey(key), c.chunk);
    EXPECT_EQ(CWorldGrid::ChunkIndex(key), c.index);
  }
  EXPECT_EQ(CWorldGrid::StepKey(CWorldGrid::MakeKey(32768, -32767), 1, -1), CWorldGrid::MakeKey(-32767, 32768));
  EXPECT_EQ(CWorldGrid::KeyFromPoint(NAN, INFINITY), CWorldGrid::MakeKey(0, 0));
  EXPECT_EQ(CWorldGrid::KeyFromPoint(-3.0e38f, 1.0e20f), CWorldGrid::KeyFromPoint(0, 0));
}

// The key half as it was worked out before the integer path: floor and fmod
// in doubles, kept here as the reference.
u32 KeyHalfInDoubles(float c) {
  if (!std::isfinite(c)) c = 0;
  const double wrapped = std::fmod(std::floor(static_cast<double>(c)), 65536.0) + 32767.0;
  return static_cast<u32>(static_cast<i64>(wrapped) + 65536) & 0xFFFFu;
}

TEST(WorldGridKeyTest, KeyHalvesInIntegersAreTheHalvesInDoubles) {
  std::vector<float> values = {0.0f,          -0.0f,          1e-45f,         -1e-45f,       0.5f,
                               -0.5f,         0.999999f,      -0.999999f,     1.0f,          -1.0f,
                               32766.5f,      32767.0f,       32767.5f,       32768.0f,      -32767.0f,
                               -32767.5f,     -32768.0f,      65535.5f,       65536.0f,      -65536.0f,
                               -65536.5f,     8388607.5f,     -8388607.5f,    16777216.0f,   -16777216.0f,
                               16777218.0f,   2147483520.0f,  -2147483520.0f, 2147483648.0f, -2147483648.0f,
                               2147483904.0f, -2147483904.0f, 5.0e11f,        -5.0e11f,      3.4e38f,
                               -3.4e38f,      INFINITY,       -INFINITY,      NAN,           -NAN};
  // Around every integer a float can step across near the origin and the
  // wrap, the neighbouring floats on either side.
  for (const float base : {0.0f, 1.0f, 100.0f, 32767.0f, 32768.0f, 65536.0f, 1048576.0f}) {
    for (const float sign : {1.0f, -1.0f}) {
      float v = sign * base;
      for (int n = 0; n < 3; ++n) v = std::nextafter(v, -INFINITY);
      for (int n = 0; n < 7; ++n, v = std::nextafter(v, INFINITY)) values.push_back(v);
    }
  }
  // And a spread of every exponent, both signs.
  std::mt19937 random(132);
  for (int n = 0; n < 200000; ++n) {
    const u32 bits = static_cast<u32>(random());
    float v;
    std::memcpy(&v, &bits, sizeof v);
    values.push_back(v);
  }
  for (const float v : values) {
    ASSERT_EQ(CWorldGrid::KeyHalf(v), KeyHalfInDoubles(v)) << v;
    ASSERT_EQ(CWorldGrid::KeyFromPoint(v, -v), KeyHalfInDoubles(-v) << 16 | KeyHalfInDoubles(v)) << v;
  }
}

TEST(WorldGridKeyTest, ALookupFindsTheCellTheChunkMapHolds) {
  // Chunks made one by one: near the origin, across the keys' wrap in x and
  // in z (the index's box then spans the whole key range), and far enough
  // apart that the box is too large for an index and the map answers.
  CWorldGrid grid;
  const std::pair<i32, i32> made[] = {{0, 0},     {5, -3},     {40, 17},     {-20, -33},      {32768, 4},   {-32767, 4},
                                      {3, 32768}, {3, -32767}, {-1000, 900}, {20000, -20000}, {-123, 4567}, {77, 78}};
  std::vector<u32> probes;
  for (const auto& [x, z] : made) {
    for (i32 dz = -17; dz <= 17; dz += 17) {
      for (i32 dx = -17; dx <= 17; dx += 17) probes.push_back(CWorldGrid::MakeKey(x + dx, z + dz));
    }
    probes.push_back(CWorldGrid::MakeKey(x + 1, z + 2));
  }
  for (const auto& [x, z] : made) {
    SCOPED_TRACE(testing::Message() << "made " << x << ", " << z);
    ASSERT_NE(grid.GetCell(CWorldGrid::MakeKey(x, z)), nullptr);
    for (const u32 key : probes) {
      const CWorldGrid::SGridChunk* chunk = grid.FindChunk(CWorldGrid::ChunkKey(key));
      const CWorldGrid::SGridCell* cell = &grid.FindCell(key);
      if (chunk) {
        ASSERT_EQ(cell, &chunk->m_aCells[CWorldGrid::ChunkIndex(key)]) << std::hex << key;
        ASSERT_EQ(grid.GetCachedChunk(), chunk);
        ASSERT_EQ(grid.FindCellToWrite(key), cell);
      } else {
        ASSERT_EQ(cell, &grid.FindCell(CWorldGrid::MakeKey(-30000, -30000))) << std::hex << key;
        ASSERT_EQ(grid.FindCellToWrite(key), nullptr);
      }
    }
  }
  grid.Clear();
  EXPECT_EQ(grid.FindCellToWrite(CWorldGrid::MakeKey(0, 0)), nullptr);
  ASSERT_NE(grid.GetCell(CWorldGrid::MakeKey(9, 9)), nullptr);
  EXPECT_EQ(grid.FindCellToWrite(CWorldGrid::MakeKey(9, 9)), grid.GetCell(CWorldGrid::MakeKey(9, 9)));
}

TEST(WorldGridKeyTest, ACellPositionIsTheCentreAtTheFloorAndWhatStandsOnIt) {
  CWorldGrid grid;
  const u32 key = CWorldGrid::KeyFromPoint(-3.2f, 5.9f);
  CWorldGrid::SGridCell& cell = *grid.GetCell(key);
  cell.m_iFloor = 384;
  cell.m_iOccupantHeight = -64;
  EXPECT_EQ(grid.GetCellPosition(key), (Vec3{-3.5f, 1.25f, 5.5f}));
  // A cell of another chunk moves the one-chunk cache; a second look-up in
  // the first chunk takes it back without making anything.
  const u32 far = CWorldGrid::MakeKey(40, -40);
  const CWorldGrid::SGridCell& none = grid.FindCell(far);
  EXPECT_EQ(grid.GetCellPosition(far), (Vec3{40.5f, (none.m_iFloor + none.m_iOccupantHeight) / 256.0f, -39.5f}));
  EXPECT_EQ(grid.FindChunk(CWorldGrid::ChunkKey(far)), nullptr);
  EXPECT_EQ(grid.GetCellPosition(CWorldGrid::StepKey(key, 1, 0)), (Vec3{-2.5f, 0.0f, 5.5f}));
  EXPECT_EQ(grid.GetCachedChunk(), grid.FindChunk(CWorldGrid::ChunkKey(key)));
  EXPECT_EQ(grid.GetChunkKeys().GetCount(), 1u);
}

TEST(WorldGridEdgeTest, EachDirectionWritesTheCellThatOwnsTheEdge) {
  struct SCase {
    CWorldGrid::SStep direction;
    i32 ownerX, ownerZ;
    bool xEdge;
  };
  const SCase cases[] = {{{-1, 0}, 4, 7, true}, {{0, -1}, 5, 6, false}, {{1, 0}, 5, 7, true}, {{0, 1}, 5, 7, false}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.direction.m_iX << ", " << c.direction.m_iZ);
    CWorldGrid grid;
    const u32 key = CWorldGrid::MakeKey(5, 7);
    grid.SetEdge(key, c.direction, true, true, 3, 2.0f);
    const CWorldGrid::SGridCell& owner = grid.FindCell(CWorldGrid::MakeKey(c.ownerX, c.ownerZ));
    EXPECT_EQ(c.xEdge ? owner.m_iEdgeX : owner.m_iEdgeZ, 512);
    EXPECT_EQ(c.xEdge ? owner.m_uEdgeXCode : owner.m_uEdgeZCode, 3);
    EXPECT_EQ(c.xEdge ? owner.m_iEdgeZ : owner.m_iEdgeX, 0);
    EXPECT_FLOAT_EQ(grid.GetEdgeHeight(key, c.direction), 2.0f);
    // Only the height, then only the code.
    grid.SetEdge(key, c.direction, true, false, 9, 1.0f);
    grid.SetEdge(key, c.direction, false, true, 4, 9.0f);
    EXPECT_EQ(c.xEdge ? owner.m_iEdgeX : owner.m_iEdgeZ, 256);
    EXPECT_EQ(c.xEdge ? owner.m_uEdgeXCode : owner.m_uEdgeZCode, 4);
  }
  CWorldGrid grid;
  grid.SetEdge(CWorldGrid::MakeKey(5, 7), {1, 1}, true, true, 3, 2.0f);
  EXPECT_TRUE(grid.GetChunkKeys().IsEmpty());
  EXPECT_EQ(grid.GetEdgeHeight(CWorldGrid::MakeKey(5, 7), {1, 1}), 0.0f);
}

TEST(WorldGridEdgeTest, HeightsAreClampedAndCut) {
  const std::pair<float, i16> cases[] = {{2.0f, 512}, {127.0f, 32512},   {200.0f, 32512}, {-200.0f, -32768},
                                         {1.5f, 384}, {126.999f, 32511}, {-0.7f, -179},   {NAN, 0}};
  CWorldGrid grid;
  const u32 key = CWorldGrid::MakeKey(0, 0);
  for (const auto& [height, stored] : cases) {
    grid.SetEdge(key, {1, 0}, true, false, 0, height);
    EXPECT_EQ(grid.FindCell(key).m_iEdgeX, stored) << height;
  }
}

class WorldGridTilesTest : public ::testing::Test, public STileDatabase {};

TEST_F(WorldGridTilesTest, EachPlacementWritesTheCellsTheWriterExpects) {
  const CDBNodePtr tiles = MakeTiles(TileFixture("slab.tiles"));
  // Local tile (3, 5), the only one with a gorran occupant, in world terms.
  const std::pair<i32, i32> tile35[] = {{43, 65}, {54, 63}, {56, 74}, {45, 76}};
  for (u32 rotation = 0; rotation < 4; ++rotation) {
    SCOPED_TRACE(rotation);
    CWorldGrid grid;
    ReadPlaced(grid, tiles, kPlacements[rotation]);
    EXPECT_EQ(DumpCells(grid), TileFixture("rot" + std::to_string(rotation) + ".cells"));
    const CWorldGrid::SGridCell& cell =
        grid.FindCell(CWorldGrid::MakeKey(tile35[rotation].first, tile35[rotation].second));
    EXPECT_EQ(cell.m_uOccupantSurface, 88);
    EXPECT_EQ(cell.m_iOccupantHeight, 384);
    EXPECT_TRUE(IsEmptyCell(grid.FindCell(CWorldGrid::MakeKey(0, 0))));
  }
}

TEST_F(WorldGridTilesTest, ATurnedSlabsEdgesLandOnTheCellsThatOwnThem) {
  const CDBNodePtr tiles = MakeTiles(TileFixture("slab.tiles"));
  // Rotation 2 (x axis (-1, 0)): local tile (3, 5) is cell (56, 74); its
  // local +x edge of 512 is the +x edge of (55, 74).
  CWorldGrid grid;
  ReadPlaced(grid, tiles, kPlacements[2]);
  const u32 key = CWorldGrid::MakeKey(56, 74);
  EXPECT_EQ(grid.FindCell(key).m_iEdgeX, 0);
  EXPECT_EQ(grid.FindCell(CWorldGrid::MakeKey(55, 74)).m_iEdgeX, 512);
  EXPECT_FLOAT_EQ(grid.GetEdgeHeight(key, {-1, 0}), 2.0f);
  // Local tile (0, 0) has a +x edge of 32767, stored as 127 units.
  CWorldGrid straight;
  ReadPlaced(straight, tiles, kPlacements[0]);
  EXPECT_EQ(straight.FindCell(CWorldGrid::MakeKey(40, 60)).m_iEdgeX, 32512);
}

TEST_F(WorldGridTilesTest, RefusedDataWritesNothingAndEmptiesTheDefaultCell) {
  for (const char* name : {"version1.tiles", "tag.tiles", "chunkversion.tiles"}) {
    SCOPED_TRACE(name);
    CWorldGrid grid;
    // A faulty writer that reached the shared default cell.
    auto& shared = const_cast<CWorldGrid::SGridCell&>(grid.FindCell(CWorldGrid::MakeKey(3, 3)));
    shared.m_iFloor = 99;
    shared.m_uSurface = 2;
    ReadPlaced(grid, MakeTiles(TileFixture(name)), kPlacements[0]);
    EXPECT_TRUE(grid.GetChunkKeys().IsEmpty());
    EXPECT_TRUE(IsEmptyCell(grid.FindCell(CWorldGrid::MakeKey(3, 3))));
  }
  // No node, or no blob: nothing either.
  CWorldGrid grid;
  grid.ReadTiles(CDBNodePtr(), CWorldGrid::MakeKey(0, 0), 20, {1, 0}, {0, 1});
  CDBNodePtr bare = db.GetRoot().GetOrAddChild("bare");
  bare->SetI32("version", 2);
  grid.ReadTiles(bare, CWorldGrid::MakeKey(0, 0), 20, {1, 0}, {0, 1});
  EXPECT_TRUE(grid.GetChunkKeys().IsEmpty());
}

TEST_F(WorldGridTilesTest, AShortBlobStopsAtItsFirstIncompleteRecord) {
  CWorldGrid grid;
  ReadPlaced(grid, MakeTiles(TileFixture("short.tiles")), kPlacements[0]);
  const std::string cells = DumpCells(grid);
  EXPECT_EQ(cells, TileFixture("short.cells"));
  // i = 0 with j = 0 to 19, then i = 1 with j = 0 to 4.
  EXPECT_EQ(std::count(cells.begin(), cells.end(), '\n'), 25);
  EXPECT_FALSE(IsEmptyCell(grid.FindCell(CWorldGrid::MakeKey(41, 64))));
  EXPECT_TRUE(IsEmptyCell(grid.FindCell(CWorldGrid::MakeKey(41, 65))));

  // Each cell is fetched before its record is read: cut after the first
  // column, the slab at x = 48 still makes the chunk of (49, 60), where the
  // second column starts, and leaves it empty.
  const std::string whole = TileFixture("slab.tiles");
  CWorldGrid column;
  column.ReadTiles(MakeTiles(whole.substr(0, 4 + 8 + 16 * 20 + 7)), CWorldGrid::MakeKey(48, 60), 20, {1, 0}, {0, 1});
  EXPECT_EQ(column.GetChunkKeys().GetCount(), 3u);
  EXPECT_NE(column.FindChunk(CWorldGrid::ChunkKey(CWorldGrid::MakeKey(49, 60))), nullptr);
  EXPECT_TRUE(IsEmptyCell(column.FindCell(CWorldGrid::MakeKey(49, 60))));
  EXPECT_FALSE(IsEmptyCell(column.FindCell(CWorldGrid::MakeKey(48, 79))));
}

TEST(WorldGridFixtureTest, TheCommittedFixturesAreWhatTheScriptWrites) {
  ScratchDir dir;
  RunTool("/usr/bin/python3 " + kTileDataDir + "/make_tiles.py " + dir.GetPath().string());
  u32 files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.GetPath())) {
    const std::string name = entry.path().filename().string();
    const std::string written = ReadTileFile(entry.path().string());
    EXPECT_EQ(written, TileFixture(name)) << name << " drifted: run make_tiles.py";
    // The fuzz target's corpus holds copies of the tile data.
    if (entry.path().extension() == ".tiles") {
      const std::string copy = std::string(VOST_SOURCE_DIR) + "/fuzz/corpus/SlabTiles/fixture-" + name;
      EXPECT_EQ(written, ReadTileFile(copy)) << copy << " differs from " << name;
    }
    ++files;
  }
  EXPECT_EQ(files, 11u);
}

TEST(WorldGridCellTest, WritesDropTheNeighboursFaceListsAndReadsCreateNothing) {
  CWorldGrid grid;
  const u32 key = CWorldGrid::MakeKey(10, 10);
  const u32 east = CWorldGrid::StepKey(key, 1, 0);
  ASSERT_NE(grid.GetCell(east), nullptr);
  EXPECT_EQ(grid.GetFaces(east, 0, 0).GetCount(), 1u);
  const CWorldGrid::SGridCell& neighbour = grid.FindCell(east);
  ASSERT_NE(neighbour.m_pFaces, nullptr);
  grid.FindCell(key);
  EXPECT_EQ(neighbour.m_pFaces->GetCount(), 1u);
  CWorldGrid::SGridCell* cell = grid.GetCell(key);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(neighbour.m_pFaces->GetCount(), 0u);
  CWorldGrid::SGridChunk* chunk = grid.FindChunk(CWorldGrid::ChunkKey(key));
  ASSERT_NE(chunk, nullptr);
  EXPECT_EQ(chunk->m_uFlags, CWorldGrid::SGridChunk::kWritten);
  EXPECT_EQ(grid.FindCellToWrite(key), cell);

  const u32 far = CWorldGrid::MakeKey(-500, 900);
  EXPECT_EQ(grid.FindCellToWrite(far), nullptr);
  EXPECT_EQ(&grid.FindCell(far), &grid.FindCell(CWorldGrid::MakeKey(600, -7)));
  EXPECT_EQ(grid.GetChunkKeys().GetCount(), 1u);
}

TEST_F(WorldGridTilesTest, EveryGroundWriterCountsAWriteAndNoReaderDoes) {
  // The route searches' step memo trusts its answers while the count stays,
  // so each way the grid hands out a cell's ground for writing counts.
  CWorldGrid grid;
  const u32 key = CWorldGrid::MakeKey(3, 4);
  ASSERT_NE(grid.GetCell(key), nullptr);
  const CDBNodePtr tiles = MakeTiles(TileFixture("slab.tiles"));
  const struct {
    const char* name;
    bool counts;
    std::function<void()> call;
  } cases[] = {
      {"GetCell", true, [&] { grid.GetCell(key); }},
      {"GetCell of a new chunk", true, [&] { grid.GetCell(CWorldGrid::MakeKey(-300, 70)); }},
      {"FindGroundToWrite", true, [&] { grid.FindGroundToWrite(key); }},
      {"FindGroundToWrite without a chunk", true, [&] { grid.FindGroundToWrite(CWorldGrid::MakeKey(900, 900)); }},
      {"SetEdge", true,
       [&] {
         grid.SetEdge(key, {-1, 0}, true, false, 0, 1.0f);
       }},
      {"ReadTiles", true, [&] { ReadPlaced(grid, tiles, kPlacements[1]); }},
      {"ReadTiles of no tiles (the default cell emptied)", true,
       [&] {
         grid.ReadTiles(tiles, key, 0, {1, 0}, {0, 1});
       }},
      {"Clear", true, [&] { grid.Clear(); }},
      {"FindCellToWrite (links only)", false, [&] { grid.FindCellToWrite(key); }},
      {"FindCell", false, [&] { grid.FindCell(key); }},
      {"GetFaces", false, [&] { grid.GetFaces(key, 1, 0); }},
      {"GetSimpleFaces", false, [&] { grid.GetSimpleFaces(key, 0, 1); }},
      {"GetEdgeHeight", false,
       [&] {
         grid.GetEdgeHeight(key, {1, 0});
       }},
      {"GetCellPosition", false, [&] { grid.GetCellPosition(key); }},
      {"UpdateBounds", false, [&] { grid.UpdateBounds(); }},
  };
  for (const auto& c : cases) {
    const u64 before = grid.GetGroundWrites();
    c.call();
    EXPECT_EQ(grid.GetGroundWrites() != before, c.counts) << c.name;
  }
}

TEST(WorldGridCellTest, TheBoundsCoverEveryChunk) {
  CWorldGrid grid;
  grid.UpdateBounds();
  EXPECT_EQ(grid.GetBounds().m_iWidth, 0);
  grid.GetCell(CWorldGrid::MakeKey(1, 1));
  grid.GetCell(CWorldGrid::MakeKey(17, 33));
  grid.UpdateBounds();
  const CWorldGrid::SBounds& bounds = grid.GetBounds();
  EXPECT_EQ(bounds.m_iX, 1);
  EXPECT_EQ(bounds.m_iZ, 1);
  EXPECT_EQ(bounds.m_iWidth, 32);
  EXPECT_EQ(bounds.m_iHeight, 48);
  // Without chunks the bounds stay.
  grid.Clear();
  grid.UpdateBounds();
  EXPECT_EQ(grid.GetBounds().m_iWidth, 32);
  EXPECT_EQ(grid.GetBounds().m_iHeight, 48);
}

}  // namespace
}  // namespace vost::test
