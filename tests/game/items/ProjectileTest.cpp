// Projectiles: free flight and drag against the closed forms, the kinds of
// set-up, bounces off grid faces and water, a muzzle inside a wall, the
// grenade's detonation, the tracer tail, the row rotation against
// Rodrigues' formula, and how hits land (critical, range, the local
// player's rules, the damage cap, friendly fire and the statistics).

#include "../effects/EffectTestSupport.h"
#include "../gameworld/QueryFixtures.h"
#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "characters/UIFloatingMessages.h"
#include "foundation/FastMath.h"
#include "gameapp/App.h"
#include "gameworld/GameCollisionWorld.h"
#include "items/DBGameWeaponDef.h"
#include "items/GameProjectile.h"
#include "progress/AchievementManager.h"
#include "progress/Profile.h"
#include "render/RenderDevice.h"
#include "render/Shader.h"
#include "scenegraph/SGCullContext.h"
#include "scenegraph/SGNode.h"
#include "scenegraph/SGSpatialBlock.h"
#include "shaders/ASProjectileProperties.h"
#include "world/PhysicsNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace vost::test {
namespace {

/// A character that notes the damage it takes and dies when its health is
/// used up.
class CShotCreature : public CGameCharacter {
 public:
  // The puppet is needed because OnMessage sets the death flag on it.
  CShotCreature(i32 faction, float health) : m_fHealthLeft(health) {
    SetFaction(faction);
    SetPuppet(new CGamePuppet());
  }
  // Replaces the base handling without calling it, so the creature's health is just m_fHealthLeft
  // and a test can read exactly what a projectile sent. Damage that brings the health to exactly 0
  // kills. Messages of other kinds are dropped.
  void OnMessage(CWorldMsg* message) override {
    const WMsg_Damage* damage = KindCast<WMsg_Damage>(message);
    if (!damage) return;
    m_aHits.push_back(HitOf(*damage));
    m_afGrades.push_back(damage->GetHitGrade());
    m_aAmbush.push_back(damage->IsAmbush());
    m_fHealthLeft -= damage->GetAmount();
    if (m_fHealthLeft <= 0) GetPuppet()->m_bDead = true;
  }
  // The three lists grow together, one entry per damage message. A test that clears some of them
  // must not index the others from 0.
  std::vector<SFxHit> m_aHits;
  std::vector<i32> m_afGrades;
  std::vector<bool> m_aAmbush;
  float m_fHealthLeft;
};

/// Floating texts as they are added.
class CCountdown : public UIFloatingMessages {
 public:
  explicit CCountdown(CGameCharacter* owner) : UIFloatingMessages(owner) {}
  // Records the call and does not pass it on to the base, so no text is really shown. The two icon
  // tiles are reduced to whether either was given.
  void AddAt(const Vec3& position, const StringW& text, const Color4& colour, bool stack, CPlateTile* before,
             CPlateTile* after, float scale, float lifetime, float ring) override {
    m_aTexts.push_back({position, text, colour, stack, before || after, scale, lifetime, ring});
  }
  struct SText {
    Vec3 position;
    StringW text;
    Color4 colour;
    bool stack, icons;
    float scale, lifetime, ring;
  };
  std::vector<SText> m_aTexts;
};

// Lets unique_ptr release a physics node through Destroy() in place of the default delete.
struct DestroyNode {
  void operator()(CPhysicsNode* node) const { node->Destroy(); }
};

// Gives each test a tile world, a database for weapon definitions and helpers that put creatures
// into both the world and its collision world. Many tests skip the flight: they set a projectile's
// fields and call Move, Sweep or OnHit directly, which isolates one stage of what Update does.
class ProjectileTest : public ::testing::Test, public STileDatabase {
 protected:
  ProjectileTest() {
    // The tiles are read before the collision world is made from this world.
    m_World->m_Grid.ReadTiles(MakeTiles(TileFixture("queries.tiles")), Key(0, 0), 20, {1, 0}, {0, 1});
    m_World->MakeCollisionWorld();
  }
  ~ProjectileTest() override {
    m_World->m_LocalPlayer.Reset();
    // The creatures are still alive in the world while their spheres are about to be destroyed, so
    // the pointers to the spheres go first. After that the nodes are released, and the world drops
    // its objects last.
    for (CShotCreature* creature : m_Bodied) creature->m_pHitNode = nullptr;
    m_Nodes.clear();
    m_World->DropObjects();
  }

