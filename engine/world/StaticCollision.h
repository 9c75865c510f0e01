#pragma once

// CStaticCollision: a level's fixed collision triangles, filed in a sparse
// grid of cells ("STCO").
//
// The grid packs the cell indices of a point into one u32 key: X in the high
// bits, then Y, then Z, each axis with a bit count of its own; an axis with 0
// bits is not gridded and every coordinate on it falls into index 0 (the
// default grid is columns over X and Z, unbounded in height). A coordinate's
// index is clamped to the grid, so points beyond the last cell centre map to
// the last cell. Cells live in a hash of 2^n buckets by key & (2^n - 1), and
// a lookup that finds a cell moves it to the front of its bucket's chain, so
// repeated queries around one place walk short chains. A small table of
// recent answers (missing cells included) by a hash of the key goes before
// the chains: a level whose file holds a single bucket makes all of the
// collision world's run-time cells one long chain.
//
// Each cell names a run of the index list in two groups: first the ground
// triangles, then the walls. The collision world (a separate object) links
// its moving nodes into the same cells, files extra triangles there and
// creates missing cells at run time; ReleaseLinks undoes all of that.
//
// Ownership: the collision owns its cells, buckets, index list and triangle
// array (never hand the array to a counted pointer). Read allocates them all
// at once; GetOrCreateCell allocates one run-time cell. Queries allocate
// nothing: the candidate list is a fixed array, and a triangle in several
// cells is gathered once through bit 31 of its flags, cleared before the
// query returns.
//
// Main thread only. A gather overwrites the candidate list and reorders the
// chains; gathers and the collision world's queries on one collision must not
// overlap.

#include "files/CollisionResource.h"
#include "foundation/Array.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "world/Triangle.h"
#include "world/VectorAxis.h"

#include <algorithm>

namespace vost {

class CPhysicsNode;

struct SStaticCell;

/// One entry of a cell's node list: the collision world links a node into
/// every cell its bounding sphere reaches, newest first. The links of one node
/// are chained as well, so that the node leaves exactly the cells it entered.
/// A cell's list runs both ways, so that a link leaves it without a walk.
struct SNodeLink {
  SNodeLink* m_pNext = nullptr;
  /// The link before this one in its cell's list; null at the front.
  SNodeLink* m_pPrev = nullptr;
  CPhysicsNode* m_pNode = nullptr;
  /// The cell whose list holds this link.
  SStaticCell* m_pCell = nullptr;
  /// The node's next link.
  SNodeLink* m_pNodeNext = nullptr;
};

struct SStaticCell {
  /// Next cell in the bucket chain.
  SStaticCell* m_pNext = nullptr;
  u32 m_uKey = 0;
  /// Index list positions first .. first + first count - 1 are the ground
  /// triangles, the second count positions after them the walls.
  u32 m_uFirst = 0;
  u32 m_uFirstCount = 0;
  u32 m_uSecondCount = 0;
  /// The collision world's node links; empty in stored data.
  SNodeLink* m_pLinks = nullptr;
  /// Triangles the collision world files here at run time; not owned.
  TArray<CTriangle*> m_ExtraTriangles;
};

class CStaticCollision : public CCollisionResource {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  static constexpr u32 kMaxCandidates = 1024;
  static constexpr u32 kMaxCells = 200000;
  static constexpr u32 kMaxIndices = 600000;
  static constexpr u32 kMaxBuckets = 32768;
  static constexpr u32 kMaxLegacyTriangles = 100000;
  /// File versions that changed the stored form.
  static constexpr u32 kStoredNeighboursVersion = 0x10021;
  static constexpr u32 kCellSizeVersion = 0x10022;
  static constexpr u32 kTriangleObjectVersion = 0x10026;
  static constexpr u32 kGridVersion = 0x10035;
  static constexpr u32 kStoredBoundsVersion = 0x10036;

  CStaticCollision();
  CStaticCollision(const CStaticCollision&) = delete;
  CStaticCollision& operator=(const CStaticCollision&) = delete;
  ~CStaticCollision() override;

