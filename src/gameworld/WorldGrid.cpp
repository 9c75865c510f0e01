/*
 * Turns cell keys into cells, heights and walls, keeping the cells in heap chunks that are made on
 * first write. A lookup tries the chunk found last, then the pointer index over the chunks' box,
 * and asks the map only while there is no index. SetEdge and ReadTiles write through GetCell,
 * which makes a missing chunk, files it in map and index and empties the face lists around the
 * cell, so loading a slab can also make chunks beside it. The map owns the chunks; the index and
 * the last-chunk cache only point at them, so Clear drops both before it deletes anything.
 */
#include "gameworld/WorldGrid.h"

#include "files/DBBlob.h"
#include "foundation/ChunkReader.h"
#include "foundation/IStream.h"
#include "objects/GameObject.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace vost {

namespace {

constexpr u32 kChunkMapEntries = 256;

// The cut to 16 bits comes before the sign is applied: for the word 0x0180FF00 the low half is
// -256 (-1 unit) and the high half 384 (1.5 units).
i16 LowHalf(u32 word) { return static_cast<i16>(static_cast<u16>(word)); }
i16 HighHalf(u32 word) { return static_cast<i16>(static_cast<u16>(word >> 16)); }

i16 StoredEdgeHeight(float height) {
  // NaN would pass both range checks below, and casting it to i16 is undefined, so it becomes 0
  // first.
  if (std::isnan(height)) height = 0;
  if (height >= 127.0f) return CWorldGrid::kMaxEdgeHeight;
  height = std::max(height, -128.0f);
  // Cuts towards zero, not down: 1.999 gives 511 and -1.999 gives -511. The clamps keep the
  // product within -32768 to 32512, so the cast fits.
  return static_cast<i16>(std::trunc(height * 256.0f));
}

/// The cell that owns the edge of `key` in `direction`, and whether that is
/// its +x edge (else its +z edge); false for a direction that has no edge.
bool FindEdgeOwner(u32 key, CWorldGrid::SStep direction, u32& owner, bool& xEdge) {
  const i32 dx = direction.m_iX;
  const i32 dz = direction.m_iZ;
  if (dx == -1 && dz == 0) {
    owner = CWorldGrid::StepKey(key, -1, 0);
    xEdge = true;
  } else if (dx == 0 && dz == -1) {
    owner = CWorldGrid::StepKey(key, 0, -1);
    xEdge = false;
  } else if (dx == 1 && dz == 0) {
    owner = key;
    xEdge = true;
  } else if (dx == 0 && dz == 1) {
    owner = key;
    xEdge = false;
  } else {
    // The out parameters stay as they were, so callers must not use them after false.
    return false;
  }
  return true;
}

}  // namespace

CWorldGrid::CWorldGrid() { m_Chunks.Reserve(kChunkMapEntries); }

CWorldGrid::~CWorldGrid() { Clear(); }

u32 CWorldGrid::FarKeyHalf(float c) {
  if (!std::isfinite(c)) c = 0;
  // Only the value modulo 65536 counts; fmod keeps huge coordinates exact.
  const double wrapped = std::fmod(std::floor(static_cast<double>(c)), 65536.0) + 32767.0;
  // fmod keeps the sign of its input, so the sum can be negative; adding 65536 lifts it above zero
  // before the mask. For -2147483904 the remainder is -256, the sum 32511, and the mask gives
  // 32511 again.
  return static_cast<u32>(static_cast<i64>(wrapped) + 65536) & 0xFFFFu;
}

// ---------------------------------------------------------------------------
// Cells
// ---------------------------------------------------------------------------

CWorldGrid::SGridChunk* CWorldGrid::FindChunkToCache(u32 chunkKey) const {
  SGridChunk* chunk = nullptr;
  if (m_ppChunkIndex) {
    // An existing index holds every chunk of the map, so null from it is final and the map need
    // not be asked.
    chunk = FindIndexedChunk(chunkKey);
  } else {
    m_Chunks.Find(chunkKey, chunk);
  }
  // A miss leaves the cache on the chunk found last, so probing empty space beside a chunk does
  // not push that chunk out.
  if (!chunk) return nullptr;
  m_uLastChunkKey = chunkKey;
  m_pLastChunk = chunk;
  return chunk;
}

