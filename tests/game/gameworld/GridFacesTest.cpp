// The grid's face lists: each kind of face on a fresh cell, the cached list
// and the uncached one, and the face ring's bounded storage: eviction,
// growth at the ring's end and a list that fills the ring.

#include "foundation/Memory.h"
#include "gameworld/WorldGrid.h"

#include <gtest/gtest.h>

#include <vector>

namespace vost {
namespace {

// Checks which faces a cell's list holds and where the list is stored. The grid tests write a cell
// or a neighbour near a key, ask GetFaces with the walk's signs, copy the answer with Faces and
// compare it field by field. An ordinary cell remembers its list through m_pFaces until the ring
// evicts it, an uncached surface is answered from the scratch list, and a missing cell is answered
// without creating a chunk. The ring tests call Take and Append directly with pointers of their
// own, which the ring sets to null on eviction.
constexpr i32 kX = 10;
constexpr i32 kZ = 20;
const u32 kKey = CWorldGrid::MakeKey(kX, kZ);
constexpr float kCx = kX + 0.5f;
constexpr float kCz = kZ + 0.5f;

// GetCell creates a missing cell, so a bare call to this is enough to make a fresh one. The result
// is dereferenced unchecked.
CWorldGrid::SGridCell& Cell(CWorldGrid& grid, i32 dx, i32 dz) {
  return *grid.GetCell(CWorldGrid::StepKey(kKey, dx, dz));
}

// Copies the faces out, because the list lives in storage the grid reuses and later calls may
// rewrite it.
std::vector<SGridFace> Faces(const SGridFaceList& list) {
  std::vector<SGridFace> faces;
  for (u32 i = 0; i < list.GetCount(); ++i) faces.push_back(list.GetFace(i));
  return faces;
}

// For an upward face, half A runs along x and half B along z. A wall has B upward and A along the
// border it stands on. The cell key and the surface are not compared here, so callers check them
// where they matter.
void ExpectFace(const SGridFace& face, u32 flags, Vec3 centre, float halfA, float halfB, u32 orientation) {
  EXPECT_EQ(face.m_uFlags, flags);
  EXPECT_FLOAT_EQ(face.m_vCentre.x, centre.x);
  EXPECT_FLOAT_EQ(face.m_vCentre.y, centre.y);
  EXPECT_FLOAT_EQ(face.m_vCentre.z, centre.z);
  EXPECT_FLOAT_EQ(face.m_fHalfA, halfA);
  EXPECT_FLOAT_EQ(face.m_fHalfB, halfB);
  EXPECT_EQ(face.m_uOrientation, orientation);
}

TEST(GridFacesTest, FloorsWallsAndLedges) {
  {
    CWorldGrid grid;
    Cell(grid, 0, 0).m_uSurface = 3;
    const std::vector<SGridFace> faces = Faces(grid.GetFaces(kKey, 0, 0));
    ASSERT_EQ(faces.size(), 1u);
    // Flag 0x20 comes with a floor at height 0; the raised floor of the next case has 0x1 alone.
    ExpectFace(faces[0], 0x21, {kCx, 0, kCz}, 0.5f, 0.5f, SGridFace::kFacesUp);
    EXPECT_EQ(faces[0].m_uCellKey, kKey);
    EXPECT_EQ(faces[0].m_uSurface, 3u);
  }
  {
    CWorldGrid grid;
    // Heights are in 1/256 units, so 128 puts the floor at 0.5.
    Cell(grid, 0, 0).m_iFloor = 128;
    const std::vector<SGridFace> faces = Faces(grid.GetFaces(kKey, 0, 0));
    ASSERT_EQ(faces.size(), 1u);
    ExpectFace(faces[0], 0x1, {kCx, 0.5f, kCz}, 0.5f, 0.5f, SGridFace::kFacesUp);
  }
  {
    CWorldGrid grid;
    Cell(grid, 0, 0);
    // The neighbour's floor lies 3 below. The face for this drop stands on the shared border x 10,
    // from y 0 to 1 above the asked cell's own floor, and carries the neighbour's key.
    Cell(grid, -1, 0).m_iFloor = -768;
    const std::vector<SGridFace> faces = Faces(grid.GetFaces(kKey, 0, 0));
    ASSERT_EQ(faces.size(), 2u);
    ExpectFace(faces[1], 0xd1, {kCx - 0.5f, 0.5f, kCz}, 0.5f, 0.5f, SGridFace::kFacesPlusX);
    EXPECT_EQ(faces[1].m_uCellKey, CWorldGrid::StepKey(kKey, -1, 0));
  }
  {
    CWorldGrid grid;
    Cell(grid, 0, 0);
    // A floor 1 higher gives a wall from y 0 to 1 on the border z 21, facing back into the asked
    // cell with the neighbour's surface.
    Cell(grid, 0, 1).m_iFloor = 256;
    Cell(grid, 0, 1).m_uSurface = 2;
    const std::vector<SGridFace> faces = Faces(grid.GetFaces(kKey, 0, 0));
    ASSERT_EQ(faces.size(), 2u);
    ExpectFace(faces[1], 0x51, {kCx, 0.5f, kCz + 0.5f}, 0.5f, 0.5f, SGridFace::kFacesMinusZ);
    EXPECT_EQ(faces[1].m_uSurface, 2u);
  }
}

TEST(GridFacesTest, AnEdgeWallHasATopOnlyWhenTheWalkFacesIt) {
  for (i32 sx : {1, 0, -1}) {
    SCOPED_TRACE(sx);
    CWorldGrid grid;
    Cell(grid, 1, 0);
    grid.SetEdge(kKey, {1, 0}, true, true, 3, 1.0f);
    const SGridFaceList& list = grid.GetFaces(kKey, sx, 0);
    const std::vector<SGridFace> faces = Faces(list);
    // The floor and the wall's side are listed for every sign; the top is left out only when the
    // walk heads away, at sx -1.
    ASSERT_EQ(faces.size(), sx == -1 ? 2u : 3u);
    ExpectFace(faces[0], 0x21, {kCx, 0, kCz}, 0.5f, 0.5f, SGridFace::kFacesUp);
    if (sx != -1) {
      ExpectFace(faces[1], 0x8, {kCx + 0.5f, 1.0f, kCz}, 0.1f, 0.5f, SGridFace::kFacesUp);
      EXPECT_EQ(faces[1].m_uSurface, 3u);
    }
    const SGridFace& wall = faces.back();
    // The wall reaches 0.1 to each side of the border at x 11, so its side stands at x 10.9 and
    // its top has a half width of 0.1.
    ExpectFace(wall, 0x58, {kCx + 0.4f, 0.5f, kCz}, 0.5f, 0.5f, SGridFace::kFacesMinusX);
    EXPECT_EQ(wall.m_uCellKey, kKey);
    // The cached list answers whatever the signs are now.
    const SGridFaceList& again = grid.GetFaces(kKey, -sx, 0);
    EXPECT_EQ(&again, &list);
    EXPECT_EQ(Faces(again), faces);
  }
}

TEST(GridFacesTest, ANeighboursEdgeEndingBesideTheCellGetsACap) {
  CWorldGrid grid;
  Cell(grid, 0, 0);
  // This wall lies along z 20 from x 11 to 12 and ends at the asked cell's corner. Only the half
  // of its thickness inside the cell's row shows, z 20 to 20.1, hence the centre at 20.05 and the
  // half width of 0.05.
  grid.SetEdge(CWorldGrid::StepKey(kKey, 1, -1), {0, 1}, true, true, 5, 1.0f);
  const std::vector<SGridFace> faces = Faces(grid.GetFaces(kKey, 0, 0));
  ASSERT_EQ(faces.size(), 2u);
  ExpectFace(faces[1], 0x54, {kCx + 0.5f, 0.5f, kCz - 0.45f}, 0.05f, 0.5f, SGridFace::kFacesMinusX);
  EXPECT_EQ(faces[1].m_uCellKey, CWorldGrid::StepKey(kKey, 1, -1));
  EXPECT_EQ(faces[1].m_uSurface, 5u);
}

TEST(GridFacesTest, AnUncachedSurfaceAnswersTheScratchListAfterItsSimpleFaces) {
  CWorldGrid grid;
  CWorldGrid::SGridCell& cell = Cell(grid, 0, 0);
  cell.m_uOccupantSurface = CWorldGrid::kUncachedSurface;
  Cell(grid, 1, 0).m_iFloor = 256;
  const SGridFaceList& list = grid.GetFaces(kKey, 0, 0);
  EXPECT_EQ(&list, grid.GetScratchList());
  EXPECT_EQ(cell.m_pFaces, nullptr);
  const std::vector<SGridFace> faces = Faces(list);
  // The occupant height is 0, so the top coincides with the floor and the last two faces equal the
  // first two.
  ASSERT_EQ(faces.size(), 4u);
  // The simple floor and wall, then the top and the wall again.
  EXPECT_EQ(faces[0], faces[2]);
  EXPECT_EQ(faces[1], faces[3]);
  ExpectFace(faces[1], 0x51, {kCx + 0.5f, 0.5f, kCz}, 0.5f, 0.5f, SGridFace::kFacesMinusX);
  const std::vector<SGridFace> simple = Faces(grid.GetSimpleFaces(kKey, 0, 0));
  EXPECT_EQ(simple, std::vector<SGridFace>(faces.begin(), faces.begin() + 2));
}

TEST(GridFacesTest, TheDefaultCellsListIsBuiltAfreshEachTime) {
  CWorldGrid grid;
  const u32 missing = CWorldGrid::MakeKey(500, 500);
  // Asked twice, since a list that was kept and appended to would count 2 the second time.
  EXPECT_EQ(grid.GetFaces(missing, 0, 0).GetCount(), 1u);
  EXPECT_EQ(grid.GetFaces(missing, 0, 0).GetCount(), 1u);
  EXPECT_EQ(grid.GetFaces(missing, 0, 0).GetFace(0).m_uCellKey, missing);
  EXPECT_TRUE(grid.GetChunkKeys().IsEmpty());
}

TEST(GridFacesTest, ACellOutsideTheChunksSeesTheChunksBesideIt) {
  // Chunks span x and z 1..16, 17..32 and so on; each case writes one cell
  // and asks for a missing cell's faces.
  const u32 wallOwner = CWorldGrid::MakeKey(16, 17);
  // Key halves are 16 bits wide, so column 32768 plus one step is column -32767 and the two are
  // neighbours.
  const struct {
    const char* name;
    u32 written;
    bool edge;
    u32 asked;
    u32 faces;
  } cases[] = {
      {"a raised neighbour gives its wall", CWorldGrid::MakeKey(16, 20), false, CWorldGrid::MakeKey(17, 20), 2},
      {"a diagonal cell's edge gives its cap", wallOwner, true, CWorldGrid::MakeKey(17, 16), 2},
      {"a neighbour across the keys' wrap", CWorldGrid::MakeKey(-32767, 20), false, CWorldGrid::MakeKey(32768, 20), 2},
      {"a border cell away from the chunk", CWorldGrid::MakeKey(16, 20), false, CWorldGrid::MakeKey(32, 20), 1},
      {"a cell amid missing chunks", CWorldGrid::MakeKey(16, 20), false, CWorldGrid::MakeKey(40, 40), 1},
  };
  for (const auto& c : cases) {
    CWorldGrid grid;
    if (c.edge) {
      grid.SetEdge(c.written, {1, 0}, true, true, 5, 1.0f);
    } else {
      grid.GetCell(c.written)->m_iFloor = 256;
    }
    for (u32 round = 0; round < 2; ++round) {
      const std::vector<SGridFace> faces = Faces(grid.GetFaces(c.asked, 0, 0));
      ASSERT_EQ(faces.size(), c.faces) << c.name;
      const Vec3 centre{CWorldGrid::CellX(c.asked) + 0.5f, 0, CWorldGrid::CellZ(c.asked) + 0.5f};
      ExpectFace(faces[0], SGridFace::kKindLevel | SGridFace::kFloorAtZero, centre, 0.5f, 0.5f, SGridFace::kFacesUp);
      EXPECT_EQ(faces[0].m_uCellKey, c.asked) << c.name;
      EXPECT_EQ(faces[0].m_uSurface, CWorldGrid::kNoTile) << c.name;
      if (c.faces > 1) {
        EXPECT_EQ(faces[1].m_uCellKey, c.written) << c.name;
      }
    }
  }
}

TEST(GridFacesTest, TheRingEvictsOldListsAndTheirOwnersRebuildThem) {
  CWorldGrid grid;
  std::vector<u32> keys;
  for (i32 z = 0; z < 100; ++z) {
    for (i32 x = 0; x < 100; ++x) {
      keys.push_back(CWorldGrid::MakeKey(x, z));
      ASSERT_NE(grid.GetCell(keys.back()), nullptr);
    }
  }
  // Counted once all cells exist, so that the later comparison covers only the building and
  // evicting of lists.
  const i64 blocks = GetLiveBlockCount();
  // A failed ASSERT leaves only this lambda, and the loops calling it go on with the next key.
  auto check = [&](u32 key) {
    const SGridFaceList& list = grid.GetFaces(key, 0, 0);
    ASSERT_EQ(list.GetCount(), 1u);
    const SGridFace& face = list.GetFace(0);
    EXPECT_EQ(face.m_uCellKey, key);
    EXPECT_EQ(face.m_vCentre, (Vec3{CWorldGrid::CellX(key) + 0.5f, 0, CWorldGrid::CellZ(key) + 0.5f}));
  };
  for (u32 key : keys) check(key);
  // Each list takes two slots: the ring holds the last 5000.
  EXPECT_EQ(grid.FindCell(keys[0]).m_pFaces, nullptr);
  EXPECT_EQ(grid.FindCell(keys[4999]).m_pFaces, nullptr);
  // The oldest survivor: keys 5000 to 9999 at two slots each fill the ring's 10000 slots.
  EXPECT_NE(grid.FindCell(keys[5000]).m_pFaces, nullptr);
  EXPECT_NE(grid.FindCell(keys[9999]).m_pFaces, nullptr);
  // Rebuilding the first 5000 evicts the other 5000 before their turn comes, so this pass rebuilds
  // every list and ends in the same state as the first.
  for (u32 key : keys) check(key);
  EXPECT_EQ(grid.FindCell(keys[0]).m_pFaces, nullptr);
  EXPECT_NE(grid.FindCell(keys[9999]).m_pFaces, nullptr);
  EXPECT_EQ(GetLiveBlockCount(), blocks);
  // 10000 slots of 36 bytes, the size of one face.
  EXPECT_EQ(grid.GetFaceRing().GetBytes(), 360000u);
}

// The number goes into both the centre and the cell key, so a face that is lost or misplaced by a
// move shows up in the comparison.
SGridFace Numbered(u32 n) { return SGridFace{Vec3{float(n), 0, 0}, 0.5f, 0.5f, 2, n, 1, 0}; }

TEST(GridFaceRingTest, AListGrowingAtTheRingsEndMovesToItsStart) {
  CGridFaceRing ring;
  // The ring keeps the addresses of these pointers and writes through them when a list moves or is
  // evicted, so they must stay in place while their lists live.
  SGridFaceList* a = nullptr;
  SGridFaceList* b = nullptr;
  ASSERT_TRUE(ring.Take(&a));
  // The list's header takes a slot too: with 10000 slots, 9997 faces and the header use 9998 and
  // leave two.
  for (u32 n = 0; n < CGridFaceRing::kSlots - 3; ++n) ring.Append(&a, Numbered(n));
  // a keeps what it uses; b gets the last two slots.
  ASSERT_TRUE(ring.Take(&b));
  EXPECT_EQ(a->m_uSlots, CGridFaceRing::kSlots - 2);
  EXPECT_EQ(b->m_uSlots, 2u);
  ring.Append(&b, Numbered(1000001));
  const SGridFaceList* before = b;
  // b's two slots hold its header and one face. A third slot would lie past the ring's end, so the
  // list moves to the start and evicts a.
  ring.Append(&b, Numbered(1000002));
  EXPECT_EQ(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_LT(b, before);
  EXPECT_EQ(ring.GetHead(), b);
  ASSERT_EQ(b->GetCount(), 2u);
  EXPECT_EQ(b->GetFace(0), Numbered(1000001));
  EXPECT_EQ(b->GetFace(1), Numbered(1000002));
}

TEST(GridFaceRingTest, AListThatNeedsTheWholeRingTakesItAndThenReusesItsFirstFace) {
  CGridFaceRing ring;
  SGridFaceList* a = nullptr;
  SGridFaceList* b = nullptr;
  ASSERT_TRUE(ring.Take(&a));
  for (u32 n = 0; n < 4; ++n) ring.Append(&a, Numbered(n));
  ASSERT_TRUE(ring.Take(&b));
  // a uses 5 slots, its header and 4 faces. Of 10000 slots that leaves b 9995, which is its header
  // and 9994 faces.
  const u32 room = CGridFaceRing::kSlots - 6;
  for (u32 n = 0; n < room; ++n) ring.Append(&b, Numbered(n));
  ASSERT_EQ(b->GetCount(), room);
  // Full at the ring's end, with a too small for the move: b takes all.
  ring.Append(&b, Numbered(room));
  EXPECT_EQ(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->m_uSlots, CGridFaceRing::kSlots);
  ASSERT_EQ(b->GetCount(), room + 1);
  // The first, second, middle and last faces show that the contents survived the move in order.
  for (u32 n : {0u, 1u, room / 2, room}) EXPECT_EQ(b->GetFace(n), Numbered(n));
  for (u32 n = room + 1; n < CGridFaceRing::kSlots - 1; ++n) ring.Append(&b, Numbered(n));
  // With the header and 9999 faces every slot is used, so this face overwrites face 0 and the
  // count stays the same.
  ring.Append(&b, Numbered(424242));
  EXPECT_EQ(b->GetCount(), CGridFaceRing::kSlots - 1);
  EXPECT_EQ(b->GetFace(0), Numbered(424242));
  EXPECT_EQ(b->GetFace(1), Numbered(1));

  // Released, a list stays where it is but belongs to nobody; a clear lets
  // every owner go.
  SGridFaceList* c = nullptr;
  // b holds the whole ring, so any new list must evict it.
  ASSERT_TRUE(ring.Take(&c));
  EXPECT_EQ(b, nullptr);
  ring.Release(&c);
  EXPECT_EQ(c, nullptr);
  ASSERT_TRUE(ring.Take(&a));
  ring.Clear();
  EXPECT_EQ(a, nullptr);
}

}  // namespace
}  // namespace vost
