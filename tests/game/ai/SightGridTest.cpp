// The world's sight grid answers what a walk of the active list would, in
// its order: every character within the range is in the answer whatever
// happened since the last sort (a move within the slack, a jump beyond it, a
// character that joined or left the list), and only a jump or a change of
// the list sorts the characters again. A look's view, filtered on the
// sorted places, still holds every character the look's own test takes:
// the bound it filters with refuses no place that test takes (seeded looks
// of every cone a guard uses and more, from eyes near and far from the
// origin, against places anywhere in the slack of a sorted one, its corners
// included, at any height), and it refuses most places out of view. A
// gather visits only the buckets of the bound's box, which holds every place
// the bound takes, and answers as the gather of the whole square, the box
// narrowed from the square or not; the bound's test of four places at once
// answers as its test of each alone. An offset beyond the axis reach along
// one axis is out of range, however its square rounds, or holds no number.
// A look's answer (FindSeen: the look's own test made on the points the grid
// keeps, four at a time) is the walk's, distances and cosines to the bit,
// through stances, deaths and moves made after the sort.

#include "PerceptionFixtures.h"
#include "ai/GroundBuckets.h"
#include "ai/SightCone.h"
#include "foundation/FastMath.h"

#include <bit>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace vost::test {
namespace {

constexpr float kGridSlack = CSightGrid::kSlack;

/// A view direction as a look makes it from a facing.
Vec3 LookDirection(const Vec3& facing) {
  const Vec3 ground{facing.x, facing.y * kSightVerticalWeight, facing.z};
  return ground * FastRSqrt(ground.LengthSquared());
}

/// A seeded look of every cone a guard uses and more, from eyes near and far
/// from the origin: `check` is given each look's eyes, direction, cone,
/// range and bound, and the walk ends at the first fatal failure.
struct SSeededLook {
  Vec3 eyes, dir;
  float viewCos, range;
  const CSightBound& bound;
};

template <typename Check>
void ForEachSeededLook(std::mt19937& draws, Check check) {
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  for (const float origin : {0.0f, 37.0f, 900.0f}) {
    for (const float viewCos : {-0.8f, 0.0f, 0.3f, 0.67f, 0.9f, 0.99f}) {
      for (const float range : {0.5f, 3.0f, 10.0f, 20.0f}) {
        for (u32 look = 0; look < 40; ++look) {
          const Vec3 eyes{origin + 10.0f * unit(draws), 1.5f + unit(draws), -origin + 10.0f * unit(draws)};
          const Vec3 dir = LookDirection({unit(draws), 0.3f * unit(draws), unit(draws)});
          const CSightBound bound(eyes, dir, viewCos, range, kGridSlack);
          check(SSeededLook{eyes, dir, viewCos, range, bound});
          if (::testing::Test::HasFatalFailure()) return;
        }
      }
    }
  }
}

TEST(SightCone, TheBoundRefusesNoPlaceTheLookTakes) {
  std::mt19937 draws(11);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  u32 seen = 0, outOfSight = 0, refused = 0;
  ForEachSeededLook(draws, [&](const SSeededLook& look) {
    const auto& [eyes, dir, viewCos, range, bound] = look;
    for (u32 place = 0; place < 60; ++place) {
      const float reach = range + kGridSlack + 1.0f;
      const float sortedX = eyes.x + reach * unit(draws), sortedZ = eyes.z + reach * unit(draws);
      // Where the character stands now: anywhere in the slack, often
      // on its edge or in its corner.
      const auto within = [&]() {
        const float u = unit(draws);
        return kGridSlack * (u > 0.6f ? 1.0f : u < -0.6f ? -1.0f : u / 0.6f);
      };
      const float height = place % 7 == 0 ? 40.0f * unit(draws) : 2.0f * unit(draws);
      const Vec3 at{sortedX + within(), eyes.y + height, sortedZ + within()};
      const Vec3 d = at - eyes;
      const float dSq = d.LengthSquared();
      float dot = 0.0f;
      const bool inView = dSq <= range * range && InSightCone(dir, viewCos, d, dSq, dot);
      const bool kept = bound.MayHold(sortedX, sortedZ);
      if (inView) {
        ++seen;
        ASSERT_TRUE(kept) << "eyes " << eyes.x << "," << eyes.z << " place " << at.x << "," << at.y << "," << at.z
                          << " cos " << viewCos << " range " << range;
      } else {
        ++outOfSight;
        if (!kept) ++refused;
      }
    }
  });
  EXPECT_GT(seen, 2000u);
  // The filter earns its place: most of what a look cannot see is refused
  // before the look reads the character.
  EXPECT_GT(refused, outOfSight / 2);
}

TEST(SightCone, FourPlacesAtOnceAnswerAsEachAlone) {
  std::mt19937 draws(31);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  const float kHuge = 3.0e38f;
  u32 places = 0, kept = 0;
  ForEachSeededLook(draws, [&](const SSeededLook& look) {
    const auto& [eyes, dir, viewCos, range, bound] = look;
    // Seeded places about the reach, and the edges: the eyes, the range and
    // its slack on each axis, a bit either side, signed zeroes, places far
    // enough that the sums overflow.
    const float reach = range + kGridSlack;
    std::vector<float> xs, zs;
    for (u32 place = 0; place < 64; ++place) {
      xs.push_back(eyes.x + (reach + 1.0f) * unit(draws));
      zs.push_back(eyes.z + (reach + 1.0f) * unit(draws));
    }
    for (const float dx : {0.0f, -0.0f, reach, -reach, std::nextafter(reach, 0.0f), std::nextafter(reach, 2 * reach),
                           2.0f, 2.0f + kGridSlack, kHuge, -kHuge}) {
      for (const float dz : {0.0f, reach, -std::nextafter(reach, 2 * reach), kHuge}) {
        xs.push_back(dx == kHuge || dx == -kHuge ? dx : eyes.x + dx);
        zs.push_back(dz == kHuge ? dz : eyes.z + dz);
        xs.push_back(eyes.x + dx * dir.x - dz * dir.z);
        zs.push_back(eyes.z + dx * dir.z + dz * dir.x);
      }
    }
    for (size_t i = 0; i + 4 <= xs.size(); i += 4) {
      const i32x4 four =
          bound.MayHold(f32x4{xs[i], xs[i + 1], xs[i + 2], xs[i + 3]}, f32x4{zs[i], zs[i + 1], zs[i + 2], zs[i + 3]});
      for (u32 lane = 0; lane < 4; ++lane) {
        const bool alone = bound.MayHold(xs[i + lane], zs[i + lane]);
        ++places;
        kept += alone ? 1 : 0;
        ASSERT_EQ(four[lane] != 0, alone) << "eyes " << eyes.x << "," << eyes.z << " place " << xs[i + lane] << ","
                                          << zs[i + lane] << " cos " << viewCos << " range " << range;
        ASSERT_TRUE(four[lane] == 0 || four[lane] == -1) << "a lane is all bits or none";
      }
    }
  });
  EXPECT_GT(kept, places / 5);
  EXPECT_LT(kept, places - places / 5);
}

TEST(SightCone, RefusesOnlyBeyondTheRangeOrOutsideANarrowCone) {
  // A cone open past a right angle, or a look near enough to open it, is
  // never refused on its direction.
  const CSightBound wide({0, 1.5f, 0}, LookDirection({1, 0, 0}), -0.2f, 10.0f, kGridSlack);
  EXPECT_TRUE(wide.MayHold(-9.0f, 0.0f));
  const CSightBound narrow({0, 1.5f, 0}, LookDirection({1, 0, 0}), 0.9f, 10.0f, kGridSlack);
  EXPECT_TRUE(narrow.MayHold(-1.5f, 0.0f)) << "within 2 units the cone opens";
  EXPECT_FALSE(narrow.MayHold(-6.0f, 0.0f));
  EXPECT_FALSE(narrow.MayHold(11.0f, 0.0f)) << "beyond the range and its slack";
  EXPECT_TRUE(narrow.MayHold(10.4f, 0.0f));
}

TEST(SightCone, TheBoxHoldsEveryPlaceTheBoundTakes) {
  std::mt19937 draws(23);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  const float kEvery = std::numeric_limits<float>::infinity();
  u32 taken = 0;
  double boxArea = 0.0, squareArea = 0.0;
  ForEachSeededLook(draws, [&](const SSeededLook& look) {
    const auto& [eyes, dir, viewCos, range, bound] = look;
    float x0 = -kEvery, x1 = kEvery, z0 = -kEvery, z1 = kEvery;
    ASSERT_TRUE(bound.NarrowBox(x0, x1, z0, z1));
    if (viewCos == 0.67f && range == 10.0f) {
      boxArea += static_cast<double>(x1 - x0) * (z1 - z0);
      squareArea += 4.0 * (range + kGridSlack) * (range + kGridSlack);
    }
    const float reach = range + kGridSlack + 1.0f;
    for (u32 place = 0; place < 200; ++place) {
      const float x = eyes.x + reach * unit(draws), z = eyes.z + reach * unit(draws);
      if (!bound.MayHold(x, z)) continue;
      ++taken;
      ASSERT_TRUE(x >= x0 && x <= x1 && z >= z0 && z <= z1) << "eyes " << eyes.x << "," << eyes.z << " place " << x
                                                            << "," << z << " cos " << viewCos << " range " << range;
    }
  });
  EXPECT_GT(taken, 20000u);
  // The box earns its place: a guard's look leaves much of the square out.
  EXPECT_LT(boxArea, 0.7 * squareArea);
}

TEST(SightCone, AGatherOfTheBoxAnswersAsTheWholeSquare) {
  std::mt19937 draws(5);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  for (const float origin : {0.0f, 900.0f}) {
    // A crowd with places on the buckets' edges and in one spot.
    std::vector<float> xs, zs;
    for (u32 i = 0; i < 600; ++i) {
      xs.push_back(origin + (i % 10 == 0 ? 4.0f * std::round(8.0f * unit(draws)) : 30.0f * unit(draws)));
      zs.push_back(-origin + (i % 15 == 0 ? 4.0f * std::round(8.0f * unit(draws)) : 30.0f * unit(draws)));
    }
    for (u32 i = 0; i < 20; ++i) {
      xs.push_back(origin + 1.0f);
      zs.push_back(-origin + 2.0f);
    }
    CGroundBuckets buckets(CSightGrid::kBucketSide);
    buckets.Build(xs.data(), zs.data(), static_cast<u32>(xs.size()));
    for (u32 look = 0; look < 300; ++look) {
      const Vec3 eyes{origin + 25.0f * unit(draws), 1.5f, -origin + 25.0f * unit(draws)};
      const Vec3 dir = LookDirection({unit(draws), 0.1f * unit(draws), unit(draws)});
      for (const float viewCos : {0.0f, 0.67f, 0.99f}) {
        const float range = look % 3 == 0 ? 20.0f : 10.0f;
        const CSightBound bound(eyes, dir, viewCos, range, kGridSlack);
        const auto keep = [&bound](float x, float z) { return bound.MayHold(x, z); };
        const auto box = [&bound](float& x0, float& x1, float& z0, float& z1) {
          return bound.NarrowBox(x0, x1, z0, z1);
        };
        const auto keepFour = [&bound](f32x4 x, f32x4 z) { return bound.MayHold(x, z); };
        // The bound's box alone, as a look gathers it: the square's bounds
        // left unread.
        const auto boundBox = [&bound](float& x0, float& x1, float& z0, float& z1) {
          return bound.GetBox(x0, x1, z0, z1);
        };
        TArray<u32> whole, boxed, fourAtOnce, fourInBoundBox;
        buckets.GatherIf(eyes.x, eyes.z, range + kGridSlack, keep, whole);
        buckets.GatherIf(eyes.x, eyes.z, range + kGridSlack, keep, box, boxed);
        buckets.GatherIf(eyes.x, eyes.z, range + kGridSlack, keepFour, box, fourAtOnce);
        buckets.GatherIf(eyes.x, eyes.z, range + kGridSlack, keepFour, boundBox, fourInBoundBox);
        const std::vector<u32> answer(whole.begin(), whole.end());
        ASSERT_EQ(std::vector<u32>(boxed.begin(), boxed.end()), answer) << "look " << look << " cos " << viewCos;
        ASSERT_EQ(std::vector<u32>(fourAtOnce.begin(), fourAtOnce.end()), answer)
            << "look " << look << " cos " << viewCos;
        ASSERT_EQ(std::vector<u32>(fourInBoundBox.begin(), fourInBoundBox.end()), answer)
            << "look " << look << " cos " << viewCos;
      }
    }
  }
}

TEST(SightCone, AnOffsetBeyondTheAxisReachIsOutOfRangeOrNoNumber) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float tiniest = std::numeric_limits<float>::denorm_min();
  std::mt19937 draws(17);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  u32 beyond = 0;
  for (const float range : {tiniest, 1e-40f, 1e-30f, 0x1p-62f, 0x1p-61f, 0.5f, 3.0f, 10.0f, 12.3456f, 20.0f, 1e18f,
                            1.7e19f, 1.8e19f, 1e30f, inf, nan, -10.0f}) {
    const float reach = SightAxisReach(range);
    const float rangeSq = range * range;
    // At and just past the reach, and about the range itself.
    std::vector<float> along{reach,
                             std::nextafter(reach, inf),
                             range,
                             std::nextafter(range, inf),
                             std::nextafter(std::nextafter(range, inf), inf),
                             2 * range,
                             0x1p-62f,
                             1e-20f,
                             3e38f,
                             inf};
    for (u32 i = 0; i < 40; ++i) along.push_back(std::fabs(range) * (1.0f + 0x1p-18f * unit(draws)));
    for (const float x : along) {
      for (const float sign : {1.0f, -1.0f}) {
        for (const Vec3 rest : {Vec3{}, Vec3{0, tiniest, 0}, Vec3{0, 0.001f, 0.002f}, Vec3{0, range, 0},
                                Vec3{0, inf, 0}, Vec3{0, 0, 3e38f}, Vec3{0, nan, 0}, Vec3{0, 0, nan}}) {
          const Vec3 d{sign * x, rest.y, rest.z};
          if (!(std::fabs(d.x) > reach)) continue;
          ++beyond;
          const bool noNumber = std::isnan(d.y) || std::isnan(d.z);
          ASSERT_TRUE(noNumber || d.LengthSquared() > rangeSq)
              << "range " << range << " reach " << reach << " offset " << d.x << "," << d.y << "," << d.z;
        }
      }
    }
    // The reach is the range's but for the margin, so that the test earns
    // its place.
    if (std::isfinite(rangeSq) && range > 0x1p-60f) {
      EXPECT_LE(reach, range * 1.00001f) << "range " << range;
    }
  }
  EXPECT_GT(beyond, 1000u);
  EXPECT_EQ(SightAxisReach(1.9e19f), inf) << "its square overflows";
}

