#pragma once

// CDBGameWeaponDef ("game_weapon_def", "dbWP"): the definition of a
// firearm, melee weapon, flamethrower or grenade, an equipment definition
// (CDBGameEquipmentDef) whose world object is a "game_weapon". The
// definitions are the children of "/game.weapon1h", "/game.weapon2h" and
// "/game.grenade". It holds the weapon's handling, damage, melee, heat and
// upgrade figures and the flashlight it lends the player, and a link ("fx")
// to a shared effect set under "/game.weapon_fx" with its sounds, muzzle and
// windup visuals, per-surface hit effects and projectile look.
//
// The effect set is read on demand (ReadFX) once per definition: from then
// on its members stay as read, also when the set's nodes change. A missing
// set is looked for again at the next call. The grenade hints (blast radius,
// damage and damage type shown by the HUD) come from the "fx_detonate"
// effect at the same time.
//
// Upgrades: a weapon's upgrade value v gives the level fraction
// L = trunc(v) / 10 and the factor k = 1 + "upgrade_effect" * L, which
// scales damage ("upgrade_type" 0), rate of fire and heat per shot (1) or
// heat per shot, overheat and cooling durations (2).
//
// The five stat ranges the menus scale their bars by are process-wide and
// only ever widen (UpdateStatRanges).
//
// Database nodes: same ownership and thread rules as CDBNode (main thread).

#include "database/DBNodePtr.h"
#include "foundation/Array.h"
#include "foundation/ClassRecord.h"
#include "foundation/Color.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "items/DBGameEquipmentDef.h"

namespace vost {

class CDBManager;

class CDBGameWeaponDef : public CDBGameEquipmentDef {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// What "upgrade_type" improves.
  enum EUpgradeType : i32 { kUpgradeDamage = 0, kUpgradeFireRate = 1, kUpgradeHeat = 2 };
  /// The hit effects, in the order GetHitFX's table names them.
  enum EHitFx : u32 {
    kHitDefault,
    kHitDirt,
    kHitMetal,
    kHitStone,
    kHitFlesh,
    kHitGorran,
    kHitWood,
    kHitWater,
    kHitFxCount
  };
  /// The damage type grenade hints name when no detonation effect says.
  static constexpr i32 kDefaultHintDamageType = 5;

  /// The equipment's parameters, with "type" "game_weapon", then the
  /// weapon's keys in their stored order with their defaults.
  CDBGameWeaponDef();
  TSmartPtr<CDBNode> Allocate() const override;
  /// Hands the record to `database`'s registry.
  static void Register(CDBManager& database);

  /// The weapon definition the text names in `database`: an absolute URL
  /// from the database root, else the first of "game.weapon1h",
  /// "game.weapon2h" and "game.grenade" below "game" that resolves it. Null
  /// for anything that is not a weapon definition, or without a database.
  static CDBGameWeaponDef* Find(CDBManager* database, const String& name);
  /// Appends the list's weapon definitions in child order.
  static void CollectDefs(TArray<CDBGameWeaponDef*>& out, const CDBNodePtr& list);
  /// The player's weapons, which the loadout lists: every weapon
  /// definition of "/game.weapon1h", then of "/game.weapon2h", each list in
  /// child order, in `database`.
  static TArray<CDBGameWeaponDef*> GetLoadoutWeapons(CDBManager* database);

  /// Reads the effect set's members unless a set was read already.
  void ReadFX();
  /// The hit effect for a surface code: 1 wood, 2 metal, 3 stone, 4 water,
  /// 77 flesh, 88 Gorran, anything else dirt.
  CDBNodePtr GetHitFX(u32 surface);
  /// "type_displayname", localised now.
  StringW GetTypeDisplayName() const;

  // --- IDBGameDef ----------------------------------------------------------------------