  /// The stored form, gated by the file's version. False at an exceeded
  /// limit, a short read, a cell whose run leaves the index list, an index
  /// beyond the triangles or a wrong triangle object; what was read so far
  /// stays.
  bool Read(CChunkReader& reader) override;
  /// The newest stored form. False when the writer fails, and when there are
  /// no triangles (no reader takes an empty triangle array).
  bool Write(CChunkWriter& writer) const override;
  /// The same data with IEEE floats and the triangle array inline; reads no
  /// legacy fields, builds no neighbours and computes no bounds.
  virtual bool ReadRaw(CChunkReader& reader);
  virtual bool WriteRaw(CChunkWriter& writer) const;

  /// Lays out an empty grid over the box `lo`..`hi`, starting from cell size
  /// `cellSize` and growing it by 1.5 until the key bits fit into 32; the
  /// bucket table holds at most 32768 chains, as a stored one does. False,
  /// with nothing changed, for a cell size that is not above 0 or a box that
  /// is not finite; false with the collision emptied when the bucket table
  /// cannot be allocated.
  bool Setup(const Vec3& cellSize, const Vec3& lo, const Vec3& hi);
  /// The bucket count a writer gives a grid of `cells` cells: the smallest
  /// power of two not below it (one chain a cell, so that a lookup walks about
  /// one cell whatever the level's size), at most kMaxBuckets, at least 1.
  static u32 BucketCountFor(u64 cells);
  /// Sets the cell size and the centres and factors derived from it.
  void SetCellSize(const Vec3& size);

  /// The cell with these indices (those of non-gridded axes are ignored),
  /// made when missing. Null without a bucket table, for an index beyond its
  /// axis or when the cell cannot be allocated.
  SStaticCell* GetOrCreateCell(u32 ix, u32 iy, u32 iz);
  /// The cell with `key`; null when missing. Answered from the table of
  /// recent answers when it holds the key, else from the chain, where the
  /// cell found moves to the front.
  SStaticCell* FindCell(u32 key);
  /// Ask the cache for the bucket of `key`, and once it is there for the
  /// first cell of its chain, a few lookups before FindCell reads them.
  void PrefetchBucket(u32 key) const {
    if (m_ppBuckets) __builtin_prefetch(&m_ppBuckets[key & m_uBucketMask]);
  }
  void PrefetchChainHead(u32 key) const {
    if (const SStaticCell* head = m_ppBuckets ? m_ppBuckets[key & m_uBucketMask] : nullptr) __builtin_prefetch(head);
  }
  /// The key of the cell indices (those of non-gridded axes ignored).
  u32 ComposeKey(u32 ix, u32 iy, u32 iz) const {
    const u32 indices[3] = {ix, iy, iz};
    u32 key = 0;
    for (int a = 0; a < 3; ++a) {
      if (m_uAxisBits[a] != 0) key |= static_cast<u32>(u64{indices[a]} << m_uAxisShifts[a]);
    }
    return key;
  }
  /// The cell index of a key on `axis` (0 X, 1 Y, 2 Z).
  u32 DecodeKey(u32 key, int axis) const { return (key & m_uAxisMasks[axis]) >> m_uAxisShifts[axis]; }
  /// The clamped cell index of world coordinate `x` on `axis`; 0 when the
  /// axis is not gridded. Inline: a moving node's relink asks six a tick.
  u32 GetCellIndex(int axis, float x) const {
    if (m_uAxisBits[axis] == 0) return 0;
    const float clamped = std::clamp(x, AxisOf(m_vFirstCentre, axis), AxisOf(m_vLastCentre, axis));
    const double u = double(AxisOf(m_vOffsetInCells, axis)) + double(AxisOf(m_vInverseCellSize, axis)) * clamped;
    // The clamp keeps u inside the grid; rounding at its ends and NaN input
    // must still give an index of the grid.
    const u32 max = static_cast<u32>((u64{1} << m_uAxisBits[axis]) - 1);
    if (!(u > 0)) return 0;
    if (u >= double(max)) return max;
    return static_cast<u32>(u);
  }

