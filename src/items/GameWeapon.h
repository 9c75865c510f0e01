#pragma once

// CGameWeapon ("game_weapon", "gmWP"): the world object of a weapon a
// character carries (a firearm, a melee weapon, the flamethrower or a stack
// of grenades), equipment whose figures come from its CDBGameWeaponDef. It
// keeps what changes while the weapon is used: ammunition and magazine,
// reload, windup, fire cooldown, heat and overheat, the upgrade value, the
// muzzle and windup lights, emitters and held sounds, and its shot noise.
//
// The owner (the item's weak owner, a CGameCharacter) drives it every frame:
// TickHeld for its current weapon, TickHolstered for the others. Only the
// local player's weapons count their rounds; everybody else's answer
// kEndlessAmmo. Upgrades use the definition's level fraction L and factor k.
//
// Counts its lights, emitters and flashlight texture; the overheat effect
// is weak; the noise source leaves its list with the weapon. Main thread
// only.

#include "characters/Noise.h"
#include "foundation/Array.h"
#include "foundation/ClassRecord.h"
#include "foundation/RefObject.h"
#include "foundation/Types.h"
#include "foundation/WeakPtr.h"
#include "items/GameEquipment.h"
#include "sound/SoundHandle.h"

namespace vost {

class CDBGameFX;
class CDBGameLight;
class CDBGameWeaponDef;
class CDBManager;
class CGameCharacter;
class CGameProjectile;
class CGameWorld;
class CParticleEmitterInstance;
struct CSGSpatialBlock;
class CTexture;

class CGameWeapon : public CGameEquipment {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// What GetAmmo answers for the weapons of anybody but the local player.
  static constexpr i32 kEndlessAmmo = 5000;
  /// Upgrade levels run 0 to 10; a weapon above 9 takes no more.
  static constexpr i32 kMaxUpgradeLevel = 9;
  /// The scene layers characters draw on.
  static constexpr u32 kLayerMask = 0x1000007;
  /// Seconds the muzzle flash and light last after a shot.
  static constexpr float kFlashTime = 0.08f;
  /// Seconds a trigger pull counts as held.
  static constexpr float kTriggerHold = 0.5f;
  /// Seconds between empty clicks.
  static constexpr float kClickCooldown = 1.0f;
  /// The held sounds' fade.
  static constexpr float kSoundFade = 0.1f;
  /// The flashlight's power outside a shot's flash, as a share of
  /// "flashlight_power".
  static constexpr float kFlashlightDim = 0.8f;
  /// Noise: kind, duration, decay factor and rate of a shot.
  static constexpr u32 kNoiseKind = 1;
  static constexpr float kNoiseDuration = 0.5f;
  static constexpr float kNoiseDecayFactor = 2.0f;
  static constexpr float kNoiseDecayRate = 0.1f;
  /// The banner kinds of a new upgrade level and of the last level.
  static constexpr i32 kBannerUpgrade = 1;
  static constexpr i32 kBannerMaxed = 2;
  /// The pickups of weapon upgrades the profile must have seen before a new
  /// level is announced.
  static constexpr i32 kAnnouncePickups = 2;

  CGameWeapon();
  /// Takes the mesh out of its parent group; releases everything held.
  ~CGameWeapon() override;

  /// Enters the class record in the database's "worldobject" registry.
  static void Register(CDBManager& database);

  /// The equipment's set-up, then the weapon's: effect set, emitters,
  /// sounds, class, noise, muzzle and flash nodes, full magazine and
  /// "ammo_max" rounds, the stored upgrade value and the flashlight texture;
  /// a grenade hides its mesh. False without a weapon definition.
  bool InitFromDef() override;
  /// While it lies in the world: the item's update; the click cooldown runs
  /// down and the fire cooldown is 0.
  void Update(float dt) override;
  /// The current weapon's frame: heat, windup, timers, reload, emitters,
  /// sounds and lights; nothing without an owner.
  void TickHeld(float dt) override;
  /// A carried weapon's frame while another is current: heat and cooldown
  /// run on, windup and trigger reset; only a melee weapon's reload runs.
  virtual void TickHolstered(float dt);
  /// The held weapon's drawing: not while the owner's puppet hides it, nor
  /// an empty grenade hand of the local player; the flash node shows only
  /// during a flash outside the shadow pass; the instance block glows with
  /// the windup.
  void CullHeld(CSGCamera* camera, CSGCullContext* context) override;
  /// The equipment's SetOwner; the noise comes from the owner (or the weapon
  /// without one); fire cooldown and recoil 0.
  void SetOwner(CWorldObject* owner) override;
  /// The equipment's FollowOwner; the emitters are placed again at the next
  /// held tick.
  void FollowOwner() override;

