#pragma once

// CWorldGrid: the game world's map of its walkable space, used by the whole
// game (slabs, locators, triggers, objects, characters, ray casts, the
// minimap). A sparse set of 1 x 1 cells in the x/z plane, each with a floor,
// what stands on it, two edge walls (a cell owns its +x and +z edges; its -x
// edge is the +x edge of the cell at x - 1), surface codes, flags and the
// triggers, object and character on it. Cells come in chunks of 16 x 16,
// made by the first GetCell in them and kept until the grid ends.
//
// Cell keys: a point (x, z) lies in the cell (floor(x), floor(z)); each
// coordinate is kept as c + 32767 modulo 65536, x in the key's low half and z
// in its high half. Heights are signed 16-bit values in 1/256 of a unit.
//
// Reading never creates: FindCell answers the shared, empty default cell for
// a missing cell, and no caller may write it (FindCellToWrite answers null
// instead). Writers take their cell from GetCell, which makes its chunk and
// drops the cached face lists of the cell and its eight neighbours. Only the
// grid writes the default cell: ReadTiles empties it again and the face
// queries build its list.
//
// The grid counts the writes of its cells' ground (floor, what stands on it,
// edges, surfaces): every GetCell, FindGroundToWrite, ReadTiles and Clear
// adds one, so that an answer worked out from the ground holds while the
// count stays (the route searches' step memo). The character and trigger
// links a cell holds are written through FindCellToWrite, uncounted.
//
// Faces (WorldGridFaces.cpp): each cell's list of faces is built on demand
// and cached in the face ring (GridFaces.h) until the cell or a neighbour
// changes (GetCell, or InvalidateAround after a FindGroundToWrite) or the
// ring evicts it.
//
// Allocation: the face ring (360000 bytes) and the chunk map's first 256
// entries at construction, one block per chunk as chunks appear, and the
// chunk index (a pointer per chunk place of the chunks' box, at most 512 KB)
// again whenever a chunk appears outside its box; the face queries allocate
// nothing. The grid owns its chunks; cells hold their
// triggers, occupant and character weakly. Main thread only: lookups move the
// one-chunk cache and face queries change the ring, one query at a time.

#include "database/DBNodePtr.h"
#include "foundation/Array.h"
#include "foundation/Map.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "foundation/WeakPtr.h"
#include "gameworld/GridFaces.h"

#include <cmath>

namespace vost {

class CDBGameTrigger;
class CGameCharacter;
class CWorldObject;

class CWorldGrid {
 public:
  /// The surface code of a cell that holds no tile ("c").
  static constexpr u8 kNoTile = 99;
  /// Cell flag bit: indoors.
  static constexpr u32 kCellIndoors = 0x1;
  /// The occupant surface code whose cells build their faces afresh on
  /// every query, in the scratch list.
  static constexpr u8 kUncachedSurface = 4;
  /// Tile data: the "version" the "tiles" node must give, the blob's chunk
  /// tag and chunk version, and the bytes of one record.
  static constexpr i32 kTileVersion = 2;
  static constexpr u32 kTileTag = 0xb10bda7a;
  static constexpr u32 kTileChunkVersion = 0;
  static constexpr u32 kTileRecordBytes = 16;
  /// Edge heights are stored up to this (127 units).
  static constexpr i16 kMaxEdgeHeight = 32512;

  struct SGridCell {
    /// 1/256 units.
    i16 m_iFloor = 0;
    /// Height of what stands on the floor; the cell's top is floor + this
    /// when it is above 0.
    i16 m_iOccupantHeight = 0;
    /// The wall between this cell and the one at z + 1.
    i16 m_iEdgeZ = 0;
    /// The wall between this cell and the one at x + 1.
    i16 m_iEdgeX = 0;
    u8 m_uSurface = kNoTile;
    u8 m_uOccupantSurface = 0;
    u8 m_uEdgeZCode = 0;
    u8 m_uEdgeXCode = 0;
    /// kCellIndoors; the other bits as the tile data gives them.
    u32 m_uFlags = 0;
    /// The cached full face list in the ring, or null.
    SGridFaceList* m_pFaces = nullptr;
    /// Triggers whose area covers the cell.
    TArray<TWeakPtr<CDBGameTrigger>> m_aTriggers;
    /// The object whose footprint covers the cell.
    TWeakPtr<CWorldObject> m_Occupant;
    /// The character standing on the cell.
    TWeakPtr<CGameCharacter> m_Character;
  };

