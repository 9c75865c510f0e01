// A character's shot (FireWeapon), a melee strike (SendWeaponHit) and the
// weapon's part of SendDamage over the query tests' grid: pellets and their
// spread draws, a bouncer's flat spread, an automatic weapon's barrel aim,
// a shot from the body or from a muzzle beside the aim's line, the
// request's copies; once per swing, walls, a struck object's own wall, the
// striker's relations; the surface effects, the sticky effect, the slowdown
// and the upgrade factor of the effects.

#include "../gameworld/QueryFixtures.h"
#include "EffectTestSupport.h"
#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "effects/DBGameFX.h"
#include "effects/GameEffects.h"
#include "effects/GameProjectiles.h"
#include "gameapp/App.h"
#include "gameworld/GameCollisionWorld.h"
#include "items/DBGameWeaponDef.h"
#include "items/GameProjectile.h"
#include "items/GameWeapon.h"
#include "world/PhysicsNode.h"

#include <memory>
#include <string>

namespace vost::test {
namespace {

/// A living character whose eyes are 1.3 above its feet; it notes its hits.
class CArmedCreature : public CGameCharacter {
 public:
  explicit CArmedCreature(i32 faction) {
    SetFaction(faction);
    GetMotion().m_fFixedEyes = 1.3f;
    // Tests write the aim through GetPuppet() without a null check, so a puppet must be there from
    // the start.
    SetPuppet(new CGamePuppet());
  }
  // Damage is only noted, not passed on to CGameCharacter, so the base handler takes nothing from
  // health or shield and a test can strike the same creature again from the same state.
  void OnMessage(CWorldMsg* message) override {
    if (const WMsg_Damage* damage = KindCast<WMsg_Damage>(message)) m_aHits.push_back(HitOf(*damage));
  }
  std::vector<SFxHit> m_aHits;
};

/// A weapon of a definition made in code, held by `owner` at `at`.
class CTestWeapon : public CGameWeapon {
 public:
  // Wires the weapon up by hand. The definition must already carry its "fx" and "fx_sticky" texts
  // when ReadFX runs, so Weapon() comes before Arm().
  CTestWeapon(CWorld* world, CDBGameWeaponDef* def, CGameCharacter& owner, const Vec3& at) {
    m_pWorld = world;
    SetDef(CDBNodePtr(def));
    m_pWeaponDef = def;
    def->ReadFX();
    SetSceneNode(TSmartPtr<CSGNode>(new CSGNode()).Get());
    // Only the position is written. The node's axes stay as they were made, which is why the
    // weapon does not turn with its owner's aim.
    GetSpatial()->m_World.m_Transform[3] = at;
    SetOwner(&owner);
    // The gear's reference keeps the weapon alive once the constructor returns. The raw pointer
    // handed out by Arm() is good until this array is cleared.
    owner.GetGear().m_aWeapons.Append(TSmartPtr<CGameWeapon>(this));
    // The newest weapon becomes the current one: the first gets index 0, and arming the same owner
    // again would switch to index 1.
    owner.GetGear().m_iCurrentWeapon = static_cast<i32>(owner.GetGear().m_aWeapons.GetCount()) - 1;
  }
};

// Lets a unique_ptr give a physics node back through Destroy() instead of delete.
struct DestroyNode {
  void operator()(CPhysicsNode* node) const { node->Destroy(); }
};

// Sets up a world over a tile grid and builds weapon definitions, creatures and crates in it on
// demand. The world holds the objects; the fixture keeps raw pointers to the creatures and crates
// for teardown, and owns their collision balls itself.
class WeaponFireTest : public ::testing::Test, public STileDatabase {
 protected:
  WeaponFireTest() {
    m_World->m_Grid.ReadTiles(MakeTiles(TileFixture("queries.tiles")), Key(0, 0), 20, {1, 0}, {0, 1});
    // Creature() adds its ball to this collision world, so it has to exist before a test body
    // runs.
    m_World->MakeCollisionWorld();
  }
  // The order matters: the loops go through raw pointers, and each ball points back at its
  // creature, so weapons and balls go while the objects still live and DropObjects comes last.
  ~WeaponFireTest() override {
    m_World->m_Projectiles.Clear();
    m_World->m_LocalPlayer.Reset();
    for (CFxCrate* crate : m_Crates) crate->OnDestroy();
    for (CArmedCreature* creature : m_Creatures) creature->GetGear().m_aWeapons.Clear();
    m_Nodes.clear();
    m_World->DropObjects();
  }

