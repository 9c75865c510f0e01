// The firing range: the query tests' room (walls, one water cell) with the
// shipped crates and weapons, the range's breakable barrier and unbreakable
// pillar, the player and two creatures. The player's handgun breaks a crate
// and its hook runs once; 600 fixed ticks of scripted fire with the
// handgun, shotgun, grenade, flamethrower and claws give the same
// transcript (projectiles, hits, kills, breaks) on every run.

#include "../characters/CharacterFixtures.h"
#include "../effects/EffectTestSupport.h"
#include "../gameworld/QueryFixtures.h"
#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "effects/GameEffects.h"
#include "effects/GameProjectiles.h"
#include "gameworld/GameCollisionWorld.h"
#include "items/DBGameWeaponDef.h"
#include "items/GameProjectile.h"
#include "items/GameWeapon.h"
#include "objects/GameObject.h"
#include "scenegraph/SGSpatialBlock.h"
#include "world/PhysicsNode.h"
#include "world/WorldLocator.h"

#include <cmath>
#include <iomanip>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace vost::test {
namespace {

/// sgbuild's folder with a random source the test seeds.
class CRangePlatform : public CCharacterPlatform {
 public:
  CRangePlatform() : CCharacterPlatform(SgbuildFolder()) {}
  IRandom* GetRandom() override { return &m_Draws; }
  CRandomDrand48 m_Draws;
};

/// A shooter that notes the damage it takes and dies of it.
class CRangeCharacter : public CGameCharacter {
 public:
  CRangeCharacter(const char* name, i32 faction, float health) : m_sName(name), m_fHealthLeft(health) {
    SetFaction(faction);
    GetMotion().m_fFixedEyes = 1.3f;
    SetPuppet(new CGamePuppet());
  }
  void OnMessage(CWorldMsg* message) override {
    const WMsg_Damage* damage = KindCast<WMsg_Damage>(message);
    if (!damage || IsDead()) return;
    m_aTaken.push_back(damage->GetAmount());
    m_aHits.push_back({damage->GetAmount(), damage->GetHitGrade(), damage->IsAmbush()});
    m_fHealthLeft -= damage->GetAmount();
    if (m_fHealthLeft > 0) return;
    // Dead, as a character dies: shots pass its body from now on.
    GetPuppet()->m_bDead = true;
    if (m_pHitNode) m_pHitNode->m_uFlags |= CPhysicsNode::kFlagDisabled;
  }
  std::string m_sName;
  float m_fHealthLeft;
  std::vector<float> m_aTaken;
  /// What each hit said of itself.
  struct SHit {
    float m_fAmount;
    i32 m_iGrade;
    bool m_bAmbush;
  };
  std::vector<SHit> m_aHits;
};

const Vec3 kPlayerAt{12.5f, 0, 4.5f};

struct DestroyNode {
  void operator()(CPhysicsNode* node) const { node->Destroy(); }
};

class FiringRangeTest : public ::testing::Test, public STileDatabase {
 protected:
  FiringRangeTest() {
    CRenderDevice::Set(&m_Device);
    for (const char* name : {"samples.hxx", "particles.hxx", "effects.hxx", "weapons.hxx", "objects.hxx"})
      m_App.Load(VOST_SOURCE_DIR "/data/db", name);
    m_App.Load(VOST_SOURCE_DIR "/tests/game/items/data", "range.hxx");
  }
  ~FiringRangeTest() override {
    Clear();
    CRenderDevice::Set(nullptr);
  }
  void Clear() {
    if (!m_World) return;
    m_World->m_Projectiles.Clear();
    for (TSmartPtr<CGameObject>& object : m_Objects) object->OnDestroy();
    m_Objects.clear();
    for (CRangeCharacter* shooter : m_Shooters) {
      shooter->GetGear().m_aWeapons.Clear();
      shooter->m_pHitNode = nullptr;
    }
    m_Shooters.clear();
    m_Nodes.clear();
    m_World->m_LocalPlayer.Reset();
    m_World->DropObjects();
    m_World.Reset();
  }
  /// The room, its crates, barrier and pillar, and the range's mission.
  void NewRange() {
    Clear();
    m_Platform.m_Draws.Seed(2024);
    m_uCrateHookRuns = 0;
    m_World = new CFxWorld(m_App.m_Services);
    m_World->m_Grid.ReadTiles(MakeTiles(TileFixture("queries.tiles")), Key(0, 0), 20, {1, 0}, {0, 1});
    m_World->MakeCollisionWorld();
    m_World->m_ScriptManager.Start(m_World.Get(), m_App.Root().ResolveChild("range"), m_World.Get());
    Spawn("/game.obj.crate", "crate1", kPlayerAt + Vec3{0, 0, 6});
    Spawn("/game.obj.crate", "crate2", kPlayerAt + Vec3{3, 0, 6});
    Spawn("/game.obj.range_barrier", "barrier", kPlayerAt + Vec3{-3, 0, 5});
    Spawn("/game.obj.range_pillar", "pillar", kPlayerAt + Vec3{5, 0, 3});
  }
  CGameObject* Spawn(const char* def, const char* name, const Vec3& at) {
    TSmartPtr<CGameObject> object(new CGameObject());
    EXPECT_TRUE(object->Setup(m_App.Root().ResolveString(String(def)), m_uNext, m_World.Get())) << def;
    m_World->Keep(object.Get(), m_uNext++);
    TSmartPtr<CWorldLocator> instance(new CWorldLocator());
    instance->m_Transform[3] = at;
    instance->m_strName = name;
    object->ApplyInstance(instance.Get());
    object->UpdateTransformRoot(nullptr, 0);
    m_Objects.push_back(object);
    return object.Get();
  }
  CRangeCharacter* Shooter(const char* name, i32 faction, const Vec3& at, std::initializer_list<const char*> weapons,
                           float health = 100) {
    CRangeCharacter* shooter = m_World->Add(new CRangeCharacter(name, faction, health), m_uNext++, at);
    // Standing: a flame takes its shooter's speed over the last frame.
    shooter->GetMotion().m_vPrevPosition = at;
    // Its body: what shots and strikes meet, and what its own shots skip.
    m_Nodes.emplace_back(new CPhysicsSphere(0.5f));
    CPhysicsSphere* body = m_Nodes.back().get();
    body->m_pOwner = shooter;
    body->m_uCollisionMask = 6;
    body->SetTransform(Matrix43{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, at + Vec3{0, 0.8f, 0}}});
    m_World->GetCollisionWorld()->AddNode(body, true);
    shooter->m_pHitNode = body;
    for (const char* path : weapons) {
      TSmartPtr<CGameWeapon> weapon(new CGameWeapon());
      EXPECT_TRUE(weapon->Setup(m_App.Root().ResolveString(String(path)), m_uNext++, m_World.Get())) << path;
      weapon->SetOwner(shooter);
      shooter->GetGear().m_aWeapons.Append(weapon);
    }
    shooter->GetGear().m_iCurrentWeapon = 0;
    m_Shooters.push_back(shooter);
    return shooter;
  }
  /// Aims `shooter` at `target`, pulls its trigger and fires when it may;
  /// an empty magazine is reloaded instead, as a character does.
  void Fire(CRangeCharacter& shooter, const Vec3& target) {
    CGameWeapon* weapon = shooter.GetGear().GetCurrentWeapon();
    if (!weapon || shooter.IsDead()) return;
    if (weapon->GetWeaponDef()->m_iMagazine > 0 && weapon->GetMagazineAmmo() <= 0) {
      if (weapon->GetReloadTime() <= 0.0f) weapon->Reload();
      return;
    }
    const Vec3 at = shooter.GetPosition();
    Vec3 aim = target - (at + Vec3{0, 1.2f, 0});
    aim = aim * (1.0f / aim.Length());
    shooter.GetPuppet()->m_vAim = aim;
    shooter.GetMotion().m_bHasAimTarget = 1;
    shooter.GetMotion().m_vAimPoint = target;
    // The weapon in the hand, pointing along the aim, its muzzle with it.
    Matrix43 hand = kMatrix43Identity;
    const Vec3 side = Cross(Vec3{0, 1, 0}, aim);
    hand[0] = side * (1.0f / side.Length());
    hand[1] = Cross(aim, hand[0]);
    hand[2] = aim;
    hand[3] = at + Vec3{0, 1.2f, 0} + aim * 0.5f;
    weapon->GetSpatial()->SetLocalTransform(hand);
    weapon->GetSceneNode()->UpdateTransform(nullptr, CSGObject::kUpdateForce);
    weapon->PullTrigger();
    if (weapon->CanFire()) m_World->m_Projectiles.FireWeapon(&shooter, SShotRequest());
  }
  /// One fixed tick of 1/30 s after the shots: weapons, projectiles,
  /// effects and scripts.
  void Tick() {
    const float dt = 1.0f / 30.0f;
    for (CRangeCharacter* shooter : m_Shooters) {
      for (u32 i = 0; i < shooter->GetGear().m_aWeapons.GetCount(); ++i) {
        CGameWeapon& weapon = *shooter->GetGear().m_aWeapons[i];
        if (static_cast<i32>(i) == shooter->GetGear().m_iCurrentWeapon) {
          weapon.TickHeld(dt);
        } else {
          weapon.TickHolstered(dt);
        }
      }
    }
    m_World->m_Projectiles.Update(dt);
    m_World->m_spEffects->AddTime(dt);
    m_World->m_spEffects->UpdateAndRender(nullptr, 0);
    // A hook started in this tick runs (and ends) in the next update.
    m_uCrateHookRuns += Runs("OnBreak_crate1");
    m_World->m_ScriptManager.Update(dt);
  }
  u32 Runs(const char* name) {
    u32 runs = 0;
    const CDBNodePtr script = m_World->m_ScriptManager.FindScript(name);
    for (const TSmartPtr<CScriptInstance>& running : m_World->m_ScriptManager.GetRunning()) {
      runs += running->GetScript() == script ? 1 : 0;
    }
    return runs;
  }
  std::string Transcript();