  CDBNodePtr Root() { return m_App.GetDBManager()->GetRoot(); }
  /// A weapon definition whose effect set "set_<name>" gives the tracer.
  CDBGameWeaponDef* Weapon(const char* name, float speed = 100, float glow = 0) {
    // Finding before creating means that a repeated name returns the same definition, with speed
    // and glow overwritten by the new arguments. The database tree holds the definition, and
    // callers get a plain pointer.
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
  // Without a world the projectile has nothing to collide with, which the free-flight and drawing
  // tests rely on. A null owner is allowed.
  TSmartPtr<CGameProjectile> Make(CDBGameWeaponDef* def, CWorldObject* owner = nullptr, float damage = 10,
                                  bool inWorld = true) {
    TSmartPtr<CGameProjectile> projectile(new CGameProjectile());
    EXPECT_TRUE(projectile->Setup(owner, inWorld ? m_World.Get() : nullptr, CDBNodePtr(def), damage));
    return projectile;
  }
  // The default health of 1000 keeps a target alive through ordinary hits, so death has to be
  // asked for with a small value. Each object gets its own id from m_uNext.
  CShotCreature* Creature(const Vec3& at, i32 faction = kFactionBandit, float health = 1000) {
    return m_World->Add(new CShotCreature(faction, health), m_uNext++, at);
  }
  /// A creature with a body that casts meet: a sphere of 0.4 around 0.5
  /// above its feet, its own hit node unless `foreign`.
  CShotCreature* Bodied(const Vec3& at, float health = 1000, bool foreign = false) {
    CShotCreature* creature = Creature(at, kFactionBandit, health);
    m_Nodes.emplace_back(new CPhysicsSphere(0.4f));
    CPhysicsSphere* node = m_Nodes.back().get();
    node->m_pOwner = creature;
    node->m_uCollisionMask = 6;
    // The sphere spans heights 0.1 to 0.9 above the feet, so a shot at 0.5 passes through its
    // centre.
    node->SetTransform(Matrix43{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, at + Vec3{0, 0.5f, 0}}});
    m_World->GetCollisionWorld()->AddNode(node, true);
    // A foreign body names the creature as its owner, but the creature does not know it as its hit
    // node. It stays out of m_Bodied too, as there is no pointer to clear at the end.
    if (!foreign) {
      creature->m_pHitNode = node;
      m_Bodied.push_back(creature);
    }
    return creature;
  }

  // Declaration order matters: the application takes the platform's address, and the world is
  // built from the application's services.
  CFxPlatform m_Platform;
  CApp m_App{&m_Platform};
  TSmartPtr<CFxWorld> m_World{new CFxWorld(*IGameServices::Of(&m_App))};
  std::vector<std::unique_ptr<CPhysicsSphere, DestroyNode>> m_Nodes;
  std::vector<CShotCreature*> m_Bodied;
  u32 m_uNext = 1;
};

// The open ground east of the room.
const Vec3 kOpen{15.5f, 0, 8.5f};

TEST_F(ProjectileTest, FreeFlightFollowsTheStepwiseClosedForm) {
  // Velocity changes after each step; a step of 0.01 or less (a speed of
  // 0.6 or less at 1/60 s) is not flown, while gravity still acts.
  const float dt = 1.0f / 60.0f;
  struct {
    float vy;
    u32 steps;
    u32 firstStill, lastStill;  // the steps not flown; first > last: none
  } const kCases[] = {{0, 60, 0, 3}, {5, 30, 27, 29}, {-2, 45, 1, 0}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.vy);
    TSmartPtr<CGameProjectile> bullet = Make(Weapon("gun"), nullptr, 10, false);
    // The height is arbitrary, as there is no world and therefore no ground.
    const Vec3 start{0, 100, 0};
    bullet->LaunchWithVelocity(start, start, Vec3{0, c.vy, 0});
    for (u32 i = 0; i < c.steps; ++i) bullet->Update(dt);
    const float n = static_cast<float>(c.steps);
    float still = 0.0f;
    // Adds up the way that the unflown steps would have covered. Step k starts at vy - 9.82 * k /
    // 60: from rest that is 0.49 for k = 3 and 0.65 for k = 4, so steps 0 to 3 stay put. Thrown up
    // at 5, the speed is 0.75 at k = 26 and 0.58 at k = 27, so the last three of the 30 steps are
    // not flown.
    for (u32 k = c.firstStill; k <= c.lastStill; ++k) still += (c.vy - 9.82f * dt * static_cast<float>(k)) * dt;
    // Gravity acts after each move, so step k flies with k earlier changes of speed. Their sum 0 +
    // 1 + ... + (n - 1) gives n(n - 1) / 2 in place of the textbook n * n / 2.
    EXPECT_NEAR(bullet->m_vPosition.y, 100 + c.vy * n * dt - 9.82f * dt * dt * n * (n - 1) / 2 - still, 1e-3f);
  }
  // From rest the first four steps stay put: 4.8282 less their 0.0164.
  TSmartPtr<CGameProjectile> fall = Make(Weapon("gun"), nullptr, 10, false);
  fall->LaunchWithVelocity(Vec3{}, Vec3{}, Vec3{});
  for (u32 i = 0; i < 60; ++i) fall->Update(dt);
  EXPECT_NEAR(fall->m_vPosition.y, -4.8118f, 1e-3f);
}

TEST_F(ProjectileTest, AGrenadeFallsAtItsTerminalSpeed) {
  CDBGameWeaponDef* def = Weapon("nade");
  def->SetBool("grenade", true);
  TSmartPtr<CGameProjectile> grenade = Make(def, nullptr, 10, false);
  EXPECT_FLOAT_EQ(grenade->m_fDragArea, 0.47f * 6.283f * 0.04f);
  grenade->LaunchWithVelocity(Vec3{0, 1000, 0}, Vec3{0, 1000, 0}, Vec3{});
  for (u32 i = 0; i < 1200; ++i) {
    // Move and ApplyForces are called directly because Update would run the detonation timer, and
    // 20 seconds are needed to settle. Move returns the time it did not use, so the forces act
    // just for the part that was flown.
    const float left = grenade->Move(1.0f / 60.0f);
    grenade->ApplyForces(1.0f / 60.0f - left);
  }
  // Weight and drag balance here: 0.6 * 9.82 = 5.892 equals half of 1.2041 * 0.1181 * v * v at v =
  // 9.10.
  EXPECT_NEAR(grenade->m_vVelocity.y, -9.10f, 0.01f);
}

