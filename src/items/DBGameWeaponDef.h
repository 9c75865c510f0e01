#pragma once

// CDBGameWeaponDef ("game_weapon_def", "dbWP"): the definition of a
// firearm, melee weapon, flamethrower or grenade, an equipment definition
// (CDBGameEquipmentDef) whose world object is a "game_weapon". The
// definitions are the children of "/game.weapon1h", "/game.weapon2h" and
// "/game.grenade". So far its kind, the look-up by name and the handling
// keys a carrier reads: how it is held ("anim_class", "weight_factor"),
// its magazine, ammunition and reload, whether it is thrown, and its
// upgrade step.
//
// Database nodes: same ownership and thread rules as CDBNode (main thread).

#include "foundation/ClassRecord.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "items/DBGameEquipmentDef.h"

namespace vost {

class CDBManager;

class CDBGameWeaponDef : public CDBGameEquipmentDef {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// The equipment's parameters, with "type" "game_weapon", then
  /// "anim_class", "magazine" (0), "ammo_max" (120), "ammo_pu" (12),
  /// "reload_dur" (0), "weight_factor" (0), "grenade" (false) and
  /// "upgrade_scale" (1).
  CDBGameWeaponDef();
  TSmartPtr<CDBNode> Allocate() const override;
  /// Hands the record to `database`'s registry.
  static void Register(CDBManager& database);

  /// The weapon definition the text names: an absolute URL from the
  /// database root, else the first of "game.weapon1h", "game.weapon2h" and
  /// "game.grenade" below "game" that resolves it. Null for anything that is
  /// not a weapon definition, or without a database.
  static CDBGameWeaponDef* Find(const String& name);

  String m_sAnimClass;
  i32 m_iMagazine = 0;
  i32 m_iAmmoMax = 120;
  i32 m_iAmmoPickup = 12;
  float m_fReloadDuration = 0.0f;
  float m_fWeightFactor = 0.0f;
  bool m_bGrenade = false;
  float m_fUpgradeScale = 1.0f;
};

}  // namespace vost
