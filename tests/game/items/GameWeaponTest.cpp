// The weapon on characters set up on the boxman puppet: its set-up and
// noise, ammunition, reload and clicks, the holstered reload, heat and the
// overheat effect, windup and its light, the muzzle light and flashlight
// power, what the held weapon draws, the emitters kept at the muzzle through
// whatever may move it, and the holder taken by plain pointer.

#include "../characters/SetupFixtures.h"
#include "characters/GamePuppet.h"
#include "effects/DBGameFX.h"
#include "effects/LaserSightRenderer.h"
#include "gameworld/GameLight.h"
#include "items/GameWeapon.h"
#include "particles/ParticleEmitterInstance.h"
#include "scenegraph/Animation.h"
#include "scenegraph/SGCullContext.h"
#include "scenegraph/SGNode.h"
#include "scenegraph/SGSpatialBlock.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <limits>

namespace vost::test {
namespace {

class GameWeaponTest : public SetupTest {
 protected:
  // The test world clears its collision world before its objects end: the
  // spheres of weapons left lying leave it first.
  ~GameWeaponTest() override {
    for (const TSmartPtr<CGameWeapon>& weapon : m_aMadeWeapons) {
      for (CPhysicsNode* sphere : {weapon->m_pPickupSphere, weapon->m_pDamageSphere}) {
        if (sphere) sphere->RemoveFromWorld();
      }
    }
  }
  CDBNodePtr Def(const char* path) { return m_App.Node(path); }
  /// A weapon of the definition made by the world, without owner.
  TSmartPtr<CGameWeapon> Loose(const char* path) {
    CDBNodePtr def = Def(path);
    CWorldLocator spot;
    TSmartPtr<CWorldObject> made(m_World->CreateObject(def, &spot, CWorld::kNewId, 0));
    TSmartPtr<CGameWeapon> weapon(KindCast<CGameWeapon>(made.Get()));
    if (weapon) m_aMadeWeapons.push_back(weapon);
    return weapon;
  }
  /// A weapon of the definition owned by `owner`.
  TSmartPtr<CGameWeapon> Owned(const char* path, CGameCharacter& owner) {
    TSmartPtr<CGameWeapon> weapon = Loose(path);
    EXPECT_TRUE(weapon);
    if (weapon) weapon->SetOwner(&owner);
    return weapon;
  }
  CSetupCharacter& Player() { return Make(Copy("player"), true); }
  CSetupCharacter& Creature() { return Make(Copy("creature")); }