  CDBGameWeaponDef* GetWeaponDef() const { return m_pWeaponDef; }
  CGameCharacter* GetOwnerCharacter() const;
  /// Held (true) or put away (false) by its owner. Held by the local player,
  /// it hands the world's lamp its flashlight: texture, field of view and
  /// pitch, power and colour. Put away releases the muzzle and windup lights.
  void SetActive(bool active);
  bool IsHeld() const { return m_bActive; }
  /// The rounds carried, magazine included, for the local player's weapons;
  /// kEndlessAmmo for everybody else's.
  i32 GetAmmo() const;
  i32 GetMagazineAmmo() const { return m_iMagazine; }
  /// A weapon with a magazine that holds no round: the player's cannot fire
  /// until it is reloaded. Melee weapons have no magazine.
  bool IsMagazineEmpty() const;
  /// An empty magazine and nothing left to load into it.
  bool IsOutOfRounds() const { return IsMagazineEmpty() && GetAmmo() <= 0; }
  float GetReloadTime() const { return m_fReloadTime; }
  /// Refills: all of "ammo_max" when `full`, else "ammo_pu" times `factor`
  /// (at least 1), never beyond "ammo_max". The rounds gained (0 when the
  /// weapon was full); a full refill also fills the magazine.
  i32 AddAmmo(bool full, float factor);
  /// With more rounds than the magazine holds: the reload timer starts at
  /// "reload_dur", and a grenade fills its hand at once and shows, as does
  /// a weapon whose reload takes no time. Else an empty click, at most once
  /// a second (silent with a dead owner).
  void Reload();
  /// One upgrade pickup: the value grows by "upgrade_scale" / (value + 1);
  /// a new whole level may be announced. False, changing nothing, above
  /// level 9.
  bool AddUpgrade();
  float GetUpgradeValue() const { return m_fUpgradeValue; }
  /// L: the upgrade value's whole part over ten.
  float GetUpgradeLevel() const;
  static bool IsUpgradeLevelMaxed(i32 level) { return level > kMaxUpgradeLevel; }
  float GetHeat() const { return m_fHeat; }
  void ResetHeat() { m_fHeat = 0.0f; }
  /// Overheat left over the (upgrade-scaled) overheat duration; 0 for a
  /// weapon that cannot overheat.
  float GetOverheatFraction() const;
  /// 0 to 1 while winding up; 0 without a windup, before it starts and once
  /// it is done.
  float GetWindupFraction() const;
  bool IsMeleeCharging() const;
  bool IsBusy() const { return GetWindupFraction() > 0.0f || IsMeleeCharging(); }
  /// The flashlight's power now: "flashlight_power", dimmed outside a
  /// shot's flash.
  float GetFlashlightPower() const;
  CTexture* GetFlashlightTexture() const { return m_spFlashlightTexture.Get(); }
  CNoiseSource& GetNoiseSource() { return m_NoiseSource; }
  CDBGameLight* GetMuzzleLight() const { return m_spMuzzleLight.Get(); }
  CDBGameLight* GetWindupLight() const { return m_spWindupLight.Get(); }
  CSGObject* GetMuzzleNode() const { return m_pMuzzleNode; }
  CSGObject* GetFlashNode() const { return m_pFlashNode; }

  // --- Firing (WeaponFiring.cpp) ----------------------------------------------------

  /// The owner holds the trigger this frame: held for 0.5 s, and a fresh
  /// press when it had been released.
  void PullTrigger();
  /// An owner, no overheat, the fire cooldown run out and, for the local
  /// player's weapon with a magazine, a round in it.
  bool CanFire() const;
  /// One shot: false when it cannot fire or the windup holds it. Else the
  /// noise, shake, sounds, muzzle light and flash of a shot, and the
  /// cooldown restarts (a fresh press or a pause longer than the period) or
  /// runs on by one period of "fire_rate". A melee weapon starts its swing
  /// (a charge, or one strike) and answers false; any other spends one round
  /// and arms "fire_count" projectiles, and answers true.
  bool Fire();
  /// One of the armed projectiles, set up with the shot's damage and
  /// launched from the body point `from` through the muzzle `to` along
  /// `direction`; a grenade's throw grows with the aim distance `strength`.
  /// Null once the shot is used up or while the windup holds it.
  TSmartPtr<CGameProjectile> CreateProjectile(const Vec3& from, const Vec3& to, const Vec3& direction, float strength);
  /// The heat of one projectile; at 1 the weapon overheats. None while the
  /// owner's heat boost runs.
  void ApplyShotHeat();
  /// Where a melee strike is centred: ahead of the owner by 0.95 of its
  /// collision radius, 1.15 up; the weapon's own position without owner.
  Vec3 GetStrikeCentre() const;
  /// One melee hit query around the point ahead of the owner: each object
  /// within "melee_radius" is struck once per swing.
  void MeleeStrike();
  /// The puppet's melee pose for the windup or charge, the charge's motion
  /// and its strikes.
  void UpdateMelee(float dt);
  /// The damage of one hit: "dmg_min" (upgraded for damage upgrades), times
  /// the floor's damage scale for anybody but the local player.
  float GetShotDamage() const;
  /// While winding up, the windup holds the shot back.
  bool IsWindupBlocking() const;
  bool IsAutomatic() const;
  float GetFireCooldown() const { return m_fFireCooldown; }

