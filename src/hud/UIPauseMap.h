#pragma once

// UIPauseMap: the pause menu's content page, which holds the minimap. It
// shows the map when the menu opens and hides it when it closes, lays it
// out in the menu's content rectangle, passes it taps, and pans it with
// the gamepad's second stick while the input is in gamepad mode.
//
// Counted (the pause page holds it); owns the minimap. Main thread only.

#include "foundation/RefObject.h"
#include "frontend/UIGameSubClass.h"
#include "frontend/UIMinimap.h"

namespace vost {

class UIPauseMap : public UIGameSubClass {
 public:
  /// The gamepad stick that pans the map.
  static constexpr u32 kPanStick = 1;

  /// A new page over `services`, which outlive it; null without memory.
  static TSmartPtr<UIPauseMap> Create(IGameServices& services);

  explicit UIPauseMap(IGameServices& services);

  void OnOpen() override;
  void OnClose() override;
  void Draw(SUIDrawContext& context) override;
  void Update(SUIUpdateContext& context) override;
  bool OnTap(SUIInputContext& context) override;
  void OnRelease(const STouchEvent* event) override { (void)event; }
  void OnAppActivity(const Event_Active& event) override;
  void Reset(const Event_PlatformD* event) override;

  UIMinimap* GetMinimap() const { return m_spMinimap.Get(); }

 private:
  TSmartPtr<UIMinimap> m_spMinimap;
};

}  // namespace vost
