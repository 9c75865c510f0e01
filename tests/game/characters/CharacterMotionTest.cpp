// A character's motion on hand-made characters (no puppet, no weapon) in a
// bare game world: aiming at a point, the back a shot may strike, the sight
// range the caller measured, and a null target as the caller's fault.

#include "../gameworld/LevelTestSupport.h"
#include "characters/CharacterMotion.h"
#include "characters/GameCharacter.h"
#include "scenegraph/SGNode.h"
#include "scenegraph/SGSpatialBlock.h"

#include <gtest/gtest.h>

namespace vost::test {
namespace {

class CMotionCharacter : public CGameCharacter {
 public:
  CMotionCharacter(CWorld* world, const Vec3& position) {
    m_pWorld = world;
    SetSceneNode(TSmartPtr<CSGNode>(new CSGNode()).Get());
    GetSpatial()->m_World.m_Transform[3] = position;
  }
};

class CharacterMotionTest : public ::testing::Test {
 protected:
  TSmartPtr<CMotionCharacter> Make(const Vec3& position) {
    return TSmartPtr<CMotionCharacter>(new CMotionCharacter(m_World.Get(), position));
  }

  CLevelTestPlatform m_Platform;
  CLevelTestApp m_App{&m_Platform};
  TSmartPtr<CGameWorld> m_World{new CLevelTestWorld(*m_App.GetDBManager())};
};

TEST_F(CharacterMotionTest, AimAtPointAimsLevelFromTheBodyAndKeepsThePoint) {
  TSmartPtr<CMotionCharacter> c = Make({1, 0, 1});
  CCharacterMotion& motion = c->GetMotion();
  // Without a weapon the muzzle is 1.25 above the feet: a point at that
  // height is aimed at level, whatever the body's own height.
  motion.AimAtPoint({4, 1.25f, 5});
  EXPECT_TRUE(motion.m_bAiming && motion.m_bHasAimTarget);
  EXPECT_NEAR(motion.GetAimOffset().x, 0.6f, 2e-3f);
  EXPECT_NEAR(motion.GetAimOffset().y, 0.0f, 1e-6f);
  EXPECT_NEAR(motion.GetAimOffset().z, 0.8f, 2e-3f);
  // The point itself is kept, not muzzle + offset.
  EXPECT_EQ(motion.GetAimPoint(), (Vec3{4, 1.25f, 5}));
  motion.StopAiming();
  EXPECT_FALSE(motion.m_bAiming || motion.m_bHasAimTarget);
}

TEST_F(CharacterMotionTest, AShotStrikesTheBackOnlyAlongTheFacing) {
  const struct {
    Vec3 direction;
    u8 ambushable;
    bool back;
  } cases[] = {
      {{0, 0, 1}, 1, true},      {{0.5f, 0, 0.1f}, 1, true}, {{0, 0, -1}, 1, false},
      {{1, 0, -0.1f}, 1, false}, {{1, 0, 0}, 1, false},      {{0, 0, 1}, 0, false},
  };
  TSmartPtr<CMotionCharacter> c = Make({});
  c->GetMotion().m_vFacing = {0, 0, 1};
  for (const auto& t : cases) {
    c->GetMotion().m_bAmbushable = t.ambushable;
    EXPECT_EQ(c->GetMotion().IsAmbushable(t.direction), t.back) << t.direction.x << " " << t.direction.z;
  }
}

TEST_F(CharacterMotionTest, SightGoesByTheSquaredDistanceTheCallerMeasured) {
  TSmartPtr<CMotionCharacter> c = Make({});
  const Vec3 eyes{0, 1.6f, 0};
  const Vec3 point{1, 1.6f, 0};
  const struct {
    float distanceSq;
    bool seen;
  } cases[] = {{1.0f, true}, {2500.0f, true}, {2500.5f, false}};
  for (const auto& t : cases) {
    EXPECT_EQ(c->GetMotion().HasLineOfSightFrom(eyes, point, t.distanceSq), t.seen) << t.distanceSq;
  }
  // Outside a game world nothing is seen.
  TSmartPtr<CMotionCharacter> lost(new CMotionCharacter(nullptr, {}));
  EXPECT_FALSE(lost->GetMotion().HasLineOfSightFrom(eyes, point, 1.0f));
}

TEST_F(CharacterMotionTest, NoTargetToLookAtIsTheCallersFault) {
  TSmartPtr<CMotionCharacter> c = Make({});
  // Release builds answer "unseen".
  EXPECT_DEBUG_DEATH(EXPECT_EQ(c->GetMotion().GetVisibilityOf(nullptr), 0.0f), "assertion failed");
}

}  // namespace
}  // namespace vost::test
