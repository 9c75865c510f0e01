// Firing a weapon on characters set up on the boxman puppet: the cadence of
// a held trigger, fresh presses, the windup gate, heat per projectile and
// the heat boost, a grenade's throw, the damage scale of non-players, the
// shot's noise, the player's magazine that stops at empty and a reload
// fills, the endless rounds of creatures, and melee charges and poses.

#include "../characters/SetupFixtures.h"
#include "characters/GamePuppet.h"
#include "items/GameProjectile.h"
#include "items/GameWeapon.h"
#include "sound/SoundManager.h"

#include <cmath>

namespace vost::test {
namespace {

/// A floor whose damage scale the test sets.
class CScaledFloor : public CFloorDifficulty {
 public:
  i32 GetDamageScale() const override { return m_iScale; }
  // The scale multiplies the damage directly, it is not a percentage: dmg_min 0.25 makes 25 at the
  // default of 100 and 40 at 160.
  i32 m_iScale = 100;
};

// Puts a floor with a settable damage scale into the context and keeps hold of each weapon that
// Owned makes, so that the destructor can still take their spheres out of the world after a test's
// own pointers are gone.
class WeaponFiringTest : public SetupTest {
 protected:
  WeaponFiringTest() {
    m_App.GetContext().m_spFloorDifficulty = m_spFloor.Get();
    m_World->m_Projectiles.SetWorld(m_World.Get());
  }
  // The body runs before the members and the base are destroyed, so m_aMadeWeapons and the world
  // are both still there to be cleaned. Either sphere of a weapon may be null.
  ~WeaponFiringTest() override {
    m_World->m_Projectiles.Clear();
    for (const TSmartPtr<CGameWeapon>& weapon : m_aMadeWeapons) {
      for (CPhysicsNode* sphere : {weapon->m_pPickupSphere, weapon->m_pDamageSphere}) {
        if (sphere) sphere->RemoveFromWorld();
      }
    }
  }
  CDBNodePtr Def(const char* path) { return m_App.Node(path); }
  // Writes into the definition's node, which later weapons of that path share. Tests call it
  // before Owned, and a loop that needs another value writes it again before making its next
  // weapon.
  void Set(const char* path, const char* key, float value) { CDBNode::SetRealByURL(Def(path), CDBURL(key), value); }
  /// A weapon of the definition made by the world and owned by `owner`.
  TSmartPtr<CGameWeapon> Owned(const char* path, CGameCharacter& owner) {
    CDBNodePtr def = Def(path);
    CWorldLocator spot;
    TSmartPtr<CWorldObject> made(m_World->CreateObject(def, &spot, CWorld::kNewId, 0));
    TSmartPtr<CGameWeapon> weapon(KindCast<CGameWeapon>(made.Get()));
    // ASSERT_TRUE only compiles in functions that return void, so a failed cast is recorded with
    // EXPECT_TRUE and the null pointer returned before it is used or kept.
    EXPECT_TRUE(weapon);
    if (!weapon) return weapon;
    m_aMadeWeapons.push_back(weapon);
    weapon->SetOwner(&owner);
    return weapon;
  }
  CSetupCharacter& Player() { return Make(Copy("player"), true); }
  CSetupCharacter& Creature() { return Make(Copy("creature")); }
  /// Shots of a trigger held every frame for `seconds` at `fps`, from a
  /// magazine that never runs dry.
  static u32 HeldShots(CGameWeapon& weapon, float fps, float seconds) {
    // Rounding keeps a product a hair under a whole number from losing a frame to the cast.
    const u32 frames = static_cast<u32>(std::lround(fps * seconds));
    u32 shots = 0;
    for (u32 i = 0; i < frames; ++i) {
      weapon.m_iMagazine = weapon.GetWeaponDef()->m_iMagazine;
      weapon.PullTrigger();
      if (weapon.CanFire() && weapon.Fire()) ++shots;
      // The tick follows the shot, so the shot's own frame already counts towards its cooldown.
      // Ticking first would shift the shots by a frame.
      weapon.TickHeld(1.0f / fps);
    }
    return shots;
  }

