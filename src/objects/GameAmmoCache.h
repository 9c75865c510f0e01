#pragma once

// CGameAmmoCache ("game_objammo", "gmAC"): a cabinet of a level that
// refills the ammunition of every weapon its user carries. Opening it with a
// user refills and starts its "cooldown" (5 s unless the definition says
// otherwise), which runs once the open clip has ended; then it closes by
// itself. Used while open, it closes without a refill. The open/close
// behaviour is CGameStation's.
//
// Holds nothing beyond its station. Main thread only.

#include "objects/GameStation.h"

namespace vost {

class CDBManager;

class CGameAmmoCache : public CGameStation {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  CGameAmmoCache();
  ~CGameAmmoCache() override;

  /// Enters the class record in the database's "worldobject" registry.
  static void Register(CDBManager& database);

  /// The station's set-up, then "cooldown" and the restore keys.
  bool InitFromDef() override;
  /// Close when open, else Open; always true.
  bool Interact(CGameCharacter* user) override;
  /// Asks to open; with a user, refills every weapon by its own pickup
  /// amount and starts the countdown.
  void Open(CGameCharacter* user) override;

  // --- Fields -------------------------------------------------------------------------

  /// Read from the definition; the refill does not use them.
  float m_fAmmoRestore = 0.0f;
  float m_fGrenadeRestore = 0.0f;
  bool m_bAmmoFullRestore = false;
  bool m_bGrenadeFullRestore = false;
};

}  // namespace vost
