// A character's queries, input, shot gate, cover probe and submerge cycle,
// on hand-made characters (no puppet) in a bare game world.

#include "../gameworld/LevelTestSupport.h"
#include "characters/GameCharacter.h"
#include "gameworld/GridQuery.h"
#include "scenegraph/SGNode.h"
#include "scenegraph/SGSpatialBlock.h"
#include "world/PhysicsNode.h"

#include <gtest/gtest.h>

namespace vost::test {
namespace {

// These tests put characters together by hand, without definition or puppet, and set the motion
// and status fields directly to reach the state they need. The constructor fills in the sizes that
// a set-up would otherwise supply, and MoveTo writes the node's world position without telling the
// rest of the character. The queries are then asked of a bare world, whose grid cells supply
// ground and occupants and whose faction table supplies the relations. Since no puppet exists, the
// characters count as dead, which shows in the hit size.
class CTestCharacter : public CGameCharacter {
 public:
  explicit CTestCharacter(CWorld* world) {
    m_pWorld = world;
    // The temporary pointer is gone at the end of this statement, so the character's own hold on
    // the node has to keep it alive.
    SetSceneNode(TSmartPtr<CSGNode>(new CSGNode()).Get());
    GetMotion().m_fHitRadius = 0.6f;
    GetMotion().m_fHitHeight = 1.9f;
    GetMotion().m_fColRadius = 0.35f;
  }
  // Only the node moves. The previous position, the stored aim point and the bodies stay as they
  // were, which later tests use to set old against new; SetTransform is the call that carries them
  // along.
  void MoveTo(const Vec3& position) { GetSpatial()->m_World.m_Transform[3] = position; }
};

class TargetingTest : public ::testing::Test {
 protected:
  // The relations have to be in place before a test asks who may hurt whom.
  TargetingTest() { m_World->SetDefaultFactionRelations(); }
  TSmartPtr<CTestCharacter> Make(const Vec3& position) {
    TSmartPtr<CTestCharacter> made(new CTestCharacter(m_World.Get()));
    made->MoveTo(position);
    return made;
  }