  CDBNodePtr Root() { return m_App.GetDBManager()->GetRoot(); }
  /// An effect definition at the dotted path that effects can be spawned
  /// from.
  CDBNodePtr Effect(const char* path) {
    CDBNodePtr node = FindOrMakePath(path);
    TSmartPtr<CDBGameFX> instance(new CDBGameFX());
    instance->SetName("instance");
    node.GetNode()->AttachChild(CDBNodePtr(instance.Get()));
    return node;
  }
  // Walks down from the root one dotted part at a time, adding what is not there yet:
  // "game.weapon2h" visits "game", then "weapon2h". Without a dot left, substr takes the whole
  // rest and the loop ends. An empty path gives the root, and a path walked twice leads to the
  // same node.
  CDBNodePtr FindOrMakePath(const char* path) {
    CDBNodePtr node = Root();
    std::string rest = path;
    while (!rest.empty()) {
      const size_t dot = rest.find('.');
      node = node.GetOrAddChild(rest.substr(0, dot).c_str());
      rest = dot == std::string::npos ? "" : rest.substr(dot + 1);
    }
    return node;
  }
  /// A weapon definition "game.weapon2h.<name>" whose effect set has a hit
  /// effect per surface name and a sticky effect.
  CDBGameWeaponDef* Weapon(const char* name) {
    CDBNodePtr node = FindOrMakePath("game.weapon2h").FindOrCreateChild("game_weapon_def", name);
    CDBGameWeaponDef* def = KindCast<CDBGameWeaponDef>(node.Get());
    // The set's node bears the same name as the "fx" text written below; the two must match for
    // the weapon to find its effects.
    const std::string set = std::string("game.weapon_fx.") + name;
    FindOrMakePath((set + ".projectile").c_str())->SetReal("speed", 10);
    for (const char* surface : {"dirt", "wood", "metal", "stone", "water", "flesh", "gorran"}) {
      const std::string fx = std::string("fx.") + name + "." + surface;
      Effect(fx.c_str());
      // For Weapon("axe") the key "wood" holds "/fx.axe.wood". The effect's own node is then named
      // "wood", and that is the name EffectsSince() reports.
      FindOrMakePath((set + ".hit").c_str())->SetString(surface, ("/" + fx).c_str());
    }
    const std::string sticky = std::string("fx.") + name + ".sticky";
    Effect(sticky.c_str());
    def->SetString("fx_sticky", ("/" + sticky).c_str());
    def->SetString("fx", name);
    // Plain defaults of one pellet a shot; a test that needs others overwrites them on the
    // returned definition.
    def->SetI32("fire_count", 1);
    def->SetReal("fire_rate", 1);
    return def;
  }
  /// The names of the effects played since the list held `from`.
  std::vector<std::string> EffectsSince(u32 from) {
    // Reads from an index taken before the action, so it holds only while the list grows at its
    // end and nothing before `from` is removed.
    std::vector<std::string> names;
    CGameEffects& effects = *m_World->m_spEffects;
    for (u32 i = from; i < effects.GetCount(); ++i) names.push_back(effects.GetAt(i)->GetDef().GetName().GetCStr());
    return names;
  }
  /// A creature whose body is a ball of 0.4 at `height` above its feet.
  CArmedCreature* Creature(const Vec3& at, i32 faction = kFactionBandit, float height = 0.5f) {
    CArmedCreature* creature = m_World->Add(new CArmedCreature(faction), m_uNext++, at);
    m_Creatures.push_back(creature);
    m_Nodes.emplace_back(new CPhysicsSphere(0.4f));
    CPhysicsSphere* node = m_Nodes.back().get();
    // Ties the ball to its creature, so that a query meeting the ball can name the object it
    // belongs to.
    node->m_pOwner = creature;
    node->m_uCollisionMask = 6;
    // No rotation, only the place: a creature at (15.5, 0, 8.5) with the default height has its
    // ball centred at (15.5, 0.5, 8.5).
    node->SetTransform(Matrix43{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, at + Vec3{0, height, 0}}});
    m_World->GetCollisionWorld()->AddNode(node, true);
    return creature;
  }
  // The muzzle is an offset from the owner's feet along the world's axes, whatever way the owner
  // aims. The weapon belongs to the owner's gear, not to the caller.
  CTestWeapon* Arm(CArmedCreature& owner, CDBGameWeaponDef* def, const Vec3& muzzle = Vec3{0.5f, 1.2f, 0}) {
    return new CTestWeapon(m_World.Get(), def, owner, owner.GetPosition() + muzzle);
  }
  /// A crate two high: a strike's sight meets its side.
  CFxCrate* Crate(const Vec3& at) {
    // Read before the id is taken below, so the name carries the crate's own id and each crate
    // gets a definition of its own. After three creatures, the next crate is "crate4" with id 4.
    const std::string name = "crate" + std::to_string(m_uNext);
    CDBNodePtr node = Root().FindOrCreateChild("node", "objects").FindOrCreateChild("game_obj_def", name.c_str());
    node->SetReal("health", 100);
    node->SetVec3("ext", Vec3{1, 2, 1});
    CFxCrate* crate = MakeCrate(*m_World, node, m_uNext++, at);
    m_Crates.push_back(crate);
    return crate;
  }
  /// The projectiles on the list.
  std::vector<CGameProjectile*> Fired() {
    std::vector<CGameProjectile*> out;
    for (u32 i = 0; i < m_World->m_Projectiles.GetCount(); ++i) out.push_back(m_World->m_Projectiles.GetAt(i));
    return out;
  }
  // The vector must not have zero length, as its length is divided by.
  static Vec3 Unit(const Vec3& v) { return v * (1.0f / v.Length()); }