TEST(SightCone, FourSightPointsAtOnceAnswerAsEachAlone) {
  std::mt19937 draws(41);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  u32 seen = 0, points = 0;
  ForEachSeededLook(draws, [&](const SSeededLook& look) {
    const auto& [eyes, dir, viewCos, range, bound] = look;
    const float rangeSq = range * range;
    const CSightLanes lanes(eyes, dir, viewCos, rangeSq);
    std::vector<Vec3> at;
    for (u32 i = 0; i < 40; ++i) {
      at.push_back(eyes + Vec3{(range + 1.0f) * unit(draws), 2.0f * unit(draws), (range + 1.0f) * unit(draws)});
    }
    // The edges: the eyes and straight above them, the near range and the
    // range a bit either side, points that are no number or overflow.
    for (const Vec3 d :
         {Vec3{}, Vec3{0, 1, 0}, Vec3{0, 0.009f, 0}, Vec3{2, 0, 0}, Vec3{std::nextafter(2.0f, 3.0f), 0, 0},
          Vec3{0, 0, range}, Vec3{0, 0, std::nextafter(range, 2 * range)}, dir * range,
          dir * std::nextafter(range, 0.0f), Vec3{nan, 0, 0}, Vec3{0, nan, 0}, Vec3{3e38f, 0, 3e38f}})
      at.push_back(eyes + d);
    while (at.size() % 4) at.push_back(eyes + dir);
    for (std::size_t i = 0; i < at.size(); i += 4) {
      f32x4 x, y, z;
      for (u32 lane = 0; lane < 4; ++lane) {
        x[lane] = at[i + lane].x;
        y[lane] = at[i + lane].y;
        z[lane] = at[i + lane].z;
      }
      f32x4 distanceSq, dot;
      const u32 bits = GroundLanes::Bits(lanes.Sees(x, y, z, distanceSq, dot));
      for (u32 lane = 0; lane < 4; ++lane) {
        ++points;
        float aloneSq = 0.0f, aloneDot = 0.0f;
        const bool alone = SeesSightPoint(eyes, dir, viewCos, rangeSq, at[i + lane], aloneSq, aloneDot);
        ASSERT_EQ((bits >> lane & 1u) != 0, alone) << "look from " << eyes.x << "," << eyes.z << " point " << i + lane;
        if (!alone) continue;
        ++seen;
        ASSERT_EQ(std::bit_cast<u32>(distanceSq[lane]), std::bit_cast<u32>(aloneSq));
        ASSERT_EQ(std::bit_cast<u32>(dot[lane]), std::bit_cast<u32>(aloneDot));
      }
    }
  });
  EXPECT_GT(seen, points / 10);
}

