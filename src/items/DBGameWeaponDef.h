#pragma once

// CDBGameWeaponDef ("game_weapon_def", "dbWP"): the definition of a
// firearm, melee weapon, flamethrower or grenade, an equipment definition
// (CDBGameEquipmentDef) whose world object is a "game_weapon". The
// definitions are the children of "/game.weapon1h", "/game.weapon2h" and
// "/game.grenade". So far its kind: the purchases tell a weapon from other
// equipment by it.
//
// Database nodes: same ownership and thread rules as CDBNode (main thread).

#include "foundation/ClassRecord.h"
#include "items/DBGameEquipmentDef.h"

namespace vost {

class CDBManager;

class CDBGameWeaponDef : public CDBGameEquipmentDef {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// The equipment's parameters, with "type" "game_weapon".
  CDBGameWeaponDef();
  TSmartPtr<CDBNode> Allocate() const override;

  /// Hands the record to `database`'s registry.
  static void Register(CDBManager& database);
};

}  // namespace vost
