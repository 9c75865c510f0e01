#pragma once

// CGameMedStation ("game_objmed", "gmMS"): a station of a level that
// heals whoever opens it ("health_restore", a fraction of the maximum) and
// restores shield points ("shield_restore"), then stays open for its
// "cooldown" once the open clip has ended and closes by itself. The
// open/close behaviour is CGameStation's.
//
// Holds nothing beyond its station. Main thread only.

#include "objects/GameStation.h"

namespace vost {

class CDBManager;

class CGameMedStation : public CGameStation {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  CGameMedStation();
  ~CGameMedStation() override;

  /// Enters the class record in the database's "worldobject" registry.
  static void Register(CDBManager& database);

  /// The station's set-up, then "cooldown" and the restore amounts.
  bool InitFromDef() override;
  /// Asks to open; with a user, heals, restores shield and starts the
  /// countdown.
  void Open(CGameCharacter* user) override;

  float m_fHealthRestore = 0.0f;
  float m_fShieldRestore = 0.0f;
};

}  // namespace vost
