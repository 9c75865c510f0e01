// Fuzz target: a slab's tile data read into the world grid, and the faces of
// every cell it wrote.
//
// Input: a "tiles" node as the grid tests store it (tests/game/gameworld/data/
// make_tiles.py): its "version" as an i32, then the bytes of its "data"
// blob. The node is read into a fresh grid in the four placements of a
// layout cell, one of them across the key's wrap, and once along axes that
// are no unit steps. Beyond not crashing, it checks that:
// - data of another version, tag or chunk version writes no chunk;
// - otherwise every complete record (up to 20 x 20) lands on the cell its
//   placement gives, with its floor, occupant, codes and flags, and its local
//   +x edge on the cell that owns it in world terms, stored as the grid
//   stores edge heights;
// - the shared default cell is empty afterwards;
// - every written cell and its neighbours answer a face list whose faces
//   belong to the cell or a neighbour, with finite values, and a cached list
//   is answered again unchanged;
// - nothing allocated is kept once the grid and the database are gone.

#include "common/FuzzCheck.h"
#include "database/DBManager.h"
#include "files/DBBlob.h"
#include "foundation/Memory.h"
#include "gameworld/WorldGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

using namespace vost;
using vost::fuzz::Check;

namespace {

constexpr u32 kSize = 20;

struct SPlacement {
  i32 m_iX;
  i32 m_iZ;
  CWorldGrid::SStep m_XAxis;
  CWorldGrid::SStep m_ZAxis;
};

const SPlacement kPlacements[] = {
    {40, 60, {1, 0}, {0, 1}},
    {59, 60, {0, 1}, {-1, 0}},
    {-32760, 32760, {-1, 0}, {0, -1}},
    {40, 79, {0, -1}, {1, 0}},
};

u32 Word(const u8* data, size_t at) {
  u32 word;
  std::memcpy(&word, data + at, 4);
  return word;
}

i16 Half(u32 word, bool high) { return static_cast<i16>(static_cast<u16>(high ? word >> 16 : word)); }

i16 StoredEdge(i16 raw) {
  const float height = raw / 256.0f;
  if (height >= 127.0f) return CWorldGrid::kMaxEdgeHeight;
  return static_cast<i16>(std::trunc(std::fmax(height, -128.0f) * 256.0f));
}

bool IsEmpty(const CWorldGrid::SGridCell& c) {
  return c.m_iFloor == 0 && c.m_iOccupantHeight == 0 && c.m_iEdgeZ == 0 && c.m_iEdgeX == 0 &&
         c.m_uSurface == CWorldGrid::kNoTile && c.m_uOccupantSurface == 0 && c.m_uEdgeZCode == 0 &&
         c.m_uEdgeXCode == 0 && c.m_uFlags == 0 && c.m_aTriggers.IsEmpty();
}

bool IsNear(u32 faceKey, u32 key) {
  for (i32 dz = -1; dz <= 1; ++dz) {
    for (i32 dx = -1; dx <= 1; ++dx) {
      if (faceKey == CWorldGrid::StepKey(key, dx, dz)) return true;
    }
  }
  return false;
}

void CheckFaces(CWorldGrid& grid, u32 key, i32 sx, i32 sz) {
  const SGridFaceList& list = grid.GetFaces(key, sx, sz);
  Check(list.GetCount() >= 1);
  for (u32 i = 0; i < list.GetCount(); ++i) {
    const SGridFace& face = list.GetFace(i);
    Check(IsNear(face.m_uCellKey, key));
    Check(std::isfinite(face.m_vCentre.y) && face.m_fHalfB >= 0 && face.m_uOrientation <= 5);
  }
  // A list cached in a cell comes back as it is, whatever the signs.
  const bool cached = &list != grid.GetScratchList() && grid.FindCellToWrite(key) != nullptr;
  if (cached) Check(&grid.GetFaces(key, -sx, -sz) == &list);
}

void ReadPlaced(const CDBNodePtr& tiles, const u8* blob, size_t blobSize, bool accepted, const SPlacement& at) {
  CWorldGrid grid;
  const u32 origin = CWorldGrid::MakeKey(at.m_iX, at.m_iZ);
  grid.ReadTiles(tiles, origin, kSize, at.m_XAxis, at.m_ZAxis);
  Check(IsEmpty(grid.FindCell(CWorldGrid::MakeKey(1000, 1000))));
  if (!accepted) {
    Check(grid.GetChunkKeys().IsEmpty());
    return;
  }
  const size_t records = std::min<size_t>((blobSize - 8) / CWorldGrid::kTileRecordBytes, kSize * kSize);
  for (size_t n = 0; n < records; ++n) {
    const u8* record = blob + 8 + n * CWorldGrid::kTileRecordBytes;
    const i32 i = static_cast<i32>(n / kSize);
    const i32 j = static_cast<i32>(n % kSize);
    const u32 key = CWorldGrid::StepKey(origin, i * at.m_XAxis.m_iX + j * at.m_ZAxis.m_iX,
                                        i * at.m_XAxis.m_iZ + j * at.m_ZAxis.m_iZ);
    const CWorldGrid::SGridCell& cell = grid.FindCell(key);
    const u32 w0 = Word(record, 0);
    const u32 w1 = Word(record, 4);
    const u32 w2 = Word(record, 8);
    Check(cell.m_iFloor == Half(w0, false) && cell.m_iOccupantHeight == Half(w0, true));
    Check(cell.m_uSurface == u8(w2) && cell.m_uOccupantSurface == u8(w2 >> 8));
    Check(cell.m_uFlags == Word(record, 12));
    Check(std::fabs(grid.GetEdgeHeight(key, at.m_XAxis) - StoredEdge(Half(w1, true)) / 256.0f) == 0.0f);
    for (i32 sx = -1; sx <= 1; ++sx) CheckFaces(grid, key, sx, -sx);
    CheckFaces(grid, CWorldGrid::StepKey(key, -1, -1), 0, 0);
  }
  if (records < kSize * kSize) {
    const i32 i = static_cast<i32>(records / kSize);
    const i32 j = static_cast<i32>(records % kSize);
    const u32 next = CWorldGrid::StepKey(origin, i * at.m_XAxis.m_iX + j * at.m_ZAxis.m_iX,
                                         i * at.m_XAxis.m_iZ + j * at.m_ZAxis.m_iZ);
    Check(grid.FindCell(next).m_uSurface == CWorldGrid::kNoTile);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4 || size > (1u << 16)) return 0;
  i32 version = 0;
  std::memcpy(&version, data, 4);
  const u8* blob = data + 4;
  const size_t blobSize = size - 4;
  const bool accepted = version == CWorldGrid::kTileVersion && blobSize >= 8 && Word(blob, 0) == CWorldGrid::kTileTag &&
                        Word(blob, 4) == CWorldGrid::kTileChunkVersion;

  const i64 blocks = GetLiveBlockCount();
  {
    CDBManager db;
    RegisterDBBlob(db);
    CDBNodePtr tiles = db.GetRoot().GetOrAddChild("tiles");
    tiles->SetI32("version", version);
    CDBBlob* payload = KindCast<CDBBlob>(tiles.FindOrCreateChild("blob", "data").Get());
    Check(payload != nullptr);
    payload->m_Payload.Write(blob, static_cast<u32>(blobSize));
    for (const SPlacement& at : kPlacements) ReadPlaced(tiles, blob, blobSize, accepted, at);

    // Axes that are no unit steps: the edges go nowhere, the cells overlap.
    CWorldGrid grid;
    grid.ReadTiles(tiles, CWorldGrid::MakeKey(0, 0), kSize, {1, 1}, {-2, 0});
    Check(IsEmpty(grid.FindCell(CWorldGrid::MakeKey(1000, 1000))));
    Check(accepted || grid.GetChunkKeys().IsEmpty());
    if (accepted) Check(grid.GetEdgeHeight(CWorldGrid::MakeKey(0, 0), {1, 1}) == 0.0f);
  }
  Check(GetLiveBlockCount() == blocks);
  return 0;
}
