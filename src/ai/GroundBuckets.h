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

#include <cmath>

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
  /// Gather, keeping only the points whose (x, z) `keep` accepts: a caller's
  /// finer test, made on the sorted places before it reads anything else.
  template <typename Keep>
  void GatherIf(float centreX, float centreZ, float halfSide, const Keep& keep, TArray<u32>& out) const;
  /// GatherIf visiting fewer buckets: `box(x0, x1, z0, z1)` narrows the
  /// square's bounds to a rectangle that holds every place `keep` may
  /// accept, or answers false when it accepts none. The answer is GatherIf's.
  template <typename Keep, typename Box>
  void GatherIf(float centreX, float centreZ, float halfSide, const Keep& keep, const Box& box, TArray<u32>& out) const;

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
  static u32 CellOf(float offset, float side, u32 cells) {
    const float cell = std::floor(offset / side);
    if (!(cell > 0.0f)) return 0;
    if (cell >= static_cast<float>(cells - 1)) return cells - 1;
    return static_cast<u32>(cell);
  }
  /// Whether the square's centre and half side can be gathered at all.
  static bool IsSquare(float centreX, float centreZ, float halfSide);
  /// Rewrites [begin, end) in ascending order; the numbers are distinct.
  static void PutInOrder(u32* begin, u32* end);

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

template <typename Keep>
void CGroundBuckets::GatherIf(float centreX, float centreZ, float halfSide, const Keep& keep, TArray<u32>& out) const {
  const auto square = [](float&, float&, float&, float&) { return true; };
  GatherIf(centreX, centreZ, halfSide, keep, square, out);
}

template <typename Keep, typename Box>
void CGroundBuckets::GatherIf(float centreX, float centreZ, float halfSide, const Keep& keep, const Box& box,
                              TArray<u32>& out) const {
  if (m_uColumns == 0 || !IsSquare(centreX, centreZ, halfSide)) return;
  // The buckets are chosen a little wider than the square, so that the
  // rounding of these sums never leaves out a bucket whose points the exact
  // test below takes.
  const float padX = (std::fabs(centreX) + halfSide) * 1e-6f, padZ = (std::fabs(centreZ) + halfSide) * 1e-6f;
  float x0 = centreX - halfSide - padX, x1 = centreX + halfSide + padX;
  float z0 = centreZ - halfSide - padZ, z1 = centreZ + halfSide + padZ;
  // A bucket's column and row rise with its points' x and z (the rounding of
  // a difference and a quotient keeps their order), so the buckets of the
  // narrower rectangle hold every point in it.
  if (!box(x0, x1, z0, z1)) return;
  const u32 c0 = CellOf(x0 - m_fMinX, m_fSide, m_uColumns), c1 = CellOf(x1 - m_fMinX, m_fSide, m_uColumns);
  const u32 r0 = CellOf(z0 - m_fMinZ, m_fSide, m_uRows), r1 = CellOf(z1 - m_fMinZ, m_fSide, m_uRows);
  // Room for every point first, written through a pointer, cut to what
  // was found after: a look gathers many times a tick.
  const u32 first = out.GetCount();
  if (!out.SetCountForOverwrite(first + m_aSlots.GetCount())) {
    out.SetCount(first);
    return;
  }
  u32* const begin = out.GetData() + first;
  u32* end = begin;
  const SSlot* const slots = m_aSlots.GetData();
  for (u32 r = r0; r <= r1; ++r) {
    const u32 from = m_aStart[r * m_uColumns + c0], to = m_aStart[r * m_uColumns + c1 + 1];
    // A row's buckets lie side by side: one run of slots.
    for (u32 s = from; s < to; ++s) {
      const SSlot& slot = slots[s];
      if (std::fabs(slot.m_fX - centreX) <= halfSide && std::fabs(slot.m_fZ - centreZ) <= halfSide &&
          keep(slot.m_fX, slot.m_fZ))
        *end++ = slot.m_uPoint;
    }
  }
  PutInOrder(begin, end);
  out.SetCount(first + static_cast<u32>(end - begin));
}

}  // namespace vost