class SightGridTest : public PerceptionFixture {
 protected:
  /// What the look's walk of the active list would keep: the characters
  /// whose sight point is within `range` of `centre`, in the list's order.
  std::vector<CGameCharacter*> Walk(const Vec3& centre, float range) const {
    std::vector<CGameCharacter*> found;
    for (CWorldObject* object = m_pWorld->GetActiveObjects().GetFirst(); object; object = object->GetNext()) {
      CGameCharacter* character = KindCast<CGameCharacter>(object);
      if (character && (character->GetMotion().GetSightPoint() - centre).LengthSquared() <= range * range)
        found.push_back(character);
    }
    return found;
  }
  /// The grid's answer cut to the range, as the look cuts it.
  std::vector<CGameCharacter*> Near(const Vec3& centre, float range) {
    TArray<CGameCharacter*> near;
    m_pWorld->m_SightGrid.FindNear(*m_pWorld, centre, range, near);
    std::vector<CGameCharacter*> found;
    CGameCharacter* last = nullptr;
    for (CGameCharacter* character : near) {
      EXPECT_NE(character, last) << "each character once";
      last = character;
      if ((character->GetMotion().GetSightPoint() - centre).LengthSquared() <= range * range)
        found.push_back(character);
    }
    return found;
  }
  /// Moves the character as the game does: its local place, then its world
  /// transform composed.
  static void Move(CGameCharacter& character, const Vec3& to) {
    Matrix43 transform = kMatrix43Identity;
    transform.rows[3] = to;
    character.GetSpatial()->SetLocalTransform(transform);
    character.UpdateTransform(nullptr, 0);
  }
  /// What the look's own test takes of `characters`, in their order.
  static std::vector<CGameCharacter*> InView(const std::vector<CGameCharacter*>& characters, const Vec3& eyes,
                                             const Vec3& dir, float viewCos, float range) {
    std::vector<CGameCharacter*> seen;
    for (CGameCharacter* character : characters) {
      const Vec3 d = character->GetMotion().GetSightPoint() - eyes;
      const float dSq = d.LengthSquared();
      float dot = 0.0f;
      if (dSq <= range * range && InSightCone(dir, viewCos, d, dSq, dot)) seen.push_back(character);
    }
    return seen;
  }
  /// The look's answer, as a walk of the active list asking each character's
  /// sight point in full would give it; a character's entry is its place
  /// among the list's characters.
  std::vector<SSeenCharacter> SeenByTheWalk(const Vec3& eyes, const Vec3& dir, float viewCos, float range) const {
    std::vector<SSeenCharacter> seen;
    u32 entry = 0;
    for (CWorldObject* object = m_pWorld->GetActiveObjects().GetFirst(); object; object = object->GetNext()) {
      CGameCharacter* character = KindCast<CGameCharacter>(object);
      if (!character) continue;
      float distanceSq = 0.0f, dot = 0.0f;
      if (SeesSightPoint(eyes, dir, viewCos, range * range, character->GetMotion().GetSightPoint(), distanceSq, dot))
        seen.push_back(SSeenCharacter{character, distanceSq, dot, character->GetFaction(), 0,
                                      character->IsDead() ? u8{1} : u8{0},
                                      character->GetVitals().IsAnyAfflicted() ? u8{1} : u8{0}, entry});
      ++entry;
    }
    return seen;
  }
  /// `count` characters of `faction` in a row along +x from 2 m, half a
  /// metre apart, in the row look's sight.
  std::vector<CGameCharacter*> LiveRow(u32 count, i32 faction) {
    std::vector<CGameCharacter*> row;
    for (u32 i = 0; i < count; ++i) row.push_back(&Live(faction, {2.0f + 0.5f * static_cast<float>(i), 0, 0}));
    return row;
  }
  /// ExpectSeenAsTheWalk for the look along a row: from the origin along +x.
  void ExpectRowSeenAsTheWalk(const char* after) { ExpectSeenAsTheWalk({0, kEyes, 0}, {1, 0, 0}, 0.5f, 12.0f, after); }
  /// Whether the grid's answer to the look is the walk's, to the bit.
  void ExpectSeenAsTheWalk(const Vec3& eyes, const Vec3& dir, float viewCos, float range, const char* after) {
    TArray<SSeenCharacter> found;
    m_pWorld->m_SightGrid.FindSeen(*m_pWorld, CSightBound(eyes, dir, viewCos, range, CSightGrid::kSlack), eyes, dir,
                                   viewCos, found);
    const std::vector<SSeenCharacter> walk = SeenByTheWalk(eyes, dir, viewCos, range);
    ASSERT_EQ(found.GetCount(), walk.size()) << after;
    for (u32 i = 0; i < found.GetCount(); ++i) {
      EXPECT_EQ(found[i].m_pCharacter, walk[i].m_pCharacter) << after << " " << i;
      EXPECT_EQ(std::bit_cast<u32>(found[i].m_fDistanceSq), std::bit_cast<u32>(walk[i].m_fDistanceSq)) << after;
      EXPECT_EQ(std::bit_cast<u32>(found[i].m_fDot), std::bit_cast<u32>(walk[i].m_fDot)) << after;
      EXPECT_EQ(found[i].m_iFaction, walk[i].m_iFaction) << after << " " << i;
      EXPECT_EQ(found[i].m_bDead, walk[i].m_bDead) << after << " " << i;
      EXPECT_EQ(found[i].m_bAfflicted, walk[i].m_bAfflicted) << after << " " << i;
      EXPECT_EQ(found[i].m_uEntry, walk[i].m_uEntry) << after << " " << i;
    }
    EXPECT_NE(m_pWorld->m_SightGrid.GetNumbering(), 0u) << after;
  }
  void ExpectViewsAsTheWalk(u32 seed) {
    std::mt19937 draws(seed);
    std::uniform_real_distribution<float> place(-30.0f, 30.0f), unit(-1.0f, 1.0f);
    for (u32 q = 0; q < 60; ++q) {
      const Vec3 eyes{place(draws), kEyes, place(draws)};
      const Vec3 ground{unit(draws), 0.0f, unit(draws)};
      const Vec3 dir = ground * FastRSqrt(ground.LengthSquared() + 1e-6f);
      for (const float viewCos : {0.0f, 0.67f, 0.95f}) {
        for (const float range : {10.0f, 20.0f}) {
          TArray<CGameCharacter*> found;
          m_pWorld->m_SightGrid.FindInView(*m_pWorld, CSightBound(eyes, dir, viewCos, range, CSightGrid::kSlack),
                                           found);
          const std::vector<CGameCharacter*> answer(found.begin(), found.end());
          ASSERT_EQ(InView(answer, eyes, dir, viewCos, range), InView(Walk(eyes, range), eyes, dir, viewCos, range))
              << q;
        }
      }
    }
  }
  void ExpectSameAsTheWalk(u32 seed) {
    std::mt19937 draws(seed);
    std::uniform_real_distribution<float> place(-30.0f, 30.0f);
    for (u32 q = 0; q < 60; ++q) {
      const Vec3 centre{place(draws), kEyes, place(draws)};
      for (float range : {0.5f, 10.0f, 15.0f, 20.0f}) ASSERT_EQ(Near(centre, range), Walk(centre, range)) << q;
    }
  }
};

