#pragma once

// UIMinimap: the map of the current floor on the pause menu's map page.
// Only its count label is built so far, which the loadout page's cards and
// weapon panel draw as their rating badge; the map, its markers and input
// join it here. It lives with the screens' kit rather than the HUD because
// the front end draws it and may not include the HUD's folder.
//
// Main thread only, inside a frame's draw.

#include "foundation/Rect.h"
#include "foundation/Types.h"
#include "frontend/UIGameSubClass.h"

namespace vost {

struct SUIDrawContext;

class UIMinimap : public UIGameSubClass {
 public:
  /// Font of the count.
  static constexpr i32 kCountFont = 5;
  /// Design units between the icon and the count.
  static constexpr float kCountGap = 8.0f;

  /// "ICON_LEVEL" and `count` in decimal beside it, the pair centred in
  /// `rect` and vertically centred on it, in the drawer's current colour;
  /// the count shrinks to fit what the icon and the gap leave of the
  /// width. Leaves the drawer's font and alignment (0x10) as it set them.
  static void DrawCountLabel(SUIDrawContext& context, const Rect& rect, i32 count);
};

}  // namespace vost
