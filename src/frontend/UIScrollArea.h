#pragma once

// UIScrollArea: a clipped strip of content scrolled by dragging and
// flicking. A page lays its items out in content coordinates from 0, passes
// each item's rectangle through AddContent, which grows the content bounds
// and the scroll range and moves the rectangle into the view by the scroll
// value, and draws and hit-tests the moved rectangle.
//
// The scroll value lives in a CValueSlider and runs from a negative value
// (the content's far end in view) up to 0. The axis is the slider's:
// vertical unless the page calls m_Slider.SetHorizontal(). With followEnd,
// content growing at the far end moves the scroll target with it, so a list
// kept at its end stays there.
//
// A plain value inside its page; allocates nothing. Main thread only.

#include "foundation/Rect.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "ui/ValueSlider.h"

namespace vost {

struct SUIInputContext;
struct SUIUpdateContext;

class UIScrollArea {
 public:
  /// Init(false); the axis is vertical.
  UIScrollArea();

  /// Starts the list again at its beginning: view and content zero, the
  /// slider reset with one item of 100 and no snapping, its fling taken from
  /// the drag. The axis stays.
  void Init(bool followEnd);
  /// Content bounds zero, before a new layout adds its items.
  void ResetContent();
  void SetRect(const Rect& view) { m_View = view; }
  /// Grows the content bounds by `rect` and sets the range from them.
  void ExtendContent(const Rect& rect);
  /// Adds the view origin and the scroll value to `point` along the axis;
  /// whether the axis is vertical.
  bool ToView(Vec2& point) const;
  /// ExtendContent, then moves `rect`'s origin as ToView does.
  bool AddContent(Rect& rect);
  /// A drag moves the list and a drag's release flings it (true); a hold
  /// only records the finger (false); anything else is not the area's.
  bool HandleInput(const SUIInputContext& context);
  /// The slider's motion by the context's dt.
  void Update(const SUIUpdateContext& context);

  bool IsVertical() const { return m_Slider.IsVertical(); }

  bool m_bFollowEnd = false;
  /// minX, minY, maxX, maxY of the content added since the last reset.
  Vec2 m_vContentMin;
  Vec2 m_vContentMax;
  Rect m_View;
  /// A finger holds the area.
  bool m_bHeld = false;
  CValueSlider m_Slider;
};

}  // namespace vost
