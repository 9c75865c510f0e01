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
// A gather tests four slots at a time when its caller's finer test takes
// four places at once (GroundLanes.h): a look's gather visits dozens of
// slots, and tested one by one they were a twelfth of a crowded floor's tick.
// The lanes make the same IEEE operations as a test of one place, so either
// form keeps the same points. The numbers kept are marked in a bit set and
// read back in ascending order, without a sort.
//
// Allocation: Build reuses its arrays once they are large enough; Gather
// appends to the caller's array. Main thread only.

#include "ai/GroundLanes.h"
#include "foundation/Array.h"
#include "foundation/Types.h"

#include <cmath>
#include <cstring>
#include <type_traits>

namespace vost {

class CGroundBuckets {
 public:
  static constexpr u32 kMaxBuckets = 4096;
  /// The slots a gather tests at once.
  static constexpr u32 kLanes = 4;
  /// Gathers over at most this many numbers mark them in a bit set on the
  /// stack; more are sorted.
  static constexpr u32 kMarkedNumbers = 4096;

  explicit CGroundBuckets(float bucketSide) : m_fBaseSide(bucketSide > 0.0f ? bucketSide : 1.0f) {}

  /// Sorts the points: point i is (xs[i], zs[i]). Any earlier points go.
  void Build(const float* xs, const float* zs, u32 count);
  /// Appends to `out`, in ascending order, the number of every point with
  /// |x - centreX| <= halfSide and |z - centreZ| <= halfSide. Nothing for a
  /// centre or half side that is not a finite number, or a negative one.
  void Gather(float centreX, float centreZ, float halfSide, TArray<u32>& out) const;
  /// Gather, keeping only the points whose (x, z) `keep` accepts: a caller's
  /// finer test, made on the sorted places before it reads anything else.
  /// `keep` takes two floats and answers a bool, or takes two f32x4 and
  /// answers an i32x4 of the four places' answers; given also the first of
  /// the four slots and the lanes in the square, it may read (and write) the
  /// caller's own arrays of the slots' order (SlotOf), answers for those
  /// lanes alone (the others false) and is asked also when none is in: a
  /// test that rejects four slots cheaply by itself spares the square's own
  /// check.
  template <typename Keep>
  void GatherIf(float centreX, float centreZ, float halfSide, const Keep& keep, TArray<u32>& out) const;
  /// GatherIf visiting fewer buckets: `box(x0, x1, z0, z1)` narrows the
  /// square's bounds to a rectangle that holds every place `keep` may
  /// accept, or answers false when it accepts none; it may set them without
  /// reading them, to a rectangle that holds every such place anyway. The
  /// answer is GatherIf's.
  template <typename Keep, typename Box>
  void GatherIf(float centreX, float centreZ, float halfSide, const Keep& keep, const Box& box, TArray<u32>& out) const;
  /// GatherIf's answer handed out instead of appended, when the numbers are
  /// at most kMarkedNumbers (else false, and nothing done): `room(count)`
  /// hears how many were kept, and unless it answers false, `take(number)`
  /// gets each in ascending order. A caller that turns each number into its
  /// own answer writes it once, not through an array of the numbers.
  template <typename Keep, typename Box, typename Room, typename Take>
  bool VisitMarked(float centreX, float centreZ, float halfSide, const Keep& keep, const Box& box, const Room& room,
                   const Take& take) const;

  /// The points sorted in, the non-finite ones left out.
  u32 GetCount() const { return m_uSlots; }
  /// Point `number`'s slot, or kNoSlot when it was left out (or is no number
  /// given to Build). A caller's arrays in the slots' order are kLanes - 1
  /// entries longer than GetCount, for the lanes read from the last slot.
  static constexpr u32 kNoSlot = ~0u;
  u32 SlotOf(u32 number) const { return number < m_aSlotOf.GetCount() ? m_aSlotOf[number] : kNoSlot; }
  /// SlotOf of each number given to Build, unchecked: for a caller that
  /// reads the slots of the numbers a gather kept, which surely have one.
  const u32* GetSlotsOf() const { return m_aSlotOf.GetData(); }
  float GetBucketSide() const { return m_fSide; }

