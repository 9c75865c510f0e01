#pragma once

// CGroundBuckets: points of the ground plane (x, z), numbered from 0, sorted
// into square buckets so that "which points lie in this square" visits the
// buckets the square covers instead of every point. Built in one go; a
// gather answers the numbers in ascending order, so a caller that numbered
// the points in a list's order gets them back in that order.
//
// The buckets cover the points' bounding rectangle. A bucket's side starts at
// the size given and doubles until the rectangle takes at most kMaxBuckets
// of them, so a far-flung point costs buckets, never memory without bound.
// Points whose coordinates are not finite numbers lie in no square and are
// left out.
//
// Allocation: Build reuses its arrays once they are large enough; Gather
// appends to the caller's array. Main thread only.

#include "foundation/Array.h"
#include "foundation/Types.h"

namespace vost {

class CGroundBuckets {
 public:
  static constexpr u32 kMaxBuckets = 4096;

  explicit CGroundBuckets(float bucketSide) : m_fBaseSide(bucketSide > 0.0f ? bucketSide : 1.0f) {}

  /// Sorts the points: point i is (xs[i], zs[i]). Any earlier points go.
  void Build(const float* xs, const float* zs, u32 count);
  /// Appends to `out`, in ascending order, the number of every point with
  /// |x - centreX| <= halfSide and |z - centreZ| <= halfSide. Nothing for a
  /// centre or half side that is not a finite number, or a negative one.
  void Gather(float centreX, float centreZ, float halfSide, TArray<u32>& out) const;

  /// The points sorted in, the non-finite ones left out.
  u32 GetCount() const { return m_aSlots.GetCount(); }
  float GetBucketSide() const { return m_fSide; }

 private:
  struct SSlot {
    float m_fX;
    float m_fZ;
    u32 m_uPoint;
  };

  /// The bucket column (or row) of a coordinate already known to lie in the
  /// rectangle's span, clamped to [0, cells - 1].
  static u32 CellOf(float offset, float side, u32 cells);

  float m_fBaseSide;
  float m_fSide = 0.0f;
  float m_fMinX = 0.0f;
  float m_fMinZ = 0.0f;
  u32 m_uColumns = 0;
  u32 m_uRows = 0;
  /// Bucket b's slots are m_aSlots[m_aStart[b]] up to m_aStart[b + 1].
  TArray<u32> m_aStart;
  TArray<SSlot> m_aSlots;
};

}  // namespace vost