  CFxPlatform m_Platform;
  // The app takes the platform's address and the world takes the app's services, so these three
  // must stay declared in this order; they are destroyed in reverse.
  CApp m_App{&m_Platform};
  TSmartPtr<CFxWorld> m_World{new CFxWorld(*IGameServices::Of(&m_App))};
  std::vector<CFxCrate*> m_Crates;
  std::vector<CArmedCreature*> m_Creatures;
  std::vector<std::unique_ptr<CPhysicsSphere, DestroyNode>> m_Nodes;
  // Shared by creatures, crates and victims, so no two objects of a test get the same id.
  u32 m_uNext = 1;
};

// The open ground east of the room.
const Vec3 kOpen{15.5f, 0, 8.5f};

TEST_F(WeaponFireTest, EachPelletDrawsItsOwnSpread) {
  CDBGameWeaponDef* def = Weapon("shotgun");
  def->SetI32("fire_count", 3);
  def->SetReal("bullet_spread", 2);
  CArmedCreature* shooter = Creature(kOpen);
  Arm(*shooter, def);
  shooter->GetPuppet()->m_vAim = Vec3{1, 0, 0};
  // Seeding here and again before the check replays the same numbers. That works only as long as
  // the shot draws nothing before its first pellet.
  m_Platform.m_Draws.Seed(7);
  m_World->m_Projectiles.FireWeapon(shooter, SShotRequest());
  const std::vector<CGameProjectile*> fired = Fired();
  ASSERT_EQ(fired.size(), 3u);
  // The same draws, r1 (up) then r2 (sideways) per pellet; the side axis
  // of an aim along +x is (0, 0, -1), the up axis (0, 1, 0).
  m_Platform.m_Draws.Seed(7);
  for (CGameProjectile* pellet : fired) {
    const float r1 = m_Platform.m_Draws.RandRangeF(-1, 1);
    const float r2 = m_Platform.m_Draws.RandRangeF(-1, 1);
    // A bullet_spread of 2 gives at most 0.2 along each axis. Draws of r1 = 0.5 and r2 = -0.5
    // would give (1, 0.1, 0.1) before normalising.
    const Vec3 expected = Unit(Vec3{1, 0.2f * r1, -0.2f * r2});
    const Vec3 flight = Unit(pellet->m_vVelocity);
    EXPECT_NEAR(flight.x, expected.x, 1e-3f);
    EXPECT_NEAR(flight.y, expected.y, 1e-3f);
    EXPECT_NEAR(flight.z, expected.z, 1e-3f);
  }
  EXPECT_NE(fired[0]->m_vVelocity, fired[1]->m_vVelocity);

  // No pellets: the shot still spends its round.
  m_World->m_Projectiles.Clear();
  def->SetI32("fire_count", 0);
  CGameWeapon* empty = shooter->GetGear().GetCurrentWeapon();
  // No time passes between the two shots, so the cooldown is cleared by hand.
  empty->m_fFireCooldown = 0;
  const i32 magazine = empty->m_iMagazine;
  m_World->m_Projectiles.FireWeapon(shooter, SShotRequest());
  EXPECT_EQ(m_World->m_Projectiles.GetCount(), 0u);
  EXPECT_EQ(empty->m_iMagazine, magazine - 1);
}

TEST_F(WeaponFireTest, TheAimAndSpreadDecideTheDirection) {
  const struct {
    const char* name;
    const char* type;
    float spread;
    bool automatic;
    float aimError;
    Vec3 along;  // zero: only level pellets are asked for
  } kCases[] = {
      {"a bouncer spreads only sideways", "bouncer", 5, false, 0, {}},
      {"no spread flies along the aim", "handgun", 0, false, 0, {1, 0, 0}},
      {"an automatic far off its aim fires along its barrel", "rifle", 0, true, 4.6f, {0, 0, 1}},
      {"an automatic near its aim fires along the aim", "rifle", 0, true, 4.5f, {1, 0, 0}},
  };
  u32 n = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // A new definition per row, so that no setting of one row carries over to the next.
    const std::string name = "w" + std::to_string(n++);
    CDBGameWeaponDef* def = Weapon(name.c_str());
    def->SetI32("fire_count", 4);
    def->SetString("m_type", c.type);
    def->SetReal("bullet_spread", c.spread);
    def->SetBool("automatic", c.automatic);
    CArmedCreature* shooter = Creature(kOpen);
    Arm(*shooter, def);  // the weapon's forward axis is +z
    CGamePuppet& puppet = *shooter->GetPuppet();
    puppet.m_vAim = Vec3{1, 0, 0};
    puppet.m_fAiming = 1;
    // The two rifle rows differ only here: at 4.5 the shot still follows the aim along +x, at 4.6
    // it leaves along the barrel's +z.
    puppet.m_fAimYaw = c.aimError;
    m_World->m_Projectiles.Clear();
    m_World->m_Projectiles.FireWeapon(shooter, SShotRequest());
    ASSERT_EQ(Fired().size(), 4u);
    for (CGameProjectile* pellet : Fired()) {
      EXPECT_EQ(pellet->m_vVelocity.y, 0.0f);
      // The bouncer's sideways draws are random, so only its level flight can be checked.
      if (c.along == Vec3{}) continue;
      const Vec3 flight = Unit(pellet->m_vVelocity);
      // A zero cross product also fits a pellet flying backwards; the dot product below rules that
      // out.
      EXPECT_NEAR(Cross(flight, c.along).Length(), 0.0f, 1e-6f);
      EXPECT_GT(Dot(flight, c.along), 0.0f);
    }
  }
}

