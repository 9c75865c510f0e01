#pragma once

// CGameEquipment ("game_equip", "gmEQ"): an item a character wears or
// holds, whose mesh follows a node of its owner's model; the base of
// weapons. So far its kind: the carried lists tell equipment and weapons
// from plain items by it; following the owner's attachment node comes with
// the equipment's own work.
//
// Same ownership and thread rules as CGameItem (main thread).

#include "foundation/ClassRecord.h"
#include "items/GameItem.h"

namespace vost {

class CDBManager;

class CGameEquipment : public CGameItem {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  CGameEquipment() = default;
  ~CGameEquipment() override;

  /// Enters the class record in the database's "worldobject" registry.
  static void Register(CDBManager& database);
};

}  // namespace vost