// Asks the map directly and leaves the one-chunk cache where it is.
CWorldGrid::SGridChunk* CWorldGrid::FindChunk(u32 chunkKey) const { return m_Chunks.Find(chunkKey, nullptr); }

// The chunk must already be in m_Chunks, because a rebuild fills the index from the map alone.
void CWorldGrid::IndexChunk(u32 chunkKey, SGridChunk* chunk) {
  const u32 x = chunkKey & 0xFFFu;
  const u32 z = chunkKey >> 12;
  // The subtractions are unsigned: a coordinate below the box's corner wraps to a huge value, so
  // one comparison checks both ends.
  if (m_ppChunkIndex && x - m_uIndexX < m_uIndexWidth && z - m_uIndexZ < m_uIndexHeight) {
    m_ppChunkIndex[(z - m_uIndexZ) * m_uIndexWidth + (x - m_uIndexX)] = chunk;
    return;
  }
  FreeChunkIndex();
  u32 minX = x, maxX = x, minZ = z, maxZ = z;
  for (const auto& entry : m_Chunks) {
    minX = std::min(minX, entry.m_key & 0xFFFu);
    maxX = std::max(maxX, entry.m_key & 0xFFFu);
    minZ = std::min(minZ, entry.m_key >> 12);
    maxZ = std::max(maxZ, entry.m_key >> 12);
  }
  const u32 width = maxX - minX + 1;
  const u32 height = maxZ - minZ + 1;
  // The box counts, not the number of chunks: two chunks 300 apart in both x and z need 301 * 301
  // = 90601 places and leave the grid without an index. The next new chunk measures the box again.
  if (width * height > kMaxIndexEntries) return;
  // The trailing () zeroes the array, so places without a chunk read as null.
  m_ppChunkIndex = new (std::nothrow) SGridChunk*[size_t{width} * height]();
  if (!m_ppChunkIndex) return;
  m_uIndexX = minX;
  m_uIndexZ = minZ;
  m_uIndexWidth = width;
  m_uIndexHeight = height;
  for (const auto& entry : m_Chunks) {
    m_ppChunkIndex[((entry.m_key >> 12) - minZ) * width + ((entry.m_key & 0xFFFu) - minX)] = entry.m_value;
  }
}

void CWorldGrid::FreeChunkIndex() {
  delete[] m_ppChunkIndex;
  m_ppChunkIndex = nullptr;
  m_uIndexX = m_uIndexZ = m_uIndexWidth = m_uIndexHeight = 0;
}

Vec3 CWorldGrid::GetCellPosition(u32 key) const {
  const SGridCell& cell = FindCell(key);
  // The occupant height is added with its sign, so a negative one lowers the point below the
  // floor.
  const float height = static_cast<float>(cell.m_iFloor) / 256.0f + static_cast<float>(cell.m_iOccupantHeight) / 256.0f;
  return Vec3{static_cast<float>(CellX(key)) + 0.5f, height, static_cast<float>(CellZ(key)) + 0.5f};
}

Vec3 CWorldGrid::GetCellGroundPosition(u32 key) const {
  const SGridCell& cell = FindCell(key);
  return {static_cast<float>(CellX(key)) + 0.5f, static_cast<float>(cell.m_iFloor) * (1.0f / 256.0f),
          static_cast<float>(CellZ(key)) + 0.5f};
}

CWorldGrid::SGridCell* CWorldGrid::FindCellToWrite(u32 key) {
  SGridChunk* chunk = FindChunkCached(ChunkKey(key));
  return chunk ? &chunk->m_aCells[ChunkIndex(key)] : nullptr;
}