TEST_F(WeaponFireTest, AnAimPointNearerThanTheMuzzleStartsOnTheBody) {
  CDBGameWeaponDef* def = Weapon("pistol");
  CArmedCreature* shooter = Creature(kOpen);
  CArmedCreature* aimed = Creature(kOpen + Vec3{5, 0, 0});
  CTestWeapon* weapon = Arm(*shooter, def, Vec3{0.5f, 1.2f, 0});
  shooter->GetPuppet()->m_vAim = Vec3{1, 0, 0};
  SShotRequest request;
  request.m_bRecordStats = 1;
  request.m_pAimTarget = aimed;
  // A value unlike the aim point in the shooter's motion, so the check below shows that the bullet
  // copies the request's.
  request.m_vAimPoint = Vec3{1, 2, 3};
  // The muzzle is 0.5 ahead of the body. An aim point at 0.1 lies behind it, so the shot starts at
  // (15.5, 1.2, 8.5), over the body at muzzle height; one at 5 lies beyond it and the shot starts
  // at (16, 1.2, 8.5).
  const struct {
    float aimAt;
    Vec3 start;
  } kCases[] = {{0.1f, kOpen + Vec3{0, 1.2f, 0}}, {5.0f, kOpen + Vec3{0.5f, 1.2f, 0}}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.aimAt);
    shooter->GetMotion().m_bHasAimTarget = 1;
    shooter->GetMotion().m_vAimPoint = kOpen + Vec3{c.aimAt, 0, 0};
    weapon->m_fFireCooldown = 0;
    m_World->m_Projectiles.Clear();
    m_World->m_Projectiles.FireWeapon(shooter, request);
    ASSERT_EQ(Fired().size(), 1u);
    const CGameProjectile& bullet = *Fired()[0];
    EXPECT_EQ(bullet.m_vOrigin, c.start);
    EXPECT_TRUE(bullet.m_bRecordStats);
    EXPECT_EQ(bullet.m_AimTarget.Get(), aimed);
    EXPECT_EQ(bullet.m_vAimPoint, (Vec3{1, 2, 3}));
  }
  // Nothing for a shooter that is no character.
  m_World->m_Projectiles.Clear();
  m_World->m_Projectiles.FireWeapon(weapon, request);
  EXPECT_EQ(m_World->m_Projectiles.GetCount(), 0u);
}

