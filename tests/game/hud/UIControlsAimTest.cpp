// The touch-controls overlay's aim while a stick is held, on the HUD
// fixture's drawer and a walled world (a wall across +z, 6 units out): the
// shot's segment from the muzzle, brought level with the shooter, to the
// weapon's range along the stick, what it meets (the wall, a character's
// hit node, nothing) with the shooter's own node standing aside, and the
// world's focus object, which the page gives a hostile character the shot
// meets and takes back when the aim leaves it.

#include "HudTestSupport.h"
#include "WalledWorldSupport.h"
#include "characters/GamePuppet.h"
#include "hud/UIControls.h"
#include "items/DBGameWeaponDef.h"
#include "items/GameWeapon.h"
#include "scenegraph/SGNode.h"
#include "scenegraph/SGSpatialBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace vost::test {
namespace {

constexpr i32 kShooterFaction = 0;
constexpr i32 kEnemyFaction = 1;
constexpr i32 kFriendFaction = 2;

class CAimWeapon : public CGameWeapon {
 public:
  explicit CAimWeapon(CWorld* world) { m_pWorld = world; }
};

class UIControlsAimTest : public HudFixture {
 protected:
  void SetUp() override {
    HudFixture::SetUp();
    m_spWalled = new CWalledWorld(6.0f);
    m_spWalled->SetFactionRelation(kEnemyFaction, kShooterFaction, kRelationHostile);
    m_spWalled->SetFactionRelation(kFriendFaction, kShooterFaction, kRelationNotHostile);
    m_spShooter = Character(kShooterFaction, Vec3{});
    m_spShooter->SetPuppet(new CGamePuppet());
    // The weapon at the shooter's right hand, half a unit ahead of it,
    // its barrel along +z: the shot starts level with the shooter.
    m_spDef = new CDBGameWeaponDef();
    m_spDef->m_bAutomatic = true;
    m_spDef->m_fEffRange = 10.0f;
    m_spWeapon = new CAimWeapon(m_spWalled.Get());
    m_spWeapon->m_pWeaponDef = m_spDef.Get();
    TSmartPtr<CSGNode> node(new CSGNode());
    m_spWeapon->SetSceneNode(node.Get());
    Matrix43& barrel = m_spWeapon->GetSpatial()->m_World.m_Transform;
    barrel = Matrix43{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.3f, 1.2f, 0.5f}}};
    m_spShooter->GetGear().AddWeapon(m_spWeapon.Get());
    ASSERT_TRUE(m_spShooter->GetGear().SelectWeapon(0));
    // The shooter's own hit node stands in the way, 2 units out.
    m_pOwn = Node(*m_spShooter, Vec3{0.3f, 1.2f, 2.0f});
    m_spWalled->m_LocalPlayer = m_spShooter.Get();
    m_Draw.m_pWorld = m_spWalled.Get();
    m_spControls = UIControls::Create();
    ASSERT_EQ(m_spControls->m_iWeaponKind, UIControls::kKindAutomatic);
  }
  void TearDown() override {
    m_spControls.Reset();
    for (CGameCharacter* character : {m_spShooter.Get(), m_spEnemy.Get()}) {
      if (character) character->m_pHitNode = nullptr;
    }
    for (CPhysicsNode* node : m_apNodes) node->Destroy();
    m_spShooter->GetGear().m_aWeapons.Clear();
    m_spWeapon.Reset();
    m_spEnemy.Reset();
    m_spShooter.Reset();
    m_spWalled.Reset();
    HudFixture::TearDown();
  }

  TSmartPtr<CGameCharacter> Character(i32 faction, const Vec3& at) {
    TSmartPtr<CGameCharacter> character(new CWorldCharacter(m_spWalled.Get()));
    character->SetFaction(faction);
    TSmartPtr<CSGNode> node(new CSGNode());
    character->SetSceneNode(node.Get());
    character->GetSpatial()->m_World.m_Transform[3] = at;
    return character;
  }
  /// A hit node of `owner` at `at`, in the collision world.
  CPhysicsNode* Node(CGameCharacter& owner, const Vec3& at) {
    auto* node = new CPhysicsSphere(0.5f);
    node->m_pOwner = &owner;
    node->m_uCollisionMask = 2;
    node->SetTransform(Matrix43{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, at}});
    m_spWalled->GetCollisionWorld()->AddNode(node, true);
    owner.m_pHitNode = node;
    m_apNodes.push_back(node);
    return node;
  }
  /// A character of `faction` with its hit node in the shot's way, 4 units
  /// out.
  void Stand(i32 faction) {
    if (m_spEnemy) {
      // The last one stood in the same place: it goes with its node.
      CPhysicsNode* node = m_spEnemy->m_pHitNode;
      m_apNodes.erase(std::find(m_apNodes.begin(), m_apNodes.end(), node));
      m_spEnemy->m_pHitNode = nullptr;
      node->Destroy();
    }
    m_spEnemy = Character(faction, Vec3{0.3f, 0.0f, 4.0f});
    m_spEnemy->SetPuppet(new CGamePuppet());
    Node(*m_spEnemy, Vec3{0.3f, 1.2f, 4.0f});
  }
  /// The automatic stick held along `direction` at `deflection`, and one
  /// frame of the page.
  const UIAimStick::SAimSegment& Aim(const Vec3& direction, float deflection, bool held = true) {
    CVirtualStick& stick = m_spControls->m_AutoStick.m_Stick;
    stick.m_bActive = held ? 1 : 0;
    stick.m_vDirection = direction;
    stick.m_fDeflection = deflection;
    Quads([&] { m_spControls->Draw(m_Draw); });
    return m_spControls->m_AutoStick.m_Aim;
  }

  TSmartPtr<CWalledWorld> m_spWalled;
  TSmartPtr<CGameCharacter> m_spShooter;
  TSmartPtr<CGameCharacter> m_spEnemy;
  TSmartPtr<CDBGameWeaponDef> m_spDef;
  TSmartPtr<CGameWeapon> m_spWeapon;
  CPhysicsNode* m_pOwn = nullptr;
  std::vector<CPhysicsNode*> m_apNodes;
  TSmartPtr<UIControls> m_spControls;
};