// One definition per kind, each also probing a limit: the flame's tracer speed of 0.5 is raised to
// 1 and the gun's 900 is lowered to 500, while the grenade's 100 passes unchanged. The gun sets
// its own life of 2, and the others fall back to 5.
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
    // The speed along the floor is multiplied by 0.65 and the speed into it by 0.8125 and
    // reversed: 10 becomes 6.5, and -10 becomes 8.125.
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
    // Both falls cover more than the 0.05 to the floor within this step, 1.0 and 0.1. Move applies
    // no gravity, so the velocities can be compared exactly.
    grenade->Move(0.1f);
    EXPECT_TRUE(grenade->m_bMayHitOwner);
    EXPECT_TRUE(grenade->m_bBounced);
    // The grenade's -1 is not counted down by a bounce.
    EXPECT_EQ(grenade->m_iBounces, -1);
    EXPECT_NEAR(grenade->m_vVelocity.x, c.out.x, 1e-4f);
    EXPECT_NEAR(grenade->m_vVelocity.y, c.out.y, 1e-4f);
    EXPECT_NEAR(grenade->m_vLastNormal.y, 1.0f, 1e-6f);
    EXPECT_FALSE(grenade->m_bStopped);
  }
}

TEST_F(ProjectileTest, AGrenadeAtRestOrRollingSlowlyStaysOnTheNearSideOfTheSurface) {
  // A step too short to cast is not flown: one flown without a cast sinks
  // a resting grenade into the surface it lies on, and its next cast starts
  // behind that surface and misses it.
  CDBGameWeaponDef* def = Weapon("nade5");
  def->SetBool("grenade", true);
  // Longer than the 3 seconds flown below; the default of 1.85 would end the grenade's flight in
  // the middle of the loop.
  def->SetReal("deto_time", 10);
  // The outer face of the room's east wall, one unit high, is at x = 9.
  const float kWallFace = 9.0f;
  const struct {
    const char* what;
    Vec3 from, velocity;
  } kCases[] = {
      {"at rest on the floor", kOpen + Vec3{0, 0.001f, 0}, {}},
      {"dropped from 0.05", kOpen + Vec3{0, 0.05f, 0}, {}},
      {"dropped from 0.3", kOpen + Vec3{0, 0.3f, 0}, {}},
      {"rolling slowly into a wall", Vec3{9.5f, 0.001f, 5.5f}, {-0.3f, 0, 0}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    TSmartPtr<CGameProjectile> grenade = Make(def);
    grenade->LaunchWithVelocity(c.from, c.from, c.velocity);
    // The extremes over all ticks are kept, because a grenade that sinks in and comes out again
    // would look right at the end.
    float lowest = c.from.y;
    float west = c.from.x;
    for (u32 tick = 0; tick < 180; ++tick) {
      grenade->Update(1.0f / 60.0f);
      lowest = std::min(lowest, grenade->m_vPosition.y);
      west = std::min(west, grenade->m_vPosition.x);
    }
    EXPECT_FALSE(grenade->m_bStopped);
    EXPECT_GE(lowest, 0.0f);
    EXPECT_GE(west, kWallFace);
  }
}

TEST_F(ProjectileTest, AMuzzleInsideAWallStopsTheBulletAtLaunch) {
  CDBGameWeaponDef* def = Weapon("gun4");
  def->SetReal("eff_range", 10);
  TSmartPtr<CGameProjectile> bullet = Make(def);
  // The launch checks the way from the first point to the muzzle. Here it runs from z = 2.5 to 1.5
  // and meets a wall face at 2.0, so the bullet ends there and not at the muzzle.
  bullet->Launch(Vec3{2.5f, 0.5f, 2.5f}, Vec3{2.5f, 0.5f, 1.5f}, Vec3{0, 0, -1});
  EXPECT_TRUE(bullet->m_bStopped);
  EXPECT_FALSE(bullet->m_bMeasuring);
  EXPECT_NEAR(bullet->m_vPosition.z, 2.0f, 0.01f);
  bullet->Update(1.0f / 60.0f);
  // A bullet stopped at launch gains no distance from later updates.
  EXPECT_EQ(bullet->m_fTravelled, 0.0f);
  EXPECT_TRUE(bullet->IsFinished());
}

TEST_F(ProjectileTest, AGrenadeDetonatesWhenItsTimerRunsOut) {
  CDBGameWeaponDef* def = Weapon("nade4");
  def->SetBool("grenade", true);
  TSmartPtr<CGameProjectile> grenade = Make(def, nullptr, 10, false);
  grenade->LaunchWithVelocity(Vec3{}, Vec3{}, Vec3{});
  float clock = 0;
  // The clock limit ends the loop should the grenade fail to detonate.
  while (!grenade->m_bStopped && clock < 3) {
    grenade->Update(0.05f);
    clock += 0.05f;
  }
  // The timer of 1.85 is 37 steps of 0.05. Rounding may leave a tiny rest that takes one more
  // step, so the upper bound allows 38.
  EXPECT_GE(clock, 1.849f);
  EXPECT_LE(clock, 1.901f);
  EXPECT_TRUE(grenade->IsFinished());
  EXPECT_EQ(grenade->GetMesh(), nullptr);
}

// The hundredth is a time step in seconds, not a distance: the first update moves the bullet by
// 0.1 yet leaves the tail at 0. After the second the bullet is at about 0.267 and the tail at half
// of that.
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
  // Of unit length, since 1 + 4 + 4 = 9, which the formula needs.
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
    // The rows are deliberately neither unit length nor perpendicular, so a routine that assumes
    // an orthonormal matrix would give other values.
    Matrix33 rows{{{1, 0, 0}, {0.3f, 0.9f, -0.2f}, {-2, 0.5f, 1.5f}}};
    RotateRowsAboutAxis(rows, axis, c.angle);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(rows.rows[i].x, c.rows[i].x, 1e-5f);
      EXPECT_NEAR(rows.rows[i].y, c.rows[i].y, 1e-5f);
      EXPECT_NEAR(rows.rows[i].z, c.rows[i].z, 1e-5f);
    }
  }
}