TEST_F(SightGridTest, AnswersAsTheWalkOfTheListThroughMovesJoinsAndLeaves) {
  std::mt19937 draws(7);
  std::uniform_real_distribution<float> place(-25.0f, 25.0f);
  std::vector<CGameCharacter*> crowd;
  for (u32 i = 0; i < 40; ++i) {
    CGameCharacter& c = Live(i % 3 ? kFactionBandit : kFactionArtemis, {place(draws), 0, place(draws)});
    Move(c, c.GetPosition());
    crowd.push_back(&c);
  }
  ExpectSameAsTheWalk(1);
  CSightGrid& grid = m_pWorld->m_SightGrid;
  const u32 sorts = grid.GetSortCount();
  // The entries' numbering holds through sorts of the same list and is new
  // after the list changed.
  const u32 numbering = grid.GetNumbering();

  // Steps within the slack leave the sort alone; the answers still match.
  for (CGameCharacter* c : crowd) Move(*c, c->GetPosition() + Vec3{0.3f, 0, -0.45f});
  ExpectSameAsTheWalk(2);
  ExpectViewsAsTheWalk(7);
  EXPECT_EQ(grid.GetSortCount(), sorts);

  // One jump beyond it sorts again, once.
  Move(*crowd[5], {24.0f, 0, -24.0f});
  ExpectSameAsTheWalk(3);
  EXPECT_EQ(grid.GetSortCount(), sorts + 1);
  EXPECT_EQ(grid.GetNumbering(), numbering);

  // Leaving and joining the list (the joiner goes to its end).
  m_pWorld->DetachObject(crowd[9]);
  ExpectSameAsTheWalk(4);
  const u32 without = grid.GetNumbering();
  EXPECT_NE(without, numbering);
  m_pWorld->AttachObject(crowd[9]);
  Live(kFactionBandit, {0.5f, 0, 0.5f});
  ExpectSameAsTheWalk(5);
  EXPECT_EQ(grid.GetSortCount(), sorts + 3);
  const u32 joined = grid.GetNumbering();
  EXPECT_NE(joined, without);
  EXPECT_NE(joined, numbering);

  // As the world's tick does.
  grid.Invalidate();
  ExpectSameAsTheWalk(6);
  EXPECT_EQ(grid.GetSortCount(), sorts + 4);
  EXPECT_EQ(grid.GetNumbering(), joined);
}

