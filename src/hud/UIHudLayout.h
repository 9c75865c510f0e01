#pragma once

// UIHudLayout: where the HUD's touch areas lie on the drawer's screen, for
// the HUD page, the touch-controls overlay and the floating popups. Sizes
// are design units times the UI scale (UIScale); positions follow the
// screen rectangle (sx, sy, sw, sh) of the context's drawer:
//   pause button  S(180) square at (sx + sw / 4, bottom - S(60) - h)
//   weapon panel  S(400) x S(120) at (sx + 0.55 sw, bottom - S(60) - h);
//                 its button the panel grown by S(100) (S(120) sideways on
//                 a wide screen), over the cards that rise from it
//   move stick    S(180) square (S(220) on a small screen) at
//                 (sx + S(40), sy + 0.54 sh (0.46 sh small))
//   aim stick     S(200) square (S(220) small) against the right edge
//                 S(40) in, its centre at 0.55 sh (0.45 sh small)
// Without a drawer every rectangle is empty.
//
// Free functions, no state. Main thread only; the face of the HUD's places.

#include "foundation/Rect.h"

namespace vost {

struct SUIDrawContext;

namespace UIHudLayout {

Rect GetPauseButtonRect(const SUIDrawContext& context);
Rect GetWeaponPanelRect(const SUIDrawContext& context);
Rect GetWeaponButtonRect(const SUIDrawContext& context);
Rect GetMoveStickRect(const SUIDrawContext& context);
Rect GetAimStickRect(const SUIDrawContext& context);

}  // namespace UIHudLayout

}  // namespace vost