  // The order of these members matters: the application uses the platform and the world uses the
  // application's database. They are built from top to bottom and destroyed in reverse.
  CLevelTestPlatform m_Platform;
  CLevelTestApp m_App{&m_Platform};
  TSmartPtr<CGameWorld> m_World{new CLevelTestWorld(*m_App.GetDBManager())};
};

TEST_F(TargetingTest, EyesHitSizeAndSightRange) {
  TSmartPtr<CTestCharacter> c = Make({1, 0, 2});
  c->GetMotion().m_fFixedEyes = 1.6f;
  EXPECT_EQ(c->GetMotion().GetEyePos(), (Vec3{1, 1.6f, 2}));
  float width = 0, height = 0;
  // The width is twice the hit radius, 2 x 0.6 = 1.2. The height of a dead character is 0.2 in
  // place of the 1.9 set in the constructor.
  c->GetMotion().GetHitSize(width, height);  // no puppet: dead
  EXPECT_FLOAT_EQ(width, 1.2f);
  EXPECT_FLOAT_EQ(height, 0.2f);
  EXPECT_TRUE(c->IsDead());
  c->MoveTo({0, 0, 0});
  // The target is at eye height, so the distance is the x value alone. A distance of exactly 50 is
  // still in sight and 50.01 is not.
  EXPECT_TRUE(c->GetMotion().HasLineOfSight({50, 1.6f, 0}));
  EXPECT_FALSE(c->GetMotion().HasLineOfSight({50.01f, 1.6f, 0}));
}

TEST_F(TargetingTest, ThePositionAndRowsAreThoseOfTheNodeSetLast) {
  // The block is kept beside its node: a node set anew or dropped answers
  // at once.
  TSmartPtr<CTestCharacter> c = Make({1, 2, 3});
  EXPECT_EQ(c->GetPosition(), (Vec3{1, 2, 3}));
  TSmartPtr<CSGNode> other(new CSGNode());
  Matrix43& rows = other->GetSpatial()->m_World.m_Transform;
  rows[0] = Vec3{-1, 0, 0};
  rows[2] = Vec3{0, 0, -1};
  rows[3] = Vec3{4, 5, 6};
  c->SetSceneNode(other.Get());
  EXPECT_EQ(c->GetPosition(), (Vec3{4, 5, 6}));
  EXPECT_EQ(c->GetForward(), (Vec3{0, 0, -1}));
  EXPECT_EQ(c->GetRight(), (Vec3{-1, 0, 0}));
  // Without a node the position and both axes are zero vectors. A caller that goes on to normalise
  // or divide has to expect this.
  c->SetSceneNode(nullptr);
  EXPECT_EQ(c->GetPosition(), Vec3{});
  EXPECT_EQ(c->GetForward(), Vec3{});
  EXPECT_EQ(c->GetRight(), Vec3{});
}

// Each part puts one cause back before it tries the next, so a visibility of 0 can be traced to a
// single reason.
TEST_F(TargetingTest, VisibilityFollowsCloakSubmergeAndFade) {
  TSmartPtr<CTestCharacter> viewer = Make({0, 0, 0});
  viewer->GetMotion().m_fFixedEyes = 1.6f;
  TSmartPtr<CTestCharacter> target = Make({10, 0, 0});
  EXPECT_EQ(viewer->GetMotion().GetVisibilityOf(target.Get()), 1.0f);
  // Visibility is what the cloak leaves over: half shown as cloaked gives 0.5, fully cloaked gives
  // 0.
  target->m_fCloakShown = 0.5f;
  EXPECT_FLOAT_EQ(viewer->GetMotion().GetVisibilityOf(target.Get()), 0.5f);
  target->m_fCloakShown = 1.0f;
  EXPECT_EQ(viewer->GetMotion().GetVisibilityOf(target.Get()), 0.0f);
  target->m_fCloakShown = 0.0f;
  target->GetMotion().m_fSubmergeDur = 3.0f;
  for (float timer : {2.0f / 3.0f, 1.0f, 2.99f}) {
    target->GetMotion().m_fSubmergeTimer = timer;
    EXPECT_EQ(viewer->GetMotion().GetVisibilityOf(target.Get()), 0.0f) << timer;
  }
  // A timer equal to the duration means the target is up again, so the 0 that follows comes from
  // the death fade alone.
  target->GetMotion().m_fSubmergeTimer = 3.0f;
  target->GetLook().m_fDeadFade = 1.0f;
  EXPECT_EQ(viewer->GetMotion().GetVisibilityOf(target.Get()), 0.0f);
}

TEST_F(TargetingTest, ApparentFactionAndWhoMayBeHurt) {
  TSmartPtr<CTestCharacter> bandit = Make({});
  bandit->SetFaction(2);
  bandit->m_Modifiers.m_fDisguiseGraywater = 1.0f;
  // The answer depends on the faction that asks. Faction 4 takes the disguised bandit for a 3,
  // while its own faction, 2, still sees a 2.
  EXPECT_EQ(bandit->GetApparentFaction(4), 3);
  EXPECT_EQ(bandit->GetApparentFaction(2), 2);
  TSmartPtr<CTestCharacter> ranger = Make({});
  ranger->SetFaction(4);
  ranger->m_Modifiers.m_fDisguiseCritter = 1.0f;
  EXPECT_EQ(ranger->GetApparentFaction(5), 5);
  EXPECT_EQ(ranger->GetApparentFaction(0), 4);

  TSmartPtr<CTestCharacter> insane = Make({});
  insane->GetVitals().SetAfflictionTimer(CGameCharacter::kAfflictionInsane, 1.0f);
  TSmartPtr<CTestCharacter> other = Make({});
  // An insane character counts as faction 6 whoever asks, so whom it may hurt follows row 6 of the
  // relation table and not its own faction.
  for (i32 f = 0; f < 7; ++f) {
    EXPECT_EQ(insane->GetApparentFaction(f), 6);
    other->SetFaction(f);
    EXPECT_EQ(insane->CanDamage(other.Get()), m_World->GetFactionRelation(6, f) == kRelationHostile) << f;
  }
  EXPECT_FALSE(insane->CanDamage(nullptr));
  // The level starts at 5 to show that a null target writes 0 to it and does not leave it
  // untouched.
  float level = 5.0f;
  EXPECT_EQ(insane->GetRelationTo(nullptr, &level), kRelationNone);
  EXPECT_EQ(level, 0.0f);
}

/// A wall face of orientation `face` whose foot is `foot` and whose height
/// is `height`, flagged `flags`.
SGridHit WallHit(u32 face, const Vec3& foot, float height, u32 flags) {
  SGridHit hit;
  hit.m_fT = 0.75f;
  hit.m_Face.m_uOrientation = face;
  hit.m_Face.m_vCentre = foot + Vec3{0, height * 0.5f, 0};
  hit.m_Face.m_fHalfB = height * 0.5f;
  hit.m_Face.m_uFlags = flags;
  return hit;
}

TEST_F(TargetingTest, CoverHitPointsAndHeights) {
  TSmartPtr<CTestCharacter> c = Make({});
  SCoverHit result;
  // The wall at z 1.5 is 1.0 away from z 0.5. Both points lie 0.45 in front of it, at z 1.05,
  // which is the 0.35 body radius and 0.1 more. The cover point takes its x from the face, the
  // stand point from the position asked about.
  ASSERT_TRUE(c->GetMotion().EvaluateCoverHit({0.5f, 0, 0.5f}, WallHit(5, {0, 0, 1.5f}, 1.0f, 0x50), result));
  EXPECT_FLOAT_EQ(result.m_fDistance, 1.0f);
  EXPECT_FLOAT_EQ(result.m_fHeight, 1.0f);
  EXPECT_EQ(result.m_fHitDistance, 0.75f);
  EXPECT_NEAR(result.m_vCoverPoint.z, 1.05f, 1e-6f);
  EXPECT_EQ(result.m_vCoverPoint.x, 0.0f);
  EXPECT_NEAR(result.m_vStandPoint.x, 0.5f, 1e-6f);
  EXPECT_NEAR(result.m_vStandPoint.z, 1.05f, 1e-6f);

  // Too low: false, but filled.
  EXPECT_FALSE(c->GetMotion().EvaluateCoverHit({}, WallHit(0, {1, 0, 0}, 0.25f, 0x50), result));
  EXPECT_FALSE(result.m_bValid);
  EXPECT_FLOAT_EQ(result.m_fHeight, 0.25f);
  EXPECT_EQ(result.m_Face.m_uOrientation, 0u);
  // The lowest usable height is 0.3, and that value itself still passes.
  EXPECT_TRUE(c->GetMotion().EvaluateCoverHit({}, WallHit(0, {1, 0, 0}, 0.3f, 0x50), result));
  // No 0x40: nothing touched.
  result.m_fHeight = 7.0f;
  EXPECT_FALSE(c->GetMotion().EvaluateCoverHit({}, WallHit(0, {1, 0, 0}, 1.0f, 0x10), result));
  EXPECT_EQ(result.m_fHeight, 7.0f);
  // No ground part: fails and leaves the rest.
  result.m_bValid = true;
  EXPECT_FALSE(c->GetMotion().ProbeCover({}, {0, 1, 0}, result, 1.0f));
  EXPECT_FALSE(result.m_bValid);
  EXPECT_EQ(result.m_fHeight, 7.0f);

  for (u32 face : {0u, 6u}) EXPECT_EQ(CCharacterMotion::FaceDirection(face), (Vec3{1, 0, 0}));
  EXPECT_EQ(CCharacterMotion::FaceDirection(4), (Vec3{0, 0, 1}));
}

TEST_F(TargetingTest, MoveInputAimAndMuzzle) {
  TSmartPtr<CTestCharacter> c = Make({1, 0, 1});
  // Neither input counts as movement: 0.02 is too small, and (0, 1, 0) has nothing left once its
  // vertical part is dropped.
  c->GetMotion().SetMoveInput({0.02f, 0, 0}, 1.0f);
  c->GetMotion().SetMoveInput({0, 1, 0}, 1.0f);
  EXPECT_EQ(c->GetMotion().GetMoveDir(), (Vec3{}));
  EXPECT_FALSE(c->IsMoving());
  // Without its y the input is (3, 4) with length 5, which gives 0.6 and 0.8. The amount of 2 is
  // cut to 1.
  c->GetMotion().SetMoveInput({3, 5, 4}, 2.0f);
  EXPECT_NEAR(c->GetMotion().GetMoveDir().x, 0.6f, 2e-3f);
  EXPECT_EQ(c->GetMotion().GetMoveDir().y, 0.0f);
  EXPECT_NEAR(c->GetMotion().GetMoveDir().z, 0.8f, 2e-3f);
  EXPECT_EQ(c->GetMotion().GetMoveAmount(), 1.0f);
  // Stopping clears the movement but keeps the last direction, so the direction alone does not
  // tell whether a character moves.
  c->GetMotion().StopMove();
  EXPECT_FALSE(c->IsMoving());
  EXPECT_NEAR(c->GetMotion().GetMoveDir().x, 0.6f, 2e-3f);

  EXPECT_EQ(c->GetMotion().GetMuzzlePos(), (Vec3{1, 1.25f, 1}));
  c->GetMotion().AimAt({});
  EXPECT_TRUE(c->GetMotion().m_bAiming && c->GetMotion().m_bHasAimTarget);
  EXPECT_EQ(c->GetMotion().GetAimPoint(), (Vec3{1, 1.25f, 1}));
  c->GetMotion().StopAiming();
  // The offset is added to the muzzle position, 1.25 above the character here: z 1 + 2 = 3.
  c->GetMotion().m_vAimOffset = {0, 0, 2};
  EXPECT_EQ(c->GetMotion().GetAimPoint(), (Vec3{1, 1.25f, 3}));
  c->MoveTo({5, 0, 5});
  EXPECT_EQ(c->GetMotion().m_vAimPoint, (Vec3{1, 1.25f, 3}));  // kept until asked again

  // The velocity is the step since the previous position times the tick rate, and the step here is
  // 0.1 along x.
  c->GetMotion().m_vPrevPosition = {4.9f, 0, 5};
  EXPECT_NEAR(c->GetMotion().GetFrameVelocity().x, 0.1f * static_cast<float>(m_Platform.GetProjectInfo().m_uiTickRate),
              1e-3f);
}

TEST_F(TargetingTest, AfflictionsThatBlockShots) {
  TSmartPtr<CTestCharacter> c = Make({});
  for (u32 kind = 0; kind < CGameCharacter::kAfflictionCount; ++kind) {
    c->GetVitals().SetAfflictionTimer(kind, 1.0f);
    const bool blocks = kind == 1 || kind == 4 || kind == 5 || kind == 7 || kind == 8 || kind == 9 || kind == 11;
    EXPECT_EQ(c->IsIncapacitated(), blocks) << kind;
    if (blocks) {
      EXPECT_FALSE(c->GetMotion().TryFire(SShotRequest()));
    }
    // The timer is cleared again so that each round has a single affliction active; otherwise one
    // blocking kind would make all later ones appear to block.
    c->GetVitals().SetAfflictionTimer(kind, 0.0f);
  }
}

// One timer describes the whole cycle. Below the duration of 3 the character is submerged; above
// it, the excess is the time spent up, which must reach the cooldown of 2. Hence 4 is refused and
// 5 accepted.
TEST_F(TargetingTest, SubmergeWaitsForTheCooldownAndPlainGround) {
  TSmartPtr<CTestCharacter> c = Make({0.5f, 0, 0.5f});
  c->GetMotion().m_fSubmergeDur = 3.0f;
  c->GetMotion().m_fSubmergeCooldown = 2.0f;
  c->GetMotion().m_fSubmergeTimer = 4.0f;  // up for 1 s
  c->GetMotion().SetCrouch(true);
  EXPECT_FALSE(c->GetMotion().IsSubmerged());
  c->GetMotion().m_fSubmergeTimer = 5.0f;  // up for 2 s
  // The cooldown has passed at this point, so the refusal is due to the metal surface of the cell
  // alone.
  m_World->m_Grid.GetCell(CWorldGrid::KeyFromPoint(0.5f, 0.5f))->m_uSurface = kMaterialMetal;
  EXPECT_FALSE(c->GetMotion().CanSubmerge());
  m_World->m_Grid.GetCell(CWorldGrid::KeyFromPoint(0.5f, 0.5f))->m_uSurface = 7;
  c->GetMotion().SetCrouch(true);
  EXPECT_TRUE(c->GetMotion().IsSubmerged());
  EXPECT_TRUE(c->GetMotion().m_bCrouched);
  c->GetMotion().RequestSubmerge(true);
  EXPECT_EQ(c->GetMotion().m_fSubmergeTimer, 0.0f);
  // Standing up partway does not wait for the rest: the timer jumps from 1 to the duration, 3,
  // where the cooldown begins at 0. Asking again changes nothing.
  c->GetMotion().m_fSubmergeTimer = 1.0f;
  c->GetMotion().SetCrouch(false);
  EXPECT_FALSE(c->GetMotion().IsSubmerged());
  EXPECT_EQ(c->GetMotion().m_fSubmergeTimer, 3.0f);
  EXPECT_FALSE(c->GetMotion().CanSubmerge());  // the cooldown starts again
  c->GetMotion().SetCrouch(false);
  EXPECT_EQ(c->GetMotion().m_fSubmergeTimer, 3.0f);

  // Firing brings a submerged shooter up and ends its cloak.
  c->GetMotion().m_fSubmergeTimer = 5.0f;
  c->GetMotion().SetCrouch(true);
  c->GetVitals().SetStatusTimer(CGameCharacter::kStatusInvisible, 2.0f);
  c->m_fCloak = 1.0f;
  c->GetMotion().DoFire();
  EXPECT_FALSE(c->GetMotion().IsSubmerged());
  EXPECT_EQ(c->GetVitals().m_afStatusTimers[CGameCharacter::kStatusInvisible], 0.0f);
  EXPECT_EQ(c->m_fCloak, 0.0f);
}

TEST_F(TargetingTest, SetTransformAndTheEndOfTheInstance) {
  TSmartPtr<CTestCharacter> c = Make({});
  c->m_pBodyNode = new CPhysicsCapsule(0.35f, 0.4f);
  // Velocity and pending push are given values first so that the checks below can show them
  // cleared. A move by SetTransform is a placement, and speed from the old place must not carry
  // over.
  c->GetMotion().m_vVelocity = {1, 2, 3};
  c->GetMotion().m_bContactPushPending = 1;
  Matrix43 placed = kMatrix43Identity;
  placed.rows[0] = {0, 0, -1};
  placed.rows[2] = {1, 0, 0};
  placed.rows[3] = {4, 0, 6};
  c->SetTransform(placed);
  // The facing is row 2 of the matrix, here (1, 0, 0).
  EXPECT_EQ(c->GetFacing(), (Vec3{1, 0, 0}));
  EXPECT_EQ(c->GetMotion().m_vVelocity, (Vec3{}));
  // The previous position moves along with the character. If it stayed behind, the jump would be
  // read as a very high speed for one frame.
  EXPECT_EQ(c->GetMotion().m_vPrevPosition, (Vec3{4, 0, 6}));
  EXPECT_EQ(c->GetMotion().m_bContactPushPending, 0);
  EXPECT_EQ(c->m_pBodyNode->GetPosition(), (Vec3{4, 0, 6}));

  // The cell's occupant is cleared only when it is this character.
  TSmartPtr<CTestCharacter> other = Make({});
  c->GetMotion().m_uGridCell = CWorldGrid::KeyFromPoint(4, 6);
  CWorldGrid::SGridCell* cell = m_World->m_Grid.GetCell(c->GetMotion().m_uGridCell);
  // The cell is given to the other character although c has the same cell key, so c's OnDestroy
  // must compare the occupant before clearing it. When the occupant itself goes, the cell becomes
  // empty.
  cell->m_Character = other.Get();
  c->OnDestroy();
  EXPECT_EQ(cell->m_Character.Get(), other.Get());
  EXPECT_EQ(c->m_pBodyNode, nullptr);
  other->GetMotion().m_uGridCell = c->GetMotion().m_uGridCell;
  other->OnDestroy();
  EXPECT_EQ(cell->m_Character.Get(), nullptr);
}

}  // namespace
}  // namespace vost::test
