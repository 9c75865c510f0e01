#pragma once

// CGameBridge ("game_objbridge", "gmBR"): an elevator bridge, a door whose
// closed and open states are two floor heights of the grid cells under it
// ("active_height" and "inactive_height" of its instance) instead of a
// blocked and a free doorway. It moves between them at "speed" units per
// second, or at once when the speed is 0 or less, writing the cells' ground
// layer (claiming no owner) frame by frame. Everything else is the door's.
// A bridge is never marked on the map or the HUD.
//
// Owns nothing beyond the door's. Main thread only.

#include "objects/GameDoor.h"

namespace vost {

class CGameBridge : public CGameDoor {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  CGameBridge() = default;
  ~CGameBridge() override;

  static void Register(CDBManager& database);

  /// The door's set-up; the elevator clips of an own animation node; the
  /// ground layer and the bridge's remote-access text.
  bool InitFromDef() override;
  /// The heights and speed, then the door's placement and binding.
  void ApplyInstance(const CWorldLocator* instance) override;
  /// The door's update, then one step toward the target height.
  void Update(float dt) override;
  CPlateTile* GetWorldIcon() const override { return nullptr; }
  CPlateTile* GetHudIcon() const override { return nullptr; }
  /// Closed: toward the active height (at once without a speed).
  void StampFootprint() override;
  /// Open: toward the inactive height (at once without a speed).
  void ClearFootprint() override;

  // --- Fields, in their order ---------------------------------------------------------

  float m_fActiveHeight = 0.0f;
  float m_fInactiveHeight = 0.0f;
  float m_fTargetHeight = 0.0f;
  float m_fCurrentHeight = 0.0f;
  float m_fSpeed = 0.0f;

 private:
  void MoveTo(float height);
};

}  // namespace vost
