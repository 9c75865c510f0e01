#pragma once

// UILayout: where screens put their buttons, lists and popups, computed
// from the UI drawer's viewport V (vx, vy, vw, vh) and the UI scale s, so
// every screen places them by the same rules and gaps. Lengths written
// "N s" below are N times the scale; the gap between buttons is 40 s.
//
// The default button is the UI image "POPUP_BUTTON" at its UI-scaled size;
// a size whose width or height is below 0.0001 means the default size.
// Each layout returns a fresh array of rectangles, one per button in order;
// none for a count of 0.
//
// Stateless; reads the drawer and the UI image table. Main thread only; the
// face of every screen's layout.

#include "database/DBNodePtr.h"
#include "foundation/Array.h"
#include "foundation/Rect.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"

namespace vost {

class CDraw2D;

namespace UILayout {

/// A column at the bottom right, each button reaching 100 s past the
/// viewport's right edge, ending 65 s above its bottom.
TArray<Rect> CornerButtonRow(CDraw2D& draw, u32 count, const Vec2& size);
/// A column centred in the viewport.
TArray<Rect> CentredColumn(CDraw2D& draw, u32 count, const Vec2& size);
/// A column centred across the viewport, from y 0 in a scroll area's
/// content coordinates.
TArray<Rect> ListColumn(CDraw2D& draw, u32 count, const Vec2& size);
/// A row along the bottom, from 20 s in at the left.
TArray<Rect> BottomLeftRow(CDraw2D& draw, u32 count, const Vec2& size);
/// The first button 20 s in from the bottom right corner; each further one
/// to the left of the one before, a button width and a gap apart.
TArray<Rect> BottomRightRow(CDraw2D& draw, u32 count, const Vec2& size);
/// 200 s by 240 s against the viewport's left edge, centred vertically.
Rect LeftEdgeRect(CDraw2D& draw);
/// The same against the right edge.
Rect RightEdgeRect(CDraw2D& draw);
/// The node's children as two centred columns of default buttons, the
/// larger half (rounded up) on the left, whose rectangles come first.
TArray<Rect> TwoColumns(CDraw2D& draw, const CDBNodePtr& node);
/// One centred column of the node's children, each sized by its own
/// "width" and "height", placed by "align_left" / "align_right" and stepped
/// by "inc_y"; the block is centred by the node's own button height times
/// the number of children.
TArray<Rect> NodeColumn(CDraw2D& draw, const CDBNodePtr& node);
/// A popup's button block: the default width by count buttons 20 s apart.
Vec2 PopupButtonBlockSize(CDraw2D& draw, u32 count);
/// Popup buttons stacked at the bottom centre of `box`, 50 s above its
/// bottom, and in `text` the part of the box above them (the whole box
/// without buttons).
TArray<Rect> PopupButtonRects(CDraw2D& draw, u32 count, const Rect& box, Rect& text);
/// `count` equal cells across `rect`, a whole-pixel gap of 2 s after each.
TArray<Rect> SplitRow(u32 count, const Rect& rect);
/// The rectangle those cells cover: `rect` a gap narrower (unchanged for
/// no cells).
Rect SplitRowExtent(u32 count, const Rect& rect);
/// `count` equal rows of `rect`, top to bottom.
TArray<Rect> SplitRows(const Rect& rect, u32 count);
/// The node's "width" and "height" (default: "POPUP_BUTTON"'s pixel size),
/// times the scale.
Vec2 GetButtonSize(CDraw2D& draw, const CDBNodePtr& node);
/// The node's "inc_y", 1 by default; not scaled.
float GetIncY(const CDBNodePtr& node);
/// "POPUP_BUTTON" at its UI-scaled size.
Vec2 GetDefaultSize(CDraw2D& draw);

}  // namespace UILayout

}  // namespace vost
