#pragma once

// CGameMedStation ("game_objmed", "gmMS"): a station of a level that
// heals whoever opens it ("health_restore", a fraction of the maximum) and
// restores shield points ("shield_restore"), then stays open for its
// "cooldown" once the open clip has ended and closes by itself. The
// open/close behaviour is CStationState's.
//
// Owns its station state; holds nothing else. Main thread only.

#include "objects/GameObject.h"
#include "objects/StationState.h"

namespace vost {

class CDBManager;

class CGameMedStation : public CGameObject {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  CGameMedStation() = default;
  ~CGameMedStation() override;

  /// Enters the class record in the database's "worldobject" registry.
  static void Register(CDBManager& database);

  // --- World object operations ------------------------------------------------------

  bool InitFromDef() override;
  void OnDestroy() override;
  /// Placement, then the station's binding.
  void ApplyInstance(const CWorldLocator* instance) override;
  void Update(float dt) override;

  // --- Object operations --------------------------------------------------------------

  /// "open" and "close" without a user, then the object's verbs.
  bool OnScriptCommand(const TArray<String>& words) override;
  /// "IsOpen" (letter case aside), else the object's.
  bool OnScriptQuery(const TArray<String>& words) override;
  /// Open with the user and true; false on an open station.
  bool Interact(CGameCharacter* user) override;
  void TurnOn(CGameCharacter* user) override;
  /// Close by the remembered user.
  void TurnOff() override;
  bool IsStateOn() const override { return m_Station.m_bOpen; }
  CPlateTile* GetWorldIcon() const override { return m_Station.GetIcon(); }
  CPlateTile* GetHudIcon() const override { return m_Station.GetIcon(); }

  // --- Own operations -----------------------------------------------------------------

  /// Asks to open; with a user, heals, restores shield and starts the
  /// countdown.
  void Open(CGameCharacter* user);
  void Close(CGameCharacter* user);

  // --- Fields -------------------------------------------------------------------------

  CStationState m_Station{*this};
  float m_fHealthRestore = 0.0f;
  float m_fShieldRestore = 0.0f;
};

}  // namespace vost
