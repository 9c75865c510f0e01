#pragma once

// UIDraw: the drawing routines every screen shares, free functions without
// state of their own. The UI image table's routines (a filled rectangle,
// long list buttons, the cursor frame, the rounded box, corner brackets)
// take the drawer; the widgets (scroll bar, back, menu, popup, arrow and
// store buttons, the credits and the tap prompt) take the page's draw
// context, whose opacity, palette and game input they read.
//
// Two input modes, from the game input's gamepad fade: in touch mode (fade
// 0) pressed buttons slide and show their press; in gamepad mode they show
// their selection instead and draw the bound controller button's prompt.
//
// Lengths are design units times the UI scale; images drawn at a point come
// out at their pixel size times the scale, placed by the drawer's alignment
// word. The routines leave the drawer's alignment, colour, font, scale and
// pixel snapping as they last set them, except the frame routines, which
// restore the alignment word, and TapToContinue, which turns pixel snapping
// back on. A missing image draws nothing and measures (0, 0).
//
// Main thread only, inside a frame's draw; the face of every screen.

#include "foundation/Array.h"
#include "foundation/Rect.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"

namespace vost {

class CDraw2D;
class CPlateTile;
class CTextBuilder;
class CValueSlider;
struct SUIDrawContext;
struct UIButton;
struct UISetup;

namespace UIDraw {

/// The store's band ("STORE_BAR", which the store page and the stage end's
/// popups draw): the depth of its dark top edge with the gold rim, as a
/// share of the band's height. A title under the edge stands clear of it.
constexpr float kBandEdgeShare = 3.0f / 40.0f;

// --- Shapes of the UI image table ------------------------------------------------------------

/// The rectangle in the drawer's flat tile, current colour and alignment.
void FillRect(CDraw2D& draw, const Rect& rect);
/// "LBOARD_LONGBUTTON" with half a "POPUP_BUTTON" beside it.
Vec2 GetLongButtonSize(CDraw2D& draw);
/// A list row: its panel frame, the state's button image at its right end
/// (with the selection overlay) and the long part at its left. The hit
/// rectangles: the long part, then the side button. Leaves alignment 0 and
/// the colour white at `alpha`.
TArray<Rect> DrawLongButton(CDraw2D& draw, const Rect& rect, i32 state, float alpha, float selection);
Vec2 GetLongButtonGraySize(CDraw2D& draw);
/// The grey row in the caller's colour, without a frame; the same hit
/// rectangles. Leaves alignment 0.
TArray<Rect> DrawLongButtonGray(CDraw2D& draw, const Rect& rect);
/// The cursor's frame around the rectangle placed by the alignment word,
/// with the two slanted marks when selected.
void DrawCursorFrame(CDraw2D& draw, const Rect& rect, bool selected);
/// A rounded frame filled in the current colour.
void DrawRoundBox(CDraw2D& draw, const Rect& rect);
/// "BUTTON_BRACKET" on the four corners, mirrored toward each.
void DrawAnchored(CDraw2D& draw, const Rect& rect);

// --- Widgets -----------------------------------------------------------------------------------

/// A list's scroll bar along `track`: nothing for a range of 10 or less.
/// With `knob` a vertical bar's thumb is the counterweight image.
void ScrollBar(CDraw2D& draw, const Rect& track, const CValueSlider& slider, const UISetup& setup, bool knob,
               float opacity);
/// The back button's place in the top-left corner.
Rect BackButtonRect(CDraw2D& draw);
void BackButton(SUIDrawContext& context, const UIButton& button);
/// A menu or popup button; a non-empty `label` replaces its caption's text.
void Button(SUIDrawContext& context, const UIButton& button, const StringW& label);
/// The drawer's text builder holding `label`, or the caption's localised
/// text when it is empty.
CTextBuilder& ButtonLabel(CDraw2D& draw, const UIButton& button, const StringW& label);
/// The face of a style: grey (1), red (2), else the normal one.
CPlateTile* ButtonImage(i32 style);
/// The button's icon in light green, mirrored left-right unless
/// `unmirrored`, growing a tenth when pressed.
void ArrowButton(SUIDrawContext& context, const UIButton& button, bool unmirrored);
/// The store button's place against the right edge.
Rect StoreButtonRect(CDraw2D& draw);
/// The store button with the player's credits; grey and locked when the
/// platform's store takes no payments.
void StoreButton(SUIDrawContext& context, const UIButton& button);
/// The player's credits, grouped, in the store button's place.
void CreditsText(SUIDrawContext& context, const Rect& rect);
/// The pulsing "ui_tap_to_continue" prompt centred in `rect`.
void TapToContinue(SUIDrawContext& context, const Rect& rect, float opacity);

}  // namespace UIDraw

}  // namespace vost
