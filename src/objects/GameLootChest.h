#pragma once

// CGameLootChest ("game_objloot", "gmLC"): a chest of a level that a
// character opens once: opening it with a user runs the chest's own
// "OnInteract_<name>" flow script, which gives its contents. It has no
// countdown and stays open until a script or the touch release closes it.
// The open/close behaviour is CStationState's.
//
// Owns its station state; holds nothing else. Main thread only.

#include "objects/GameObject.h"
#include "objects/StationState.h"

namespace vost {

class CDBManager;

class CGameLootChest : public CGameObject {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  CGameLootChest() = default;
  ~CGameLootChest() override;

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
  /// Open with the user and true; false on an open chest.
  bool Interact(CGameCharacter* user) override;
  void TurnOn(CGameCharacter* user) override;
  /// Close by the remembered user.
  void TurnOff() override;
  bool IsStateOn() const override { return m_Station.m_bOpen; }
  CPlateTile* GetWorldIcon() const override { return m_Station.GetIcon(); }
  CPlateTile* GetHudIcon() const override { return m_Station.GetIcon(); }

  // --- Own operations -----------------------------------------------------------------

  /// Asks to open; with a user, starts the "OnInteract_" script.
  void Open(CGameCharacter* user);
  void Close(CGameCharacter* user);

  // --- Fields -------------------------------------------------------------------------

  CStationState m_Station{*this};
};

}  // namespace vost
