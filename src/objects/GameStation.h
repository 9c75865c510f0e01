#pragma once

// CGameStation: what the three stations a character opens share (the
// ammunition cache, the loot chest and the medical station): their
// CStationState and the forwarding of the object's operations to it. It
// reads the state's effects with the definition, binds it after placement,
// updates it after the object (counting down when the station does), hands
// it the verbs "open" and "close" and the query "IsOpen", answers whether
// it is open and shows the station's icon while it is closed. A use opens
// a closed station and is refused by an open one; turning on opens with
// the user, turning off closes by the remembered user. What opening gives
// is each station's own Open.
//
// No kind or type record of its own: each station keeps "CGameObject" as
// its parent record. Owns its station state. Main thread only.

#include "objects/GameObject.h"
#include "objects/StationState.h"

namespace vost {

class CGameStation : public CGameObject {
 public:
  ~CGameStation() override;

  // --- World object operations ------------------------------------------------------

  /// The object's set-up, then the station's effects.
  bool InitFromDef() override;
  void OnDestroy() override;
  /// Placement, then the station's binding.
  void ApplyInstance(const CWorldLocator* instance) override;
  /// The object's update, then the station's.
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

  /// Asks to open; with a user, the station gives what it gives.
  virtual void Open(CGameCharacter* user) = 0;
  void Close(CGameCharacter* user);

  CStationState m_Station{*this};

 protected:
  /// `countdown`: the open station closes itself after its cooldown.
  explicit CGameStation(bool countdown) : m_bCountdown(countdown) {}

 private:
  bool m_bCountdown;
};

}  // namespace vost
