// The stored forms of the static collision: the object form of resource
// files (16.16 reals, the triangle array as a nested object record) and the
// raw form (IEEE floats, the triangle array inline).

#include "world/StaticCollision.h"

#include "database/ObjectStream.h"
#include "foundation/ChunkReader.h"
#include "foundation/ChunkWriter.h"
#include "world/VectorAxis.h"

#include <bit>
#include <cmath>

namespace vost {

namespace {

// Takes the bits as they are, NaN and infinity included; ReadRaw checks the grid's values
// afterwards through IsUsableGrid.
bool ReadFloatVec3(CChunkReader& reader, Vec3& v) {
  u32 words[3];
  if (!reader.Read(words, sizeof words)) return false;
  v = Vec3{std::bit_cast<float>(words[0]), std::bit_cast<float>(words[1]), std::bit_cast<float>(words[2])};
  return true;
}

bool WriteFloatVec3(CChunkWriter& writer, const Vec3& v) {
  const float words[3] = {v.x, v.y, v.z};
  return writer.Write(words, sizeof words);
}

/// A cell size divides every coordinate; one that is not a positive number
/// would turn the grid into NaN.
bool IsUsableGrid(const Vec3& size, const Vec3& offset) {
  // Written as !(s > 0) so that a NaN size is refused along with zero and negative ones.
  for (int a = 0; a < 3; ++a) {
    const float s = AxisOf(size, a);
    if (!(s > 0) || !std::isfinite(s) || !std::isfinite(AxisOf(offset, a))) return false;
  }
  return true;
}

// Gives 1 for 0 and 1024 for 1000. It has no overflow stop: above 2^31 the loop would not end, so
// callers hold the count to kMaxBuckets first.
u32 SmallestPowerOfTwoNotBelow(u32 n) {
  u32 p = 1;
  while (p < n) p <<= 1;
  return p;
}

/// The counts every form starts with.
struct SCounts {
  u32 m_uCells = 0;
  // Stays 0 from kTriangleObjectVersion on, where the count is no longer a field of this record.
  u32 m_uLegacyTriangles = 0;
  u32 m_uIndices = 0;
  u32 m_uBuckets = 0;
};

}  // namespace

// --- Shared parts ----------------------------------------------------------------

bool CStaticCollision::ReadCells(CChunkReader& reader, u32 count, u32 storedBuckets) {
  // The stored chain lengths only describe the writer's table.
  if (!reader.Skip(storedBuckets * 4)) return false;
  // Rounded up because buckets are picked by mask, which reaches every chain only with a power of
  // two. It is made even for zero cells, so that cells can still be added at run time.
  if (!AllocateBuckets(SmallestPowerOfTwoNotBelow(storedBuckets))) return false;
  if (count == 0) return true;
  m_pCells = new (std::nothrow) SStaticCell[count];
  if (!m_pCells) return false;
  for (u32 i = 0; i < count; ++i) {
    SStaticCell& cell = m_pCells[i];
    u32 words[4];
    if (!reader.Read(words, sizeof words)) return false;
    cell.m_uKey = words[0];
    // The run is summed in 64 bits below: a first position of 0xFFFFFFFF and a count of 1 would
    // wrap to 0 in 32 bits and pass.
    cell.m_uFirst = words[1];
    cell.m_uFirstCount = words[2];
    cell.m_uSecondCount = words[3];
    // The format carries no check of its own: a run past the index list
    // would send every query that reaches the cell beyond it.
    if (u64{cell.m_uFirst} + cell.m_uFirstCount + cell.m_uSecondCount > m_uIndexCount) return false;
    // Rebuilds the chains from the keys and grows the occupied box, which is why the axis bits and
    // cell size must be set before the cells are read.
    InsertCell(&cell);
    // Counts only cells already checked and linked, so a failure part-way leaves the count
    // matching the chains.
    m_uCellCount = i + 1;
  }
  return true;
}

// Needs the triangles to be in place already: without them the limit is 0 and the first index
// fails.
bool CStaticCollision::ReadIndices(CChunkReader& reader) {
  const u32 count = m_uIndexCount;
  if (count == 0) return true;
  m_pIndices = new (std::nothrow) u32[count];
  if (!m_pIndices || !reader.Read(m_pIndices, count * 4)) return false;
  const u32 triangles = m_pTriangles ? m_pTriangles->GetCount() : 0;
  for (u32 i = 0; i < count; ++i) {
    if (m_pIndices[i] >= triangles) return false;
  }
  return true;
}

bool CStaticCollision::ReadInlineTriangles(CChunkReader& reader, u32 count, u32 version, bool raw) {
  // Stored in the member at once, so that after a failed read the caller's Clear destroys it.
  m_pTriangles = new (std::nothrow) CTriangleArray();
  if (!m_pTriangles) return false;
  // The raw branch does not use `count`; its callers pass 0.
  if (raw) return m_pTriangles->ReadTriangles(reader, version, true);
  return m_pTriangles->ReadBodies(reader, count, version, false);
}

// Writes the cells in array order, not chain order, since lookups reorder the chains and a reader
// rebuilds them anyway. Run-time cells get no record of their own.
bool CStaticCollision::WriteCells(CChunkWriter& writer) const {
  for (u32 i = 0; i < m_uBucketCount; ++i) {
    if (!writer.WriteU32(GetChainLength(i))) return false;
  }
  for (u32 i = 0; i < m_uCellCount; ++i) {
    const SStaticCell& cell = m_pCells[i];
    const u32 words[4] = {cell.m_uKey, cell.m_uFirst, cell.m_uFirstCount, cell.m_uSecondCount};
    if (!writer.Write(words, sizeof words)) return false;
  }
  return true;
}

// --- Object form -------------------------------------------------------------------

bool CStaticCollision::Read(CChunkReader& reader) {
  // Drops the old contents but not the grid: for a version that stores no bits or offset, those
  // the object already has stay in force.
  Clear();
  // The fields are those of the file, not of the object: "STCO" itself has
  // never had a version of its own.
  const u32 version = reader.GetVersion();
  SCounts counts;
  // Each count is held to its limit before it sizes an allocation, and once `ok` is false the
  // later reads are skipped.
  bool ok = reader.ReadU32(counts.m_uCells) && counts.m_uCells <= kMaxCells;
  if (ok && version < kTriangleObjectVersion) {
    ok = reader.ReadU32(counts.m_uLegacyTriangles) && counts.m_uLegacyTriangles <= kMaxLegacyTriangles;
  }
  ok = ok && reader.ReadU32(counts.m_uIndices) && counts.m_uIndices <= kMaxIndices;
  ok = ok && reader.ReadU32(counts.m_uBuckets) && counts.m_uBuckets <= kMaxBuckets;
  if (ok && version >= kGridVersion) {
    u32 bits[3];
    Vec3 size;
    Vec3 offset;
    ok = reader.Read(bits, sizeof bits) && reader.ReadVec3(size) && reader.ReadVec3(offset) &&
         IsUsableGrid(size, offset) && SetAxisBits(bits);
    if (ok) {
      // Set before SetCellSize, which works the cell centres out from the offset and the axis
      // bits.
      m_vOffset = offset;
      SetCellSize(size);
    }
  } else if (ok && version >= kCellSizeVersion) {
    // These versions store one edge length for cubic cells; bits and offset are not in the file.
    float size;
    ok = reader.ReadReal(size) && IsUsableGrid(Vec3{size, size, size}, m_vOffset);
    if (ok) SetCellSize(Vec3{size, size, size});
  }
  if (ok) {
    // ReadCells checks each cell's run against this count, although the indices themselves come
    // later.
    m_uIndexCount = counts.m_uIndices;
    ok = ReadCells(reader, counts.m_uCells, counts.m_uBuckets);
  }
  if (ok && version >= kTriangleObjectVersion) {
    CSerializable* object = CObjectStream::ReadObject(reader.GetRegistry(), reader);
    m_pTriangles = KindCast<CTriangleArray>(object);
    // An object of another kind is not kept: taking and dropping one reference lets its own count
    // dispose of it.
    if (!m_pTriangles && object) {
      object->AddRef();
      object->Release();
    }
    ok = m_pTriangles != nullptr;
  } else if (ok) {
    ok = ReadInlineTriangles(reader, counts.m_uLegacyTriangles, version, false);
  }
  // The indices follow the triangles in the file, so each can be checked against the triangle
  // count.
  ok = ok && ReadIndices(reader);
  if (ok && version >= kStoredBoundsVersion) ok = reader.ReadVec3(m_vBoundsMin) && reader.ReadVec3(m_vBoundsMax);
  if (!ok) {
    // A half-read collision is dropped whole: cells whose index list or
    // triangles never came must not reach a query.
    Clear();
    return false;
  }
  // Both derived steps wait until everything has been read, as they work on the finished
  // triangles, cells and indices. A file of version 0x10035 has its neighbours and grid stored,
  // but its bounds are computed here.
  if (version < kStoredNeighboursVersion) BuildNeighbours();
  if (version < kStoredBoundsVersion) ComputeBounds();
  return true;
}

bool CStaticCollision::Write(CChunkWriter& writer) const {
  if (!m_pTriangles || m_pTriangles->GetCount() == 0) return false;
  // The fields go out in the order in which Read takes them for the newest version, so a change to
  // one side needs the same change in the other.
  const u32 head[3] = {m_uCellCount, m_uIndexCount, m_uBucketCount};
  if (!writer.Write(head, sizeof head) || !writer.Write(m_uAxisBits, sizeof m_uAxisBits)) return false;
  if (!writer.WriteVec3(m_vCellSize) || !writer.WriteVec3(m_vOffset) || !WriteCells(writer)) return false;
  if (!CObjectStream::WriteObject(writer.GetRegistry(), m_pTriangles, writer)) return false;
  // With no indices the pointer may be null, so nothing is written; ReadIndices likewise reads
  // nothing for a count of 0.
  if (m_uIndexCount != 0 && !writer.Write(m_pIndices, m_uIndexCount * 4)) return false;
  return writer.WriteVec3(m_vBoundsMin) && writer.WriteVec3(m_vBoundsMax);
}

// --- Raw form ----------------------------------------------------------------------

bool CStaticCollision::ReadRaw(CChunkReader& reader) {
  Clear();
  SCounts counts;
  u32 bits[3];
  Vec3 size;
  Vec3 offset;
  bool ok = reader.ReadU32(counts.m_uCells) && counts.m_uCells <= kMaxCells;
  ok = ok && reader.ReadU32(counts.m_uIndices) && counts.m_uIndices <= kMaxIndices;
  ok = ok && reader.ReadU32(counts.m_uBuckets) && counts.m_uBuckets <= kMaxBuckets;
  ok = ok && reader.Read(bits, sizeof bits) && ReadFloatVec3(reader, size) && ReadFloatVec3(reader, offset) &&
       IsUsableGrid(size, offset) && SetAxisBits(bits);
  if (ok) {
    m_vOffset = offset;
    SetCellSize(size);
    // Set before the cells are read, which are checked against it.
    m_uIndexCount = counts.m_uIndices;
    ok = ReadCells(reader, counts.m_uCells, counts.m_uBuckets);
  }
  // Triangles come before indices here too, for the same check.
  ok = ok && ReadInlineTriangles(reader, 0, 0, true) && ReadIndices(reader);
  ok = ok && ReadFloatVec3(reader, m_vBoundsMin) && ReadFloatVec3(reader, m_vBoundsMax);
  // Also undoes a failure in the closing bounds, when cells and triangles are already in place.
  if (!ok) Clear();
  return ok;
}

// Keeps the grid's floats bit for bit, where the object form rounds them to steps of 1/65536.
bool CStaticCollision::WriteRaw(CChunkWriter& writer) const {
  if (!m_pTriangles || m_pTriangles->GetCount() == 0) return false;
  const u32 head[3] = {m_uCellCount, m_uIndexCount, m_uBucketCount};
  if (!writer.Write(head, sizeof head) || !writer.Write(m_uAxisBits, sizeof m_uAxisBits)) return false;
  if (!WriteFloatVec3(writer, m_vCellSize) || !WriteFloatVec3(writer, m_vOffset) || !WriteCells(writer)) return false;
  // Writes the array straight into the stream without an object record, the counterpart of the raw
  // branch in ReadInlineTriangles.
  if (!m_pTriangles->WriteTriangles(writer, true)) return false;
  if (m_uIndexCount != 0 && !writer.Write(m_pIndices, m_uIndexCount * 4)) return false;
  return WriteFloatVec3(writer, m_vBoundsMin) && WriteFloatVec3(writer, m_vBoundsMax);
}

}  // namespace vost
