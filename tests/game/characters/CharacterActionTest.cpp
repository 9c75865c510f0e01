// Characters set up on the boxman puppet: eyes at the head bone, the hit
// height of a crouching character, the muzzle of a held weapon, a shot
// held back by the weapon's attack delay, a held shot, and the "OnShoot"
// and "OnCrouch" hooks running from their script set.

#include "SetupFixtures.h"
#include "characters/GamePuppet.h"
#include "flow/ScriptInstance.h"
#include "items/GameWeapon.h"
#include "scenegraph/SGSpatialBlock.h"

namespace vost::test {
namespace {

class CharacterActionTest : public SetupTest {
 protected:
  /// A character of the test creature holding the test pistol, spawned by a
  /// locator named "shooter" whose script set holds "OnShoot" and
  /// "OnCrouch", aiming straight ahead with its aim settled.
  CSetupCharacter& Shooter(float attackDelay) {
    CDBNode::SetRealByURL(m_App.Node("/game.weapon1h.pistol"), CDBURL("attack_delay"), attackDelay);
    const CDBNodePtr level = m_App.GetDBManager()->GetRoot().GetOrAddChild("level");
    m_World->SetWorldNode(level);
    const CDBNodePtr set = level.GetOrAddChild("script").GetOrAddChild("shooter");
    set.GetOrAddChild("OnShoot");
    set.GetOrAddChild("OnCrouch");
    const CDBNodePtr def = Copy("shooter");
    def->SetString("weapon", "pistol");
    CSetupCharacter& c = Make(def);
    const CWorldLocator locator =
        Locator("shooter", {}, m_App.GetDBManager()->GetRoot().GetOrAddChild("instances").GetOrAddChild("shooter"));
    c.ApplyInstance(&locator);
    c.AimAt({0, 0, 1});
    CGamePuppet& puppet = *c.m_pPuppet;
    puppet.m_fAiming = puppet.m_fAimingTarget = 1.0f;
    puppet.m_fAimYaw = puppet.m_fAimYawTarget;
    return c;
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
  ASSERT_TRUE(c.m_pPuppet->GetHeadBone());
  EXPECT_EQ(c.m_fFixedEyes, -10.0f);
  EXPECT_EQ(c.GetEyePos(), c.GetHeadPos());
  float width = 0, height = 0;
  c.GetHitSize(width, height);
  EXPECT_FLOAT_EQ(width, 1.2f);
  EXPECT_FLOAT_EQ(height, 1.9f);
  // The stance target counts at once, before the puppet gets down.
  c.m_pPuppet->Crouch();
  c.GetHitSize(width, height);
  EXPECT_FLOAT_EQ(height, 0.9f);
}

TEST_F(CharacterActionTest, TheMuzzleIsTheHeldWeapons) {
  CSetupCharacter& c = Shooter(0.0f);
  const CGameWeapon* weapon = c.GetCurrentWeapon();
  ASSERT_TRUE(weapon);
  ASSERT_TRUE(weapon->GetSpatial());
  EXPECT_EQ(c.GetMuzzlePos(), weapon->GetSpatial()->m_World.m_Transform[3]);
}

TEST_F(CharacterActionTest, AnAttackDelayHoldsTheShotBack) {
  CSetupCharacter& c = Shooter(0.5f);
  EXPECT_TRUE(c.TryFire(SShotRequest{}));
  EXPECT_FLOAT_EQ(c.m_fAttackDelay, 0.5f);
  EXPECT_TRUE(Running(c).empty());  // nothing fired yet
  EXPECT_FALSE(c.TryFire(SShotRequest{}));
}

TEST_F(CharacterActionTest, AHeldShotRunsOnShootAndKeepsAiming) {
  CSetupCharacter& c = Shooter(0.0f);
  EXPECT_TRUE(c.TryFireAndHold(SShotRequest{}));
  EXPECT_FLOAT_EQ(c.m_fAimTime, 1.25f);
  EXPECT_EQ(Running(c), std::vector<std::string>{"OnShoot"});
}

TEST_F(CharacterActionTest, CrouchingInTheOpenRunsOnCrouch) {
  CSetupCharacter& c = Shooter(0.0f);
  c.SetCrouch(true);
  EXPECT_EQ(c.m_bCrouched, 1);
  EXPECT_EQ(Running(c), std::vector<std::string>{"OnCrouch"});
  c.SetCrouch(false);
  EXPECT_EQ(c.m_bCrouched, 0);
  EXPECT_EQ(Running(c).size(), 1u);
}

}  // namespace
}  // namespace vost::test
