#include "foundation/QuickRand.h"
#include "foundation/Random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace vost;

namespace {

// The POSIX drand48 generator, written from its published definition:
// X0 = seed << 16 | 0x330E, X' = (0x5DEECE66D * X + 0xB) mod 2^48; lrand48
// yields the top 31 bits, mrand48 the top 32 as a signed value.
class Drand48Reference {
 public:
  explicit Drand48Reference(u32 seed) : m_x((u64(seed) << 16) | 0x330E) {}
  u64 Step() {
    m_x = (0x5DEECE66Dull * m_x + 0xB) & ((1ull << 48) - 1);
    return m_x;
  }
  u32 L() { return u32(Step() >> 17); }
  i32 M() { return i32(u32(Step() >> 16)); }

 private:
  u64 m_x;
};

// A source that hands out scripted values and counts the draws.
class CScriptedRandom final : public IRandom {
 public:
  explicit CScriptedRandom(std::vector<u32> values) : m_Values(std::move(values)) {}
  void Seed(u32) override {}
  u32 GetSeed() override { return 0; }
  i32 NextSigned() override { return i32(Next()); }
  u32 Next() override { return m_Values[m_uDraws++ % m_Values.size()]; }
  float NextFloat() override { return float(Next() & 0xFFFF) / 65536.0f; }
  u32 m_uDraws = 0;

 private:
  std::vector<u32> m_Values;
};

}  // namespace

TEST(Random, Drand48FollowsThePosixGeneratorAndSharesItsState) {
  CRandomDrand48 random;
  EXPECT_EQ(random.GetSeed(), 306760446u);
  Drand48Reference fromDefault(306760446u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(random.Next(), fromDefault.L());

  for (u32 seed : {0u, 1u, 0x1248CAFEu, 0xFFFFFFFFu}) {
    random.Seed(seed);
    EXPECT_EQ(random.GetSeed(), seed);
    Drand48Reference reference(seed);
    for (int i = 0; i < 100; ++i) {
      ASSERT_EQ(random.Next(), reference.L()) << seed << " draw " << i;
      ASSERT_EQ(random.NextSigned(), reference.M()) << seed << " draw " << i;
    }
  }

  // The C library's own sequence after the same seed: one shared state.
  random.Seed(4242);
  std::vector<u32> ours;
  for (int i = 0; i < 20; ++i) ours.push_back(random.Next());
  srand48(4242);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(u32(lrand48()), ours[i]);
  CRandomDrand48 second;  // reseeds everyone with the default seed
  EXPECT_EQ(random.Next(), Drand48Reference(306760446u).L());
}

TEST(Random, NextFloatUsesTheLowSixteenBitsOfNext) {
  CRandomDrand48 random;
  random.Seed(77);
  Drand48Reference reference(77);
  for (int i = 0; i < 1000; ++i) {
    const float f = random.NextFloat();
    ASSERT_EQ(f, float(reference.L() & 0xFFFF) / 65536.0f);
    ASSERT_LT(f, 1.0f);
  }
  CScriptedRandom top({0x7FFFFFFFu});
  EXPECT_EQ(top.RandScale(1.0f), 65535.0f / 65536.0f);
}

TEST(Random, RangeFunctionsFollowTheirRules) {
  struct Case {
    i32 a, b;
    u32 next;
    i32 expected;
    u32 draws;
  };
  const Case cases[] = {
      {5, 5, 9, 5, 0},            // equal bounds: no draw
      {7, 3, 10, 3 + 10 % 4, 1},  // bounds in either order, hi excluded
      {3, 7, 3, 6, 1},           {-2, 2, 5, -2 + 5 % 4, 1},
      {-2, 2, 0x7FFFFFFF, 1, 1}, {INT32_MIN, INT32_MAX, 0x7FFFFFFE, INT32_MIN + 0x7FFFFFFE, 1},  // span past 2^31
  };
  for (const Case& c : cases) {
    CScriptedRandom random({c.next});
    EXPECT_EQ(random.RandRange(c.a, c.b), c.expected) << c.a << ", " << c.b;
    EXPECT_EQ(random.m_uDraws, c.draws) << c.a << ", " << c.b;
  }

  CScriptedRandom random({17});
  EXPECT_EQ(random.Rand(0), 0u);
  EXPECT_EQ(random.m_uDraws, 0u);
  EXPECT_EQ(random.Rand(1), 0u);
  EXPECT_EQ(random.m_uDraws, 1u);
  EXPECT_EQ(random.Rand(5), 2u);

  CScriptedRandom half({0x8000});
  EXPECT_EQ(half.RandScale(4.0f), 2.0f);
  EXPECT_EQ(half.RandRangeF(10.0f, 20.0f), 15.0f);
  EXPECT_EQ(half.RandRangeF(20.0f, 10.0f), 15.0f);

  CRandomDrand48 real;
  for (int i = 0; i < 2000; ++i) {
    const i32 r = real.RandRange(-2, 2);
    ASSERT_TRUE(r >= -2 && r <= 1) << r;
    const float f = real.RandRangeF(0.0f, 10.0f);
    ASSERT_TRUE(f >= 0.0f && f < 10.0f) << f;
  }
}

TEST(QuickRand, FollowsTheLinearCongruentialRecurrence) {
  // From state 1 this is the classic C runtime rand() sequence after srand(1).
  QuickRand::Seed(1);
  for (u32 expected : {41u, 18467u, 6334u, 26500u, 19169u, 15724u, 11478u, 29358u, 26962u, 24464u}) {
    EXPECT_EQ(QuickRand::Next(), expected);
  }

  for (u32 seed : {0u, 12345u, 0xFFFFFFFFu}) {
    QuickRand::Seed(seed);
    EXPECT_EQ(QuickRand::GetSeed(), seed);
    u64 state = seed;
    for (int i = 0; i < 1000; ++i) {
      state = (state * 214013u + 2531011u) % (1ull << 32);
      ASSERT_EQ(QuickRand::Next(), u32(state >> 16) & 0x7FFFu) << seed << " draw " << i;
    }
  }

  QuickRand::Seed(0);
  EXPECT_EQ(QuickRand::Next(), 38u);
  EXPECT_EQ(QuickRand::NextFloat(), 7719.0f / 32768.0f);
}

TEST(QuickRand, StepsACallersStateWithoutTheSharedOne) {
  QuickRand::Seed(0);
  u32 own = 0;
  // rand() after srand(0) in the classic C runtime.
  for (u32 expected : {38u, 7719u, 21238u, 2437u}) EXPECT_EQ(QuickRand::Next(own), expected);
  EXPECT_EQ(QuickRand::NextFloat(own), 8855.0f / 32768.0f);
  EXPECT_EQ(QuickRand::Next(), 38u);
}