  // --- Fields, in their order ---------------------------------------------------------

  /// The sound handles' bits in m_uSoundsTicked.
  static constexpr u8 kSoundReload = 1u << 0;
  static constexpr u8 kSoundWindup = 1u << 1;
  static constexpr u8 kSoundFireLoop = 1u << 2;
  static constexpr u8 kAllSounds = kSoundReload | kSoundWindup | kSoundFireLoop;

  // What every held tick reads, together, after the held mesh's animator
  // and the holder: the definition, the magazine, the timers, the heat, the
  // emitters and where they are placed, and the lights it lets go.
  CDBGameWeaponDef* m_pWeaponDef = nullptr;
  i32 m_iMagazine = 0;
  u32 m_uWeaponClass = 0;
  float m_fWindupRemaining = 0.0f;
  float m_fTriggerHold = 0.0f;
  float m_fReloadTime = 0.0f;
  /// Time until the next shot may leave; runs below 0 while held.
  float m_fFireCooldown = 0.0f;
  float m_fRecoil = 0.0f;
  float m_fFlashTimer = 0.0f;
  float m_fClickCooldown = 0.0f;
  float m_fUpgradeValue = 0.0f;
  float m_fHeat = 0.0f;
  float m_fOverheatTimer = 0.0f;
  bool m_bFreshPress = true;
  /// A bit a sound handle (kSoundReload, kSoundWindup, kSoundFireLoop)
  /// whose update may change something: set when the weapon sets it up or
  /// plays it, cleared when an update leaves it idle.
  u8 m_uSoundsTicked = kAllSounds;
  /// The emitters hold the muzzle's world transform as it stands: set when
  /// PlaceEmitters copies the muzzle node's world of a still mesh, cleared
  /// by whatever may move the mesh (FollowOwner, the cull, a new owner or
  /// definition, a tick lying or holstered, SetActive).
  u8 m_bEmittersPlaced = 0;
  CSGObject* m_pMuzzleNode = nullptr;
  /// The muzzle node's block (fixed for its life), found once with it.
  const CSGSpatialBlock* m_pMuzzleSpatial = nullptr;
  TSmartPtr<CParticleEmitterInstance> m_spMuzzleEmitter;
  TSmartPtr<CParticleEmitterInstance> m_spWindupEmitter;
  TSmartPtr<CDBGameLight> m_spMuzzleLight;
  TSmartPtr<CDBGameLight> m_spWindupLight;
  i32 m_iAmmo = 0;
  float m_fMeleeChargeTimer = 0.0f;
  i32 m_iShotProjectiles = 0;
  TArray<CWorldObject*> m_apHitList;
  CSoundHandle m_ReloadSound;
  CSoundHandle m_WindupSound;
  CSoundHandle m_FireLoopSound;
  CNoiseSource m_NoiseSource;
  CSGObject* m_pFlashNode = nullptr;
  TWeakPtr<CDBGameFX> m_OverheatFx;
  TSmartPtr<CTexture> m_spFlashlightTexture;
  bool m_bActive = false;

 private:
  /// A light of the world's container without definition, kept (not
  /// transient); null without a world.
  static TSmartPtr<CDBGameLight> MakeLight(CGameWorld* world);
  /// The local player on a game controller skips the windup unless the
  /// weapon keeps it.
  bool SkipsWindup() const;
  bool IsOwnerAlive() const;
  /// Plays `sample` once at the owner.
  void PlayAtOwner(const CDBNodePtr& sample) const;
  void UpdateHeat(float dt);
  void UpdateWindup(float dt);
  void UpdateReload(float dt);
  /// The reload is done: a firearm's magazine is filled from what is left,
  /// and "reload_end" plays at a living owner.
  void CompleteReload();
  /// Each emitter takes the muzzle node's world transform, or the mesh's.
  void PlaceEmitters();
  /// Updates the handles in m_uSoundsTicked, all of them when time does not
  /// go forward (a step back gives an idle handle time).
  void UpdateSounds(float dt);
  /// A new level reached: the HUD glow, the banner and the achievement.
  void AnnounceLevel(i32 level) const;
};

}  // namespace vost