  TSmartPtr<CScaledFloor> m_spFloor{new CScaledFloor()};
  std::vector<TSmartPtr<CGameWeapon>> m_aMadeWeapons;
};

TEST_F(WeaponFiringTest, AHeldTriggerKeepsTheRateOnAverage) {
  const struct {
    float rate, fps;
    // Each row runs for 10 s. At 30 fps a rate of 7 needs 4.29 frames per shot; waiting 5 whole
    // frames each time would give only 60 shots, so 70 shows that the remainder is carried over.
    // At 10 fps a rate of 20 is held to one shot a frame, 100 in all. A rate of 0 fires once and
    // does not repeat.
    u32 shots;
  } kCases[] = {{7, 60, 70}, {7, 45, 70}, {7, 30, 70}, {20, 10, 100}, {0, 60, 1}};
  CSetupCharacter& creature = Creature();
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.rate << " at " << c.fps);
    Set("/game.weapon2h.rifle", "fire_rate", c.rate);
    TSmartPtr<CGameWeapon> rifle = Owned("/game.weapon2h.rifle", creature);
    EXPECT_EQ(HeldShots(*rifle, c.fps, 10.0f), c.shots);
  }
}

TEST_F(WeaponFiringTest, APauseOfHalfASecondMakesTheNextPullAFreshPress) {
  // At one shot a second the cooldown outlasts the 0.9 s ticked below, so the fresh press at the
  // end comes from the pause and not from the weapon being ready again.
  Set("/game.weapon2h.rifle", "fire_rate", 1.0f);
  TSmartPtr<CGameWeapon> rifle = Owned("/game.weapon2h.rifle", Creature());
  rifle->PullTrigger();
  ASSERT_TRUE(rifle->Fire());
  EXPECT_FALSE(rifle->m_bFreshPress);
  rifle->TickHeld(0.2f);
  rifle->TickHeld(0.2f);
  rifle->PullTrigger();
  EXPECT_FALSE(rifle->m_bFreshPress);
  // The earlier pause of 0.4 s fell short. 0.25 is exact in binary, so these two steps add up to
  // precisely 0.5 and meet the limit without a rounding error.
  rifle->TickHeld(0.25f);
  rifle->TickHeld(0.25f);
  rifle->PullTrigger();
  EXPECT_TRUE(rifle->m_bFreshPress);
}

TEST_F(WeaponFiringTest, TheWindupHoldsTheShotUntilTheTriggerWasHeldLongEnough) {
  Set("/game.weapon2h.rifle", "windup", 0.5f);
  Set("/game.weapon2h.rifle", "fire_rate", 10.0f);
  CDBNode::SetI32ByURL(Def("/game.weapon2h.rifle"), CDBURL("fire_count"), 1);
  CSetupCharacter& player = Player();
  TSmartPtr<CGameWeapon> rifle = Owned("/game.weapon2h.rifle", player);
  rifle->TickHeld(0.01f);  // released: the windup is armed
  float held = 0;
  // Fire is tried before each pull and tick, so held is the time already spent on the trigger when
  // the shot comes, about ten steps of 0.05. The tolerance allows one step more or less for
  // rounding, and the bound of 2 s ends the loop if no shot comes.
  while (!rifle->Fire() && held < 2) {
    rifle->PullTrigger();
    rifle->TickHeld(0.05f);
    held += 0.05f;
  }
  EXPECT_NEAR(held, 0.5f, 0.051f);
  // A blocked projectile ends the shot.
  rifle->m_fWindupRemaining = 0.1f;
  EXPECT_EQ(rifle->CreateProjectile(Vec3{0, 1, 0}, Vec3{0, 1, 0.5f}, Vec3{0, 0, 1}, 5), nullptr);
  EXPECT_EQ(rifle->m_iShotProjectiles, 0);

  // The local player on a game controller: no windup, unless the weapon
  // keeps it for controllers.
  m_App.GetGameInput().GetFadeState().m_uiMode = CGameInput::kModeGamepad;
  // Clearing the cooldown here and again below leaves the windup as the only thing that can decide
  // whether Fire succeeds.
  rifle->m_fFireCooldown = 0;
  EXPECT_TRUE(rifle->Fire());
  // Set on the loaded definition and not through its node, so the weapon that already exists sees
  // it.
  rifle->GetWeaponDef()->m_bGamepadWindup = true;
  rifle->m_fFireCooldown = 0;
  EXPECT_FALSE(rifle->Fire());
}

