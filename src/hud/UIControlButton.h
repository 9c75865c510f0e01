#pragma once

// The HUD's round touch buttons: UIControlButton, a rectangle with a press
// value q (0..1), drawn as corner brackets round the rectangle inset by
// S(30) and grown by q x S(10) at half opacity, with its icon centred and
// grown by up to a tenth; the controls overlay's reset-camera button is one.
// UIPauseButton is the HUD page's pause button: its rectangle is placed
// by UIHudLayout at every draw (the page's tap test reads it there), its
// pressed flag is the page's, and its highlight, which the page moves
// towards the flag, is the press value.
//
// Records with free operations (the HUD's widget convention). Main thread
// only.

#include "foundation/Rect.h"
#include "foundation/Types.h"

namespace vost {

class CPlateTile;
struct SUIDrawContext;

struct UIControlButton {
  Rect m_Rect;
  /// 0 at rest, 1 fully pressed.
  float m_fPress = 0.0f;

  /// At the context's opacity; nothing without a drawer.
  static void Draw(SUIDrawContext& context, const UIControlButton& button, CPlateTile* icon);
  /// Draw with "ICON_RESETCAMERA".
  static void DrawResetCamera(SUIDrawContext& context, const UIControlButton& button);
};

struct UIPauseButton {
  Rect m_Rect;
  /// A touch is held on the button.
  u8 m_uPressed = 0;
  /// 0..1, following the pressed flag.
  float m_fHighlight = 0.0f;

  /// Places the button (UIHudLayout::GetPauseButtonRect), then draws it as
  /// a control button with "ICON_HUDPAUSE".
  static void Draw(UIPauseButton& button, SUIDrawContext& context);
};

}  // namespace vost
