/*
 * Turns item rectangles laid out in content coordinates into a scroll range and on-screen
 * positions, and finger movement into slider motion. The view's size goes into the range, so
 * SetRect has to come before the items are added. HandleInput only passes the drag on and records
 * whether the finger is down; the list then moves in Update, which hands that flag to the slider.
 */
#include "frontend/UIScrollArea.h"

#include "frontend/TrackedTouch.h"
#include "frontend/UIContext.h"

#include <algorithm>
#include <cmath>

namespace vost {

namespace {

/// One item as tall as the default list row, never snapped to.
constexpr i32 kItemSize = 100;
/// A range minimum that moved less than this has not moved.
constexpr float kRangeEpsilon = 0.0001f;

float Along(const Vec2& v, bool vertical) { return vertical ? v.y : v.x; }

}  // namespace

UIScrollArea::UIScrollArea() { Init(false); }

void UIScrollArea::Init(bool followEnd) {
  m_bFollowEnd = followEnd;
  m_bHeld = false;
  m_View = Rect{};
  ResetContent();
  m_Slider.Reset();
  m_Slider.SetFlingFromDrag(true);
  m_Slider.SetItems(1, kItemSize, false);
}

void UIScrollArea::ResetContent() {
  m_vContentMin = Vec2{};
  m_vContentMax = Vec2{};
}

void UIScrollArea::ExtendContent(const Rect& rect) {
  m_vContentMin.x = std::min(m_vContentMin.x, rect.x);
  m_vContentMin.y = std::min(m_vContentMin.y, rect.y);
  m_vContentMax.x = std::max(m_vContentMax.x, rect.x + rect.width);
  m_vContentMax.y = std::max(m_vContentMax.y, rect.y + rect.height);
  const float before = m_Slider.GetMin();
  const bool vertical = IsVertical();
  // The scroll value that puts the content's far edge on the view's: content up to 1000 in a view
  // 400 high gives -600. Content of 300 gives 100, which the min below cuts to the start, leaving
  // nothing to scroll.
  const float low = vertical ? m_View.height - m_vContentMax.y : m_View.width - m_vContentMax.x;
  const float start = Along(m_vContentMin, vertical);
  m_Slider.SetRange(std::min(low, start), start);
  // Negative when the far end grows: content going from 1000 to 1100 in that view moves the
  // minimum by -100, and a target of -600 becomes -700.
  const float moved = m_Slider.GetMin() - before;
  // The target keeps its distance from the content's end.
  if (m_bFollowEnd && std::fabs(moved) > kRangeEpsilon) m_Slider.SetTarget(0, false, m_Slider.GetTarget() + moved);
}

bool UIScrollArea::ToView(Vec2& point) const {
  if (IsVertical()) {
    point.y += m_View.y + m_Slider.GetValue();
  } else {
    point.x += m_View.x + m_Slider.GetValue();
  }
  return IsVertical();
}

bool UIScrollArea::AddContent(Rect& rect) {
  // The bounds need the rectangle in content coordinates, so this comes before the origin is
  // overwritten.
  ExtendContent(rect);
  Vec2 origin{rect.x, rect.y};
  const bool vertical = ToView(origin);
  rect.x = origin.x;
  rect.y = origin.y;
  return vertical;
}

bool UIScrollArea::HandleInput(const SUIInputContext& context) {
  const CTrackedTouch* touch = context.m_pTouch;
  if (!touch) return false;
  const bool vertical = IsVertical();
  if (touch->m_iState == CTrackedTouch::kDrag) {
    m_bHeld = touch->m_bDown;
    const float move = Along(touch->m_Current.m_vScreen, vertical) - Along(touch->m_Previous.m_vScreen, vertical);
    if (touch->m_bDown) {
      m_Slider.Drag(false, move, 1.0f);
    } else {
      // The release gets the whole distance from the touch's start, without sign, and the last
      // step with its sign: start 500, previous 420, current 400 give 100 and -20.
      const float travel = Along(touch->m_Current.m_vScreen, vertical) - Along(touch->m_Start.m_vScreen, vertical);
      m_Slider.Release(static_cast<i32>(std::fabs(travel)), move);
    }
    return true;
  }
  if (touch->m_iState == CTrackedTouch::kHold) m_bHeld = touch->m_bDown;
  return false;
}

void UIScrollArea::Update(const SUIUpdateContext& context) { m_Slider.Update(m_bHeld, context.m_fDt); }

}  // namespace vost