// Heat is added by CreateProjectile and not by Fire: if Fire added 0.25 as well, the third
// projectile would already reach 1. Four times 0.25 is exactly 1, which starts the 2 s overheat.
// The other four projectiles of the shot are still made, and heat stays capped at 1 instead of
// reaching 2.
TEST_F(WeaponFiringTest, EveryProjectileHeatsAndTheFourthOfEightOverheats) {
  const char* kPath = "/game.weapon2h.rifle";
  CDBNode::SetI32ByURL(Def(kPath), CDBURL("fire_count"), 8);
  Set(kPath, "heat_per_shot", 0.25f);
  Set(kPath, "overheat_duration", 2.0f);
  for (const bool boosted : {false, true}) {
    SCOPED_TRACE(boosted);
    CSetupCharacter& creature = Creature();
    // Nothing is ticked in this test, so the status cannot run out between the projectiles.
    if (boosted) creature.GetVitals().SetStatusTimer(CGameCharacter::kStatusHeatNullifier, 10.0f);
    TSmartPtr<CGameWeapon> rifle = Owned(kPath, creature);
    ASSERT_TRUE(rifle->Fire());
    u32 made = 0;
    // Ends by itself: CreateProjectile returns null once the shot's fire_count of 8 is used up.
    while (rifle->CreateProjectile(Vec3{0, 1, 0}, Vec3{0, 1, 0.5f}, Vec3{0, 0, 1}, 5)) {
      ++made;
      if (made == 3) {
        EXPECT_EQ(rifle->m_fOverheatTimer, 0.0f);
      }
      if (made == 4) {
        EXPECT_EQ(rifle->m_fOverheatTimer, boosted ? 0.0f : 2.0f);
      }
    }
    EXPECT_EQ(made, 8u);
    EXPECT_EQ(rifle->GetHeat(), boosted ? 0.0f : 1.0f);
    EXPECT_EQ(rifle->GetOverheatFraction() > 0.0f, !boosted);
  }
}

TEST_F(WeaponFiringTest, AGrenadeIsThrownHigherAndFasterAtAFarTarget) {
  const struct {
    float strength, speed;
    Vec3 direction;
  } kCases[] = {{30, 20, {1, 3.1f, 0}}, {2, 3.5f, {1, 0.3f, 0}}};
  CSetupCharacter& player = Player();
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.strength);
    TSmartPtr<CGameWeapon> frag = Owned("/game.grenade.frag", player);
    ASSERT_TRUE(frag->Fire());
    // Leaves exactly one projectile due, whatever fire_count the grenade's definition has.
    frag->m_iShotProjectiles = 1;
    const Vec3 at{0, 1.8f, 0};
    TSmartPtr<CGameProjectile> grenade = frag->CreateProjectile(at, at, Vec3{1, 0, 0}, c.strength);
    ASSERT_TRUE(grenade);
    const Vec3 v = grenade->m_vVelocity;
    // The throw's direction is normalised the fast way: within 0.2 %.
    EXPECT_NEAR(v.Length(), c.speed, c.speed * 0.002f);
    const Vec3 d = c.direction * (1.0f / c.direction.Length());
    EXPECT_NEAR(v.x / v.Length(), d.x, 0.002f);
    EXPECT_NEAR(v.y / v.Length(), d.y, 0.002f);
    // Once the projectile flies, the weapon's own node is hidden, so the grenade is not seen in
    // the hand and in the air at once.
    EXPECT_TRUE(frag->GetSceneNode()->IsHidden());
  }
}