  /// The scene resource at "mesh"; not counted for the caller.
  CSGObject* GetMesh() override;
  /// DrawMesh.
  void DrawAt(const Matrix43& transform, CSGCuller* culler, CSGCullContext* context) override {
    DrawMesh(transform, culler, context);
  }
  /// The mesh takes `transform` as it is, animates and is culled with the
  /// context, or a default one (colours 1, the colour-pass flags) without.
  /// Nothing without a mesh or a culler.
  void DrawMesh(const Matrix43& transform, CSGCuller* culler, CSGCullContext* context);

  /// The most rounds "ammo_max" gives: the largest count a float holds
  /// exactly, since refills reckon in floats.
  static constexpr i32 kMaxAmmo = 1 << 24;
  /// "ammo_max" held to 0..kMaxAmmo (ContentRange.h).
  i32 GetAmmoMax() const;

  /// "ai_mindist", 1 when negative.
  float GetAIMinDist() const { return m_fAIMinDist < 0.0f ? 1.0f : m_fAIMinDist; }
  /// "ai_maxdist" when positive, else "eff_range" * 1.5 + 5.
  float GetAIMaxDist() const { return m_fAIMaxDist > 0.0f ? m_fAIMaxDist : m_fEffRange * 1.5f + 5.0f; }

  // --- Upgrade-scaled figures, for a level fraction L ----------------------------------

  /// L of an upgrade value: its whole part over ten.
  static float GetUpgradeLevel(float value);
  /// 1 + "upgrade_effect" * L.
  float GetUpgradeFactor(float level) const { return 1.0f + m_fUpgradeEffect * level; }
  /// The factor for damage upgrades, else 1.
  float GetUpgradeDamageFactor(float level) const;
  /// "fire_rate", scaled for fire-rate upgrades.
  float GetUIFireRate(float level) const;
  /// "ui_damage" * "fire_rate", scaled for damage and fire-rate upgrades.
  float GetUIDamageRate(float level) const;
  /// Heat per projectile, divided by the factor for fire-rate and heat
  /// upgrades.
  float GetHeatPerShot(float level) const;
  /// "overheat_duration" and "heat_cooling_duration", divided by the factor
  /// for heat upgrades.
  float GetOverheatDuration(float level) const;
  float GetCoolingDuration(float level) const;
  /// Seconds of continuous fire from cold to overheated; the largest finite
  /// float when the weapon cools at least as fast as it heats.
  float GetTimeToOverheat(float level) const;
  /// The damage rate over 100 plus the time to overheat.
  float GetUIScore(float level) const { return GetUIDamageRate(level) * 0.01f + GetTimeToOverheat(level); }
  /// 50 * heat per second of fire + overheat duration + cooling duration.
  float GetHeatScore(float level) const;

  // --- Stat ranges ----------------------------------------------------------------------

  /// Widens the five ranges by every weapon definition of the list.
  static void UpdateStatRanges(const CDBNodePtr& list);
  /// The five ranges back to their start (tests measure bars against
  /// ranges of their own lists).
  static void ResetStatRanges();
  static float GetHighestDamageRate() { return ms_fHighestDamageRate; }
  static float GetHighestFireRate() { return ms_fHighestFireRate; }
  static float GetHighestHeatScore() { return ms_fHighestHeatScore; }
  static float GetLowestHeatScore() { return ms_fLowestHeatScore; }
  static float GetHighestTimeToOverheat() { return ms_fHighestTimeToOverheat; }

  // --- Keys, in their stored order ------------------------------------------------------