TEST_F(WeaponFireTest, AShotLeavesFromTheMuzzleBesideTheAimsLine) {
  // The shooter aims along +x before its body has turned to the aim: its
  // muzzle stands off the aim's line, and the shot leaves from the muzzle,
  // parallel to the aim.
  CDBGameWeaponDef* def = Weapon("pistol");
  const Vec3 kMuzzles[] = {{0.3f, 1.2f, 0.5f}, {0.3f, 1.2f, -0.5f}, {0.7f, 1.2f, 0.45f}};
  float across = 0.0f;
  for (const Vec3& muzzle : kMuzzles) {
    SCOPED_TRACE(muzzle.z);
    // Earlier shooters stay in the world, so each row stands 2.5 further along z, at 8.5, 11 and
    // 13.5, clear of the bodies before it.
    const Vec3 at = kOpen + Vec3{-2.0f, 0, across};
    across += 2.5f;
    CArmedCreature* shooter = Creature(at);
    Arm(*shooter, def, muzzle);
    shooter->GetPuppet()->m_vAim = Vec3{1, 0, 0};
    shooter->GetMotion().m_bHasAimTarget = 1;
    shooter->GetMotion().m_vAimPoint = at + Vec3{5, 0, 0};
    m_World->m_Projectiles.Clear();
    m_World->m_Projectiles.FireWeapon(shooter, SShotRequest());
    ASSERT_EQ(Fired().size(), 1u);
    EXPECT_EQ(Fired()[0]->m_vOrigin, at + muzzle);
    const Vec3 velocity = Fired()[0]->m_vVelocity;
    EXPECT_GT(velocity.x, 0.0f);
    // The aim point lies at foot height, 1.2 below the muzzle. A shot flown from the muzzle to
    // that point would dip and drift sideways; zero y and z show that the puppet's aim gives the
    // direction.
    EXPECT_EQ(velocity.y, 0.0f);
    EXPECT_EQ(velocity.z, 0.0f);
  }
}

TEST_F(WeaponFireTest, AStrikeHitsEachObjectOncePerSwing) {
  CDBGameWeaponDef* def = Weapon("claws");
  def->SetReal("melee_radius", 1.5f);
  def->SetI32("aff", 3);
  def->SetReal("aff_dur", 2);
  CArmedCreature* striker = Creature(kOpen);
  CArmedCreature* target = Creature(kOpen + Vec3{1, 0, 0}, kFactionGraywater);
  CTestWeapon* claws = Arm(*striker, def);
  SWeaponHit hit;
  // The list lives in the weapon, so it outlasts a single call: an object noted in it is passed
  // over until the list is cleared for the next swing.
  hit.m_pHitList = &claws->m_apHitList;
  hit.m_pWeapon = claws;
  // Midway between the two, 0.5 from each along x and well within the radius of 1.5, so it is not
  // distance that spares the striker.
  hit.m_vCentre = kOpen + Vec3{0.5f, 1.15f, 0};
  hit.m_fDamage = 7;
  hit.m_iContext = 2;
  for (int i = 0; i < 3; ++i) m_World->m_Projectiles.SendWeaponHit(hit);
  ASSERT_EQ(target->m_aHits.size(), 1u);
  const SFxHit& got = target->m_aHits[0];
  EXPECT_EQ(got.amount, 7.0f);
  EXPECT_EQ(got.context, 2);
  EXPECT_EQ(got.attacker, striker->GetId());
  EXPECT_EQ(got.affliction, 3);
  EXPECT_EQ(got.afflictionTime, 2.0f);
  // Level, although the strike's centre is at a height of 1.15.
  EXPECT_EQ(got.direction, (Vec3{1, 0, 0}));
  EXPECT_EQ(got.position, target->GetMotion().GetCenterPoint());
  EXPECT_TRUE(striker->m_aHits.empty());  // never itself
  claws->m_apHitList.Clear();             // the next swing
  m_World->m_Projectiles.SendWeaponHit(hit);
  EXPECT_EQ(target->m_aHits.size(), 2u);
}