TEST_F(SightGridTest, ALookSeesAsTheWalkOfTheListForSeededCrowds) {
  std::mt19937 draws(13);
  std::uniform_real_distribution<float> place(-20.0f, 20.0f), unit(-1.0f, 1.0f);
  CSightGrid& grid = m_pWorld->m_SightGrid;
  for (u32 crowd = 0; crowd < 6; ++crowd) {
    // More characters each round, some crouched, some down, some in one
    // spot, heights apart.
    for (u32 i = 0; i < 25; ++i) {
      const Vec3 at = i % 9 == 0 ? Vec3{1.0f, 0, 2.0f} : Vec3{place(draws), 2.0f * unit(draws), place(draws)};
      CGameCharacter& c = Live(i % 3 ? kFactionBandit : kFactionArtemis, at);
      c.GetMotion().m_fHitHeightCrouch = 0.9f;
      if (i % 4 == 1) c.GetPuppet()->Crouch();
      if (i % 7 == 2) c.GetPuppet()->Die();
    }
    grid.Invalidate();
    for (u32 look = 0; look < 50; ++look) {
      const Vec3 eyes{place(draws), kEyes + unit(draws), place(draws)};
      const Vec3 dir = LookDirection({unit(draws), 0.3f * unit(draws), unit(draws)});
      for (const float viewCos : {-0.8f, 0.0f, 0.67f, 0.95f}) {
        for (const float range : {3.0f, 10.0f, 20.0f}) {
          ExpectSeenAsTheWalk(eyes, dir, viewCos, range, "a seeded look");
          if (HasFailure()) return;
        }
      }
    }
  }
}