// Compares bits because the inexact result is the point: for 1 the bits stand for about 0.9983, so
// an exact 1 / sqrt(x) would fail here.
TEST(FastRSqrt, MatchesTheReferenceBitForBit) {
  // Reference: Python's struct, rounding to single precision after each
  // step of 0x5f3759df - (i >> 1) and one Newton step y (1.5 - x / 2 y y).
  const struct {
    float x;
    u32 bits;
  } kCases[] = {{1, 0x3f7f910f}, {4, 0x3eff910f}, {2, 0x3f34f95e}, {100, 0x3dcc7b79}};
  for (const auto& c : kCases) {
    const float y = FastRSqrt(c.x);
    u32 bits = 0;
    // Copying the bytes reads the float's bits without breaking the aliasing rules.
    std::memcpy(&bits, &y, sizeof bits);
    EXPECT_EQ(bits, c.bits) << c.x;
  }
}

// OnHit is called without a flight, so the origin, distance and velocity set by hand decide the
// result. Damage is first split over the 8 pellets: 40 gives 5. Up to the range of 10 it stays
// whole, then it falls linearly to half at twice the range, so at 15 it is 5 * 0.75 = 3.75, and it
// stays at half beyond.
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
    // A ricochet on its own shooter still sends a message, with amount 0, so one hit is expected
    // in every case.
    ASSERT_EQ(c.victim->m_aHits.size(), 1u);
    EXPECT_NEAR(c.victim->m_aHits[0].amount, c.amount, 1e-4f);
    EXPECT_EQ(c.victim->m_afGrades[0], c.grade);
  }
}

TEST_F(ProjectileTest, WithoutAPlayerAShotWhoseOwnerIsGoneStillDamagesAnObject) {
  // No local player and no owner: the rule for the player's own shot is the
  // player's, not a match of two absent parties, so the object takes the
  // damage as in any fight without the player.
  CFxVictim* turret = m_World->Add(new CFxVictim(), m_uNext++, Vec3{});
  CDBGameWeaponDef* rifle = Weapon("rifle");
  TSmartPtr<CGameProjectile> bullet = Make(rifle, nullptr, 8);
  // Far enough that the hit is not taken for point blank.
  bullet->m_fTravelled = 5;
  bullet->m_vVelocity = Vec3{1, 0, 0};
  bullet->OnHit(turret, 0, false);
  ASSERT_EQ(turret->m_aHits.size(), 1u);
  EXPECT_FLOAT_EQ(turret->m_aHits[0].amount, 8.0f);
}

TEST_F(ProjectileTest, AFriendTakesNoMessageButTheStatisticsCountIt) {
  CShotCreature* shooter = Creature(kOpen);
  CShotCreature* friendly = Creature(kOpen + Vec3{2, 0, 0});
  // Two creatures of one faction are made friends explicitly, so the test does not depend on the
  // default relation.
  m_World->SetFactionRelation(kFactionBandit, kFactionBandit, kRelationNotHostile);
  TSmartPtr<CGameProjectile> bullet = Make(Weapon("gun6"), shooter);
  bullet->m_bRecordStats = true;
  bullet->m_fInaccuracy = 0.25f;
  bullet->m_vVelocity = Vec3{1, 0, 0};
  bullet->OnHit(friendly, 0, false);
  EXPECT_TRUE(friendly->m_aHits.empty());
  // A hit without an object stops the bullet and is counted as the miss checked below.
  bullet->OnHit(nullptr, 3, true);
  EXPECT_TRUE(bullet->m_bStopped);

  const CDBNodePtr gad = Root().ResolveChild("game").ResolveChild("dbg").ResolveChild("gad");
  const CDBNodePtr cell = gad.ResolveChild("short").ResolveChild("free");
  // The cell is dereferenced next, and it exists only if OnHit has recorded into it.
  ASSERT_TRUE(cell.IsValid());
  // Point blank: the friend's hit counts as critical.
  EXPECT_EQ(cell->GetInt("crit", 0), 1);
  EXPECT_EQ(cell->GetInt("miss", 0), 1);
  // Each hit is added at three places: the range group, the assist group and the cell where they
  // meet. Two hits at 0.25 give a sum of 0.5 and a count of 2 in each.
  for (const CDBNodePtr& node : {gad.ResolveChild("short"), gad.ResolveChild("free"), cell}) {
    EXPECT_FLOAT_EQ(node->GetReal("inaccuracy_sum", 0), 0.5f);
    EXPECT_FLOAT_EQ(node->GetReal("inaccuracy_cnt", 0), 2.0f);
    EXPECT_FLOAT_EQ(node->GetReal("assist_cnt", 0), 2.0f);
  }
}