TEST_F(WeaponFireTest, AStrikeSparesWhatTheStrikerMayNotHurt) {
  CDBGameWeaponDef* def = Weapon("baton");
  def->SetReal("melee_radius", 2.0f);
  m_World->SetFactionRelation(kFactionBandit, kFactionBandit, kRelationNotHostile);
  m_World->SetFactionRelation(kFactionArtemis, kFactionArtemis, kRelationNotHostile);
  CArmedCreature* bandit = Creature(kOpen);
  CArmedCreature* ally = Creature(kOpen + Vec3{1, 0, 0});
  CArmedCreature* player = Creature(kOpen + Vec3{-1, 0, 0}, kFactionArtemis);
  CArmedCreature* friendOfPlayer = Creature(kOpen + Vec3{0, 0, 1}, kFactionArtemis);
  m_World->m_LocalPlayer = player;
  const struct {
    CArmedCreature* striker;
    bool friendlyFire;
    CArmedCreature* spared;
  } kCases[] = {{bandit, false, ally}, {player, true, friendOfPlayer}};
  for (const auto& c : kCases) {
    CTestWeapon* baton = Arm(*c.striker, def);
    SWeaponHit hit;
    hit.m_pWeapon = baton;
    // The others all stand 1 away from here, within the radius of 2, so only relations can spare
    // one.
    hit.m_vCentre = kOpen;
    hit.m_fDamage = 1;
    hit.m_bFriendlyFire = c.friendlyFire;
    for (CArmedCreature* creature : m_Creatures) creature->m_aHits.clear();
    m_World->m_Projectiles.SendWeaponHit(hit);
    EXPECT_TRUE(c.striker->m_aHits.empty());
    EXPECT_TRUE(c.spared->m_aHits.empty());
    size_t struck = 0;
    for (CArmedCreature* creature : m_Creatures) struck += creature->m_aHits.size();
    // Four creatures less the striker and the spared one. The bandit strikes both of the player's
    // side; the player strikes both bandits.
    EXPECT_EQ(struck, 2u);
  }
}

TEST_F(WeaponFireTest, AWallShieldsButAnObjectsOwnCellIsStruckWithItsSurface) {
  CDBGameWeaponDef* def = Weapon("axe");
  def->SetReal("melee_radius", 1.6f);
  // The room's edge wall, two high, stands at x 7 beside (6, 4).
  const Vec3 room{6.5f, 0, 4.5f};
  CArmedCreature* striker = Creature(room);
  CArmedCreature* walled = Creature(room + Vec3{1, 0, 0});
  CTestWeapon* axe = Arm(*striker, def);
  SWeaponHit hit;
  hit.m_pWeapon = axe;
  // The centre is at x 7, on the wall itself, and the target only 0.5 beyond along x, so the wall
  // and not the reach of 1.6 keeps it from harm.
  hit.m_vCentre = room + Vec3{0.5f, 1.15f, 0};
  m_World->m_Projectiles.SendWeaponHit(hit);
  EXPECT_TRUE(walled->m_aHits.empty());

  CArmedCreature* open = Creature(kOpen);
  CFxCrate* crate = Crate(kOpen + Vec3{0, 0, 1});
  CTestWeapon* second = Arm(*open, def);
  hit.m_pWeapon = second;
  hit.m_vCentre = kOpen + Vec3{0, 1.15f, 0.5f};
  const u32 before = m_World->m_spEffects->GetCount();
  m_World->m_Projectiles.SendWeaponHit(hit);
  ASSERT_EQ(crate->m_aHits.size(), 1u);
  // The expected surface is read from the cell the crate stands in, at (15.5, 9.5), rather than
  // written down as a number.
  const u32 surface = m_World->m_Grid.FindCell(CWorldGrid::KeyFromPoint(kOpen.x, kOpen.z + 1)).m_uOccupantSurface;
  EXPECT_EQ(EffectsSince(before), std::vector<std::string>{def->GetHitFX(surface).GetName().GetCStr()});
}