  struct SGridChunk {
    static constexpr u32 kCells = 256;
    /// Flag bits: set by every GetCell on the chunk; set by the minimap when
    /// it draws the chunk.
    static constexpr u32 kWritten = 0x1;
    static constexpr u32 kDrawnOnMap = 0x2;

    SGridCell m_aCells[kCells];
    u32 m_uFlags = 0;
  };

  /// A step between cells, also an axis of a slab's placement.
  struct SStep {
    i32 m_iX = 0;
    i32 m_iZ = 0;
  };

  /// Corner and size in cells of the chunks, as UpdateBounds sets them.
  struct SBounds {
    i32 m_iX = 0;
    i32 m_iZ = 0;
    i32 m_iWidth = 0;
    i32 m_iHeight = 0;
  };

  CWorldGrid();
  ~CWorldGrid();
  CWorldGrid(const CWorldGrid&) = delete;
  CWorldGrid& operator=(const CWorldGrid&) = delete;

  // --- Cell keys ---------------------------------------------------------------

  static u32 MakeKey(i32 x, i32 z) {
    return ((static_cast<u32>(z) + 32767u) & 0xFFFFu) << 16 | ((static_cast<u32>(x) + 32767u) & 0xFFFFu);
  }
  /// The key of the cell holding the point; a coordinate that is no finite
  /// number counts as 0.
  static u32 KeyFromPoint(float x, float z) { return KeyHalf(z) << 16 | KeyHalf(x); }
  /// One coordinate's half of a key: floor(c) + 32767 modulo 65536.
  static u32 KeyHalf(float c) {
    // Every coordinate a level holds takes the floor in integers, wrapped by
    // u32 arithmetic: a float this small truncates to an exact i32 that
    // converts back exactly, so the comparison finds the floor.
    if (!(std::fabs(c) < 2147483648.0f)) return FarKeyHalf(c);
    i32 floor = static_cast<i32>(c);
    if (static_cast<float>(floor) > c) --floor;
    return (static_cast<u32>(floor) + 32767u) & 0xFFFFu;
  }
  /// The key moved by (dx, dz), each half wrapping modulo 65536.
  static u32 StepKey(u32 key, i32 dx, i32 dz) {
    const u32 low = (key + static_cast<u32>(dx)) & 0xFFFFu;
    const u32 high = ((key >> 16) + static_cast<u32>(dz)) & 0xFFFFu;
    return high << 16 | low;
  }
  static i32 CellX(u32 key) { return static_cast<i32>(key & 0xFFFFu) - 32767; }
  static i32 CellZ(u32 key) { return static_cast<i32>(key >> 16) - 32767; }
  /// The 24-bit key of the key's chunk and the cell's index in it.
  static u32 ChunkKey(u32 key) { return ((key >> 20) << 12) | ((key & 0xFFFFu) >> 4); }
  static u32 ChunkIndex(u32 key) { return ((key >> 16) & 15u) * 16 + (key & 15u); }

  // --- Cells -------------------------------------------------------------------

