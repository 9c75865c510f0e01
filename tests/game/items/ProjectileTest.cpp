// Projectiles: free flight and drag against the closed forms, the kinds of
// set-up, bounces off grid faces and water, a muzzle inside a wall, the
// grenade's detonation, the tracer tail, the row rotation against
// Rodrigues' formula, and how hits land (critical, range, the local
// player's rules, the damage cap, friendly fire and the statistics).

#include "../effects/EffectTestSupport.h"
#include "../world/QueryFixtures.h"
#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "gameapp/App.h"
#include "gameworld/GameCollisionWorld.h"
#include "items/DBGameWeaponDef.h"
#include "items/GameProjectile.h"
#include "shaders/ASProjectileProperties.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vost::test {
namespace {

/// A character that notes the damage it takes and dies when its health is
/// used up.
class CShotCreature : public CGameCharacter {
 public:
  CShotCreature(i32 faction, float health) : m_fHealthLeft(health) {
    m_iFaction = faction;
    m_pPuppet = new CGamePuppet();
  }
  void OnMessage(CWorldMsg* message) override {
    const WMsg_Damage* damage = KindCast<WMsg_Damage>(message);
    if (!damage) return;
    m_aHits.push_back(HitOf(*damage));
    m_afGrades.push_back(damage->GetHitGrade());
    m_fHealthLeft -= damage->GetAmount();
    if (m_fHealthLeft <= 0) m_pPuppet->m_bDead = true;
  }
  std::vector<SFxHit> m_aHits;
  std::vector<i32> m_afGrades;
  float m_fHealthLeft;
};

class ProjectileTest : public ::testing::Test, public STileDatabase {
 protected:
  ProjectileTest() {
    m_World->m_Grid.ReadTiles(MakeTiles(TileFixture("queries.tiles")), Key(0, 0), 20, {1, 0}, {0, 1});
    m_World->MakeCollisionWorld();
  }
  ~ProjectileTest() override {
    m_World->m_LocalPlayer.Reset();
    m_World->DropObjects();
  }

  CDBNodePtr Root() { return m_App.GetDBManager()->GetRoot(); }
  /// A weapon definition whose effect set "set_<name>" gives the tracer.
  CDBGameWeaponDef* Weapon(const char* name, float speed = 100, float glow = 0) {
    CDBNodePtr node = Root().FindOrCreateChild("node", "weapons").FindOrCreateChild("game_weapon_def", name);
    CDBGameWeaponDef* def = KindCast<CDBGameWeaponDef>(node.Get());
    const String set = String("set_") + name;
    CDBNodePtr projectile = Root()
                                .FindOrCreateChild("node", "game")
                                .FindOrCreateChild("node", "weapon_fx")
                                .FindOrCreateChild("node", set.GetCStr())
                                .FindOrCreateChild("node", "projectile");
    projectile->SetReal("speed", speed);
    projectile->SetReal("glow", glow);
    projectile->SetReal("stretch", 0.5f);
    def->SetString("fx", set.GetCStr());
    return def;
  }
  TSmartPtr<CGameProjectile> Make(CDBGameWeaponDef* def, CWorldObject* owner = nullptr, float damage = 10,
                                  bool inWorld = true) {
    TSmartPtr<CGameProjectile> projectile(new CGameProjectile());
    EXPECT_TRUE(projectile->Setup(owner, inWorld ? m_World.Get() : nullptr, CDBNodePtr(def), damage));
    return projectile;
  }
  CShotCreature* Creature(const Vec3& at, i32 faction = kFactionBandit) {
    return m_World->Add(new CShotCreature(faction, 1000), m_uNext++, at);
  }