  String m_sAnimClass;
  String m_sFx;
  i32 m_iNoise = 0;
  String m_sWeaponType;
  String m_sTypeDisplayName;
  i32 m_iMagazine = 0;
  i32 m_iAmmoMax = 120;
  i32 m_iAmmoPickup = 12;
  i32 m_iFireCount = 0;
  float m_fFireRate = 0.0f;
  float m_fWindup = 0.0f;
  float m_fAttackDelay = 0.0f;
  float m_fReloadDuration = 0.0f;
  float m_fWeightFactor = 0.0f;
  bool m_bAutomatic = false;
  bool m_bGrenade = false;
  bool m_bVisibleProjectile = true;
  bool m_bShowLaserSight = true;
  bool m_bPiercingProjectiles = false;
  bool m_bPlayRecoilAnim = true;
  bool m_bGamepadWindup = false;
  String m_sDamageType;
  float m_fDamageMin = 0.0f;
  float m_fUIDamage = 0.0f;
  float m_fDamageCrit = 0.0f;
  float m_fDamageAmbush = 2.0f;
  float m_fShieldPierce = 0.0f;
  float m_fEffRange = 0.0f;
  float m_fBulletSpread = 0.0f;
  float m_fAIMinDist = -1.0f;
  float m_fAIMaxDist = -1.0f;
  float m_fSniperScope = 0.0f;
  float m_fAfflictionDuration = 0.0f;
  i32 m_iAffliction = 0;
  float m_fMeleeRadius = 0.0f;
  float m_fMeleeChargeVel = 0.0f;
  float m_fMeleeChargeDur = 0.0f;
  float m_fHeatPerShot = 0.0f;
  float m_fOverheatDuration = 0.0f;
  float m_fHeatCoolingDuration = 0.0f;
  i32 m_iUpgradeType = kUpgradeDamage;
  float m_fUpgradeEffect = 0.3f;
  float m_fUpgradeScale = 1.0f;
  float m_fSlowdownAmount = 0.0f;
  float m_fSlowdownDuration = 0.0f;
  String m_sFlashlightTexture;
  float m_fFlashlightPitch = 0.0f;
  float m_fFlashlightFov = 90.0f;
  float m_fFlashlightPower = 1.0f;
  Color4 m_FlashlightColor{1, 1, 1, 1};

  // --- From the effect set (ReadFX) -----------------------------------------------------

  float m_fRumble = 0.0f;
  float m_fMuzzleLightRadius = 4.0f;
  Color4 m_MuzzleLightColor{1, 1, 1, 1};
  Color4 m_WindupColor{1, 1, 1, 1};
  float m_fWindupRadius = 0.0f;
  CDBNodePtr m_OverheatFx;
  CDBNodePtr m_ProjectileMesh;
  float m_fProjectileThickness = 0.0f;
  float m_fProjectileStretch = 0.0f;
  float m_fProjectileSpeed = 0.0f;
  float m_fProjectileGlow = 0.0f;
  float m_fProjectileLinger = 0.0f;
  Color4 m_ProjectileColor{1, 1, 1, 1};
  Color4 m_ProjectileColor2{1, 1, 1, 1};
  /// Null until a set is read.
  CDBNodePtr m_FxSet;
  CDBNodePtr m_FireSound;
  CDBNodePtr m_ReloadSound;
  CDBNodePtr m_ReloadEndSound;
  CDBNodePtr m_WindupSound;
  CDBNodePtr m_ClickSound;
  CDBNodePtr m_FireLoopSound;
  CDBNodePtr m_FireLoopEndSound;
  CDBNodePtr m_aHitFx[kHitFxCount];
  CDBNodePtr m_DetonateFx;
  CDBNodePtr m_StickyFx;
  float m_fHintRadius = 0.0f;
  float m_fHintDamage = 0.0f;
  i32 m_iHintDamageType = kDefaultHintDamageType;
  i32 m_iStickyHintDamageType = 0;

 private:
  void ReadHits();
  void ReadMuzzleAndProjectile();
  /// The hint values from "fx_sticky" and "fx_detonate".
  void ReadHints();

  static float ms_fHighestDamageRate;
  static float ms_fHighestFireRate;
  static float ms_fHighestHeatScore;
  static float ms_fLowestHeatScore;
  static float ms_fHighestTimeToOverheat;

  mutable bool m_bAmmoMaxReported = false;
};

}  // namespace vost
