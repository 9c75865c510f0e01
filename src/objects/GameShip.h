#pragma once

// CGameShip ("game_objship", "gmSH"): a scripted craft of a level, landed
// or airborne. A change plays the mesh's "anim_landing" or "anim_takeoff"
// clip (of the ship's own animation node) and the "landing_fx" or
// "takeoff_fx" effect at its centre; while landed an "idle_fx" instance
// runs and follows the ship. Landing writes the footprint; taking off
// leaves it, so the cells go on reporting the ship. The definition names
// the effects, the instance may replace them and says "start_landed"
// (true). Flow scripts and the console drive it: "land"/"landing" and
// "takeoff" (and TurnOn/TurnOff) request a change that the next update
// puts into effect; "landed" and "airborne" jump there at once, the clip at
// its end and without the change's effect. Nobody uses a ship.
//
// Holds the effect definitions and the running idle instance counted.
// Releasing the idle instance retires it in the effects' next pass (the
// container keeps a spawned effect only while someone else holds it). Main
// thread only.

#include "database/DBNodePtr.h"
#include "objects/GameObject.h"

namespace vost {

class CDBManager;

class CGameShip : public CGameObject {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// Clip frame that the animation node clamps to a clip's last frame.
  static constexpr float kLastFrame = 1000.0f;

  CGameShip() = default;
  ~CGameShip() override;

  /// Enters the class record in the database's "worldobject" registry.
  static void Register(CDBManager& database);

  /// The object's set-up, then the definition's three effects.
  bool InitFromDef() override;
  void OnDestroy() override;
  /// The object's placement, the clips, "start_landed" and the instance's
  /// effects; then the start state at once.
  void ApplyInstance(const CWorldLocator* instance) override;
  /// The object's update, the idle effect following, then a requested
  /// change.
  void Update(float dt) override;

  /// "land", "landing", "takeoff", "airborne", "landed" (letter case aside),
  /// then the object's verbs, whose result it is; false for fewer than
  /// three words.
  bool OnScriptCommand(const TArray<String>& words) override;
  /// False for no words, else the object's.
  bool OnScriptQuery(const TArray<String>& words) override;
  bool Interact(CGameCharacter* /*user*/) override { return false; }
  void TurnOn(CGameCharacter* /*user*/) override { m_bRequestedLanded = true; }
  void TurnOff() override { m_bRequestedLanded = false; }
  bool IsStateOn() const override { return m_bLanded; }
  CPlateTile* GetWorldIcon() const override { return nullptr; }
  CPlateTile* GetHudIcon() const override { return nullptr; }

  /// Puts `landed` into effect: clip (at its end when `immediate`), the
  /// change's effect (not when immediate), the idle effect and footprint.
  void SetLanded(bool landed, bool immediate);

  bool m_bRequestedLanded = false;
  bool m_bLanded = false;
  i32 m_iTakeoffClip = -1;
  i32 m_iLandingClip = -1;
  CDBNodePtr m_IdleFx;
  CDBNodePtr m_TakeoffFx;
  CDBNodePtr m_LandingFx;
  TSmartPtr<CDBGameFX> m_spIdleFxInstance;

 private:
  /// Stops the clips and plays `clip`, at its end when `immediate`.
  void PlayClip(i32 clip, bool immediate);
  /// Plays `fx` once at the centre, pointing along the third axis.
  void PlayOnce(const CDBNodePtr& fx);
};

}  // namespace vost
