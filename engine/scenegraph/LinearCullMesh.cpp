/*
 * Reads, writes and draws a mesh whose index ranges are grouped into sections. Sections refer to
 * ranges by position in one table, and drawing threads those same ranges into linked lists, one
 * per material, without copying them. The order per frame is ResetDrawLists, AddSection for the
 * wanted sections, then DrawLists. The lists hold raw pointers into the range table, so replacing
 * that table must also drop the lists.
 */
#include "scenegraph/LinearCullMesh.h"

#include "foundation/ChunkReader.h"
#include "foundation/ChunkWriter.h"
#include "scenegraph/SGStream.h"

namespace vost {

VOST_DEFINE_RTTI(CLinearCullMesh, "CLinearCullMesh", CPolyMesh);
VOST_DEFINE_CLASS_RECORD(CLinearCullMesh, "LICM", nullptr);
VOST_DEFINE_RTTI(CWaterMesh, "CWaterMesh", CLinearCullMesh);
VOST_DEFINE_CLASS_RECORD(CWaterMesh, "WATM", nullptr);

using namespace sgstream;

namespace {

// The limits of the lists that files before 0x10017 carry and nothing reads.
constexpr u32 kMaxLegacyIndices = 50000;
constexpr u32 kMaxLegacyRecordsB = 50000;
constexpr u32 kMaxLegacyRecordsC = 10000;
/// Skipped after each section of such files: four u16, one u32, two fixed
/// Vec3.
constexpr u32 kLegacySectionTail = 4 * 2 + 4 + 2 * 12;

}  // namespace

CLinearCullMesh::~CLinearCullMesh() { Clear(); }

// The list heads point into m_aRanges, so both are emptied together and no head outlives its
// range.
void CLinearCullMesh::Clear() {
  m_aSections.Clear();
  m_aRanges.Clear();
  m_aLists.Clear();
  CPolyMesh::Clear();
}

// --- Stored form ----------------------------------------------------------------

bool CLinearCullMesh::Read(CChunkReader& reader) { return CPolyMesh::Read(reader) && ReadCullData(reader); }

bool CLinearCullMesh::ReadCullData(CChunkReader& reader) {
  const u32 version = reader.GetVersion();
  const bool legacy = version < kLegacyVersion;
  const bool wide = version >= kWideWordsVersion;
  // Set before the version test, so a stream without a layer gives 0 and not the value of an
  // earlier read.
  m_uLayer = 0;
  if (version >= kLayerVersion && !reader.ReadU32(m_uLayer)) return false;

  u32 sectionCount = 0;
  u32 countA = 0;
  u32 rangeCount = 0;
  u32 countB = 0;
  u32 countC = 0;
  if (!reader.ReadU32(sectionCount) || sectionCount > kMaxSections) return false;
  // The legacy counts are interleaved with the current ones, so they must be read in place even
  // though their data is only skipped later.
  if (legacy && !reader.ReadU32(countA)) return false;
  if (!reader.ReadU32(rangeCount) || rangeCount > kMaxRanges) return false;
  if (legacy && (!reader.ReadU32(countB) || !reader.ReadU32(countC))) return false;

  m_aSections.Clear();
  m_aLists.Clear();
  // The range count passes through zero so that no old ranges, with their links, are elements to
  // keep when the table is resized.
  if (!m_aSections.SetCount(sectionCount) || !m_aRanges.SetCount(0) || !m_aRanges.SetCount(rangeCount)) return false;
  for (SCullSection& section : m_aSections) {
    if (!ReadWord(reader, wide, section.m_uFirstRange) || !ReadWord(reader, wide, section.m_uRangeCount)) return false;
    // Summed in 64 bits, since first range 0xFFFFFFFF with count 2 would wrap to 1 in 32 bits and
    // pass. First 10 with count 5 needs a table of at least 15. AddSection indexes the table on
    // the strength of this test.
    if (static_cast<u64>(section.m_uFirstRange) + section.m_uRangeCount > rangeCount) return false;
    if (legacy && !reader.Skip(kLegacySectionTail)) return false;
  }
  // The limit is tested before the product, which keeps the skip to at most 100000 bytes.
  if (legacy && (countA > kMaxLegacyIndices || !reader.Skip(countA * 2))) return false;
  if (!ReadRanges(reader)) return false;
  if (!legacy) return true;
  // With these limits the skips below stay at or under 800000 and 480000 bytes, so neither product
  // can overflow.
  if (countC > kMaxLegacyRecordsC || countB > kMaxLegacyRecordsB) return false;
  return reader.Skip(countB * 16) && reader.Skip(countC * 48);
}

bool CLinearCullMesh::ReadRanges(CChunkReader& reader) {
  // The first four part words in stream order. Write lists its words in the same order, and the
  // two must change together.
  static constexpr PartWordOrder kOrder = {&SMeshPart::m_uPrimitive, &SMeshPart::m_uFirstIndex,
                                           &SMeshPart::m_uIndexCount, &SMeshPart::m_uMaterial};
  for (SCullRange& range : m_aRanges) {
    if (!ReadPartRecord(reader, range.m_Part, kOrder)) return false;
  }
  return true;
}

bool CLinearCullMesh::Write(CChunkWriter& writer) const {
  if (!CPolyMesh::Write(writer)) return false;
  // Uses one fixed layout with a layer, u32 words and no legacy counts or padding.
  if (!writer.WriteU32(m_uLayer) || !writer.WriteU32(m_aSections.GetCount()) ||
      !writer.WriteU32(m_aRanges.GetCount())) {
    return false;
  }
  for (const SCullSection& section : m_aSections) {
    // The first range goes out before the count, the reverse of the order in SCullSection, so the
    // struct can't be written as one block.
    if (!writer.WriteU32(section.m_uFirstRange) || !writer.WriteU32(section.m_uRangeCount)) return false;
  }
  for (const SCullRange& range : m_aRanges) {
    const SMeshPart& part = range.m_Part;
    const u32 words[8] = {part.m_uPrimitive,    part.m_uFirstIndex,  part.m_uIndexCount, part.m_uMaterial,
                          part.m_uVertexStream, part.m_uIndexStream, part.m_uRangeLow,   part.m_uRangeHigh};
    if (!writer.Write(words, sizeof words)) return false;
  }
  return true;
}

// --- Draw lists -----------------------------------------------------------------------

void CLinearCullMesh::ResetDrawLists() {
  m_bUpdated = 0;
  const u32 materials = m_spMaterials ? m_spMaterials->GetCount() : 0;
  // A larger block stays; a failed growth keeps the lists there are.
  if (m_aLists.GetCount() < materials) m_aLists.SetCount(materials);
  for (SCullRange*& head : m_aLists) head = nullptr;
  for (SCullSection& section : m_aSections) section.m_uState = 0;
  // Emptying the heads is not enough: a range would still be marked as listed and linked to its
  // neighbour from the last frame.
  for (SCullRange& range : m_aRanges) {
    range.m_pNext = nullptr;
    range.m_bListed = 0;
  }
}

void CLinearCullMesh::AddSection(u32 index) {
  if (index >= m_aSections.GetCount()) return;
  const SCullSection& section = m_aSections[index];
  if ((section.m_uState & 1) || section.m_uRangeCount == 0) return;
  for (u32 i = 0; i < section.m_uRangeCount; ++i) {
    SCullRange& range = m_aRanges[section.m_uFirstRange + i];
    const u32 material = range.m_Part.m_uMaterial;
    // A material without a list drops the range: with 3 lists, material 3 is left out. This also
    // covers a list array that could not grow, and a mesh without materials.
    if (material < m_aLists.GetCount()) CullRanges::Add(m_aLists[material], range, true);
  }
}

void CLinearCullMesh::DrawLists(CSGCamera* /*camera*/, const Matrix43& world, CSGCullContext* context) {
  DrawRangeLists(m_aLists, world, context, false);
}

void CLinearCullMesh::Render(CSGCamera* camera, const Matrix43& world, CSGCullContext* context) {
  // The reset clears the skip bits too, so this path adds all sections that have ranges. A caller
  // that wants to skip some must set their bits after its own reset and call the steps itself.
  ResetDrawLists();
  for (u32 i = 0; i < m_aSections.GetCount(); ++i) AddSection(i);
  DrawLists(camera, world, context);
}

}  // namespace vost
