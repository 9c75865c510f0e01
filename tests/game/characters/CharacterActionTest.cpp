// Characters set up on the boxman puppet: eyes at the head bone, the hit
// height of a crouching character, the muzzle of a held weapon, a shot
// held back by the weapon's attack delay, a held shot, and the "OnShoot"
// and "OnCrouch" hooks running from their script set; the cover and
// obstacle probes through the world query tests' grid.

#include "../gameworld/TileFixtures.h"
#include "SetupFixtures.h"
#include "characters/GamePuppet.h"
#include "effects/GameEffects.h"
#include "flow/ScriptInstance.h"
#include "items/GameWeapon.h"
#include "scenegraph/SGNode.h"
#include "scenegraph/SGSpatialBlock.h"

namespace vost::test {
namespace {

class CharacterActionTest : public SetupTest {
 protected:
  /// A character of the test creature holding the test pistol, spawned by a
  /// locator named "shooter" whose script set holds "OnShoot" and
  /// "OnCrouch", aiming straight ahead with its aim settled.
  CSetupCharacter& Shooter(float attackDelay, const char* weapon = "pistol") {
    CDBNode::SetRealByURL(m_App.Node("/game.weapon1h.pistol"), CDBURL("attack_delay"), attackDelay);
    const CDBNodePtr level = m_App.GetDBManager()->GetRoot().GetOrAddChild("level");
    m_World->SetWorldNode(level);
    const CDBNodePtr set = level.GetOrAddChild("script").GetOrAddChild("shooter");
    set.GetOrAddChild("OnShoot");
    set.GetOrAddChild("OnCrouch");
    const CDBNodePtr def = Copy("shooter");
    def->SetString("weapon", weapon);
    CSetupCharacter& c = Make(def);
    const CWorldLocator locator =
        Locator("shooter", {}, m_App.GetDBManager()->GetRoot().GetOrAddChild("instances").GetOrAddChild("shooter"));
    c.ApplyInstance(&locator);
    c.GetMotion().AimAt({0, 0, 1});
    CGamePuppet& puppet = *c.GetPuppet();
    puppet.m_fAiming = puppet.m_fAimingTarget = 1.0f;
    puppet.m_fAimYaw = puppet.m_fAimYawTarget;
    return c;
  }
  /// Puts `c` at `position` facing +x.
  static void Place(CGameCharacter& c, const Vec3& position) {
    Matrix43& m = c.GetSpatial()->m_World.m_Transform;
    m[0] = {0, 0, -1};
    m[1] = {0, 1, 0};
    m[2] = {1, 0, 0};
    m[3] = position;
  }
  /// The names of the scripts the character runs.
  static std::vector<std::string> Running(const CGameCharacter& c) {
    std::vector<std::string> names;
    for (const auto& instance : c.m_Scripts.GetRunning()) names.emplace_back(instance->GetScript().GetName().GetCStr());
    return names;
  }
};

TEST_F(CharacterActionTest, EyesAtTheHeadBoneAndTheCrouchedHitHeight) {
  CSetupCharacter& c = Make(Copy("eyes"));
  ASSERT_TRUE(c.GetPuppet()->GetHeadBone());
  EXPECT_EQ(c.GetMotion().m_fFixedEyes, -10.0f);
  EXPECT_EQ(c.GetMotion().GetEyePos(), c.GetMotion().GetHeadPos());
  // The head's kept block is the bone's own: the eyes follow the bone.
  c.GetPuppet()->GetHeadBone()->GetSpatial()->m_World.m_Transform[3] = Vec3{1, 2, 3};
  EXPECT_EQ(c.GetMotion().GetEyePos(), (Vec3{1, 2, 3}));
  float width = 0, height = 0;
  c.GetMotion().GetHitSize(width, height);
  EXPECT_FLOAT_EQ(width, 1.2f);
  EXPECT_FLOAT_EQ(height, 1.9f);
  // The stance target counts at once, before the puppet gets down.
  c.GetPuppet()->Crouch();
  c.GetMotion().GetHitSize(width, height);
  EXPECT_FLOAT_EQ(height, 0.9f);
}

TEST_F(CharacterActionTest, TheMuzzleIsTheHeldWeapons) {
  CSetupCharacter& c = Shooter(0.0f);
  CGameWeapon* weapon = c.GetGear().GetCurrentWeapon();
  ASSERT_TRUE(weapon);
  ASSERT_TRUE(weapon->GetSpatial());
  ASSERT_EQ(weapon->GetMuzzleNode(), nullptr);
  EXPECT_EQ(c.GetMotion().GetMuzzlePos(), weapon->GetSpatial()->m_World.m_Transform[3]);

  // A weapon with a muzzle node: the node's world position, ahead of the
  // weapon's own.
  TSmartPtr<CSGNode> mesh(new CSGNode());
  TSmartPtr<CSGNode> muzzle(new CSGNode());
  mesh->AddChild(muzzle.Get());
  Matrix43 place = kMatrix43Identity;
  place.Translation() = Vec3{0, 0, 0.5f};
  muzzle->GetSpatial()->SetLocalTransform(place);
  place.Translation() = Vec3{1, 2, 3};
  mesh->GetSpatial()->SetLocalTransform(place);
  mesh->UpdateTransform(nullptr, CSGObject::kUpdateForce);
  weapon->SetSceneNode(mesh.Get());
  weapon->m_pMuzzleNode = muzzle.Get();
  weapon->m_pMuzzleSpatial = muzzle->GetSpatial();
  EXPECT_EQ(c.GetMotion().GetMuzzlePos(), (Vec3{1, 2, 3.5f}));

  // A grenade is thrown from above the left shoulder: right is (0, 0, -1).
  CSetupCharacter& thrower = Shooter(0.0f, "frag");
  ASSERT_TRUE(thrower.GetGear().GetCurrentWeapon());
  Place(thrower, {2, 0, 3});
  const Vec3 hand = thrower.GetMotion().GetMuzzlePos();
  EXPECT_FLOAT_EQ(hand.x, 2.0f);
  EXPECT_FLOAT_EQ(hand.y, 1.8f);
  EXPECT_FLOAT_EQ(hand.z, 3.24f);
}

TEST_F(CharacterActionTest, AnAttackDelayHoldsTheShotBack) {
  CSetupCharacter& c = Shooter(0.5f);
  EXPECT_TRUE(c.GetMotion().TryFire(SShotRequest{}));
  EXPECT_FLOAT_EQ(c.GetMotion().m_fAttackDelay, 0.5f);
  EXPECT_TRUE(Running(c).empty());  // nothing fired yet
  EXPECT_FALSE(c.GetMotion().TryFire(SShotRequest{}));
}

TEST_F(CharacterActionTest, ReadinessFallsWithTheAimError) {
  const struct {
    float error, readiness;
  } cases[] = {{0.0f, 1.0f}, {4.07f, 1.0f}, {5.0f, 0.8325f}, {10.231f, 0.0f}, {-10.231f, 0.0f}, {30.0f, 0.0f}};
  CSetupCharacter& c = Shooter(0.0f);
  for (const auto& t : cases) {
    c.GetPuppet()->m_fAimYaw = c.GetPuppet()->m_fAimYawTarget + t.error;
    EXPECT_NEAR(c.GetMotion().GetAimReadiness(), t.readiness, 1e-3f) << t.error;
  }
  // A single shot waits for the aim; an automatic weapon still firing
  // does not.
  c.GetPuppet()->m_fAimYaw = c.GetPuppet()->m_fAimYawTarget + 5.0f;
  EXPECT_FALSE(c.GetMotion().TryFire(SShotRequest{}));
  CDBNode::SetBoolByURL(m_App.Node("/game.weapon2h.rifle"), CDBURL("automatic"), true);
  CSetupCharacter& automatic = Shooter(0.0f, "rifle");
  ASSERT_TRUE(automatic.GetGear().GetCurrentWeapon()->IsAutomatic());
  automatic.GetPuppet()->m_fAimYaw = automatic.GetPuppet()->m_fAimYawTarget + 5.0f;
  EXPECT_EQ(automatic.GetMotion().GetAimReadiness(), 1.0f);
  EXPECT_TRUE(automatic.GetMotion().TryFire(SShotRequest{}));
}

TEST_F(CharacterActionTest, AHeldShotRunsOnShootAndKeepsAiming) {
  CSetupCharacter& c = Shooter(0.0f);
  EXPECT_TRUE(c.GetMotion().TryFireAndHold(SShotRequest{}));
  EXPECT_FLOAT_EQ(c.GetMotion().m_fAimTime, 1.25f);
  EXPECT_EQ(Running(c), std::vector<std::string>{"OnShoot"});
}

TEST_F(CharacterActionTest, CrouchingInTheOpenRunsOnCrouch) {
  CSetupCharacter& c = Shooter(0.0f);
  c.GetMotion().SetCrouch(true);
  EXPECT_EQ(c.GetMotion().m_bCrouched, 1);
  EXPECT_EQ(Running(c), std::vector<std::string>{"OnCrouch"});
  c.GetMotion().SetCrouch(false);
  EXPECT_EQ(c.GetMotion().m_bCrouched, 0);
  EXPECT_EQ(Running(c).size(), 1u);
}

TEST_F(CharacterActionTest, ASlotWithASoundPlaysOnlyTheSound) {
  m_World->m_spEffects = new CGameEffects(m_World.Get());
  CSetupCharacter& gorran = Make(m_App.Node("/game.actor.gorran_A1"));
  SCharacterFx& emerge = gorran.GetLook().m_aMotionFx[CCharacterLook::kMotionEmerge];
  SCharacterFx& submerge = gorran.GetLook().m_aMotionFx[CCharacterLook::kMotionSubmerge];
  ASSERT_TRUE(submerge.m_Sound.IsActive());
  emerge.Play(&gorran, {1, 0, 1});
  EXPECT_EQ(m_World->m_spEffects->GetCount(), 1u);
  submerge.m_FxNode = emerge.m_FxNode;
  submerge.Play(&gorran, {1, 0, 1});
  EXPECT_EQ(m_World->m_spEffects->GetCount(), 1u);
}

/// The world query tests' grid (tests/game/gameworld/data/queries.map): a
/// room whose floor is at 0 with a block standing in cell (5, 3), and a
/// ledge face (0x40 | 0x80) half a unit ahead of (11.5, 3.5) along +x.
class CoverProbeTest : public CharacterActionTest {
 protected:
  CoverProbeTest() {
    m_World->m_Grid.ReadTiles(m_Tiles.MakeTiles(TileFixture("queries.tiles")), CWorldGrid::MakeKey(0, 0), 20, {1, 0},
                              {0, 1});
  }

