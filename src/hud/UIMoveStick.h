#pragma once

// UIMoveStick: the in-game controls' stick that moves the local character:
// a virtual stick (radius 50 until the overlay's first update sets it from
// "move_sens", driven by the controller's left stick), the movement
// prompt's visibility, which falls over a second of use, and the touch
// that drives it. The overlay (hud/UIControls.h) runs its algorithms.
//
// Owned by value by the overlay. Main thread only.

#include "foundation/Vector.h"
#include "frontend/VirtualStick.h"
#include "hud/UIStickTouch.h"

namespace vost {

struct SUIDrawContext;

class UIMoveStick {
 public:
  static constexpr float kRadius = 50.0f;
  /// The controller's left stick.
  static constexpr i32 kPadStick = 0;

  UIMoveStick();
  virtual ~UIMoveStick() = default;
  UIMoveStick(const UIMoveStick&) = delete;
  UIMoveStick& operator=(const UIMoveStick&) = delete;

  /// The move stick has no hint: draws nothing and answers false.
  virtual bool DrawHint(const Vec2& position, SUIDrawContext& context);

  /// Inactive, no direction, its touch let go.
  void Release();

  CVirtualStick m_Stick;
  /// 1 until the stick has been used for a second.
  float m_fPromptAlpha = 1.0f;
  UIStickTouch m_Touch;
};

}  // namespace vost