TEST_F(WeaponFiringTest, NonPlayersDealTheFloorsDamageScale) {
  const char* kPath = "/game.weapon1h.pistol";
  Set(kPath, "dmg_min", 0.25f);
  CDBNode::SetI32ByURL(Def(kPath), CDBURL("fire_count"), 1);
  const struct {
    bool player;
    i32 scale;
    float damage;
  } kCases[] = {{false, 100, 25}, {false, 160, 40}, {true, 160, 0.25f}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.player << " " << c.scale);
    m_spFloor->m_iScale = c.scale;
    TSmartPtr<CGameWeapon> pistol = Owned(kPath, c.player ? Player() : Creature());
    EXPECT_FLOAT_EQ(pistol->GetShotDamage(), c.damage);
    ASSERT_TRUE(pistol->Fire());
    TSmartPtr<CGameProjectile> bullet = pistol->CreateProjectile(Vec3{0, 1, 0}, Vec3{0, 1, 0.5f}, Vec3{0, 0, 1}, 5);
    ASSERT_TRUE(bullet);
    EXPECT_FLOAT_EQ(bullet->m_fDamage, c.damage);
  }
}

TEST_F(WeaponFiringTest, TheShotsNoiseFollowsTheOwnersModifiers) {
  const char* kPath = "/game.weapon1h.pistol";
  CDBNode::SetI32ByURL(Def(kPath), CDBURL("noise"), 5);
  // Loudness follows the modifier directly, but the radius has a fixed part: with noise 5 both
  // rows fit 3 + 10 * modifier, so half the modifier gives 8 and not 6.5.
  const struct { float modifier, radius, loudness; } kCases[] = {{1.0f, 13, 1}, {0.5f, 8, 0.5f}};
  for (const auto& c : kCases) {
    CSetupCharacter& creature = Creature();
    TSmartPtr<CGameWeapon> pistol = Owned(kPath, creature);
    // The modifiers are kept per weapon class, so the weapon must exist before its entry can be
    // picked, and the entry must be set before Fire works out the noise.
    creature.GetModifiers()->m_aWeaponClasses[pistol->m_uWeaponClass].m_fNoise = c.modifier;
    ASSERT_TRUE(pistol->Fire());
    const CNoiseSource& noise = pistol->GetNoiseSource();
    EXPECT_FLOAT_EQ(noise.m_fRadius, c.radius);
    EXPECT_FLOAT_EQ(noise.m_fLoudness, c.loudness);
    EXPECT_EQ(noise.m_vPosition, creature.GetPosition());
  }
}

TEST_F(WeaponFiringTest, TheFireLoopLastsAPeriodAndAFrame) {
  // A sound manager without a device gives the held sound its source.
  CSoundManager sounds;
  m_App.SetSoundManager(&sounds);
  CDBNodePtr root = m_App.GetDBManager()->GetRoot();
  root.GetOrAddChild("loops").GetOrAddChild("hum")->SetBool("loop", true);
  // The sound is found in two steps: the weapon's fx names an entry under weapon_fx, and that
  // entry's fireloop gives the path of the sound.
  root.GetOrAddChild("game").GetOrAddChild("weapon_fx").GetOrAddChild("looping")->SetString("fireloop", "/loops.hum");
  CDBURL fx("fx");
  CDBNode::SetStringByURL(Def("/game.weapon2h.rifle"), fx, "looping");
  Set("/game.weapon2h.rifle", "fire_rate", 4.0f);
  TSmartPtr<CGameWeapon> rifle = Owned("/game.weapon2h.rifle", Creature());
  EXPECT_TRUE(rifle->Fire());
  EXPECT_NE(rifle->m_FireLoopSound.GetSource(), nullptr);
  // Four shots a second make a period of 0.25 s. The extra thirtieth keeps the loop sounding until
  // the next shot of a held trigger can renew it, even if that comes a frame late.
  EXPECT_FLOAT_EQ(rifle->m_FireLoopSound.GetTimeLeft(), 0.25f + 1.0f / 30.0f);
  // The fixture keeps the weapon alive beyond this function while the sound manager is a local, so
  // the handles must let go of their sources before the manager is destroyed.
  for (CSoundHandle* handle : {&rifle->m_FireLoopSound, &rifle->m_WindupSound, &rifle->m_ReloadSound}) handle->Reset();
  m_App.SetSoundManager(nullptr);
}