TEST_F(SightGridTest, ALookKnowsEachDeathWrittenAfterTheSort) {
  // Deaths and revivals among the crowd after the sort, without a move:
  // only the grid's reading of the deaths again can answer them.
  const std::vector<CGameCharacter*> crowd = LiveRow(16, kFactionArtemis);
  CSightGrid& grid = m_pWorld->m_SightGrid;
  ExpectRowSeenAsTheWalk("the sort");
  const u32 sorts = grid.GetSortCount();
  for (u32 i = 0; i < crowd.size(); i += 3) crowd[i]->GetPuppet()->Die();
  ExpectRowSeenAsTheWalk("some dead");
  Kill(*crowd[1]);
  crowd[3]->GetPuppet()->Revive();
  ExpectRowSeenAsTheWalk("one more dead, one alive again");
  EXPECT_EQ(grid.GetSortCount(), sorts);
}

TEST_F(SightGridTest, ALookKnowsEachFactionAndAfflictionWrittenAfterTheSort) {
  // Factions set and afflictions begun and ended after the sort, without a
  // move: only the grid's note of each one's facts can answer them.
  const std::vector<CGameCharacter*> crowd = LiveRow(12, kFactionBandit);
  CSightGrid& grid = m_pWorld->m_SightGrid;
  ExpectRowSeenAsTheWalk("the sort");
  const u32 sorts = grid.GetSortCount();
  const auto expect = [&](const char* after) {
    ExpectRowSeenAsTheWalk(after);
    EXPECT_EQ(grid.GetSortCount(), sorts) << after;
  };
  crowd[2]->SetFaction(kFactionArtemis);
  crowd[7]->SetFaction(kFactionNeutral);
  expect("two factions set");
  crowd[2]->SetFaction(kFactionBandit);
  expect("one set back");
  crowd[4]->GetVitals().SetAfflictionTimer(CGameCharacter::kAfflictionInsane, 1.0f);
  crowd[5]->GetVitals().SetAfflictionTimer(3, 1.0f);
  expect("two afflicted");
  // A second affliction and the end of the first leave it afflicted.
  crowd[5]->GetVitals().SetAfflictionTimer(9, 1.0f);
  crowd[5]->GetVitals().SetAfflictionTimer(3, 0.0f);
  expect("one affliction for another");
  crowd[5]->GetVitals().SetAfflictionTimer(9, 0.0f);
  expect("its last affliction ended");
  // Ended by its own tick, as a floor's afflictions end: madness leaves a
  // stun after it, and that ends too.
  SCharacterTick tick;
  crowd[4]->UpdateTimers(2.0f, tick);
  expect("madness run out, a stun after it");
  EXPECT_TRUE(crowd[4]->GetVitals().IsAnyAfflicted());
  crowd[4]->UpdateTimers(2.0f, tick);
  expect("the stun run out");
  EXPECT_FALSE(crowd[4]->GetVitals().IsAnyAfflicted());
}