  std::vector<TSmartPtr<CGameWeapon>> m_aMadeWeapons;
};

TEST_F(GameWeaponTest, SetUpFillsTheWeaponAndItsNoise) {
  CDBNode::SetI32ByURL(Def("/game.weapon1h.pistol"), CDBURL("noise"), 4);
  TSmartPtr<CGameWeapon> weapon = Loose("/game.weapon1h.pistol");
  ASSERT_TRUE(weapon);
  EXPECT_EQ(weapon->m_iMagazine, 12);
  EXPECT_EQ(weapon->m_iAmmo, 120);
  EXPECT_EQ(weapon->m_uiLayerMask, CGameWeapon::kLayerMask);
  const CNoiseSource& noise = weapon->GetNoiseSource();
  EXPECT_EQ(noise.m_uKind, 1u);
  EXPECT_EQ(noise.m_fRadius, 11.0f);
  EXPECT_EQ(noise.m_fLoudness, 1.0f);
  EXPECT_EQ(noise.m_fDuration, 0.5f);
  EXPECT_EQ(noise.m_fDecayFactor, 2.0f);
  EXPECT_EQ(noise.m_fDecayRate, 0.1f);
  EXPECT_EQ(noise.m_Source.Get(), weapon.Get());
  CSetupCharacter& owner = Player();
  weapon->SetOwner(&owner);
  EXPECT_EQ(noise.m_Source.Get(), &owner);
  weapon->SetOwner(nullptr);
  EXPECT_EQ(noise.m_Source.Get(), weapon.Get());

  TSmartPtr<CGameWeapon> grenade = Loose("/game.grenade.frag");
  ASSERT_TRUE(grenade);
  EXPECT_TRUE(grenade->GetSceneNode()->IsHidden());  // an empty hand until a reload

  // Anything but a weapon definition fails.
  TSmartPtr<CGameWeapon> wrong(new CGameWeapon());
  wrong->SetDef(m_App.Node("/game.gear.cap"));
  EXPECT_FALSE(wrong->InitFromDef());
}

TEST_F(GameWeaponTest, Ammunition) {
  CSetupCharacter& player = Player();
  TSmartPtr<CGameWeapon> pistol = Owned("/game.weapon1h.pistol", player);
  const struct {
    i32 before;
    bool full;
    float factor;
    i32 gained;
  } kCases[] = {{100, false, 0.1f, 1}, {100, false, 0.0f, 1}, {100, false, 1.0f, 12},
                {115, false, 1.0f, 5}, {120, false, 1.0f, 0}, {10, true, 0.0f, 110}};
  for (const auto& c : kCases) {
    pistol->m_iAmmo = c.before;
    EXPECT_EQ(pistol->AddAmmo(c.full, c.factor), c.gained) << c.before << " " << c.factor;
  }

  CDBNode::SetI32ByURL(Def("/game.weapon2h.rifle"), CDBURL("ammo_max"), 120);
  TSmartPtr<CGameWeapon> rifle = Owned("/game.weapon2h.rifle", player);
  rifle->m_iAmmo = 7;
  rifle->m_iMagazine = 3;
  rifle->AddAmmo(true, 0.0f);
  EXPECT_EQ(rifle->GetAmmo(), 120);
  EXPECT_EQ(rifle->GetMagazineAmmo(), 30);

  TSmartPtr<CGameWeapon> theirs = Owned("/game.weapon1h.pistol", Creature());
  EXPECT_EQ(theirs->AddAmmo(false, 1.0f), 0);
  EXPECT_EQ(theirs->GetAmmo(), CGameWeapon::kEndlessAmmo);
}

TEST_F(GameWeaponTest, ReloadsAndClicks) {
  CSetupCharacter& player = Player();
  TSmartPtr<CGameWeapon> grenade = Owned("/game.grenade.frag", player);
  grenade->m_iAmmo = 3;
  grenade->m_iMagazine = 0;
  grenade->Reload();
  EXPECT_EQ(grenade->GetMagazineAmmo(), 1);
  EXPECT_FALSE(grenade->GetSceneNode()->IsHidden());

  // Nothing beyond the magazine: a click, then none for a second.
  TSmartPtr<CGameWeapon> pistol = Owned("/game.weapon1h.pistol", player);
  pistol->m_iAmmo = pistol->m_iMagazine = 4;
  pistol->Reload();
  EXPECT_EQ(pistol->GetReloadTime(), 0.0f);
  EXPECT_EQ(pistol->m_fClickCooldown, 1.0f);
  pistol->TickHeld(0.5f);
  pistol->Reload();
  EXPECT_EQ(pistol->m_fClickCooldown, 0.5f);
  pistol->TickHeld(0.5f);
  pistol->Reload();
  EXPECT_EQ(pistol->m_fClickCooldown, 1.0f);

  // A reload runs to its end and fills the magazine.
  pistol->m_iAmmo = 50;
  pistol->Reload();
  EXPECT_EQ(pistol->GetReloadTime(), 1.0f);
  pistol->TickHeld(0.6f);
  EXPECT_EQ(pistol->GetMagazineAmmo(), 4);
  pistol->TickHeld(0.6f);
  EXPECT_EQ(pistol->GetMagazineAmmo(), 12);
}

TEST_F(GameWeaponTest, ADeadOwnersReloadFillsAtOnceAndHolsteringPausesFirearms) {
  TSmartPtr<CSetupCharacter> dead(new CSetupCharacter(m_World.Get(), Copy("dead")));  // no puppet: dead
  TSmartPtr<CGameWeapon> held = Owned("/game.weapon1h.pistol", *dead);
  held->m_iMagazine = 0;
  held->m_fReloadTime = 1.0f;
  held->TickHeld(0.1f);
  EXPECT_EQ(held->GetReloadTime(), 0.0f);
  EXPECT_EQ(held->GetMagazineAmmo(), 12);

  CSetupCharacter& player = Player();
  CDBNode::SetRealByURL(Def("/game.weapon2h.baton"), CDBURL("melee_radius"), 1.5f);
  TSmartPtr<CGameWeapon> pistol = Owned("/game.weapon1h.pistol", player);
  TSmartPtr<CGameWeapon> baton = Owned("/game.weapon2h.baton", player);
  pistol->m_fReloadTime = baton->m_fReloadTime = 1.0f;
  pistol->TickHolstered(0.25f);
  baton->TickHolstered(0.25f);
  EXPECT_EQ(pistol->GetReloadTime(), 1.0f);
  EXPECT_EQ(baton->GetReloadTime(), 0.75f);
}

TEST_F(GameWeaponTest, HeatCoolsAndTheOverheatEffectFollowsTheMuzzle) {
  CSetupCharacter& player = Player();
  TSmartPtr<CGameWeapon> pistol = Owned("/game.weapon1h.pistol", player);
  pistol->m_fHeat = 0.7f;
  pistol->TickHeld(0.01f);
  EXPECT_EQ(pistol->GetHeat(), 0.0f);  // no cooling duration

  CDBNode::SetRealByURL(Def("/game.weapon1h.pistol"), CDBURL("heat_cooling_duration"), 2.0f);
  CDBNode::SetRealByURL(Def("/game.weapon1h.pistol"), CDBURL("overheat_duration"), 2.0f);
  TSmartPtr<CDBGameFX> fx(new CDBGameFX());
  pistol->m_OverheatFx = fx.Get();
  pistol->m_fHeat = 1.0f;
  pistol->m_fOverheatTimer = 0.5f;
  player.GetMotion().AimAt({3, 0, 4});
  pistol->TickHeld(0.25f);
  EXPECT_EQ(pistol->GetHeat(), 1.0f);
  EXPECT_FLOAT_EQ(pistol->GetOverheatFraction(), 0.125f);
  EXPECT_EQ(fx->GetPosition(), player.GetMotion().GetMuzzlePos());
  EXPECT_EQ(fx->GetDir(), player.GetMotion().GetAimDir());
  pistol->TickHeld(0.3f);  // the overheat ends: heat 0
  EXPECT_EQ(pistol->GetHeat(), 0.0f);
  pistol->m_fHeat = 0.5f;
  pistol->TickHeld(0.5f);
  EXPECT_FLOAT_EQ(pistol->GetHeat(), 0.25f);
}

TEST_F(GameWeaponTest, CoolingLeavesTheHeatTheReckoningGivesToTheBit) {
  // A cold weapon skips the reckoning: every heat, step and cooling
  // duration ends where the reckoning would have put it.
  CSetupCharacter& player = Player();
  TSmartPtr<CGameWeapon> pistol = Owned("/game.weapon1h.pistol", player);
  const float inf = std::numeric_limits<float>::infinity();
  for (const float duration : {0.0f, 0.00005f, 0.001f, 2.0f, inf}) {
    CDBNode::SetRealByURL(Def("/game.weapon1h.pistol"), CDBURL("heat_cooling_duration"), duration);
    const float cooling = pistol->GetWeaponDef()->GetCoolingDuration(pistol->GetUpgradeLevel());
    for (const float heat : {0.0f, -0.0f, 1e-40f, 0.5f}) {
      for (const float dt : {0.01f, 1e-40f, 0.0f, -0.0f, -0.01f, std::numeric_limits<float>::max(), inf}) {
        pistol->m_fHeat = heat;
        pistol->TickHeld(dt);
        const float expected = cooling > 0.0001f ? std::clamp(heat - dt / cooling, 0.0f, 1.0f) : 0.0f;
        EXPECT_EQ(std::bit_cast<u32>(pistol->GetHeat()), std::bit_cast<u32>(expected))
            << duration << " " << heat << " " << dt;
      }
    }
  }
}

TEST_F(GameWeaponTest, WindupAndItsLight) {
  CDBNode::SetRealByURL(Def("/game.weapon2h.rifle"), CDBURL("windup"), 0.5f);
  CSetupCharacter& player = Player();
  TSmartPtr<CGameWeapon> rifle = Owned("/game.weapon2h.rifle", player);
  rifle->GetWeaponDef()->m_fWindupRadius = 4.0f;
  rifle->TickHeld(0.01f);  // released: the windup is armed
  EXPECT_EQ(rifle->m_fWindupRemaining, 0.5f);
  rifle->PullTrigger();
  rifle->TickHeld(0.25f);
  EXPECT_FLOAT_EQ(rifle->GetWindupFraction(), 0.5f);
  EXPECT_TRUE(rifle->IsBusy());
  ASSERT_NE(rifle->GetWindupLight(), nullptr);
  EXPECT_EQ(rifle->GetWindupLight()->m_fRadius, 1.0f);  // at least 1
  rifle->TickHeld(0.05f);
  ASSERT_NE(rifle->GetWindupLight(), nullptr);
  EXPECT_FLOAT_EQ(rifle->GetWindupLight()->m_fRadius, 2.0f);
  EXPECT_EQ(rifle->GetWindupLight()->GetPosition(), player.GetMotion().GetMuzzlePos());
  rifle->TickHeld(0.3f);
  rifle->TickHeld(0.01f);  // let go
  EXPECT_EQ(rifle->GetWindupLight(), nullptr);
  EXPECT_EQ(rifle->m_fWindupRemaining, 0.5f);

  // A game controller skips the player's windup unless the weapon keeps it.
  m_App.GetGameInput().GetFadeState().m_uiMode = CGameInput::kModeGamepad;
  rifle->PullTrigger();
  rifle->TickHeld(0.25f);
  EXPECT_EQ(rifle->m_fWindupRemaining, 0.5f);
  rifle->GetWeaponDef()->m_bGamepadWindup = true;
  rifle->TickHeld(0.1f);
  EXPECT_FLOAT_EQ(rifle->m_fWindupRemaining, 0.4f);
}

TEST_F(GameWeaponTest, TheMuzzleLightLastsTheFlashAndDimsTheFlashlight) {
  CSetupCharacter& player = Player();
  TSmartPtr<CGameWeapon> pistol = Owned("/game.weapon1h.pistol", player);
  CDBNode::SetRealByURL(Def("/game.weapon1h.pistol"), CDBURL("fire_rate"), 4.0f);
  CDBNode::SetRealByURL(Def("/game.weapon1h.pistol"), CDBURL("flashlight_power"), 2.0f);
  EXPECT_FLOAT_EQ(pistol->GetFlashlightPower(), 1.6f);
  ASSERT_TRUE(pistol->Fire());
  ASSERT_NE(pistol->GetMuzzleLight(), nullptr);
  EXPECT_EQ(pistol->GetMuzzleLight()->m_fRadius, 4.0f);
  EXPECT_EQ(pistol->GetFlashlightPower(), 2.0f);
  pistol->TickHeld(0.05f);
  EXPECT_NE(pistol->GetMuzzleLight(), nullptr);
  pistol->TickHeld(0.05f);
  EXPECT_EQ(pistol->GetMuzzleLight(), nullptr);

  pistol->m_fFireCooldown = 0.0f;
  ASSERT_TRUE(pistol->Fire());
  EXPECT_NE(pistol->GetMuzzleLight(), nullptr);
  pistol->SetActive(false);
  EXPECT_EQ(pistol->GetMuzzleLight(), nullptr);
}

// A lamp that keeps what the weapon hands it and draws nothing.
class CFlashlightLamp : public CLaserSightRenderer {
 public:
  void SetLightTexture(CTexture* texture) override {
    m_pTexture = texture;
    ++m_uCalls;
  }
  void SetFovTilt(float fov, float tilt) override {
    m_fFov = fov;
    m_fTilt = tilt;
    ++m_uCalls;
  }
  void SetIntensity(float intensity) override {
    m_fPower = intensity;
    ++m_uCalls;
  }
  void SetColor(const Color4& color) override {
    m_Colour = color;
    ++m_uCalls;
  }