TEST_F(WeaponFiringTest, AnIdleSoundIsLeftUnreadUntilTheWeaponPlaysItAgain) {
  // The weapon updates only the handles whose bit is set: right as long as
  // every handle without its bit is idle (its update would change nothing).
  // Seeded rounds of shots, reloads and windups, held and holstered, with
  // steps forward, of nothing and back, check it after every tick.
  CSoundManager sounds;
  m_App.SetSoundManager(&sounds);
  CDBNodePtr root = m_App.GetDBManager()->GetRoot();
  CDBNodePtr loops = root.GetOrAddChild("loops");
  for (const char* name : {"hum", "whirr", "clack"}) loops.GetOrAddChild(name)->SetBool("loop", true);
  CDBNodePtr fx = root.GetOrAddChild("game").GetOrAddChild("weapon_fx").GetOrAddChild("all_held");
  fx->SetString("fireloop", "/loops.hum");
  fx->SetString("windup_snd", "/loops.whirr");
  fx->SetString("reload", "/loops.clack");
  CDBNode::SetStringByURL(Def("/game.weapon2h.rifle"), CDBURL("fx"), "all_held");
  Set("/game.weapon2h.rifle", "fire_rate", 4.0f);
  Set("/game.weapon2h.rifle", "windup", 0.3f);
  TSmartPtr<CGameWeapon> rifle = Owned("/game.weapon2h.rifle", Creature());
  CSoundHandle* const handles[] = {&rifle->m_ReloadSound, &rifle->m_WindupSound, &rifle->m_FireLoopSound};
  const u8 bits[] = {CGameWeapon::kSoundReload, CGameWeapon::kSoundWindup, CGameWeapon::kSoundFireLoop};
  // The sources exist as soon as the weapon is made. Without them a handle could be idle for want
  // of a sound, and the check below would prove nothing.
  for (CSoundHandle* handle : handles) ASSERT_NE(handle->GetSource(), nullptr);

  u32 seed = 0x7EC4u;
  auto next = [&seed](u32 range) {
    // A linear congruential generator that relies on u32 wrapping. Its lowest bits repeat after a
    // few draws, so the shift drops them before the remainder is taken. The fixed seed makes each
    // run identical; adding or reordering draws changes the whole sequence and the counts at the
    // end.
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % range;
  };
  const float kSteps[] = {0.05f, 0.1f, 0.2f, 0.0f, -0.02f};
  u32 unticked[3] = {};
  u32 playing[3] = {};
  for (int round = 0; round < 400; ++round) {
    switch (next(4)) {
      case 0:
        rifle->PullTrigger();
        rifle->Fire();
        break;
      case 1:
        // An empty magazine gives the reload something to fill.
        rifle->m_iMagazine = 0;
        rifle->Reload();
        break;
      case 2:
        rifle->PullTrigger();
        break;
      default:
        break;
    }
    const float step = kSteps[next(5)];
    if (next(4) == 0) {
      rifle->TickHolstered(step);
    } else {
      rifle->TickHeld(step);
    }
    for (u32 i = 0; i < 3; ++i) {
      // A clear bit means that this tick left the handle alone, which is only right if it is idle.
      // Handles that were ticked and still play are counted apart, to show that the other case
      // occurs too.
      if (!(rifle->m_uSoundsTicked & bits[i])) {
        ++unticked[i];
        ASSERT_TRUE(handles[i]->IsIdle()) << round << " " << i;
      } else if (!handles[i]->IsIdle()) {
        ++playing[i];
      }
    }
  }
  for (u32 i = 0; i < 3; ++i) {
    // Guards against an empty pass: in the 400 rounds each handle must have been left out, and
    // have been playing, more than 20 times.
    EXPECT_GT(unticked[i], 20u) << i;
    EXPECT_GT(playing[i], 20u) << i;
  }
  for (CSoundHandle* handle : handles) handle->Reset();
  m_App.SetSoundManager(nullptr);
}