  /// Lowest and highest cell index per axis of the box centre +- radius:
  /// low X, high X, low Y, high Y, low Z, high Z.
  void GetCellRange(const Vec3& centre, float radius, u32 out[6]) const {
    for (int a = 0; a < 3; ++a) {
      out[a * 2] = GetCellIndex(a, AxisOf(centre, a) - radius);
      out[a * 2 + 1] = GetCellIndex(a, AxisOf(centre, a) + radius);
    }
  }
  /// The positions, per axis, around `centre` at which GetCellRange with
  /// `radius` gives `range` (that of `centre`): low X, high X, low Y, ...
  /// Both ends of each span are checked through GetCellRange's own sums, and
  /// GetCellIndex is monotone in its input, so every position between them
  /// gives the range. A span may be narrower than the cells allow, never
  /// wider: it is `centre` alone on an axis where no wider one checks out.
  void GetRangeSpan(const Vec3& centre, float radius, const u32 range[6], float span[6]) const;
  /// The cell indices of `p` and, per gridded axis, its position inside its
  /// cell (0 to 1); a non-gridded axis gets index 0 and its fraction is not
  /// written.
  void PointToCell(const Vec3& p, u32 index[3], float fraction[3]) const;
  /// The box of a cell: from its indices on gridded axes, from its
  /// triangles' vertices on the others (zero extent around 0 when it has
  /// none).
  void GetCellBox(const SStaticCell& cell, Vec3& centre, Vec3& half) const;
  /// Clips the segment to the occupied box on the gridded axes. False when
  /// nothing of it lies inside.
  bool ClipSegment(Vec3& from, Vec3& to) const;
  /// True when (a0, a1) equals (b0, b1) or (b1, b0), coordinates compared
  /// exactly.
  static bool IsSameEdge(const Vec3& a0, const Vec3& a1, const Vec3& b0, const Vec3& b1);

  /// Gathers the triangles of the asked groups of every cell that the box
  /// p +- radius reaches, each once and at most 1024, into the candidate
  /// list. True when any was gathered.
  bool GatherTriangles(const Vec3& p, bool firstGroup, bool secondGroup, float radius);
  /// Finds for every open edge the triangle that shares it in the opposite
  /// direction, keeping the one whose normal is most opposed to the edge's
  /// outward normal.
  void BuildNeighbours();
  /// The union of the stored cells' boxes, widened by one cell size.
  void ComputeBounds();
  /// Destroys the nodes linked into the stored cells, empties their extra
  /// triangles and deletes the run-time cells.
  void ReleaseLinks();

  u32 GetCandidateCount() const { return m_uCandidateCount; }
  const u32* GetCandidates() const { return m_uCandidates; }
  u32 GetCellCount() const { return m_uCellCount; }
  SStaticCell* GetCell(u32 i) { return i < m_uCellCount ? &m_pCells[i] : nullptr; }
  u32 GetRunTimeCellCount() const { return m_RunTimeCells.GetCount(); }
  u32 GetIndexCount() const { return m_uIndexCount; }
  const u32* GetIndices() const { return m_pIndices; }
  u32 GetBucketCount() const { return m_uBucketCount; }
  /// The chain length of bucket `i`.
  u32 GetChainLength(u32 i) const;
  /// The triangle array (null before a read); owned by the collision.
  CTriangleArray* GetTriangles() const { return m_pTriangles; }
  u32 GetAxisBits(int axis) const { return m_uAxisBits[axis]; }
  u32 GetAxisShift(int axis) const { return m_uAxisShifts[axis]; }
  u32 GetAxisMask(int axis) const { return m_uAxisMasks[axis]; }
  const Vec3& GetCellSize() const { return m_vCellSize; }
  const Vec3& GetHalfCellSize() const { return m_vHalfCellSize; }
  const Vec3& GetOffset() const { return m_vOffset; }
  const Vec3& GetFirstCellCentre() const { return m_vFirstCentre; }
  const Vec3& GetLastCellCentre() const { return m_vLastCentre; }
  const Vec3& GetBoundsMin() const { return m_vBoundsMin; }
  const Vec3& GetBoundsMax() const { return m_vBoundsMax; }
  const Vec3& GetOccupiedMin() const { return m_vOccupiedMin; }
  const Vec3& GetOccupiedMax() const { return m_vOccupiedMax; }

