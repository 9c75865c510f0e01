#pragma once

// CGameAlarm ("game_objalarm", "gmAL"): a passive object that shows one
// part of its own scene (a beacon, a light) while a numbered world channel
// is set and hides it otherwise. "channel" (the definition's, replaced by
// the instance's) names the channel; -1, the default, keeps the alarm on.
// Channels are numbered 1 to 255: any other number reads 0, so such an
// alarm is always off. "active_obj" names the part (found depth-first in
// the alarm's scene, letter case aside); without one the alarm changes
// nothing visible but still answers "IsStateOn". Nobody uses an alarm: it
// has no icons and ignores "on" and "off".
//
// Holds the part weakly. Main thread only.

#include "foundation/WeakPtr.h"
#include "objects/GameObject.h"

namespace vost {

class CDBManager;
class CSGObject;

class CGameAlarm : public CGameObject {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// The channel value from which a channel counts as set.
  static constexpr float kOnThreshold = 0.0001f;

  CGameAlarm() = default;
  ~CGameAlarm() override;

  /// Enters the class record in the database's "worldobject" registry.
  static void Register(CDBManager& database);

  /// The object's set-up, then the channel and the part "active_obj" names.
  bool InitFromDef() override;
  void OnDestroy() override;
  /// The object's placement, then the instance's channel; the transform is
  /// brought up to date.
  void ApplyInstance(const CWorldLocator* instance) override;
  /// The object's update, then the part shown while on, hidden while off.
  void Update(float dt) override;

  bool OnScriptCommand(const TArray<String>& words) override;
  bool OnScriptQuery(const TArray<String>& words) override;
  bool Interact(CGameCharacter* /*user*/) override { return false; }
  void TurnOn(CGameCharacter* /*user*/) override {}
  void TurnOff() override {}
  /// Channel -1, or its value at least kOnThreshold.
  bool IsStateOn() const override;
  CPlateTile* GetWorldIcon() const override { return nullptr; }
  CPlateTile* GetHudIcon() const override { return nullptr; }

  TWeakPtr<CSGObject> m_ActiveObject;
  i32 m_iChannel = -1;
};

}  // namespace vost
