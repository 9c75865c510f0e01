#pragma once

// CSGCurve: a polyline in the scene ("SGCU"), with extra point lists
// (sections) and a table of its segments' lengths. Not spatial: its points
// are in the space of whoever reads them.
//
// Stored form after the common part (SGObject.h): u32 point count n (at most
// 15000), n points (three 16.16 words each); u32 section count (at most
// 1000); per section u32 count k (at most 15000), k points, its first and
// second value. After reading (and copying) the segment table is rebuilt: a
// curve of two or more points is closed exactly when its first and last
// points lie closer than 10 units.
//
// Ownership: the curve owns its sections and their point lists. Main thread
// only.

#include "foundation/Array.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "scenegraph/SGObject.h"

namespace vost {

struct SCurveSection {
  float m_fFirstValue = 0;
  float m_fSecondValue = 0;
  TArray<Vec3> m_aPoints;
};

struct SCurveSegment {
  /// Length of the curve up to the end of this segment.
  float m_fCumulative = 0;
  float m_fLength = 0;
  /// 1 / length, or 0 for a segment of length 0.0001 or less.
  float m_fInverse = 0;
};

class CSGCurve : public CSGObject {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  static constexpr u32 kMaxPoints = 15000;
  static constexpr u32 kMaxSections = 1000;
  /// First and last points closer than this close the curve.
  static constexpr float kCloseDistance = 10.0f;

  CSGCurve() = default;
  ~CSGCurve() override;

  /// False at a count past its limit or any value that is not there.
  bool Read(CChunkReader& reader) override;
  bool Write(CChunkWriter& writer) const override;
  TSmartPtr<CSGObject> CreateInstance() const override;
  /// The common part, the closed flag, copies of the points, the source's
  /// sections appended as copies, then the segment table.
  void CopyFrom(const CSGObject& source, bool deep) override;

  /// Decides m_bClosed from the end points (two or more points) and
  /// rebuilds m_aSegments and m_fLength.
  void RebuildSegments();
  /// Frees every section.
  void ClearSections();

  TArray<Vec3> m_aPoints;
  TArray<SCurveSection*> m_aSections;
  TArray<SCurveSegment> m_aSegments;
  float m_fLength = 0;
  bool m_bClosed = false;
};

}  // namespace vost