TEST_F(ProjectileTest, AGrenadeEntersTheWaterAndLeavesItOnlyForAnotherCell) {
  CDBGameWeaponDef* def = Weapon("nade5");
  def->SetBool("grenade", true);
  // The water at (3, 5) stands 0.25 deep; a move that reaches the floor
  // beneath meets the floor first, as the cell lists its floor first.
  TSmartPtr<CGameProjectile> grenade = Make(def);
  const Vec3 above{3.5f, 0.4f, 5.5f};
  grenade->LaunchWithVelocity(above, above, Vec3{0, -10, 0});
  // The move would end at 0.4 - 10 * 0.02 = 0.2, under the surface at 0.25 but above the floor, so
  // the water is the first thing it meets.
  grenade->Move(0.02f);
  EXPECT_EQ(grenade->m_uMedium, CGameProjectile::kWater);
  EXPECT_FLOAT_EQ(grenade->m_fDensity, 2.1026f);
  // The grenade leaves the surface at 1.235 times its speed, where the floor returned 0.8125
  // times.
  EXPECT_NEAR(grenade->m_vVelocity.y, 12.35f, 1e-4f);
  EXPECT_NEAR(grenade->m_vPosition.y, 0.25f, 0.001f);

  // Back in open air only when a move ends short of its target in another
  // cell, and the target's cell holds no water above the target.
  const struct {
    const char* name;
    // A speed of 60 makes a move of 1/60 s exactly one cell long, so each target lies in the
    // neighbouring cell. In the second case the height of 0.1 is below the water's 0.25, so the
    // target is still under water.
    Vec3 from, velocity;
    u32 medium;
  } kCases[] = {
      {"stopped by the room's wall", {7.5f, 0.5f, 5.5f}, {60, 0, 0}, CGameProjectile::kOpenAir},
      {"stopped by the water's side", {4.5f, 0.1f, 5.5f}, {-60, 0, 0}, CGameProjectile::kWater},
      {"a whole move into another cell", {5.5f, 0.5f, 6.5f}, {60, 0, 0}, CGameProjectile::kWater},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TSmartPtr<CGameProjectile> wet = Make(def);
    wet->LaunchWithVelocity(c.from, c.from, c.velocity);
    // Medium and density are set by hand to start the grenade wet without flying it in first.
    wet->m_uMedium = CGameProjectile::kWater;
    wet->m_fDensity = CGameProjectile::kWaterDensity;
    wet->Move(1.0f / 60.0f);
    EXPECT_EQ(wet->m_uMedium, c.medium);
    EXPECT_FLOAT_EQ(wet->m_fDensity, c.medium == CGameProjectile::kWater ? 2.1026f : 1.2041f);
  }
}

TEST_F(ProjectileTest, APiercingBulletHitsEachCharacterOnceAndReportsItsKills) {
  // Achievements for 2 and 3 kills by one projectile.
  const CDBNodePtr definitions = Root().FindOrCreateChild("node", "ach");
  const CDBNodePtr group = definitions.FindOrCreateChild("node", "multi_kill");
  for (i32 need : {2, 3})
    group.FindOrCreateChild("node", ("k" + std::to_string(need)).c_str())->SetI32("requirement", need);
  Root().FindOrCreateChild("node", "savegame");
  ASSERT_NE(m_App.GetAchievements(), nullptr);
  m_App.GetAchievements()->Init(definitions);
  // Joins the queued names, each followed by a space; a name is the group's and the entry's run
  // together, as in multi_killk2.
  auto queued = [] {
    std::string names;
    const CDBNodePtr queue = GetAchievementQueue();
    for (u32 i = 0; i < queue.GetChildCount(); ++i) names += std::string(queue.GetChild(i).GetName().GetCStr()) + " ";
    return names;
  };

  // At 30 a step covers 0.5, less than the 0.8 width of a body, so the bullet meets each body in
  // more than one step and a repeated hit would show.
  CDBGameWeaponDef* def = Weapon("railgun", 30);
  def->SetBool("piercing_projectiles", true);
  def->SetReal("dmg_crit", 2);
  CShotCreature* player = Creature(kOpen + Vec3{-1, 0, 0}, kFactionArtemis);
  m_World->m_LocalPlayer = player;
  std::vector<CShotCreature*> line;
  // Health 5 against damage 10: the first hit on each creature kills it.
  for (float x : {1.0f, 2.0f, 3.0f}) line.push_back(Bodied(kOpen + Vec3{x, 0, 0}, 5));
  TSmartPtr<CGameProjectile> bullet = Make(def, player, 10);
  const Vec3 muzzle = kOpen + Vec3{0, 0.5f, 0};
  bullet->Launch(muzzle, muzzle, Vec3{1, 0, 0});
  for (u32 i = 0; i < 60 && !bullet->IsFinished(); ++i) {
    bullet->m_vVelocity.y = 0;  // level flight through the bodies
    bullet->Update(1.0f / 60.0f);
  }
  for (CShotCreature* creature : line) {
    EXPECT_EQ(creature->m_aHits.size(), 1u);
    EXPECT_TRUE(creature->IsDead());
  }
  EXPECT_FALSE(bullet->m_bStopped);
  EXPECT_GT(bullet->m_vPosition.x, line.back()->GetPosition().x + 0.4f);
  // The kills are counted during the flight but reported when the projectile is finished, so one
  // shot of 3 kills earns the entries for 2 and 3 together.
  EXPECT_EQ(bullet->m_iKills, 3);
  EXPECT_EQ(queued(), "");  // not before it is finished
  while (!bullet->IsFinished()) bullet->Update(0.5f);
  EXPECT_EQ(queued(), "multi_killk2 multi_killk3 ");

  // A character already hit whose body the cast still meets ends the step
  // where it met it, without a hit.
  CShotCreature* again = Bodied(kOpen + Vec3{1, 0, 3}, 1000, true);
  TSmartPtr<CGameProjectile> second = Make(def, player, 10);
  const Vec3 aside = muzzle + Vec3{0, 0, 3};
  second->Launch(aside, aside, Vec3{1, 0, 0});
  // Entered by hand as already hit. The body is a foreign one, so the cast does not know it as
  // that character's hit node and still meets it.
  second->m_apCharactersHit.Append(TWeakPtr<CGameCharacter>(again));
  // Returns 0, so no time of the step is left to fly on, although the target point lies 3 units
  // further.
  EXPECT_EQ(second->Sweep(aside + Vec3{4, 0, 0}, false), 0.0f);
  EXPECT_LT(second->m_vPosition.x, again->GetPosition().x);
  EXPECT_TRUE(again->m_aHits.empty());
}