// The face lists are emptied before the caller writes, so finish the writes before the next face
// query; a list built in between would keep the old ground. The pointer stays valid until Clear,
// since chunks never move.
CWorldGrid::SGridCell* CWorldGrid::GetCell(u32 key) {
  ++m_uGroundWrites;
  const u32 chunkKey = ChunkKey(key);
  SGridChunk* chunk = FindChunkCached(chunkKey);
  if (!chunk) {
    chunk = new (std::nothrow) SGridChunk();
    if (!chunk) return nullptr;
    // Until the map takes the chunk nothing else owns it, so a refused Add has to delete it here.
    if (!m_Chunks.Add(chunkKey, chunk)) {
      delete chunk;
      return nullptr;
    }
    IndexChunk(chunkKey, chunk);
    m_uLastChunkKey = chunkKey;
    m_pLastChunk = chunk;
  }
  chunk->m_uFlags |= SGridChunk::kWritten;
  // Every face list that looks at this cell is stale now.
  InvalidateAround(key);
  // The object standing on the cell may have to follow its ground.
  SGridCell& cell = chunk->m_aCells[ChunkIndex(key)];
  // Only an occupant that is a CGameObject is told; other world objects and an empty link give
  // null here.
  if (CGameObject* object = KindCast<CGameObject>(cell.m_Occupant.Get())) object->RequestGroundSnap();
  return &cell;
}

void CWorldGrid::ResetCell(SGridCell& cell) {
  // The pointer to the list is kept, so StartList can refill the same list instead of taking
  // another from the ring. Neighbours' lists and the write count are not touched.
  SGridFaceList* faces = cell.m_pFaces;
  cell.m_iFloor = 0;
  cell.m_iOccupantHeight = 0;
  cell.m_iEdgeZ = 0;
  cell.m_iEdgeX = 0;
  cell.m_uSurface = kNoTile;
  cell.m_uOccupantSurface = 0;
  cell.m_uEdgeZCode = 0;
  cell.m_uEdgeXCode = 0;
  cell.m_uFlags = 0;
  cell.m_aTriggers.Clear();
  cell.m_Occupant.Reset();
  cell.m_Character.Reset();
  if (faces) faces->m_uCount = 0;
}

// ---------------------------------------------------------------------------
// Edges
// ---------------------------------------------------------------------------

void CWorldGrid::SetEdge(u32 key, SStep direction, bool setHeight, bool setCode, u8 code, float height) {
  u32 ownerKey = 0;
  bool xEdge = false;
  if (!FindEdgeOwner(key, direction, ownerKey, xEdge)) return;
  // The owner may lie in the next chunk, which is then made. The write is counted and faces are
  // dropped even if neither flag is set.
  SGridCell* cell = GetCell(ownerKey);
  if (!cell) return;
  if (setHeight) (xEdge ? cell->m_iEdgeX : cell->m_iEdgeZ) = StoredEdgeHeight(height);
  if (setCode) (xEdge ? cell->m_uEdgeXCode : cell->m_uEdgeZCode) = code;
}

float CWorldGrid::GetEdgeHeight(u32 key, SStep direction) const {
  u32 ownerKey = 0;
  bool xEdge = false;
  if (!FindEdgeOwner(key, direction, ownerKey, xEdge)) return 0;
  const SGridCell& cell = FindCell(ownerKey);
  return static_cast<float>(xEdge ? cell.m_iEdgeX : cell.m_iEdgeZ) / 256.0f;
}

// ---------------------------------------------------------------------------
// Tile data
// ---------------------------------------------------------------------------