TEST_F(WeaponFiringTest, ThePlayersMagazineStopsAtEmptyACreaturesFiresOn) {
  // Held for 10 s at 10 shots a second: the player's pistol stops at empty
  // and waits for its reload; a creature's fires on below zero, its rounds
  // never ending. A reload fills either, also one that takes no time.
  const struct {
    bool m_bPlayer;
    float m_fReload;
    u32 m_uiShots;
    i32 m_iLeft;
  } kCases[] = {{true, 1.0f, 12, 0}, {false, 1.0f, 100, -88}, {true, 0.0f, 12, 0}, {false, 0.0f, 100, -88}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << (c.m_bPlayer ? "player" : "creature") << ", reload " << c.m_fReload);
    Set("/game.weapon1h.pistol", "reload_dur", c.m_fReload);
    Set("/game.weapon1h.pistol", "fire_rate", 10.0f);
    TSmartPtr<CGameWeapon> pistol = Owned("/game.weapon1h.pistol", c.m_bPlayer ? Player() : Creature());
    u32 shots = 0;
    for (int frame = 0; frame < 300; ++frame) {
      pistol->PullTrigger();
      if (pistol->Fire()) ++shots;
      if (c.m_bPlayer) {
        ASSERT_GE(pistol->GetMagazineAmmo(), 0) << frame;
      }
      pistol->TickHeld(1.0f / 30.0f);
    }
    EXPECT_EQ(shots, c.m_uiShots);
    EXPECT_EQ(pistol->GetMagazineAmmo(), c.m_iLeft);
    EXPECT_EQ(pistol->CanFire(), !c.m_bPlayer);
    pistol->Reload();
    // 40 frames are 1.33 s, enough for the reload of 1 s to finish.
    for (int frame = 0; frame < 40; ++frame) {
      // The player's is empty until the reload is done.
      if (c.m_bPlayer && pistol->GetReloadTime() > 0.0f) {
        EXPECT_FALSE(pistol->CanFire()) << frame;
      }
      pistol->TickHeld(1.0f / 30.0f);
    }
    EXPECT_EQ(pistol->GetMagazineAmmo(), 12);
    EXPECT_TRUE(pistol->CanFire());
    EXPECT_EQ(pistol->GetAmmo(), c.m_bPlayer ? 108 : CGameWeapon::kEndlessAmmo);
  }
}

TEST_F(WeaponFiringTest, ACreaturesWeaponFiresOnBelowZeroRounds) {
  TSmartPtr<CGameWeapon> pistol = Owned("/game.weapon1h.pistol", Creature());
  pistol->m_iMagazine = 0;
  pistol->m_iAmmo = 0;
  for (i32 shot = 1; shot <= 2; ++shot) {
    // No time is ticked between the two shots, so the cooldown is cleared by hand.
    pistol->m_fFireCooldown = 0;
    ASSERT_TRUE(pistol->Fire());
    EXPECT_EQ(pistol->m_iMagazine, -shot);
    EXPECT_EQ(pistol->m_iAmmo, -shot);
  }
  // Both counters stand at -2, yet GetAmmo answers with the endless constant, so callers do not
  // see the negative count.
  EXPECT_EQ(pistol->GetAmmo(), CGameWeapon::kEndlessAmmo);
}