TEST_F(ProjectileTest, AGrenadeCountsDownItsLastSecondsToThePlayer) {
  CDBGameWeaponDef* def = Weapon("nade6");
  def->SetBool("grenade", true);
  CShotCreature* player = Creature(kOpen + Vec3{3, 0, 0}, kFactionArtemis);
  m_World->m_LocalPlayer = player;
  // Takes the place of the player's own floating messages, so the grenade's countdown lands in
  // m_aTexts.
  TSmartPtr<CCountdown> texts(new CCountdown(player));
  player->m_pFloatingMessages = texts.Get();
  TSmartPtr<CGameProjectile> grenade = Make(def, player);
  grenade->LaunchWithVelocity(kOpen + Vec3{0, 0.05f, 0}, kOpen + Vec3{0, 0.05f, 0}, Vec3{});
  std::vector<std::pair<float, std::string>> seen;
  float clock = 0;
  while (!grenade->m_bStopped && clock < 3) {
    grenade->Update(0.05f);
    clock += 0.05f;
    // Picks up the texts added during this update alone, so each is stamped with its own tick and
    // compared with the grenade's position at that moment.
    for (size_t i = seen.size(); i < texts->m_aTexts.size(); ++i) {
      const CCountdown::SText& text = texts->m_aTexts[i];
      // Anything other than 3 or 2 is taken as 1.
      seen.emplace_back(clock, text.text == StringW(u"3") ? "3" : text.text == StringW(u"2") ? "2" : "1");
      EXPECT_EQ(text.colour, (Color4{1, 1, 0, 0}));
      EXPECT_FALSE(text.stack);
      EXPECT_FALSE(text.icons);
      EXPECT_EQ(text.scale, 2.0f);
      EXPECT_EQ(text.lifetime, 1.0f);
      EXPECT_EQ(text.ring, 4.0f);
      EXPECT_EQ(text.position, grenade->m_vPosition);
    }
  }
  // 1.85 s in all: 1.5, 1.0 and 0.5 s left at 0.35, 0.85 and 1.35 s.
  ASSERT_EQ(seen.size(), 3u);
  const char* kDigits[] = {"3", "2", "1"};
  const float kAt[] = {0.35f, 0.85f, 1.35f};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(seen[i].second, kDigits[i]);
    // The clock moves in steps of 0.05, so a text may come up to one step late.
    EXPECT_NEAR(seen[i].first, kAt[i], 0.051f);
  }
  // The world keeps the player alive until the fixture is torn down, after this function's locals
  // are gone, so the link is taken out here.
  player->m_pFloatingMessages.Reset();
}

// The shot flies along +x, so a victim facing +x is hit in the back and takes 10 * 3 = 30. The
// player hit from behind takes the plain 10.
TEST_F(ProjectileTest, AShotInTheBackIsAnAmbushButNotOnThePlayer) {
  CShotCreature* player = Creature(kOpen, kFactionArtemis);
  m_World->m_LocalPlayer = player;
  CShotCreature* creature = Creature(kOpen + Vec3{4, 0, 0});
  CDBGameWeaponDef* def = Weapon("knife");
  def->SetReal("dmg_ambush", 3);
  CShotCreature* other = Creature(kOpen + Vec3{-4, 0, 0});
  const struct {
    const char* name;
    CWorldObject* owner;
    CShotCreature* victim;
    Vec3 facing;
    float amount;
  } kCases[] = {
      {"from behind", player, creature, {1, 0, 0}, 30},
      {"from the front", player, creature, {-1, 0, 0}, 10},
      {"the player from behind", other, player, {1, 0, 0}, 10},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    c.victim->GetMotion().m_vFacing = c.facing;
    c.victim->m_aHits.clear();
    TSmartPtr<CGameProjectile> bullet = Make(def, c.owner, 10);
    bullet->m_vOrigin = Vec3{};
    // Beyond point blank, and the aim from the origin passes well beside the victims, so no
    // critical hit mixes with the ambush factor.
    bullet->m_fTravelled = 2;
    bullet->m_vVelocity = Vec3{1, 0, 0};
    bullet->OnHit(c.victim, 0, false);
    ASSERT_EQ(c.victim->m_aHits.size(), 1u);
    EXPECT_FLOAT_EQ(c.victim->m_aHits[0].amount, c.amount);
    // The message marks the ambush even for the player, whose damage is not multiplied. The list
    // is not cleared between cases, hence the last entry.
    EXPECT_EQ(c.victim->m_aAmbush.back(), c.facing.x > 0);
  }
}

