#pragma once

// CGameLootChest ("game_objloot", "gmLC"): a chest of a level that a
// character opens once: opening it with a user runs the chest's own
// "OnInteract_<name>" flow script, which gives its contents. It has no
// countdown and stays open until a script or the touch release closes it.
// The open/close behaviour is CGameStation's.
//
// Holds nothing beyond its station. Main thread only.

#include "objects/GameStation.h"

namespace vost {

class CDBManager;

class CGameLootChest : public CGameStation {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  CGameLootChest();
  ~CGameLootChest() override;

  /// Enters the class record in the database's "worldobject" registry.
  static void Register(CDBManager& database);

  /// Asks to open; with a user, starts the "OnInteract_" script.
  void Open(CGameCharacter* user) override;
};

}  // namespace vost