  CRenderDevice m_Device;
  CRangePlatform m_Platform;
  CCharacterTestApp m_App{&m_Platform};
  TSmartPtr<CFxWorld> m_World;
  std::vector<TSmartPtr<CGameObject>> m_Objects;
  std::vector<CRangeCharacter*> m_Shooters;
  std::vector<std::unique_ptr<CPhysicsSphere, DestroyNode>> m_Nodes;
  u32 m_uCrateHookRuns = 0;
  u32 m_uNext = 1;
};

TEST_F(FiringRangeTest, ThePlayersHandgunBreaksACrateAndItsHookRunsOnce) {
  NewRange();
  CRangeCharacter* player = Shooter("player", kFactionArtemis, kPlayerAt, {"/game.weapon1h.pistol"});
  m_World->m_LocalPlayer = player;
  CGameObject* crate = m_Objects[0].Get();
  for (int tick = 0; tick < 150 && crate->IsStateOn(); ++tick) {
    Fire(*player, crate->GetPosition() + Vec3{0, 0.5f, 0});
    Tick();
  }
  EXPECT_FALSE(crate->IsStateOn());
  for (int tick = 0; tick < 30; ++tick) Tick();
  EXPECT_EQ(m_uCrateHookRuns, 1u);
}

/// The damage of a hit before its critical and ambush multipliers: what the
/// weapon's card promises a hit in range.
float PlainDamage(const CRangeCharacter::SHit& hit, const CDBGameWeaponDef& def) {
  float amount = hit.m_fAmount;
  if (hit.m_iGrade == WMsg_Damage::kGradeCritical) amount /= def.m_fDamageCrit;
  if (hit.m_bAmbush) amount /= def.m_fDamageAmbush;
  return amount;
}