/// A mesh that notes, when it is culled, the context's block and the
/// device's shader override.
class CRecordingMesh : public CSGNode {
 public:
  // Cull stands in for drawing: it notes the state that Render has set up at that moment and
  // submits nothing, so the length of the lists is the number of draws.
  void Cull(CSGCamera*, CSGCullContext* context) override {
    m_aBlocks.push_back(context->m_SubmitRef);
    m_aOverrides.push_back(CRenderDevice::Get() ? CRenderDevice::Get()->GetShaderOverride() : nullptr);
  }
  std::vector<CRefObject*> m_aBlocks;
  std::vector<CShader*> m_aOverrides;
};

class ProjectileRenderTest : public ProjectileTest {
 protected:
  ProjectileRenderTest() {
    // The device is a global, so the destructor takes it out again before m_Device goes away.
    CRenderDevice::Set(&m_Device);
    // A block that is already current lets the tests see whether Render puts it back afterwards.
    m_Context.m_SubmitRef = m_spPrevious.Get();
  }
  ~ProjectileRenderTest() override { CRenderDevice::Set(nullptr); }
  /// A tracer in flight at the origin whose tail lies `tail` behind it.
  TSmartPtr<CGameProjectile> Tracer(CDBGameWeaponDef* def, const Vec3& tail = Vec3{-2, 0, 0}) {
    TSmartPtr<CGameProjectile> tracer = Make(def, nullptr, 10, false);
    // All tracers of a test share one mesh, so its lists and its bound carry over from one tracer
    // to the next.
    tracer->m_spMesh = m_spMesh.Get();
    tracer->GetShaderProperties()->m_vPrevPosition = tail;
    return tracer;
  }
  void Draw(CGameProjectile& projectile, u32 pass) {
    // The requested passes are a bit mask, so one call can ask for several. No camera is given.
    m_Context.m_uiLayerMask = pass;
    projectile.Render(nullptr, &m_Context);
  }

  CRenderDevice m_Device;
  CSGCullContext m_Context;
  TSmartPtr<CASProjectile_Properties> m_spPrevious{new CASProjectile_Properties()};
  TSmartPtr<CRecordingMesh> m_spMesh{new CRecordingMesh()};
};

TEST_F(ProjectileRenderTest, TheTracerTurnsToItsFarColourBeyondItsRange) {
  CDBGameWeaponDef* def = Weapon("colours");
  def->SetReal("eff_range", 10);
  const CDBNodePtr set = Root().ResolveString(String("/game.weapon_fx.set_colours.projectile"));
  set->SetColor4("color", Color4{1, 1, 0, 0});
  set->SetColor4("color2", Color4{0.5f, 0, 0, 1});
  set->SetReal("thickness", 0.1f);
  const struct {
    float travelled;
    Color4 colour;
  } kCases[] = {{10, {1, 1, 0, 0}}, {15, {0.75f, 0.5f, 0, 0.5f}}, {20, {0.5f, 0, 0, 1}}, {40, {0.5f, 0, 0, 1}}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.travelled);
    TSmartPtr<CGameProjectile> tracer = Tracer(def);
    tracer->m_fTravelled = c.travelled;
    Draw(*tracer, CGameProjectile::kPassMain);
    const CASProjectile_Properties& block = *tracer->GetShaderProperties();
    EXPECT_EQ(block.m_Colour, c.colour);
    EXPECT_FLOAT_EQ(block.m_fScale, 0.1f);
    // Drawn with its block as the current one, the previous one back after.
    ASSERT_FALSE(m_spMesh->m_aBlocks.empty());
    EXPECT_EQ(m_spMesh->m_aBlocks.back(), tracer->GetShaderProperties());
    EXPECT_EQ(m_Context.m_SubmitRef, m_spPrevious.Get());
  }
}