  CFxPlatform m_Platform;
  CApp m_App{&m_Platform};
  TSmartPtr<CFxWorld> m_World{new CFxWorld(*m_App.GetDBManager())};
  u32 m_uNext = 1;
};

// The open ground east of the room.
const Vec3 kOpen{15.5f, 0, 8.5f};

TEST_F(ProjectileTest, FreeFlightFollowsTheStepwiseClosedForm) {
  struct {
    float vy;
    u32 steps;
  } const kCases[] = {{0, 60}, {5, 30}, {-2, 45}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.vy);
    TSmartPtr<CGameProjectile> bullet = Make(Weapon("gun"), nullptr, 10, false);
    const Vec3 start{0, 100, 0};
    bullet->LaunchWithVelocity(start, start, Vec3{0, c.vy, 0});
    const float dt = 1.0f / 60.0f;
    for (u32 i = 0; i < c.steps; ++i) bullet->Update(dt);
    const float n = static_cast<float>(c.steps);
    EXPECT_NEAR(bullet->m_vPosition.y, 100 + c.vy * n * dt - 9.82f * dt * dt * n * (n - 1) / 2, 1e-3f);
  }
  TSmartPtr<CGameProjectile> fall = Make(Weapon("gun"), nullptr, 10, false);
  fall->LaunchWithVelocity(Vec3{}, Vec3{}, Vec3{});
  for (u32 i = 0; i < 60; ++i) fall->Update(1.0f / 60.0f);
  EXPECT_NEAR(fall->m_vPosition.y, -4.8282f, 1e-3f);
}

TEST_F(ProjectileTest, AGrenadeFallsAtItsTerminalSpeed) {
  CDBGameWeaponDef* def = Weapon("nade");
  def->SetBool("grenade", true);
  TSmartPtr<CGameProjectile> grenade = Make(def, nullptr, 10, false);
  EXPECT_FLOAT_EQ(grenade->m_fDragArea, 0.47f * 6.283f * 0.04f);
  grenade->LaunchWithVelocity(Vec3{0, 1000, 0}, Vec3{0, 1000, 0}, Vec3{});
  for (u32 i = 0; i < 1200; ++i) {
    const float left = grenade->Move(1.0f / 60.0f);
    grenade->ApplyForces(1.0f / 60.0f - left);
  }
  EXPECT_NEAR(grenade->m_vVelocity.y, -9.10f, 0.01f);
}

TEST_F(ProjectileTest, SetupTakesTheKindAndClampsTheTracer) {
  CDBGameWeaponDef* nade = Weapon("nade2");
  nade->SetBool("grenade", true);
  CDBGameWeaponDef* flame = Weapon("flame", 0.5f, 0.2f);
  flame->SetString("m_type", "flamethrower");
  CDBGameWeaponDef* gun = Weapon("gun2", 900);
  gun->SetReal("life", 2.0f);
  struct {
    CDBGameWeaponDef* def;
    float mass, drag;
    i32 bounces;
    float detonation;
    u32 mask;
    float speed, life;
  } const kCases[] = {
      {nade, 0.6f, 0.47f * 6.283f * 0.04f, -1, 1.85f, 3, 100, 5},
      {flame, 0.5f, 0.15f, 0, 0, 5, 1, 5},
      {gun, 0.012f, 0, 0, 0, 1, 500, 2},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.mass);
    TSmartPtr<CGameProjectile> p = Make(c.def);
    EXPECT_FLOAT_EQ(p->m_fMass, c.mass);
    EXPECT_FLOAT_EQ(p->m_fInvMass, 1.0f / c.mass);
    EXPECT_FLOAT_EQ(p->m_fDragArea, c.drag);
    EXPECT_EQ(p->m_iBounces, c.bounces);
    EXPECT_FLOAT_EQ(p->m_fDetonationTimer, c.detonation);
    EXPECT_EQ(p->m_uRenderMask, c.mask);
    EXPECT_FLOAT_EQ(p->m_fSpeed, c.speed);
    EXPECT_FLOAT_EQ(p->m_fLife, c.life);
    EXPECT_FLOAT_EQ(p->m_fStretch, 0.5f);
  }
}

TEST_F(ProjectileTest, AGrenadeBouncesOffTheFloor) {
  CDBGameWeaponDef* def = Weapon("nade3");
  def->SetBool("grenade", true);
  struct {
    Vec3 in, out;
  } const kCases[] = {{{0, -10, 0}, {0, 8.125f, 0}}, {{10, -1, 0}, {6.5f, 0.8125f, 0}}};
  // The player's own grenade: after its first bounce it may hit the player.
  CShotCreature* player = Creature(kOpen + Vec3{3, 0, 0}, kFactionArtemis);
  m_World->m_LocalPlayer = player;
  for (const auto& c : kCases) {
    TSmartPtr<CGameProjectile> grenade = Make(def, player);
    const Vec3 at = kOpen + Vec3{0, 0.05f, 0};
    grenade->LaunchWithVelocity(at, at, c.in);
    EXPECT_FALSE(grenade->m_bMayHitOwner);
    grenade->Move(0.1f);
    EXPECT_TRUE(grenade->m_bMayHitOwner);
    EXPECT_TRUE(grenade->m_bBounced);
    EXPECT_EQ(grenade->m_iBounces, -1);
    EXPECT_NEAR(grenade->m_vVelocity.x, c.out.x, 1e-4f);
    EXPECT_NEAR(grenade->m_vVelocity.y, c.out.y, 1e-4f);
    EXPECT_NEAR(grenade->m_vLastNormal.y, 1.0f, 1e-6f);
    EXPECT_FALSE(grenade->m_bStopped);
  }
}