void CWorldGrid::ReadTiles(const CDBNodePtr& tiles, u32 originKey, u32 size, SStep xAxis, SStep zAxis) {
  if (!tiles.GetNode()) return;
  ++m_uGroundWrites;
  // Happens before the version, tag and blob checks, so even rejected data empties the default
  // cell and counts as a ground write.
  ResetCell(m_DefaultCell);
  if (tiles->GetInt("version", 0) != kTileVersion) return;
  const CDBNodePtr data = tiles.ResolveChild("data");
  CDBBlob* blob = KindCast<CDBBlob>(data.Get());
  if (!blob) return;
  // Rewinds the shared payload, which an earlier read may have left at its end.
  blob->m_Payload.Seek(0, IStream::kSeekStart);
  CChunkReader reader;
  reader.Begin(&blob->m_Payload, false);
  if (reader.GetTag() != kTileTag || reader.GetVersion() != kTileChunkVersion) return;

  for (u32 i = 0; i < size; ++i) {
    for (u32 j = 0; j < size; ++j) {
      // Unsigned products wrap instead of overflowing, and StepKey needs them only modulo 65536.
      // With xAxis (0, 1) and zAxis (-1, 0), tile i = 2, j = 3 lands at the origin moved by (-3,
      // 2).
      const u32 dx = i * static_cast<u32>(xAxis.m_iX) + j * static_cast<u32>(zAxis.m_iX);
      const u32 dz = i * static_cast<u32>(xAxis.m_iZ) + j * static_cast<u32>(zAxis.m_iZ);
      const u32 key = StepKey(originKey, static_cast<i32>(dx), static_cast<i32>(dz));
      SGridCell* cell = GetCell(key);
      if (!cell) return;
      // Floor and occupant, the +z and +x edge heights, the four codes, flags.
      u32 words[4];
      // The whole record is read before any of it is stored, so a blob ending midway leaves this
      // cell's data alone, though GetCell has already made its chunk.
      for (u32& word : words) {
        if (!reader.ReadU32(word)) return;
      }
      // The record's own edges are local: they reach the cells that own them
      // in world terms through the axes.
      SetEdge(key, xAxis, true, true, static_cast<u8>(words[2] >> 24), static_cast<float>(HighHalf(words[1])) / 256.0f);
      // Heights survive the trip through units exactly: 384 becomes 1.5 and is stored as 384
      // again. Only values above 32512 change, to 32512.
      SetEdge(key, zAxis, true, true, static_cast<u8>(words[2] >> 16), static_cast<float>(LowHalf(words[1])) / 256.0f);
      // The cell pointer is still good even if SetEdge made new chunks. Edges are not written
      // here, so a wall that another tile placed on this cell stays.
      cell->m_iFloor = LowHalf(words[0]);
      cell->m_iOccupantHeight = HighHalf(words[0]);
      cell->m_uSurface = static_cast<u8>(words[2]);
      cell->m_uOccupantSurface = static_cast<u8>(words[2] >> 8);
      cell->m_uFlags = words[3];
    }
  }
}

// ---------------------------------------------------------------------------
// Chunks and extent
// ---------------------------------------------------------------------------

TArray<u32> CWorldGrid::GetChunkKeys() const {
  TArray<u32> keys;
  keys.Reserve(m_Chunks.GetCount());
  for (const auto& entry : m_Chunks) keys.Append(entry.m_key);
  return keys;
}

void CWorldGrid::UpdateBounds() {
  const TArray<u32> keys = GetChunkKeys();
  if (keys.IsEmpty()) return;
  i32 minX = 0, minZ = 0, maxX = 0, maxZ = 0;
  for (u32 n = 0; n < keys.GetCount(); ++n) {
    // Chunk borders are not at multiples of 16 because of the key offset: chunk 2047 starts at x =
    // -15 and ends at 0, and chunk 2048 starts at 1.
    const i32 x = static_cast<i32>(keys[n] & 0xFFFu) * 16 - 32767;
    const i32 z = static_cast<i32>((keys[n] >> 12) & 0xFFFu) * 16 - 32767;
    minX = n == 0 ? x : std::min(minX, x);
    minZ = n == 0 ? z : std::min(minZ, z);
    maxX = n == 0 ? x : std::max(maxX, x);
    maxZ = n == 0 ? z : std::max(maxZ, z);
  }
  // The maxima are corners of the last chunks, so 16 is added to cover their cells; a single chunk
  // gives 16 x 16.
  m_Bounds = SBounds{minX, minZ, maxX - minX + 16, maxZ - minZ + 16};
}

// The bounds keep their last values, and UpdateBounds leaves them so until there are chunks again.
void CWorldGrid::Clear() {
  ++m_uGroundWrites;
  m_uLastChunkKey = 0xFFFFFFFFu;
  // FindChunkCached trusts this pointer without asking the map, so leaving it set would hand out a
  // deleted chunk.
  m_pLastChunk = nullptr;
  // The ring lets go of the cells' lists before the cells go.
  m_Ring.Clear();
  FreeChunkIndex();
  for (auto& entry : m_Chunks) delete entry.m_value;
  m_Chunks.Clear();
}

}  // namespace vost