 private:
  /// The bucket column (or row) of a coordinate already known to lie in the
  /// rectangle's span, clamped to [0, cells - 1]. The quotient's floor is
  /// above 0 exactly when the quotient is at least 1, and at least a whole n
  /// exactly when the quotient is, so the quotient is compared and truncated:
  /// without SSE4.1 a floor takes a dozen instructions.
  static u32 CellOf(float offset, float side, u32 cells) {
    const float cell = offset / side;
    if (!(cell >= 1.0f)) return 0;
    if (cell >= static_cast<float>(cells - 1)) return cells - 1;
    return static_cast<u32>(cell);
  }
  /// Whether the square's centre and half side can be gathered at all.
  static bool IsSquare(float centreX, float centreZ, float halfSide);
  /// Rewrites [begin, end) in ascending order; the numbers are distinct.
  static void PutInOrder(u32* begin, u32* end);
  /// Hands `take` the number of every slot of the square's buckets (those
  /// of `box`) that lies in the square and that `keep` takes, in the slots'
  /// order: the walk every gather shares.
  template <typename Keep, typename Box, typename Take>
  void EachKept(float centreX, float centreZ, float halfSide, const Keep& keep, const Box& box, const Take& take) const;
  /// Bit i of the answer set when slot s + i lies in the square about
  /// (centreX, centreZ) and `keep` takes it; slots from `to` on are left out.
  /// Inlined into the gather's loop: a call for every four slots cost more
  /// than their test. The square comes in every lane, made once a gather:
  /// made in the loop, it was made again for every row; so do the slots'
  /// places (`slotXs`, `slotZs`), which the loop's stores had read again for
  /// every four slots.
  template <typename Keep>
  [[gnu::always_inline]] u32 KeptOfFour(u32 s, u32 to, const float* slotXs, const float* slotZs, f32x4 centreX,
                                        f32x4 centreZ, f32x4 halfSide, const Keep& keep) const;