TEST_F(ProjectileTest, AMuzzleInsideAWallStopsTheBulletAtLaunch) {
  CDBGameWeaponDef* def = Weapon("gun4");
  def->SetReal("eff_range", 10);
  TSmartPtr<CGameProjectile> bullet = Make(def);
  bullet->Launch(Vec3{2.5f, 0.5f, 2.5f}, Vec3{2.5f, 0.5f, 1.5f}, Vec3{0, 0, -1});
  EXPECT_TRUE(bullet->m_bStopped);
  EXPECT_FALSE(bullet->m_bMeasuring);
  EXPECT_NEAR(bullet->m_vPosition.z, 2.0f, 0.01f);
  bullet->Update(1.0f / 60.0f);
  EXPECT_EQ(bullet->m_fTravelled, 0.0f);
  EXPECT_TRUE(bullet->IsFinished());
}

TEST_F(ProjectileTest, AGrenadeDetonatesWhenItsTimerRunsOut) {
  CDBGameWeaponDef* def = Weapon("nade4");
  def->SetBool("grenade", true);
  TSmartPtr<CGameProjectile> grenade = Make(def, nullptr, 10, false);
  grenade->LaunchWithVelocity(Vec3{}, Vec3{}, Vec3{});
  float clock = 0;
  while (!grenade->m_bStopped && clock < 3) {
    grenade->Update(0.05f);
    clock += 0.05f;
  }
  EXPECT_GE(clock, 1.849f);
  EXPECT_LE(clock, 1.901f);
  EXPECT_TRUE(grenade->IsFinished());
  EXPECT_EQ(grenade->GetMesh(), nullptr);
}

TEST_F(ProjectileTest, TheTracerTailFollowsOnlyStepsAboveAHundredth) {
  TSmartPtr<CGameProjectile> bullet = Make(Weapon("gun5"), nullptr, 10, false);
  bullet->LaunchWithVelocity(Vec3{0, 50, 0}, Vec3{0, 50, 0}, Vec3{10, 0, 0});
  bullet->Update(0.01f);
  EXPECT_EQ(bullet->GetShaderProperties()->m_vPrevPosition.x, 0.0f);
  bullet->Update(1.0f / 60.0f);
  const float x = bullet->m_vPosition.x;
  // One step of 1/60: the tail closes in by the stretch, 0.5.
  EXPECT_NEAR(bullet->GetShaderProperties()->m_vPrevPosition.x, x * 0.5f, 1e-4f);
}

TEST(RotateRows, MatchesRodriguesFormula) {
  // Reference: R = I cos a + [k]x sin a + (1 - cos a) k kT, applied in
  // double precision to each row.
  const float n = 3.0f;
  const Vec3 axis{1 / n, 2 / n, -2 / n};
  struct {
    float angle;
    Vec3 rows[3];
  } const kCases[] = {
      {0.7f,
       {{0.790971f, -0.377221f, -0.481736f}, {0.595409f, 0.733106f, -0.219190f}, {-0.775242f, 0.710240f, 2.322619f}}},
      {-2.5f,
       {{-0.601017f, 0.799236f, -0.001273f}, {-0.019312f, 0.359402f, -0.900254f}, {0.003816f, -2.500315f, -0.498407f}}},
  };
  for (const auto& c : kCases) {
    Matrix33 rows{{{1, 0, 0}, {0.3f, 0.9f, -0.2f}, {-2, 0.5f, 1.5f}}};
    RotateRowsAboutAxis(rows, axis, c.angle);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(rows.rows[i].x, c.rows[i].x, 1e-5f);
      EXPECT_NEAR(rows.rows[i].y, c.rows[i].y, 1e-5f);
      EXPECT_NEAR(rows.rows[i].z, c.rows[i].z, 1e-5f);
    }
  }
}