TEST_F(WeaponFiringTest, AMeleeStrikeCentresAheadOfTheOwner) {
  CSetupCharacter& creature = Creature();
  // Fixes the radius so that the expected numbers do not hang on the creature's definition: at 0.5
  // the strike lies 0.475 along the owner's forward and 1.15 above its position.
  creature.GetMotion().m_fColRadius = 0.5f;
  TSmartPtr<CGameWeapon> baton = Owned("/game.weapon2h.baton", creature);
  const Vec3 p = creature.GetPosition();
  const Vec3 f = creature.GetForward();
  const Vec3 centre = baton->GetStrikeCentre();
  EXPECT_NEAR(centre.x, p.x + f.x * 0.475f, 1e-5f);
  EXPECT_NEAR(centre.y, p.y + f.y * 0.475f + 1.15f, 1e-5f);
  EXPECT_NEAR(centre.z, p.z + f.z * 0.475f, 1e-5f);
}

TEST_F(WeaponFiringTest, AChargeCarriesTheOwnerThenHoldsItStill) {
  const char* kPath = "/game.weapon2h.baton";
  Set(kPath, "melee_radius", 1.0f);
  Set(kPath, "melee_charge_vel", 6.0f);
  Set(kPath, "melee_charge_dur", 0.5f);
  CSetupCharacter& creature = Creature();
  TSmartPtr<CGameWeapon> baton = Owned(kPath, creature);
  EXPECT_FALSE(baton->Fire());  // a swing makes no projectiles
  // The timer covers both phases, 0.5 s of charge and 1.2 s of standing still.
  EXPECT_FLOAT_EQ(baton->m_fMeleeChargeTimer, 1.7f);
  const Vec3 f = creature.GetForward();
  EXPECT_NEAR(creature.GetVelocity().x, f.x * 6, 1e-5f);
  EXPECT_NEAR(creature.GetVelocity().z, f.z * 6, 1e-5f);
  CGamePuppet& puppet = *creature.GetPuppet();
  float elapsed = 0;
  while (baton->IsMeleeCharging()) {
    baton->TickHeld(0.1f);
    elapsed += 0.1f;
    // The phase is read from the weapon's own timer and not from elapsed: after five steps of 0.1
    // the timer is at about 1.2, and two separately rounded sums could disagree on which side it
    // falls.
    const bool holding = baton->m_fMeleeChargeTimer <= 1.2f;
    EXPECT_TRUE(puppet.m_bCharging);
    EXPECT_EQ(puppet.m_fCharge, holding ? 1.0f : 0.75f) << elapsed;
    EXPECT_EQ(creature.GetVelocity().Length() > 0, !holding) << elapsed;
  }
  // Rounding may leave a sliver on the timer after 17 steps, so one more step is allowed.
  EXPECT_NEAR(elapsed, 1.7f, 0.11f);
}

TEST_F(WeaponFiringTest, TheWindupPoseRisesAfterSeventeenThirtieths) {
  const char* kPath = "/game.weapon2h.baton";
  Set(kPath, "melee_radius", 1.0f);
  Set(kPath, "windup", 1.0f);
  CSetupCharacter& creature = Creature();
  TSmartPtr<CGameWeapon> baton = Owned(kPath, creature);
  const struct {
    float remaining, pose;
  } kCases[] = {{1.0f, 0}, {0.9f, 0.25f}, {0.44f, 0.25f}, {0.42f, 0.5f}, {0.05f, 0.5f}, {0.0f, 0}};
  for (const auto& c : kCases) {
    baton->m_fWindupRemaining = c.remaining;
    // A step of 0 leaves the remaining time as set, so the pose depends on that value alone.
    baton->UpdateMelee(0.0f);
    EXPECT_EQ(creature.GetPuppet()->m_fCharge, c.pose) << c.remaining;
  }
}

}  // namespace
}  // namespace vost::test
