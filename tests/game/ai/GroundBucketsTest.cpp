// The ground buckets answer a square exactly as a test of every point
// would, in the points' order: seeded clouds, a crowd in one bucket, a far
// point that makes the buckets grow, points on bucket edges and points that
// are no numbers, more points than the gather's marks hold; and a rebuild
// forgets the points before. A test of four places at once answers as one
// of one place at a time, and as one told which lanes lie in the square.

#include "ai/GroundBuckets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace vost::test {
namespace {

struct SPoints {
  std::vector<float> m_X;
  std::vector<float> m_Z;
  void Add(float x, float z) {
    m_X.push_back(x);
    m_Z.push_back(z);
  }
};

std::vector<u32> EveryPointIn(const SPoints& points, float x, float z, float half) {
  std::vector<u32> found;
  for (u32 i = 0; i < points.m_X.size(); ++i) {
    if (std::fabs(points.m_X[i] - x) <= half && std::fabs(points.m_Z[i] - z) <= half) found.push_back(i);
  }
  return found;
}

/// The gather's answer; a test of one place at a time (instead of four),
/// and one told the lanes in the square and asked also when none is, must
/// answer the same.
std::vector<u32> Gathered(const CGroundBuckets& buckets, float x, float z, float half) {
  TArray<u32> out, oneByOne, told;
  out.Append(999999);  // what the caller had stays in front
  buckets.Gather(x, z, half, out);
  EXPECT_EQ(out[0], 999999u);
  buckets.GatherIf(
      x, z, half, [](float, float) { return true; }, oneByOne);
  buckets.GatherIf(
      x, z, half, [](f32x4, f32x4, u32, i32x4 in) { return in; }, told);
  std::vector<u32> answer(out.begin() + 1, out.end());
  EXPECT_EQ(std::vector<u32>(oneByOne.begin(), oneByOne.end()), answer);
  EXPECT_EQ(std::vector<u32>(told.begin(), told.end()), answer);
  return answer;
}

SPoints Cloud(u32 seed, u32 count, float spread) {
  std::mt19937 draws(seed);
  std::uniform_real_distribution<float> place(-spread, spread);
  SPoints points;
  for (u32 i = 0; i < count; ++i) points.Add(place(draws), place(draws));
  return points;
}

TEST(GroundBuckets, AnswersEverySquareAsATestOfEveryPointInTheirOrder) {
  const float kNaN = std::numeric_limits<float>::quiet_NaN();
  const float kInf = std::numeric_limits<float>::infinity();
  SPoints crowd;
  for (u32 i = 0; i < 50; ++i) crowd.Add(1.0f + 0.01f * static_cast<float>(i % 7), 2.0f);
  SPoints farOut = Cloud(3, 200, 20.0f);
  farOut.Add(1.0e7f, -1.0e7f);
  SPoints edges;
  for (i32 x = -8; x <= 8; x += 4) {
    for (i32 z = -8; z <= 8; z += 4) edges.Add(static_cast<float>(x), static_cast<float>(z));
  }
  SPoints odd = Cloud(5, 40, 10.0f);
  odd.m_X[3] = kNaN;
  odd.m_Z[17] = kInf;
  odd.m_X[22] = -kInf;
  const struct {
    const char* m_Name;
    SPoints m_Points;
    u32 m_uSorted;
  } kCases[] = {
      {"cloud", Cloud(1, 300, 30.0f), 300},
      {"crowd in one bucket", crowd, 50},
      {"one point far out", farOut, 201},
      {"bucket edges", edges, 25},
      {"points that are no numbers", odd, 37},
      {"more points than the marks hold", Cloud(7, CGroundBuckets::kMarkedNumbers + 100, 40.0f),
       CGroundBuckets::kMarkedNumbers + 100},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.m_Name);
    CGroundBuckets buckets(4.0f);
    buckets.Build(c.m_Points.m_X.data(), c.m_Points.m_Z.data(), static_cast<u32>(c.m_Points.m_X.size()));
    EXPECT_EQ(buckets.GetCount(), c.m_uSorted);
    // Every sorted point has a slot of its own, the others none.
    std::vector<u32> slots;
    for (u32 i = 0; i < c.m_Points.m_X.size(); ++i) {
      const u32 slot = buckets.SlotOf(i);
      if (!std::isfinite(c.m_Points.m_X[i]) || !std::isfinite(c.m_Points.m_Z[i])) {
        EXPECT_EQ(slot, CGroundBuckets::kNoSlot) << i;
        continue;
      }
      EXPECT_LT(slot, buckets.GetCount()) << i;
      slots.push_back(slot);
    }
    std::sort(slots.begin(), slots.end());
    EXPECT_EQ(std::adjacent_find(slots.begin(), slots.end()), slots.end());
    std::mt19937 draws(11);
    std::uniform_real_distribution<float> centre(-45.0f, 45.0f);
    std::uniform_real_distribution<float> half(0.0f, 25.0f);
    for (u32 q = 0; q < 400; ++q) {
      const float x = centre(draws), z = centre(draws), h = half(draws);
      ASSERT_EQ(Gathered(buckets, x, z, h), EveryPointIn(c.m_Points, x, z, h)) << x << " " << z << " " << h;
    }
    // Squares on the points themselves and on bucket edges, of no size.
    for (u32 i = 0; i < std::min<size_t>(c.m_Points.m_X.size(), 400); ++i) {
      const float x = c.m_Points.m_X[i], z = c.m_Points.m_Z[i];
      if (!std::isfinite(x) || !std::isfinite(z)) continue;
      ASSERT_EQ(Gathered(buckets, x, z, 0.0f), EveryPointIn(c.m_Points, x, z, 0.0f)) << i;
      ASSERT_EQ(Gathered(buckets, x, z, 4.0f), EveryPointIn(c.m_Points, x, z, 4.0f)) << i;
    }
  }
}

TEST(GroundBuckets, KeepsTheirNumberBoundedAndRefusesSquaresThatAreNoNumbers) {
  SPoints points;
  points.Add(0.0f, 0.0f);
  points.Add(1.0e7f, 1.0e7f);
  CGroundBuckets buckets(4.0f);
  buckets.Build(points.m_X.data(), points.m_Z.data(), 2);
  const double side = buckets.GetBucketSide();
  EXPECT_LE((std::floor(1.0e7 / side) + 1) * (std::floor(1.0e7 / side) + 1), CGroundBuckets::kMaxBuckets);
  EXPECT_EQ(Gathered(buckets, 1.0e7f, 1.0e7f, 1.0f), (std::vector<u32>{1}));

  const float kNaN = std::numeric_limits<float>::quiet_NaN();
  const float kInf = std::numeric_limits<float>::infinity();
  EXPECT_TRUE(Gathered(buckets, kNaN, 0.0f, 5.0f).empty());
  EXPECT_TRUE(Gathered(buckets, 0.0f, 0.0f, kInf).empty());
  EXPECT_TRUE(Gathered(buckets, 0.0f, 0.0f, -1.0f).empty());

  // A rebuild forgets the points before; no points answer nothing.
  points.m_X = {5.0f};
  points.m_Z = {5.0f};
  buckets.Build(points.m_X.data(), points.m_Z.data(), 1);
  EXPECT_EQ(Gathered(buckets, 0.0f, 0.0f, 10.0f), (std::vector<u32>{0}));
  buckets.Build(nullptr, nullptr, 0);
  EXPECT_EQ(buckets.GetCount(), 0u);
  EXPECT_TRUE(Gathered(buckets, 0.0f, 0.0f, 10.0f).empty());
}

}  // namespace
}  // namespace vost::test