  CTexture* m_pTexture = nullptr;
  float m_fFov = 0.0f;
  float m_fTilt = 0.0f;
  float m_fPower = 0.0f;
  Color4 m_Colour{};
  u32 m_uCalls = 0;
};

TEST_F(GameWeaponTest, TheLocalPlayersWeaponIsTheLampsFlashlight) {
  CSetupCharacter& player = Player();
  TSmartPtr<CGameWeapon> pistol = Owned("/game.weapon1h.pistol", player);
  CDBGameWeaponDef* def = pistol->GetWeaponDef();
  def->m_fFlashlightFov = 70.0f;
  def->m_fFlashlightPitch = 20.0f;
  def->m_fFlashlightPower = 2.0f;
  def->m_FlashlightColor = Color4{0.5f, 0.25f, 1.0f, 1.0f};
  // Before the world has its lamp there is nothing to light.
  pistol->SetActive(true);
  pistol->TickHeld(0.01f);

  TSmartPtr<CFlashlightLamp> lamp(new CFlashlightLamp());
  m_World->m_spLightObject = lamp.Get();
  pistol->SetActive(true);
  EXPECT_EQ(lamp->m_pTexture, pistol->GetFlashlightTexture());
  EXPECT_EQ(lamp->m_fFov, 70.0f);
  EXPECT_EQ(lamp->m_fTilt, 20.0f);
  EXPECT_EQ(lamp->m_fPower, 2.0f);
  EXPECT_EQ(lamp->m_Colour, (Color4{0.5f, 0.25f, 1.0f, 1.0f}));
  pistol->TickHeld(0.01f);
  EXPECT_FLOAT_EQ(lamp->m_fPower, 1.6f);  // dimmed outside a shot's flash

  // A creature's weapon leaves the player's flashlight alone.
  const u32 calls = lamp->m_uCalls;
  TSmartPtr<CGameWeapon> other = Owned("/game.weapon1h.pistol", Creature());
  other->SetActive(true);
  other->TickHeld(0.01f);
  EXPECT_EQ(lamp->m_uCalls, calls);
  m_World->m_spLightObject.Reset();
}

TEST_F(GameWeaponTest, TheHeldWeaponsDrawing) {
  CDBNode::SetRealByURL(Def("/game.weapon2h.rifle"), CDBURL("windup"), 0.5f);
  CSetupCharacter& player = Player();
  TSmartPtr<CGameWeapon> rifle = Owned("/game.weapon2h.rifle", player);
  TSmartPtr<CSGNode> flash(new CSGNode());
  rifle->m_pFlashNode = flash.Get();
  rifle->m_fWindupRemaining = 0.25f;
  TSmartPtr<CASInstanceEnv> env(new CASInstanceEnv());
  CSGCullContext context;
  context.m_SubmitRef = env.Get();
  context.m_uiLayerMask = 0;
  const struct {
    float flashTimer;
    u32 pass;
    bool hidden;
  } kCases[] = {{0.0f, 0, true}, {0.05f, 0, false}, {0.05f, 0x2, true}};
  for (const auto& c : kCases) {
    rifle->m_fFlashTimer = c.flashTimer;
    context.m_uiLayerMask = c.pass;
    rifle->CullHeld(nullptr, &context);
    EXPECT_EQ(flash->IsHidden(), c.hidden) << c.flashTimer << " " << c.pass;
  }
  EXPECT_EQ(env->m_WindupColour, (Color4{0.5f, 0.5f, 0.5f, 0.5f}));
  EXPECT_FLOAT_EQ(env->m_fWindupScale, 1.2f);

  // The player's empty grenade hand draws nothing.
  TSmartPtr<CGameWeapon> grenade = Owned("/game.grenade.frag", player);
  grenade->m_iAmmo = 0;
  env->m_fWindupScale = 9.0f;
  grenade->CullHeld(nullptr, &context);
  EXPECT_EQ(env->m_fWindupScale, 9.0f);

  // Nor does a weapon the puppet hides (while reloading).
  player.GetPuppet()->StartReload(1.0f);
  for (u32 i = 0; i < 30; ++i) player.GetPuppet()->Update(1.0f / 30.0f);
  ASSERT_TRUE(player.GetPuppet()->IsWeaponHidden());
  rifle->CullHeld(nullptr, &context);
  EXPECT_EQ(env->m_fWindupScale, 9.0f);
}

/// A controller that changes nothing: its node makes a held mesh animate
/// whole (HeldMeshAnimator.h).
class CIdleController : public CAnimation {
 public:
  void Update(float /*dt*/) override {}
};

TEST_F(GameWeaponTest, TheEmittersHoldTheMuzzlesWorldThroughWhateverMovesIt) {
  // The held tick copies the muzzle's world into the emitters only after
  // something that may have moved the mesh: each of those, after the mesh
  // moved, leaves the emitters at the new world one tick later.
  CSetupCharacter& player = Player();
  CSetupCharacter& other = Creature();
  TSmartPtr<CGameWeapon> rifle = Owned("/game.weapon2h.rifle", player);
  TSmartPtr<CSGNode> mesh(new CSGNode());
  TSmartPtr<CSGNode> muzzle(new CSGNode());
  mesh->AddChild(muzzle.Get());
  Matrix43 offset = kMatrix43Identity;
  offset.Translation() = Vec3{0, 0, 0.5f};
  muzzle->GetSpatial()->SetLocalTransform(offset);
  rifle->SetSceneNode(mesh.Get());
  rifle->m_pMuzzleNode = muzzle.Get();
  rifle->m_pMuzzleSpatial = muzzle->GetSpatial();
  TSmartPtr<CParticleEmitterInstance> flare(new CParticleEmitterInstance(nullptr));
  TSmartPtr<CParticleEmitterInstance> glow(new CParticleEmitterInstance(nullptr));
  rifle->m_spMuzzleEmitter = flare;
  rifle->m_spWindupEmitter = glow;
  float x = 0.0f;
  auto move = [&] {
    Matrix43 at = kMatrix43Identity;
    at.Translation() = Vec3{x += 1.0f, 2, 3};
    mesh->GetSpatial()->SetLocalTransform(at);
    mesh->UpdateTransform(nullptr, CSGObject::kUpdateForce);
  };
  auto placed = [&] {
    const Matrix43& world = muzzle->GetSpatial()->m_World.m_Transform;
    return std::memcmp(&flare->m_Transform, &world, sizeof(Matrix43)) == 0 &&
           std::memcmp(&glow->m_Transform, &world, sizeof(Matrix43)) == 0;
  };
  move();
  rifle->TickHeld(0.01f);
  ASSERT_TRUE(placed());
  ASSERT_TRUE(rifle->GetHeldMesh().IsStill());
  EXPECT_EQ(rifle->m_bEmittersPlaced, 1);

  CSGCullContext context;
  const struct {
    const char* name;
    std::function<void()> writer;
  } kWriters[] = {
      {"FollowOwner", [&] { rifle->FollowOwner(); }},
      {"CullHeld", [&] { rifle->CullHeld(nullptr, &context); }},
      {"SetOwner", [&] { rifle->SetOwner(&other), rifle->SetOwner(&player); }},
      {"SetActive", [&] { rifle->SetActive(true); }},
      {"Update", [&] { rifle->Update(0.01f); }},
      {"TickHolstered", [&] { rifle->TickHolstered(0.01f); }},
  };
  for (const auto& w : kWriters) {
    move();
    w.writer();
    rifle->TickHeld(0.01f);
    EXPECT_TRUE(placed()) << w.name;
    EXPECT_EQ(rifle->m_bEmittersPlaced, 1) << w.name;
  }

  // A mesh that animates whole (here a swaying part joins it) may move its
  // muzzle on its own: placed every tick.
  TSmartPtr<CSGNode> sway(new CSGNode());
  sway->m_spAnimation = new CIdleController();
  mesh->AddChild(sway.Get());
  rifle->TickHeld(0.01f);
  EXPECT_FALSE(rifle->GetHeldMesh().IsStill());
  EXPECT_EQ(rifle->m_bEmittersPlaced, 0);
  move();
  rifle->TickHeld(0.01f);
  EXPECT_TRUE(placed());
  EXPECT_EQ(rifle->m_bEmittersPlaced, 0);
  rifle->SetSceneNode(nullptr);
}

TEST_F(GameWeaponTest, TheHolderFollowsEveryOwnerAndOnlyItsOwnWalkTakesIt) {
  CSetupCharacter& player = Player();
  CSetupCharacter& other = Creature();
  TSmartPtr<CGameWeapon> pistol = Owned("/game.weapon1h.pistol", player);
  EXPECT_EQ(pistol->GetHolder(), &player);
  pistol->SetOwner(&other);
  EXPECT_EQ(pistol->GetHolder(), &other);
  pistol->SetOwner(nullptr);
  EXPECT_EQ(pistol->GetHolder(), nullptr);
  {
    TSmartPtr<CSetupCharacter> gone(new CSetupCharacter(m_World.Get(), Copy("dead")));
    pistol->SetOwner(gone.Get());
    EXPECT_EQ(pistol->GetHolder(), gone.Get());
  }
  EXPECT_EQ(pistol->GetOwner(), nullptr);  // its owner is gone
  pistol->SetOwner(nullptr);
  EXPECT_EQ(pistol->GetHolder(), nullptr);
  pistol->SetOwner(&player);
  EXPECT_EQ(pistol->GetHolder(), &player);

  // Held by its owner's walk or by another's, or without any walk, the tick
  // is the same: the click cooldown runs down once each time.
  pistol->m_fClickCooldown = 1.0f;
  for (CWorldObject* walker :
       {static_cast<CWorldObject*>(&player), static_cast<CWorldObject*>(&other), static_cast<CWorldObject*>(nullptr)}) {
    const SHeldGearWalk walk(walker);
    EXPECT_EQ(pistol->GetOwnerCharacter(), &player);
    pistol->TickHeld(0.25f);
  }
  EXPECT_FLOAT_EQ(pistol->m_fClickCooldown, 0.25f);
  EXPECT_EQ(SHeldGearWalk::GetOwner(), nullptr);
  // Without an owner nothing runs, whatever walks.
  pistol->SetOwner(nullptr);
  const SHeldGearWalk walk(&player);
  pistol->TickHeld(0.25f);
  EXPECT_FLOAT_EQ(pistol->m_fClickCooldown, 0.25f);
}

}  // namespace
}  // namespace vost::test