TEST_F(FiringRangeTest, EachWeaponDealsInPlayWhatItsCardSays) {
  // The cards rate a weapon by "ui_damage" a shot and that times
  // "fire_rate" a second; a shot's projectiles share its damage. A target
  // two units off stands well inside every weapon's range.
  for (const char* path :
       {"/game.weapon1h.pistol", "/game.weapon2h.shotgun", "/game.weapon2h.rifle", "/game.weapon2h.flamethrower"}) {
    NewRange();
    CRangeCharacter* player = Shooter("player", kFactionArtemis, kPlayerAt, {path});
    m_World->m_LocalPlayer = player;
    CRangeCharacter* target = Shooter("target", kFactionAlien, kPlayerAt + Vec3{-2, 0, 0}, {}, 1e9f);
    CGameWeapon* weapon = player->GetGear().GetCurrentWeapon();
    const CDBGameWeaponDef& def = *weapon->GetWeaponDef();
    const float card = def.m_fUIDamage;

    // One shot: every projectile lands, together they deal the card's shot.
    const i32 full = weapon->GetMagazineAmmo();
    for (int tick = 0; tick < 60 && weapon->GetMagazineAmmo() == full; ++tick) {
      Fire(*player, target->GetPosition() + Vec3{0, 1, 0});
      Tick();
    }
    for (int tick = 0; tick < 60 && m_World->m_Projectiles.GetCount() > 0; ++tick) Tick();
    ASSERT_EQ(target->m_aHits.size(), static_cast<size_t>(def.m_iFireCount)) << path;
    float shot = 0.0f;
    for (const CRangeCharacter::SHit& hit : target->m_aHits) shot += PlainDamage(hit, def);
    EXPECT_NEAR(shot, card, 0.001f * card) << path;

    // Two seconds of held fire from the next shot on deal the card's rate.
    for (int tick = 0; tick < 90; ++tick) Tick();
    target->m_aHits.clear();
    const i32 before = weapon->GetMagazineAmmo();
    int ticks = 0;
    for (int tick = 0; tick < 150 && ticks < 60; ++tick) {
      if (weapon->GetMagazineAmmo() < before) ++ticks;
      Fire(*player, target->GetPosition() + Vec3{0, 1, 0});
      Tick();
    }
    const i32 shots = before - weapon->GetMagazineAmmo();
    for (int tick = 0; tick < 60 && m_World->m_Projectiles.GetCount() > 0; ++tick) Tick();
    float dealt = 0.0f;
    for (const CRangeCharacter::SHit& hit : target->m_aHits) dealt += PlainDamage(hit, def);
    EXPECT_NEAR(dealt, card * static_cast<float>(shots), 0.001f * card * static_cast<float>(shots)) << path;
    EXPECT_NEAR(dealt / 2.0f, def.GetUIDamageRate(0.0f), card) << path;
  }
}