  /// The cell of the key, or the default cell when its chunk is missing;
  /// creates nothing.
  const SGridCell& FindCell(u32 key) const {
    const SGridChunk* chunk = FindChunkCached(ChunkKey(key));
    return chunk ? chunk->m_aCells[ChunkIndex(key)] : m_DefaultCell;
  }
  /// The centre of the key's cell at its floor plus what stands on it;
  /// creates nothing (a missing chunk gives the default cell's heights).
  Vec3 GetCellPosition(u32 key) const;
  /// The cell of the key when its chunk exists, else null; creates nothing.
  /// For the links a cell holds (its character, triggers); uncounted.
  SGridCell* FindCellToWrite(u32 key);
  /// FindCellToWrite for a write of the cell's ground, counted as one; the
  /// writer calls InvalidateAround once it changed the ground.
  SGridCell* FindGroundToWrite(u32 key) {
    ++m_uGroundWrites;
    return FindCellToWrite(key);
  }
  /// The ground writes so far (GetCell, FindGroundToWrite, ReadTiles, Clear).
  u64 GetGroundWrites() const { return m_uGroundWrites; }
  /// The cell of the key, its chunk made when missing; marks the chunk
  /// written, drops the cached face lists of the cell and its eight
  /// neighbours and counts a ground write. Null only when a new chunk cannot
  /// be allocated.
  SGridCell* GetCell(u32 key);
  /// The cell's data and references back to an empty cell (surface kNoTile,
  /// everything else 0, no triggers, occupant or character); its face list
  /// is kept and emptied.
  static void ResetCell(SGridCell& cell);
  /// Empties the cell's cached face list, so the next query rebuilds it.
  static void InvalidateCell(SGridCell& cell) {
    if (cell.m_pFaces) cell.m_pFaces->m_uCount = 0;
  }
  /// Empties the cached face lists of the key's cell and its eight
  /// neighbours, which show the cell's ground: GetCell does this itself, a
  /// writer through FindGroundToWrite after it changed the ground.
  void InvalidateAround(u32 key) {
    for (i32 dz = -1; dz <= 1; ++dz) {
      for (i32 dx = -1; dx <= 1; ++dx) InvalidateCell(FindAnyCell(StepKey(key, dx, dz)));
    }
  }
  /// The chunk of a chunk key, or null.
  SGridChunk* FindChunk(u32 chunkKey) const;
  /// The cell's centre at its floor height (the default cell's when its
  /// chunk is missing), leaving out what stands on it; creates nothing.
  Vec3 GetCellGroundPosition(u32 key) const;

  // --- Edges ---------------------------------------------------------------------

  /// Writes the edge wall of the cell in direction (-1, 0), (0, -1), (1, 0) or
  /// (0, 1); the first two are the neighbours' +x and +z edges. Other
  /// directions write nothing. A height of 127 or more is stored as 127
  /// units; lower ones are clamped at -128 and cut to 1/256.
  void SetEdge(u32 key, SStep direction, bool setHeight, bool setCode, u8 code, float height);
  /// The height in units of the edge wall in that direction (0 for any
  /// other direction); creates nothing.
  float GetEdgeHeight(u32 key, SStep direction) const;

  // --- Tile data -------------------------------------------------------------------

  /// Writes a slab's tiles: a "tiles" node with "version" 2 and a blob
  /// "data" holding the chunk header {kTileTag, 0} and size x size records,
  /// local x outer. Local tile (i, j) lands on the origin moved by i x axes
  /// and j z axes; its local +x and +z edges go through SetEdge along the
  /// axes, so a turned slab's walls land on the cells that own them. Empties
  /// the default cell first; data of another version, tag or chunk version
  /// writes nothing, and a short blob stops at its first incomplete record.
  void ReadTiles(const CDBNodePtr& tiles, u32 originKey, u32 size, SStep xAxis, SStep zAxis);

  // --- Chunks and extent -----------------------------------------------------------

  /// The keys of all chunks, in the chunk map's entry order.
  TArray<u32> GetChunkKeys() const;
  /// Sets the bounds to the corner and size in cells of all chunks; without
  /// chunks they keep their values.
  void UpdateBounds();
  const SBounds& GetBounds() const { return m_Bounds; }
  /// Destroys every chunk and empties the face ring.
  void Clear();

  // --- Faces (WorldGridFaces.cpp) ---------------------------------------------------

  /// The cell's floor and the walls up to higher neighbours, rebuilt on every
  /// call in the scratch list. The step signs (each -1, 0 or 1) are those of
  /// a walk's direction.
  const SGridFaceList& GetSimpleFaces(u32 key, i32 sx, i32 sz);
  /// The cell's full face list: built once and cached in the cell (in the
  /// scratch list for an occupant surface of kUncachedSurface, after its
  /// simple faces). A cached list is answered whatever the step signs; they
  /// only choose the variant of an edge top when the list is built. A cell
  /// outside the chunks is the default cell's list, built afresh each time:
  /// only its floor when no chunk lies beside it.
  const SGridFaceList& GetFaces(u32 key, i32 sx, i32 sz) {
    ++m_uFaceLookups;
    SGridChunk* chunk = FindChunkCached(ChunkKey(key));
    if (!chunk) return GetOutsideFaces(key, sx, sz);
    SGridCell& cell = chunk->m_aCells[ChunkIndex(key)];
    if (cell.m_pFaces && cell.m_pFaces->m_uCount > 0) {
      ++m_uFaceHits;
      return *cell.m_pFaces;
    }
    return BuildCellFaces(key, cell, sx, sz);
  }
  const SGridFaceList* GetScratchList() const { return m_pScratch; }
  /// GetFaces calls so far, and those answered from a cached list, for the
  /// benchmarks.
  u64 GetFaceLookups() const { return m_uFaceLookups; }
  u64 GetFaceHits() const { return m_uFaceHits; }
  const CGridFaceRing& GetFaceRing() const { return m_Ring; }
  /// The chunk the last lookup found, for the tests of the one-chunk cache.
  const SGridChunk* GetCachedChunk() const { return m_pLastChunk; }