 private:
  /// Everything read or set up goes; the occupied ranges stay.
  void Clear();
  /// A bucket table of `count` (a power of two) empty chains.
  bool AllocateBuckets(u32 count);
  /// Bits, shifts and masks of the three axes. False when they do not fit a
  /// key.
  bool SetAxisBits(const u32 bits[3]);
  /// Puts a cell at the head of its chain and grows the occupied ranges.
  void InsertCell(SStaticCell* cell);
  /// The chain lookup behind FindCell.
  SStaticCell* FindInChain(u32 key);
  /// The entry of the table of recent answers that `key` maps to.
  struct SFoundCell {
    u32 m_uKey;
    u32 m_uKnown;
    SStaticCell* m_pCell;
  };
  static constexpr u32 kFoundBits = 8;
  SFoundCell& FoundEntry(u32 key) { return m_aFound[(key * 0x9E3779B1u) >> (32 - kFoundBits)]; }
  /// Drops every recent answer (cells gone, or a new bucket table).
  void ForgetFound();
  /// Whether GetCellRange's indices on `axis` are `low` and `high` for a
  /// centre at `v`.
  bool KeepsRange(int axis, float v, float radius, u32 low, u32 high) const {
    return GetCellIndex(axis, v - radius) == low && GetCellIndex(axis, v + radius) == high;
  }
  /// The centre of cell `index` on gridded `axis`.
  float CellCentre(int axis, u32 index) const;
  /// Checks every cell's index run and every index against the triangles.
  bool CheckRuns() const;
  bool CheckIndices() const;
  /// Bucket table and cells, read after the counts and the grid.
  bool ReadCells(CChunkReader& reader, u32 count, u32 storedBuckets);
  bool ReadIndices(CChunkReader& reader);
  bool WriteCells(CChunkWriter& writer) const;
  /// A plain triangle array of `count` triangles read from its bodies.
  bool ReadInlineTriangles(CChunkReader& reader, u32 count, u32 version, bool raw);

  u32 m_uCandidateCount = 0;
  u32 m_uCandidates[kMaxCandidates];
  u32 m_uCellCount = 0;
  u32 m_uIndexCount = 0;
  u32 m_uBucketCount = 0;
  u32 m_uBucketMask = 0;
  SStaticCell** m_ppBuckets = nullptr;
  SStaticCell* m_pCells = nullptr;
  CTriangleArray* m_pTriangles = nullptr;
  u32* m_pIndices = nullptr;
  TArray<SStaticCell*> m_RunTimeCells;
  u32 m_uAxisBits[3] = {16, 0, 16};
  u32 m_uAxisMasks[3] = {};
  u32 m_uAxisShifts[3] = {};
  Vec3 m_vCellSize;
  Vec3 m_vHalfCellSize;
  Vec3 m_vInverseCellSize;
  Vec3 m_vOffset{16384, 16384, 16384};
  Vec3 m_vOffsetInCells;
  Vec3 m_vFirstCentre;
  Vec3 m_vLastCentre;
  Vec3 m_vBoundsMin;
  Vec3 m_vBoundsMax;
  u32 m_uOccupiedMin[3];
  u32 m_uOccupiedMax[3];
  Vec3 m_vOccupiedMin;
  Vec3 m_vOccupiedMax;
  SFoundCell m_aFound[1u << kFoundBits] = {};
};

}  // namespace vost