TEST_F(ProjectileTest, HitsScaleByRangeGradeAndThePlayersRules) {
  CShotCreature* player = Creature(kOpen, kFactionArtemis);
  m_World->m_LocalPlayer = player;
  CShotCreature* target = Creature(Vec3{5, 0, 5});
  CFxVictim* turret = m_World->Add(new CFxVictim(), m_uNext++, Vec3{});
  CDBGameWeaponDef* shotgun = Weapon("shotgun");
  shotgun->SetI32("fire_count", 8);
  shotgun->SetReal("eff_range", 10);
  shotgun->SetReal("dmg_crit", 3);
  struct {
    const char* name;
    CWorldObject* owner;
    CShotCreature* victim;
    float damage, travelled;
    Vec3 velocity;
    float amount;
    i32 grade;
  } const kCases[] = {
      {"within range", player, target, 40, 5, {1, 0, 0}, 5, 1},
      {"1.5 times the range", player, target, 40, 15, {1, 0, 0}, 3.75f, 1},
      {"beyond twice the range", player, target, 40, 25, {1, 0, 0}, 2.5f, 1},
      {"point blank", player, target, 8, 0.4f, {1, 0, 0}, 3, 2},
      {"point blank on the player", nullptr, player, 8, 0.4f, {1, 0, 0}, 1, 1},
      {"dead centre", player, target, 8, 5, {1, 0, 1}, 3, 2},
      {"0.04 off the centre", player, target, 8, 5, {1, 0, 1.08333f}, 1, 1},
      {"two non-players", turret, target, 1.5f, 5, {1, 0, 0}, 0.125f, 1},
      {"the player's own ricochet", player, player, 40, 5, {1, 0, 0}, 0, 1},
      {"the cap", player, target, 1e9f, 5, {1, 0, 0}, 10000, 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TSmartPtr<CGameProjectile> pellet = Make(shotgun, c.owner, c.damage);
    pellet->m_vOrigin = Vec3{};
    pellet->m_fTravelled = c.travelled;
    pellet->m_vVelocity = c.velocity;
    c.victim->m_aHits.clear();
    c.victim->m_afGrades.clear();
    pellet->OnHit(c.victim, 0, false);
    ASSERT_EQ(c.victim->m_aHits.size(), 1u);
    EXPECT_NEAR(c.victim->m_aHits[0].amount, c.amount, 1e-4f);
    EXPECT_EQ(c.victim->m_afGrades[0], c.grade);
  }
}

TEST_F(ProjectileTest, AFriendTakesNoMessageButTheStatisticsCountIt) {
  CShotCreature* shooter = Creature(kOpen);
  CShotCreature* friendly = Creature(kOpen + Vec3{2, 0, 0});
  m_World->SetFactionRelation(kFactionBandit, kFactionBandit, kRelationNotHostile);
  TSmartPtr<CGameProjectile> bullet = Make(Weapon("gun6"), shooter);
  bullet->m_bRecordStats = true;
  bullet->m_fInaccuracy = 0.25f;
  bullet->m_vVelocity = Vec3{1, 0, 0};
  bullet->OnHit(friendly, 0, false);
  EXPECT_TRUE(friendly->m_aHits.empty());
  bullet->OnHit(nullptr, 3, true);
  EXPECT_TRUE(bullet->m_bStopped);

  const CDBNodePtr gad = Root().ResolveChild("game").ResolveChild("dbg").ResolveChild("gad");
  const CDBNodePtr cell = gad.ResolveChild("short").ResolveChild("free");
  ASSERT_TRUE(cell.IsValid());
  // Point blank: the friend's hit counts as critical.
  EXPECT_EQ(cell->GetInt("crit", 0), 1);
  EXPECT_EQ(cell->GetInt("miss", 0), 1);
  for (const CDBNodePtr& node : {gad.ResolveChild("short"), gad.ResolveChild("free"), cell}) {
    EXPECT_FLOAT_EQ(node->GetReal("inaccuracy_sum", 0), 0.5f);
    EXPECT_FLOAT_EQ(node->GetReal("inaccuracy_cnt", 0), 2.0f);
    EXPECT_FLOAT_EQ(node->GetReal("assist_cnt", 0), 2.0f);
  }
}

}  // namespace
}  // namespace vost::test