TEST_F(UIControlsAimTest, TheShotRunsFromLevelWithTheShooterToTheRangeAndStopsAtTheWall) {
  struct {
    Vec3 direction;
    float deflection;
    bool hit;
    Vec3 to, at;
  } cases[] = {
      // Along the barrel, at full and half deflection: the wall at 6.
      {{0, 0, 1}, 1.0f, true, {0.3f, 1.2f, 10}, {0.3f, 1.2f, 6}},
      {{0, 0, 1}, 0.5f, false, {0.3f, 1.2f, 5}, {0.3f, 1.2f, 5}},
      // Sideways the wall is never met.
      {{1, 0, 0}, 1.0f, false, {10.3f, 1.2f, 0}, {10.3f, 1.2f, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.direction.x << " " << c.deflection);
    const UIAimStick::SAimSegment& aim = Aim(c.direction, c.deflection);
    ASSERT_TRUE(aim.m_bCast);
    EXPECT_EQ(aim.m_vFrom, (Vec3{0.3f, 1.2f, 0})) << "the muzzle brought back level with the shooter";
    EXPECT_NEAR(Distance(aim.m_vTo, c.to), 0.0f, 1e-4f);
    EXPECT_EQ(aim.m_bHit != 0, c.hit);
    EXPECT_NEAR(Distance(aim.m_vHit, c.at), 0.0f, 1e-3f);
    EXPECT_EQ(aim.m_Object.Get(), nullptr) << "a wall is no object";
    EXPECT_TRUE(m_spWalled->IsFocusObject(nullptr));
  }
}

TEST_F(UIControlsAimTest, TheShootersOwnNodeStandsAsideForTheCastAndComesBack) {
  m_spWalled->m_pCounting->m_pWatched = m_pOwn;
  const UIAimStick::SAimSegment& aim = Aim(Vec3{0, 0, 1}, 1.0f);
  EXPECT_EQ(m_spWalled->m_pCounting->m_uCasts, 1u);
  EXPECT_EQ(m_spWalled->m_pCounting->m_uCastsAside, 1u);
  EXPECT_EQ(m_pOwn->m_uFlags & CPhysicsNode::kFlagDisabled, 0u);
  EXPECT_NEAR(aim.m_vHit.z, 6.0f, 1e-3f) << "through its own node to the wall";
}

TEST_F(UIControlsAimTest, AHostileCharacterTheShotMeetsBecomesTheFocusUntilTheAimLeavesIt) {
  Stand(kEnemyFaction);
  const UIAimStick::SAimSegment& aim = Aim(Vec3{0, 0, 1}, 1.0f);
  ASSERT_TRUE(aim.m_bHit);
  EXPECT_EQ(aim.m_Object.Get(), m_spEnemy.Get());
  EXPECT_NEAR(aim.m_vHit.z, 3.5f, 1e-3f) << "the front of its node";
  EXPECT_TRUE(m_spWalled->IsFocusObject(m_spEnemy.Get()));

  Aim(Vec3{1, 0, 0}, 1.0f);
  EXPECT_TRUE(m_spWalled->IsFocusObject(nullptr)) << "aimed past it";
  Aim(Vec3{0, 0, 1}, 1.0f);
  ASSERT_TRUE(m_spWalled->IsFocusObject(m_spEnemy.Get()));
  Aim(Vec3{0, 0, 1}, 1.0f, false);
  EXPECT_TRUE(m_spWalled->IsFocusObject(nullptr)) << "the stick let go";
  EXPECT_FALSE(m_spControls->m_AutoStick.m_Aim.m_bCast) << "and its aim forgotten";

  // The page stopped or the player dead: the focus it gave goes.
  Aim(Vec3{0, 0, 1}, 1.0f);
  m_spControls->ScriptCommand("disable");
  Quads([&] { m_spControls->Draw(m_Draw); });
  EXPECT_TRUE(m_spWalled->IsFocusObject(nullptr)) << "disabled";
  m_spControls->ScriptCommand("enable");
  Aim(Vec3{0, 0, 1}, 1.0f);
  ASSERT_TRUE(m_spWalled->IsFocusObject(m_spEnemy.Get()));
  m_spShooter->GetPuppet()->m_bDead = 1;
  m_Tick.m_pWorld = m_spWalled.Get();
  m_spControls->Update(m_Tick);
  EXPECT_TRUE(m_spWalled->IsFocusObject(nullptr)) << "the player dead";
}

TEST_F(UIControlsAimTest, AFriendADeadEnemyOrAFocusSetElsewhereIsLeftAlone) {
  Stand(kFriendFaction);
  EXPECT_EQ(Aim(Vec3{0, 0, 1}, 1.0f).m_Object.Get(), m_spEnemy.Get());
  EXPECT_TRUE(m_spWalled->IsFocusObject(nullptr)) << "not hostile";

  Stand(kEnemyFaction);
  m_spEnemy->GetPuppet()->m_bDead = 1;
  Aim(Vec3{0, 0, 1}, 1.0f);
  EXPECT_TRUE(m_spWalled->IsFocusObject(nullptr)) << "dead";

  // A focus the page did not give stays when the page stops.
  m_spControls->ScriptCommand("disable");
  m_spWalled->SetFocusObject(m_spEnemy.Get());
  Quads([&] { m_spControls->Draw(m_Draw); });
  EXPECT_TRUE(m_spWalled->IsFocusObject(m_spEnemy.Get()));
}

TEST_F(UIControlsAimTest, NoWeaponNoSegment) {
  ASSERT_TRUE(Aim(Vec3{0, 0, 1}, 1.0f).m_bCast);
  m_spShooter->GetGear().m_iCurrentWeapon = -1;
  EXPECT_FALSE(Aim(Vec3{0, 0, 1}, 1.0f).m_bCast);
}

}  // namespace
}  // namespace vost::test