  float m_fBaseSide;
  float m_fSide = 0.0f;
  float m_fMinX = 0.0f;
  float m_fMinZ = 0.0f;
  u32 m_uColumns = 0;
  u32 m_uRows = 0;
  /// The numbers below this were given to Build: the bit set's size.
  u32 m_uNumbers = 0;
  /// Bucket b's slots are m_aSlot*[m_aStart[b]] up to m_aStart[b + 1], a
  /// slot's place and number in three arrays, each kLanes - 1 entries longer
  /// than the slots (zeroes), so that four lanes read from a bucket's last
  /// slot stay inside.
  TArray<u32> m_aStart;
  TArray<float> m_aSlotX;
  TArray<float> m_aSlotZ;
  TArray<u32> m_aSlotPoint;
  /// Per number given to Build, its slot (kNoSlot when left out).
  TArray<u32> m_aSlotOf;
  u32 m_uSlots = 0;
};

template <typename Keep>
void CGroundBuckets::GatherIf(float centreX, float centreZ, float halfSide, const Keep& keep, TArray<u32>& out) const {
  const auto square = [](float&, float&, float&, float&) { return true; };
  GatherIf(centreX, centreZ, halfSide, keep, square, out);
}

template <typename Keep>
inline u32 CGroundBuckets::KeptOfFour(u32 s, u32 to, const float* slotXs, const float* slotZs, f32x4 centreX,
                                      f32x4 centreZ, f32x4 halfSide, const Keep& keep) const {
  const float* const xs = slotXs + s;
  const float* const zs = slotZs + s;
  constexpr bool kMasked = std::is_invocable_r_v<i32x4, const Keep&, f32x4, f32x4, u32, i32x4>;
  if constexpr (kMasked || std::is_invocable_r_v<i32x4, const Keep&, f32x4, f32x4>) {
    using namespace GroundLanes;
    const f32x4 x = Load(xs), z = Load(zs);
    // The lanes from `to` on left out as lanes: a mask made in scalars cost
    // twice the instructions. The count left is below 2^31.
    const i32x4 left = i32x4{0, 0, 0, 0} + static_cast<i32>(to - s);
    const i32x4 live = left > i32x4{0, 1, 2, 3};
    const i32x4 in = (Abs(x - centreX) <= halfSide) & (Abs(z - centreZ) <= halfSide) & live;
    if constexpr (kMasked) {
      return Bits(keep(x, z, s, in));
    } else {
      // The finer test only where a lane is in the square, as one by one.
      if (!Bits(in)) return 0;
      return Bits(in & keep(x, z));
    }
  } else {
    const u32 live = to - s >= kLanes ? 0xfu : (1u << (to - s)) - 1u;
    const float cx = centreX[0], cz = centreZ[0], half = halfSide[0];
    u32 bits = 0;
    for (u32 i = 0; i < kLanes; ++i) {
      if ((live >> i & 1u) && std::fabs(xs[i] - cx) <= half && std::fabs(zs[i] - cz) <= half && keep(xs[i], zs[i]))
        bits |= 1u << i;
    }
    return bits;
  }
}

template <typename Keep, typename Box, typename Take>
void CGroundBuckets::EachKept(float centreX, float centreZ, float halfSide, const Keep& keep, const Box& box,
                              const Take& take) const {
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
  const u32* const points = m_aSlotPoint.GetData();
  const float* const slotXs = m_aSlotX.GetData();
  const float* const slotZs = m_aSlotZ.GetData();
  const f32x4 centreXs = GroundLanes::Splat(centreX), centreZs = GroundLanes::Splat(centreZ);
  const f32x4 halfSides = GroundLanes::Splat(halfSide);
  // A row's buckets lie side by side: one run of slots.
  // Each row's first bucket and the bucket past its last, the rows counted
  // by the first one alone (a row counter of its own lived on the stack).
  const u32* const starts = m_aStart.GetData();
  const u32 across = c1 + 1 - c0, columns = m_uColumns;
  for (u32 first = r0 * columns + c0, last = r1 * columns + c0; first <= last; first += columns) {
    const u32 from = starts[first], to = starts[first + across];
    for (u32 s = from; s < to; s += kLanes) {
      u32 bits = KeptOfFour(s, to, slotXs, slotZs, centreXs, centreZs, halfSides, keep);
      if (!bits) continue;
      // Four slots with none kept leave at once, the others read their
      // numbers from a pointer: written as one loop, the gather cost a
      // look 17 to 21 instructions more.
      const u32* const run = points + s;
      for (; bits; bits &= bits - 1) take(run[__builtin_ctz(bits)]);
    }
  }
}

template <typename Keep, typename Box, typename Room, typename Take>
bool CGroundBuckets::VisitMarked(float centreX, float centreZ, float halfSide, const Keep& keep, const Box& box,
                                 const Room& room, const Take& take) const {
  if (m_uNumbers > kMarkedNumbers) return false;
  // The numbers kept, marked and read back in order: no sort.
  u64 marks[kMarkedNumbers / 64];
  const u32 words = (m_uNumbers + 63) / 64;
  std::memset(marks, 0, words * sizeof(u64));
  u32 kept = 0;
  EachKept(centreX, centreZ, halfSide, keep, box, [&](u32 point) {
    marks[point / 64] |= u64{1} << (point % 64);
    ++kept;
  });
  if (!room(kept)) return true;
  for (u32 w = 0; w < words; ++w) {
    for (u64 bits = marks[w]; bits; bits &= bits - 1) take(w * 64 + static_cast<u32>(__builtin_ctzll(bits)));
  }
  return true;
}

template <typename Keep, typename Box>
void CGroundBuckets::GatherIf(float centreX, float centreZ, float halfSide, const Keep& keep, const Box& box,
                              TArray<u32>& out) const {
  const u32 first = out.GetCount();
  u32* to = nullptr;
  const auto room = [&out, &to, first](u32 kept) {
    if (!out.SetCountForOverwrite(first + kept)) {
      out.SetCount(first);
      return false;
    }
    to = out.GetData() + first;
    return true;
  };
  if (VisitMarked(centreX, centreZ, halfSide, keep, box, room, [&to](u32 point) { *to++ = point; })) return;
  // Room for every point first, written through a pointer, cut to what
  // was found after.
  if (!out.SetCountForOverwrite(first + m_uSlots)) {
    out.SetCount(first);
    return;
  }
  u32* const begin = out.GetData() + first;
  u32* end = begin;
  EachKept(centreX, centreZ, halfSide, keep, box, [&end](u32 point) { *end++ = point; });
  PutInOrder(begin, end);
  out.SetCount(first + static_cast<u32>(end - begin));
}

}  // namespace vost