TEST_F(WeaponFireTest, SendDamagePlaysTheSurfacesEffect) {
  CDBGameWeaponDef* def = Weapon("rifle");
  CArmedCreature* shooter = Creature(kOpen);
  CTestWeapon* rifle = Arm(*shooter, def);
  // The target is no character, so no sticky effect joins the surface's own.
  CFxVictim* thing = m_World->Add(new CFxVictim(), m_uNext++, kOpen + Vec3{3, 0, 0});
  // Surface 255 plays nothing, while 0 and 66 both give the dirt effect.
  const struct {
    u32 surface;
    std::vector<std::string> effects;
  } kCases[] = {{1, {"wood"}},    {2, {"metal"}}, {3, {"stone"}}, {4, {"water"}}, {77, {"flesh"}},
                {88, {"gorran"}}, {255, {}},      {0, {"dirt"}},  {66, {"dirt"}}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.surface);
    const u32 before = m_World->m_spEffects->GetCount();
    WMsg_Damage message;
    message.SetAmount(1);
    m_World->m_Projectiles.SendDamage(shooter, shooter, thing, message, rifle, c.surface);
    EXPECT_EQ(EffectsSince(before), c.effects);
  }
  // One hit for each of the nine rows: surface 255 silences the effect, not the damage.
  EXPECT_EQ(thing->m_aHits.size(), 9u);
}

TEST_F(WeaponFireTest, ACharacterTargetGetsTheStickyEffectAndTheSlowdown) {
  CDBGameWeaponDef* def = Weapon("freezer");
  def->SetReal("slowdown_amount", 0.4f);
  def->SetReal("slowdown_duration", 3);
  def->SetI32("upgrade_type", 1);
  CArmedCreature* shooter = Creature(kOpen);
  CTestWeapon* freezer = Arm(*shooter, def);
  // If this value were applied to the effects' damage, their scale factor would differ from the 1
  // checked below.
  freezer->m_fUpgradeValue = 5;
  CArmedCreature* target = Creature(kOpen + Vec3{2, 0, 0});
  // Lies between the two amounts: 10 stays within the shield, 500 goes through it and adds the
  // surface effect.
  target->GetVitals().m_fShield = 100;
  target->m_uMaterial = 77;
  const struct {
    const char* name;
    float amount;
    std::vector<std::string> effects;
  } kCases[] = {{"the shield takes it all", 10, {"sticky"}}, {"health is hit", 500, {"sticky", "flesh"}}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const u32 before = m_World->m_spEffects->GetCount();
    WMsg_Damage message;
    message.SetAmount(c.amount);
    // The surface passed is 0, which means dirt for a plain object, yet "flesh" is expected: a
    // character's own material, 77 here, decides instead.
    m_World->m_Projectiles.SendDamage(shooter, shooter, target, message, freezer, 0);
    ASSERT_EQ(EffectsSince(before), c.effects);
    CGameEffects& effects = *m_World->m_spEffects;
    // A weapon upgraded in anything but damage scales no effect damage.
    for (u32 i = before; i < effects.GetCount(); ++i) EXPECT_EQ(effects.GetAt(i)->GetScaleFactor(1), 1.0f);
    // The sticky effect comes first in the list and has the struck character as its target.
    EXPECT_EQ(effects.GetAt(before)->GetTarget(), target);
  }
  // Still 0.4 after two hits, so slowdowns do not add up.
  EXPECT_FLOAT_EQ(target->GetVitals().m_fSlowdown, 0.4f);
}

}  // namespace
}  // namespace vost::test