  STileDatabase m_Tiles;
};

TEST_F(CoverProbeTest, ALedgeStopsTheObstacleProbeOnly) {
  CSetupCharacter& c = Make(Copy("prober"));
  SCoverHit result;
  result.m_fHeight = 7.0f;
  EXPECT_FALSE(c.GetMotion().ProbeCover({11.5f, 0.2f, 3.5f}, {1, 0, 0}, result, 3.0f));
  EXPECT_EQ(result.m_fHeight, 7.0f);  // nothing met
  c.GetMotion().ProbeObstacle({11.5f, 0.2f, 3.5f}, {1, 0, 0}, result, 3.0f);
  EXPECT_EQ(result.m_Face.m_uFlags, 0xD1u);
  EXPECT_FLOAT_EQ(result.m_fHitDistance, 0.5f);
}

TEST_F(CoverProbeTest, CrouchingByAWallTakesCoverThere) {
  CSetupCharacter& c = Shooter(0.0f);
  Place(c, {4.5f, 0, 3.5f});
  c.GetMotion().SetCrouch(true);
  EXPECT_TRUE(c.GetMotion().m_CoverProbe.m_bValid);
  EXPECT_FLOAT_EQ(c.GetMotion().m_CoverProbe.m_fHitDistance, 0.5f);
  EXPECT_EQ(CCharacterMotion::FaceDirection(c.GetMotion().m_CoverProbe.m_Face.m_uOrientation), (Vec3{-1, 0, 0}));
  EXPECT_TRUE(c.GetPuppet()->IsCrouched(true));
  EXPECT_EQ(Running(c), std::vector<std::string>{"OnCrouch"});

  // In the open: the flag only.
  CSetupCharacter& open = Shooter(0.0f);
  Place(open, {2.5f, 0, 6.5f});
  open.GetMotion().SetCrouch(true);
  EXPECT_EQ(open.GetMotion().m_bCrouched, 1);
  EXPECT_FALSE(open.GetPuppet()->IsCrouched(true));
}

}  // namespace
}  // namespace vost::test
