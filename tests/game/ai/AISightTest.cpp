// The AI's sight: the view range under blinding afflictions, which points
// it can see (range, ground cone, the wide cone close by, straight above,
// walls, a facing without direction), the searched positions and the
// characters and projectiles the look reports.

#include "PerceptionFixtures.h"

namespace vost::test {
namespace {

class AISightTest : public PerceptionFixture {};

TEST_F(AISightTest, BlindingAfflictionsTakeTheViewRange) {
  CGameCharacter& guard = Live(kFactionBandit, {});
  CAIController& ai = *guard.m_pAI;
  EXPECT_EQ(ai.GetViewRange(), 10.0f);
  for (u32 kind : {5u, 9u}) {
    guard.m_afAfflictionTimers[kind] = 1.0f;
    EXPECT_EQ(ai.GetViewRange(), 0.0f) << kind;
    EXPECT_FALSE(ai.CanSeePoint({3, kEyes, 0})) << kind;
    guard.m_afAfflictionTimers[kind] = 0.0f;
  }
  guard.m_afAfflictionTimers[4] = 1.0f;
  EXPECT_EQ(ai.GetViewRange(), 10.0f);
  EXPECT_TRUE(ai.CanSeePoint({3, kEyes, 0}));
}

TEST_F(AISightTest, APointIsSeenInRangeInTheConeAndInTheOpen) {
  struct SCase {
    Vec3 point;
    float viewCos;
    bool seen;
  };
  const SCase cases[] = {
      {{5, 0, 0}, 0.67f, true},
      {{9.9f, 0, 0}, 0.67f, true},
      {{10.1f, 0, 0}, 0.67f, false},
      {{4, 0, 4}, 0.67f, true},   // cos 0.707
      {{3, 0, 4}, 0.67f, false},  // cos 0.6
      {{0, 0, 5}, 0.67f, false},
      {{4, 3, 0}, 0.67f, true},  // heights hardly count in the cone
      // Within 2 m the cone opens to -0.75, however narrow it is.
      {{-1.2f, 0, 1.2f}, 0.67f, true},
      {{-1.2f, 0, 1.2f}, 0.99f, true},
      {{-1.5f, 0, 0.5f}, 0.67f, false},  // cos -0.95
      {{-2.5f, 0, 2.5f}, 0.67f, false},  // beyond 2 m
      {{1.9f, 0, 0}, 0.99f, true},
      // Straight above or below the eyes, even within 2 m.
      {{0, 0.9f, 0}, 0.67f, false},
      {{0.003f, -0.9f, 0}, 0.67f, false},
      {{0, 5, 0}, 0.67f, false},
      {{5, 0, 0}, 1.0f, false},  // a closed cone sees nothing
  };
  CGameCharacter& guard = Live(kFactionBandit, {0.5f, 0, 0.5f});
  CAIController& ai = *guard.m_pAI;
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y << ", " << c.point.z << " cos " << c.viewCos);
    ai.m_fViewCos = c.viewCos;
    EXPECT_EQ(ai.CanSeePoint(c.point + Vec3{0.5f, kEyes, 0.5f}), c.seen);
  }
}

TEST_F(AISightTest, AWallHidesAPointAndAFacingWithoutDirectionSeesNothing) {
  CGameCharacter& guard = Live(kFactionBandit, {0.5f, 0, 0.5f});
  CAIController& ai = *guard.m_pAI;
  for (i32 x = 0; x < 8; ++x) Cell(x, 0);
  EXPECT_TRUE(ai.CanSeePoint({6.5f, kEyes, 0.5f}));
  Wall(3, 0);
  EXPECT_FALSE(ai.CanSeePoint({6.5f, kEyes, 0.5f}));
  EXPECT_TRUE(ai.CanSeePoint({2.5f, kEyes, 0.5f}));

  guard.m_vFacing = {0, 1, 0};
  ai.m_bViewDirDirty = 1;
  EXPECT_FALSE(ai.CanSeePoint({2.5f, kEyes, 0.5f}));
  EXPECT_EQ(ai.m_bViewDirDirty, 1);
  // The view direction is the facing on the ground, held until the next look.
  guard.m_vFacing = {0, 0.5f, -2};
  EXPECT_TRUE(ai.CanSeePoint({0.5f, kEyes, -1.5f}));
  EXPECT_EQ(ai.m_bViewDirDirty, 0);
  EXPECT_NEAR(ai.m_vViewDir.z, -1.0f, 0.002f);
  EXPECT_NEAR(ai.m_vViewDir.y, 0.0025f, 0.0001f);
  guard.m_vFacing = {1, 0, 0};
  EXPECT_FALSE(ai.CanSeePoint({2.9f, kEyes, 0.5f}));
  ai.m_bViewDirDirty = 1;
  EXPECT_TRUE(ai.CanSeePoint({2.9f, kEyes, 0.5f}));
}

}  // namespace
}  // namespace vost::test
