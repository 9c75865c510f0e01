#include "ai/GroundBuckets.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace vost {

namespace {

bool IsFinite(float x, float z) { return std::isfinite(x) && std::isfinite(z); }

/// Answers of at most this many numbers are put in order by insertion
/// (cheaper than a sort's set-up below it).
constexpr std::ptrdiff_t kInsertedNumbers = 8;

}  // namespace

void CGroundBuckets::PutInOrder(u32* begin, u32* end) {
  if (end - begin > kInsertedNumbers) {
    std::sort(begin, end);
    return;
  }
  for (u32* p = begin + (begin != end); p < end; ++p) {
    const u32 number = *p;
    u32* to = p;
    for (; to != begin && to[-1] > number; --to) *to = to[-1];
    *to = number;
  }
}

void CGroundBuckets::Build(const float* xs, const float* zs, u32 count) {
  m_uColumns = m_uRows = 0;
  m_uNumbers = count;
  m_uSlots = 0;
  m_aStart.SetCount(0);
  m_aSlotOf.SetCount(0);
  // The bounds in locals: kept in the members, every point's store to them
  // was made again, as far as the compiler knew, into the points read.
  float minX = 0.0f, minZ = 0.0f, maxX = 0.0f, maxZ = 0.0f;
  u32 finite = 0;
  for (u32 i = 0; i < count; ++i) {
    if (!IsFinite(xs[i], zs[i])) continue;
    if (finite++ == 0) {
      minX = maxX = xs[i];
      minZ = maxZ = zs[i];
      continue;
    }
    minX = std::min(minX, xs[i]);
    minZ = std::min(minZ, zs[i]);
    maxX = std::max(maxX, xs[i]);
    maxZ = std::max(maxZ, zs[i]);
  }
  if (finite == 0) return;
  m_fMinX = minX;
  m_fMinZ = minZ;

  // The spans are taken in double: two finite floats may lie further apart
  // than a float holds.
  const double spanX = static_cast<double>(maxX) - m_fMinX;
  const double spanZ = static_cast<double>(maxZ) - m_fMinZ;
  double side = m_fBaseSide;
  while ((std::floor(spanX / side) + 1.0) * (std::floor(spanZ / side) + 1.0) > kMaxBuckets) side *= 2.0;
  m_fSide = static_cast<float>(side);
  m_uColumns = static_cast<u32>(std::floor(spanX / side)) + 1;
  m_uRows = static_cast<u32>(std::floor(spanZ / side)) + 1;

  // A counting sort: the points keep their order inside each bucket.
  const u32 buckets = m_uColumns * m_uRows;
  // Zeroes after the slots: four lanes read from the last one.
  const u32 padded = finite + kLanes - 1;
  if (!m_aStart.SetCount(buckets + 1) || !m_aSlotX.SetCount(padded) || !m_aSlotZ.SetCount(padded) ||
      !m_aSlotPoint.SetCount(padded) || !m_aSlotOf.SetCount(count)) {
    m_uColumns = m_uRows = 0;
    m_aStart.SetCount(0);
    m_aSlotOf.SetCount(0);
    return;
  }
  std::fill(m_aSlotX.begin() + finite, m_aSlotX.end(), 0.0f);
  std::fill(m_aSlotZ.begin() + finite, m_aSlotZ.end(), 0.0f);
  std::fill(m_aSlotPoint.begin() + finite, m_aSlotPoint.end(), 0u);
  m_uSlots = finite;
  // The grid's numbers taken as locals: the writes below would otherwise
  // have them read again for every point.
  const float bucketSide = m_fSide;
  const u32 columns = m_uColumns, rows = m_uRows;
  const auto bucketOf = [minX, minZ, bucketSide, columns, rows](float x, float z) {
    return CellOf(z - minZ, bucketSide, rows) * columns + CellOf(x - minX, bucketSide, columns);
  };
  // Each point's bucket is found once and kept in its slot's place until
  // the slot takes it; when every point is a number, none is asked again.
  u32* const slotOf = m_aSlotOf.GetData();
  u32* const starts = m_aStart.GetData();
  if (finite == count) {
    for (u32 i = 0; i < count; ++i) {
      const u32 bucket = bucketOf(xs[i], zs[i]);
      slotOf[i] = bucket;
      ++starts[bucket];
    }
  } else {
    for (u32 i = 0; i < count; ++i) {
      if (!IsFinite(xs[i], zs[i])) {
        slotOf[i] = kNoSlot;
        continue;
      }
      const u32 bucket = bucketOf(xs[i], zs[i]);
      slotOf[i] = bucket;
      ++starts[bucket];
    }
  }
  // m_aStart[b] becomes bucket b's end and serves as its write position,
  // the points placed from the last one back: it ends at the bucket's start
  // with the points in their order, and no pass moves the starts after.
  for (u32 b = 1; b < buckets; ++b) m_aStart[b] += m_aStart[b - 1];
  m_aStart[buckets] = finite;
  for (u32 i = count; i-- > 0;) {
    const u32 bucket = m_aSlotOf[i];
    if (bucket == kNoSlot) continue;
    const u32 slot = --m_aStart[bucket];
    m_aSlotX[slot] = xs[i];
    m_aSlotZ[slot] = zs[i];
    m_aSlotPoint[slot] = i;
    m_aSlotOf[i] = slot;
  }
}

void CGroundBuckets::Gather(float centreX, float centreZ, float halfSide, TArray<u32>& out) const {
  const auto every = [](f32x4, f32x4) { return i32x4{-1, -1, -1, -1}; };
  GatherIf(centreX, centreZ, halfSide, every, out);
}

bool CGroundBuckets::IsSquare(float centreX, float centreZ, float halfSide) {
  return IsFinite(centreX, centreZ) && std::isfinite(halfSide) && halfSide >= 0.0f;
}

}  // namespace vost