  /// The ground plane: normal (0, 1, 0), then its distance 0.
  const float* GetGroundPlane() const { return m_afGroundPlane; }

 private:
  /// KeyHalf in doubles, for coordinates beyond the i32 range and those that
  /// are no finite number (taken as 0).
  static u32 FarKeyHalf(float c);
  /// The chunk of a chunk key through the one-chunk cache (moved to it), or
  /// null.
  SGridChunk* FindChunkCached(u32 chunkKey) const {
    if (chunkKey == m_uLastChunkKey && m_pLastChunk) return m_pLastChunk;
    return FindChunkToCache(chunkKey);
  }
  SGridChunk* FindChunkToCache(u32 chunkKey) const;
  /// The chunk of a 24-bit chunk key by the index, or null.
  SGridChunk* FindIndexedChunk(u32 chunkKey) const {
    const u32 x = (chunkKey & 0xFFFu) - m_uIndexX;
    const u32 z = (chunkKey >> 12) - m_uIndexZ;
    return x < m_uIndexWidth && z < m_uIndexHeight ? m_ppChunkIndex[z * m_uIndexWidth + x] : nullptr;
  }
  /// Files a new chunk in the index, making the index again over the grown
  /// box of the chunks when it lies outside; without an index (a box beyond
  /// kMaxIndexEntries, or no memory for it) the map answers.
  void IndexChunk(u32 chunkKey, SGridChunk* chunk);
  void FreeChunkIndex();
  /// FindCell for the grid's own writes, the default cell included.
  SGridCell& FindAnyCell(u32 key) {
    const SGridCell& cell = FindCell(key);
    return const_cast<SGridCell&>(cell);
  }
  /// The list that `owner` points at, emptied, or a new one.
  void StartList(SGridFaceList** owner);
  /// The list `owner` points at, or an empty list without a ring.
  static const SGridFaceList& Answer(SGridFaceList* const* owner);
  /// GetFaces past the cache: the cell's list built into its owner.
  const SGridFaceList& BuildCellFaces(u32 key, SGridCell& cell, i32 sx, i32 sz);
  /// GetFaces of a key whose chunk is missing.
  const SGridFaceList& GetOutsideFaces(u32 key, i32 sx, i32 sz);
  /// Whether a chunk holds the key's cell or one of its eight neighbours.
  bool HasChunkAround(u32 key) const;
  /// What one side of a cell sees while its faces are built.
  struct SFaceSide;
  /// The full faces of the cell into `owner`'s list.
  void BuildFaces(u32 key, const SGridCell& cell, i32 sx, i32 sz, SGridFaceList** owner);
  /// The caps closing the ends of the neighbours' edge walls.
  void AddCaps(u32 key, float top, const SFaceSide* sides, SGridFaceList** owner);

  mutable u32 m_uLastChunkKey = 0xFFFFFFFFu;
  mutable SGridChunk* m_pLastChunk = nullptr;
  TMap<u32, SGridChunk*> m_Chunks;
  /// Every chunk by its place in the box of the chunk keys' x (low 12 bits)
  /// and z (high 12 bits), row by row in z: a lookup without the map's hash.
  /// Null while the box would take more than kMaxIndexEntries.
  static constexpr u32 kMaxIndexEntries = 65536;
  SGridChunk** m_ppChunkIndex = nullptr;
  u32 m_uIndexX = 0;
  u32 m_uIndexZ = 0;
  u32 m_uIndexWidth = 0;
  u32 m_uIndexHeight = 0;
  float m_afGroundPlane[4] = {0, 1, 0, 0};
  SBounds m_Bounds;
  SGridCell m_DefaultCell;
  CGridFaceRing m_Ring;
  SGridFaceList* m_pScratch = nullptr;
  u64 m_uFaceLookups = 0;
  u64 m_uFaceHits = 0;
  u64 m_uGroundWrites = 0;
};

}  // namespace vost