TEST_F(FiringRangeTest, EveryMagazineEmptiesToZeroAndIsReloaded) {
  for (const char* path :
       {"/game.weapon1h.pistol", "/game.weapon2h.shotgun", "/game.weapon2h.rifle", "/game.weapon2h.flamethrower"}) {
    NewRange();
    CRangeCharacter* player = Shooter("player", kFactionArtemis, kPlayerAt, {path});
    m_World->m_LocalPlayer = player;
    CRangeCharacter* target = Shooter("target", kFactionAlien, kPlayerAt + Vec3{-2, 0, 0}, {}, 1e9f);
    CGameWeapon* weapon = player->GetGear().GetCurrentWeapon();
    const i32 magazine = weapon->GetWeaponDef()->m_iMagazine;
    // Held fire through a magazine, its reload and into the next one.
    i32 shots = 0;
    i32 last = weapon->GetMagazineAmmo();
    for (int tick = 0; tick < 1800 && shots <= magazine; ++tick) {
      Fire(*player, target->GetPosition() + Vec3{0, 1, 0});
      Tick();
      const i32 now = weapon->GetMagazineAmmo();
      ASSERT_GE(now, 0) << path << " at " << tick;
      if (now < last) shots += last - now;
      last = now;
    }
    EXPECT_GT(shots, magazine) << path;
  }
}

