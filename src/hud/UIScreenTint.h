#pragma once

// UIScreenTint: the full-screen colour the floor's scripts lay over the
// HUD's view. A new colour fades in from the current one over its seconds
// (at once for 0.0001 s or less); drawn whenever its alpha is above
// 0.0001, even while the HUD is faded out.
//
// A plain value inside the HUD page. Main thread only.

#include "foundation/Color.h"

namespace vost {

class CDraw2D;

struct UIScreenTint {
  Color4 m_Target{0, 0, 0, 0};
  Color4 m_From{0, 0, 0, 0};
  Color4 m_Current{0, 0, 0, 0};
  float m_fT = 0.0f;
  /// The fade's share a second; 0 while none runs.
  float m_fRate = 0.0f;

  /// From the current colour to `color` over `seconds`.
  void Set(const Color4& color, float seconds);
  void Update(float dt);
  /// The whole screen in the current colour; nothing while it is clear.
  void Draw(CDraw2D& draw) const;
};

}  // namespace vost
