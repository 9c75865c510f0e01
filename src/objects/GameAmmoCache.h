#pragma once

// CGameAmmoCache ("game_objammo", "gmAC"): a cabinet of a level that
// refills the ammunition of every weapon its user carries. Opening it with a
// user refills and starts its "cooldown" (5 s unless the definition says
// otherwise), which runs once the open clip has ended; then it closes by
// itself. Used while open, it closes without a refill. The open/close
// behaviour is CStationState's.
//
// Owns its station state; holds nothing else. Main thread only.

#include "objects/GameObject.h"
#include "objects/StationState.h"

namespace vost {

class CDBManager;

class CGameAmmoCache : public CGameObject {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  CGameAmmoCache() = default;
  ~CGameAmmoCache() override;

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
  /// Close when open, else Open; always true.
  bool Interact(CGameCharacter* user) override;
  void TurnOn(CGameCharacter* user) override;
  /// Close by the remembered user.
  void TurnOff() override;
  bool IsStateOn() const override { return m_Station.m_bOpen; }
  CPlateTile* GetWorldIcon() const override { return m_Station.GetIcon(); }
  CPlateTile* GetHudIcon() const override { return m_Station.GetIcon(); }

  // --- Own operations -----------------------------------------------------------------

  /// Asks to open; with a user, refills every weapon by its own pickup
  /// amount and starts the countdown.
  void Open(CGameCharacter* user);
  void Close(CGameCharacter* user);

  // --- Fields -------------------------------------------------------------------------

  CStationState m_Station{*this};
  /// Read from the definition; the refill does not use them.
  float m_fAmmoRestore = 0.0f;
  float m_fGrenadeRestore = 0.0f;
  bool m_bAmmoFullRestore = false;
  bool m_bGrenadeFullRestore = false;
};

}  // namespace vost
