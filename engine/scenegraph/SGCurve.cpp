/*
 * Reads, writes and copies a polyline with extra point sections, and derives a table of segment
 * lengths from its points. The table and the closed flag are not stored; Read and CopyFrom end in
 * RebuildSegments, which works them out again. Code that changes m_aPoints directly must call it
 * too, or the lengths no longer fit the points.
 */
#include "scenegraph/SGCurve.h"

#include "foundation/ChunkReader.h"
#include "foundation/ChunkWriter.h"

#include <new>

namespace vost {

VOST_DEFINE_RTTI(CSGCurve, "CSGCurve", CSGObject);
VOST_DEFINE_CLASS_RECORD(CSGCurve, "SGCU", nullptr);

namespace {

/// Below this a segment has no usable inverse.
constexpr float kMinSegmentLength = 0.0001f;

bool ReadPoints(CChunkReader& reader, TArray<Vec3>& points) {
  u32 count = 0;
  // The limit is checked before SetCount, so a wrong count cannot ask for a huge array.
  if (!reader.ReadU32(count) || count > CSGCurve::kMaxPoints) return false;
  points.Clear();
  if (!points.SetCount(count)) return false;
  for (Vec3& point : points) {
    if (!reader.ReadVec3(point)) return false;
  }
  return true;
}

bool WritePoints(CChunkWriter& writer, const TArray<Vec3>& points) {
  if (!writer.WriteU32(points.GetCount())) return false;
  for (const Vec3& point : points) {
    if (!writer.WriteVec3(point)) return false;
  }
  return true;
}

}  // namespace

CSGCurve::~CSGCurve() { ClearSections(); }

void CSGCurve::ClearSections() {
  for (SCurveSection* section : m_aSections) delete section;
  m_aSections.Clear();
}

bool CSGCurve::Read(CChunkReader& reader) {
  if (!CSGObject::Read(reader) || !ReadPoints(reader, m_aPoints)) return false;
  u32 count = 0;
  if (!reader.ReadU32(count) || count > kMaxSections) return false;
  ClearSections();
  // Room for all sections is made here, so the appends below need no check of their own.
  if (!m_aSections.Reserve(count)) return false;
  for (u32 i = 0; i < count; ++i) {
    SCurveSection* section = new (std::nothrow) SCurveSection();
    if (!section) return false;
    // Appended before its values are read, so that after a failed read the curve still owns the
    // section and ClearSections frees it.
    m_aSections.Append(section);
    if (!ReadPoints(reader, section->m_aPoints) || !reader.ReadReal(section->m_fFirstValue) ||
        !reader.ReadReal(section->m_fSecondValue)) {
      return false;
    }
  }
  RebuildSegments();
  return true;
}

bool CSGCurve::Write(CChunkWriter& writer) const {
  if (!CSGObject::Write(writer) || !WritePoints(writer, m_aPoints) || !writer.WriteU32(m_aSections.GetCount())) {
    return false;
  }
  for (const SCurveSection* section : m_aSections) {
    if (!WritePoints(writer, section->m_aPoints) || !writer.WriteReal(section->m_fFirstValue) ||
        !writer.WriteReal(section->m_fSecondValue)) {
      return false;
    }
  }
  return true;
}

TSmartPtr<CSGObject> CSGCurve::CreateInstance() const { return TSmartPtr<CSGObject>(new (std::nothrow) CSGCurve()); }

void CSGCurve::CopyFrom(const CSGObject& source, bool deep) {
  CSGObject::CopyFrom(source, deep);
  const CSGCurve* curve = KindCast<CSGCurve>(&source);
  if (!curve) return;
  // Copied because RebuildSegments leaves the flag alone when there are fewer than two points.
  m_bClosed = curve->m_bClosed;
  m_aPoints = curve->m_aPoints;
  for (const SCurveSection* from : curve->m_aSections) {
    SCurveSection* section = new (std::nothrow) SCurveSection();
    if (!section) break;
    section->m_fFirstValue = from->m_fFirstValue;
    section->m_fSecondValue = from->m_fSecondValue;
    section->m_aPoints = from->m_aPoints;
    // A section that was not appended has no owner, so it is deleted here; the copy keeps the
    // sections before it.
    if (!m_aSections.Append(section)) {
      delete section;
      break;
    }
  }
  RebuildSegments();
}

void CSGCurve::RebuildSegments() {
  const u32 n = m_aPoints.GetCount();
  if (n > 1) {
    const Vec3 gap = m_aPoints[n - 1] - m_aPoints[0];
    m_bClosed = gap.LengthSquared() < kCloseDistance * kCloseDistance;
  }
  // A closed curve has one more segment, from the last point back to the first. Points (0,0,0),
  // (40,0,0), (40,35,0), (0,5,0) have a gap of 5, and 25 < 100 closes them: four segments of 40,
  // 35, 50 and 5, cumulative 40, 75, 125 and 130.
  const u32 m = m_bClosed ? n : (n > 0 ? n - 1 : 0);
  m_aSegments.Clear();
  m_fLength = 0;
  if (m < 1 || !m_aSegments.SetCount(m)) return;
  float total = 0;
  for (u32 i = 0; i < m; ++i) {
    // The modulo leads the closing segment back to point 0; on an open curve i + 1 stays below n.
    const float length = Distance(m_aPoints[i], m_aPoints[(i + 1) % n]);
    total += length;
    m_aSegments[i] = {total, length, length > kMinSegmentLength ? 1.0f / length : 0.0f};
  }
  m_fLength = total;
}

}  // namespace vost