std::string FiringRangeTest::Transcript() {
  NewRange();
  CRangeCharacter* player =
      Shooter("player", kFactionArtemis, kPlayerAt, {"/game.weapon1h.pistol", "/game.grenade.frag"}, 5000);
  m_World->m_LocalPlayer = player;
  CRangeCharacter* gunner = Shooter("gunner", kFactionBandit, kPlayerAt + Vec3{2, 0, 9},
                                    {"/game.weapon2h.shotgun", "/game.weapon2h.flamethrower"}, 3000);
  CRangeCharacter* biter =
      Shooter("biter", kFactionAlien, kPlayerAt + Vec3{-1.2f, 0, 0}, {"/game.weapon_creature.claws"}, 150);
  biter->GetSpatial()->m_World.m_Transform[2] = Vec3{1, 0, 0};  // facing the player
  player->GetGear().GetWeapons()[1]->m_iMagazine = 1;
  std::ostringstream out;
  out << std::fixed << std::setprecision(2);
  std::vector<size_t> taken(m_Shooters.size());
  std::vector<bool> on(m_Objects.size(), true);
  for (int tick = 0; tick < 600; ++tick) {
    // The player shoots the gunner, throwing a grenade now and then; the
    // gunner answers with the shotgun, then the flamethrower; the biter
    // claws at the player.
    player->GetGear().m_iCurrentWeapon = tick % 150 == 100 ? 1 : 0;
    if (player->GetGear().m_iCurrentWeapon == 1) player->GetGear().GetWeapons()[1]->Reload();
    gunner->GetGear().m_iCurrentWeapon = tick < 300 ? 0 : 1;
    if (tick % 40 < 25) Fire(*player, gunner->GetPosition() + Vec3{0, 1, 0});
    if (tick % 60 < 30) Fire(*gunner, player->GetPosition() + Vec3{0, 1, 0});
    if (tick % 45 == 0) Fire(*biter, player->GetPosition() + Vec3{0, 1, 0});
    if (tick % 120 == 35) Fire(*player, m_Objects[0]->GetPosition() + Vec3{0, 0.5f, 0});
    Tick();
    if (tick % 10 == 0) {
      out << tick << " projectiles";
      for (u32 i = 0; i < m_World->m_Projectiles.GetCount(); ++i) {
        const Vec3& p = m_World->m_Projectiles.GetAt(i)->m_vPosition;
        out << " (" << p.x << " " << p.y << " " << p.z << ")";
      }
      out << "\n";
    }
    for (size_t i = 0; i < m_Shooters.size(); ++i) {
      const CRangeCharacter& shooter = *m_Shooters[i];
      for (; taken[i] < shooter.m_aTaken.size(); ++taken[i]) {
        out << tick << " " << shooter.m_sName << " takes " << shooter.m_aTaken[taken[i]] << "\n";
      }
      if (shooter.IsDead() && shooter.m_fHealthLeft > -1e9f) {
        out << tick << " " << shooter.m_sName << " dies\n";
        m_Shooters[i]->m_fHealthLeft = -1e10f;
      }
    }
    for (size_t i = 0; i < m_Objects.size(); ++i) {
      if (on[i] != m_Objects[i]->IsStateOn()) {
        on[i] = m_Objects[i]->IsStateOn();
        out << tick << " " << m_Objects[i]->GetName().GetCStr() << (on[i] ? " stands" : " breaks") << "\n";
      }
    }
  }
  Clear();
  return out.str();
}

TEST_F(FiringRangeTest, SixHundredTicksOfFireGiveTheSameTranscriptEveryRun) {
  const std::string first = Transcript();
  EXPECT_NE(first.find("gunner takes"), std::string::npos) << first;
  EXPECT_NE(first.find("player takes"), std::string::npos) << first;
  EXPECT_NE(first.find("crate1 breaks"), std::string::npos) << first;
  EXPECT_EQ(Transcript(), first);
}

}  // namespace
}  // namespace vost::test