TEST_F(ProjectileRenderTest, TheLightMapPassGlowsAndAStoppedTracerFades) {
  CDBGameWeaponDef* def = Weapon("glowing", 100, 0.3f);
  const CDBNodePtr set = Root().ResolveString(String("/game.weapon_fx.set_glowing.projectile"));
  set->SetReal("linger", 1.0f);
  set->SetColor4("color", Color4{1, 1, 1, 1});
  const struct {
    const char* name;
    u32 pass;
    bool stopped;
    float linger, thickness, alpha;
  } kCases[] = {
      {"main pass in flight", CGameProjectile::kPassMain, false, 1.0f, 0.0f, 1.0f},
      {"main pass stopped", CGameProjectile::kPassMain, true, 0.25f, 0.0f, 0.25f},
      {"light map in flight", CGameProjectile::kPassLightMap, false, 1.0f, 1.5f, 0.3f},
      {"light map stopped", CGameProjectile::kPassLightMap, true, 0.2f, 0.9f, 0.18f},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // The light map writes into the shared definition, so the value is restored to keep the cases
    // independent of their order.
    def->m_fProjectileLinger = 1.0f;
    TSmartPtr<CGameProjectile> tracer = Tracer(def);
    tracer->m_bStopped = c.stopped;
    tracer->m_fLinger = c.linger;
    Draw(*tracer, c.pass);
    const CASProjectile_Properties& block = *tracer->GetShaderProperties();
    EXPECT_FLOAT_EQ(block.m_fScale, c.thickness);
    EXPECT_FLOAT_EQ(block.m_Colour.a, c.alpha);
    // The light map sets every later projectile's linger to 0.5.
    EXPECT_EQ(def->m_fProjectileLinger, c.pass == CGameProjectile::kPassLightMap ? 0.5f : 1.0f);
  }
  // Without glow the light map draws nothing.
  TSmartPtr<CGameProjectile> dull = Tracer(Weapon("dull"));
  // The pass is switched on by force, so that the missing glow and not the render mask is what
  // prevents the draw.
  dull->m_uRenderMask |= CGameProjectile::kPassLightMap;
  const size_t drawn = m_spMesh->m_aBlocks.size();
  Draw(*dull, CGameProjectile::kPassLightMap);
  EXPECT_EQ(m_spMesh->m_aBlocks.size(), drawn);
}

TEST_F(ProjectileRenderTest, TheBoundCoversTheStreakAndTheShadowPassDrawsWithoutOverride) {
  TSmartPtr<CShader> shadow(new CShader());
  m_Device.SetShaderOverride(shadow.Get());
  TSmartPtr<CGameProjectile> tracer = Tracer(Weapon("bound"), Vec3{-3, 0, 4});
  // Both passes are asked for in one call, yet the mesh is culled once, with the override taken
  // off for that time and put back after it.
  Draw(*tracer, CGameProjectile::kPassMain | CGameProjectile::kPassShadow);
  const CBoundSphere& sphere = m_spMesh->GetSpatial()->m_Local.m_Sphere;
  // The streak runs from the origin to (-3, 0, 4) and is 5 long: the sphere sits at its middle
  // with half the length as radius.
  EXPECT_EQ(sphere.m_vCentre, (Vec3{-1.5f, 0, 2}));
  EXPECT_FLOAT_EQ(sphere.m_fRadius, 2.5f);
  ASSERT_EQ(m_spMesh->m_aOverrides.size(), 1u);
  EXPECT_EQ(m_spMesh->m_aOverrides[0], nullptr);
  EXPECT_EQ(m_Device.GetShaderOverride(), shadow.Get());

  // A tracer at its tail has no bound; a pass it is not drawn in, a
  // finished projectile and one without a mesh draw nothing.
  TSmartPtr<CGameProjectile> still = Tracer(Weapon("still"), Vec3{});
  Draw(*still, CGameProjectile::kPassMain);
  // The shared mesh still had the radius 2.5 of the tracer before, so it must be set to 0 and not
  // just left alone.
  EXPECT_EQ(m_spMesh->GetSpatial()->m_Local.m_Sphere.m_fRadius, 0.0f);
  Draw(*still, CGameProjectile::kPassShadow);
  still->m_fLife = 0;
  Draw(*still, CGameProjectile::kPassMain);
  TSmartPtr<CGameProjectile> bare = Make(Weapon("bare"), nullptr, 10, false);
  Draw(*bare, CGameProjectile::kPassMain);
  // One draw from the first tracer and one from the still one in the main pass; the other three
  // calls add none.
  EXPECT_EQ(m_spMesh->m_aBlocks.size(), 2u);
  // The shader is a local and the device outlives it, so the device must not keep the pointer.
  m_Device.SetShaderOverride(nullptr);
}

TEST_F(ProjectileRenderTest, AGrenadeDrawsItsMeshDirectly) {
  CDBGameWeaponDef* def = Weapon("nade7");
  def->SetBool("grenade", true);
  TSmartPtr<CGameProjectile> grenade = Tracer(def);
  Draw(*grenade, CGameProjectile::kPassShadow);
  ASSERT_EQ(m_spMesh->m_aBlocks.size(), 1u);
  // A grenade does not put its own block in place: the mesh sees the one that was current before.
  EXPECT_EQ(m_spMesh->m_aBlocks[0], m_spPrevious.Get());
  // The list draws each of its projectiles.
  CGameProjectiles list;
  list.Add(grenade.Get());
  // The temporary pointer ends with this statement, so the list has to hold its own reference for
  // the draw below.
  list.Add(Tracer(Weapon("listed")).Get());
  m_Context.m_uiLayerMask = CGameProjectile::kPassMain;
  list.Render(nullptr, &m_Context);
  // The shadow draw from before plus one each for the grenade and the tracer.
  EXPECT_EQ(m_spMesh->m_aBlocks.size(), 3u);
}

}  // namespace
}  // namespace vost::test
