#pragma once

// CGameWeapon ("game_weapon", "gmWP"): the world object of a weapon a
// character carries, equipment whose figures come from its
// CDBGameWeaponDef. So far what its carrier needs: the definition link,
// whether the owner holds it (SetActive), the ammunition and magazine with
// refills, the reload timer, the upgrade value and the heat. Firing, the
// per-frame ticks, lights, sounds and drawing come with the weapon's own
// work.
//
// Made by the world from a definition; its owner (the item's weak owner)
// drives it. Main thread only.

#include "foundation/ClassRecord.h"
#include "foundation/Types.h"
#include "items/GameEquipment.h"

namespace vost {

class CDBGameWeaponDef;
class CDBManager;

class CGameWeapon : public CGameEquipment {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// What GetAmmo answers for the weapons of anybody but the local player.
  static constexpr i32 kEndlessAmmo = 5000;
  /// Upgrade levels run 0 to 10; a weapon above 9 takes no more.
  static constexpr i32 kMaxUpgradeLevel = 9;

  CGameWeapon() = default;
  ~CGameWeapon() override;

  /// Enters the class record in the database's "worldobject" registry.
  static void Register(CDBManager& database);

  /// The item's set-up, then the definition link; a full magazine and
  /// "ammo_max" rounds; the upgrade value the active profile stores for the
  /// definition's name. False without a weapon definition.
  bool InitFromDef() override;

  CDBGameWeaponDef* GetWeaponDef() const { return m_pWeaponDef; }
  /// Held (true) or put away (false) by its owner.
  void SetActive(bool active) { m_bActive = active; }
  bool IsHeld() const { return m_bActive; }
  /// The rounds carried, magazine included, for the local player's weapons;
  /// kEndlessAmmo for everybody else's.
  i32 GetAmmo() const;
  i32 GetMagazineAmmo() const { return m_iMagazine; }
  float GetReloadTime() const { return m_fReloadTime; }
  /// Refills: all of "ammo_max" when `full`, else "ammo_pu" times `factor`
  /// (at least 1), never beyond "ammo_max". The rounds gained (0 when the
  /// weapon was full); a full refill also fills the magazine.
  i32 AddAmmo(bool full, float factor);
  /// With more rounds than the magazine holds: the reload timer starts at
  /// "reload_dur", and a grenade fills its hand at once.
  void Reload();
  /// One upgrade pickup: the value grows by "upgrade_scale" / (value + 1).
  /// False, changing nothing, above level 9.
  bool AddUpgrade();
  float GetUpgradeValue() const { return m_fUpgradeValue; }
  static bool IsUpgradeLevelMaxed(i32 level) { return level > kMaxUpgradeLevel; }
  float GetHeat() const { return m_fHeat; }
  void ResetHeat() { m_fHeat = 0.0f; }

  /// The owner holds the trigger this frame: held for 0.5 s, and a fresh
  /// press when it had been released.
  void PullTrigger();
  /// An owner, no overheat and the fire cooldown run out.
  bool CanFire() const;
  /// One shot: false when it cannot fire; else the cooldown restarts (a
  /// fresh press or a pause longer than the period) or runs on by one
  /// period of "fire_rate", and one round leaves the magazine.
  bool Fire();
  bool IsAutomatic() const;
  float GetFireCooldown() const { return m_fFireCooldown; }

  // --- Fields, in their order ---------------------------------------------------------

  CDBGameWeaponDef* m_pWeaponDef = nullptr;
  float m_fReloadTime = 0.0f;
  i32 m_iAmmo = 0;
  i32 m_iMagazine = 0;
  float m_fUpgradeValue = 0.0f;
  float m_fHeat = 0.0f;
  bool m_bActive = false;
  float m_fTriggerHold = 0.0f;
  bool m_bFreshPress = false;
  /// Time until the next shot may leave; runs below 0 while held.
  float m_fFireCooldown = 0.0f;
  float m_fOverheatTimer = 0.0f;
};

}  // namespace vost