TEST_F(SightGridTest, AKeptSightPointFollowsEachWayItsCharacterMovesOrChangesStance) {
  // A guard looking along +x at a character 6 units off, and a crowd about
  // them; each change of the character comes after the sort and leaves it
  // alone (no jump beyond the slack), so only the kept point can answer it.
  CGameCharacter& seen = Live(kFactionBandit, {6, 0, 0});
  seen.GetMotion().m_fHitHeightCrouch = 0.9f;
  Move(seen, seen.GetPosition());
  for (u32 i = 0; i < 12; ++i) Live(kFactionArtemis, {2.0f + static_cast<float>(i), 0, i % 2 ? 3.0f : -3.0f});
  CSightGrid& grid = m_pWorld->m_SightGrid;
  const Vec3 eyes{0, kEyes, 0}, dir{1, 0, 0};
  ExpectSeenAsTheWalk(eyes, dir, 0.5f, 10.0f, "the sort");
  const u32 sorts = grid.GetSortCount();
  const auto expect = [&](const char* after) {
    ExpectSeenAsTheWalk(eyes, dir, 0.5f, 10.0f, after);
    EXPECT_EQ(grid.GetSortCount(), sorts) << after;
  };
  seen.GetPuppet()->Crouch();
  expect("crouching");
  seen.GetPuppet()->Stand();
  expect("standing");
  seen.GetPuppet()->CrouchAt(seen.GetPosition(), dir);
  expect("crouching at a place");
  Move(seen, seen.GetPosition() + Vec3{0.3f, 1.0f, -0.2f});
  expect("a move composed");
  seen.GetMotion().m_vContactPush = Vec3{-0.1f, 0.5f, 0.1f};
  seen.GetMotion().m_bContactPushPending = 1;
  seen.PreRender();
  expect("a contact's push");
  seen.GetPuppet()->Die();
  expect("dying");
  seen.GetPuppet()->Revive();
  expect("reviving");
  Kill(seen);
  expect("killed as a test kills");
  seen.GetPuppet()->Revive();
  expect("reviving again");
  Place(seen, seen.GetPosition() + Vec3{0, -0.5f, 0.1f});
  expect("a place written");
}

}  // namespace
}  // namespace vost::test
