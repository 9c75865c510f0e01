/*
 * Moves a slide and a fade value toward the open or closed state and draws the objective list from
 * them. Update runs the timers and opens the panel when a tracker entry flashes; Tap flips the
 * same m_bExpanded flag and leaves the movement to later updates. Draw places the panel by
 * m_fCollapse and stores its rectangle in m_TapRect, which Tap tests, so touches are matched
 * against the panel as last drawn.
 */
#include "hud/UITaskSchedule.h"

#include "cameras/Camera.h"
#include "draw2d/Draw2D.h"
#include "draw2d/DrawTypes.h"
#include "draw2d/TextBuilder.h"
#include "draw2d/UIAtlas.h"
#include "files/LocString.h"
#include "frontend/RectMath.h"
#include "frontend/TrackedTouch.h"
#include "frontend/UIBasics.h"
#include "frontend/UIContext.h"
#include "frontend/UISetup.h"
#include "gameworld/GameWorld.h"
#include "gameworld/ObjectiveTracker.h"
#include "hud/UIHudWidget.h"

#include <algorithm>

namespace vost {

namespace {

constexpr i32 kFont = 4;
constexpr float kPhaseRate = 1.5f;
/// The countdown's fall a second: the panel stays 5 s.
constexpr float kCountdownRate = 0.2f;
constexpr float kSlideRate = 2.0f;
constexpr float kFadeRate = 2.5f;
constexpr u32 kBackingFlags = 1;
constexpr u32 kCompassFlags = kTileRotated | kTileMirrorY;

CObjectiveTracker* TrackerOf(const CGameWorld* world) { return world ? world->GetObjectiveTracker() : nullptr; }

float CircleWidth(CDraw2D& draw) { return draw.GetTileSize(UIAtlas_GetTile(EUIImage::OBJECTIVE_CIRCLE)).x; }

/// Where the open panel's left edge stands.
float PanelLeft(const CDraw2D& draw) { return static_cast<float>(draw.m_rcScreen.x) + UIScale::Float(40.0f); }

}  // namespace

void UITaskSchedule::Update(UITaskSchedule& schedule, SUIUpdateContext& context) {
  if (UIHudWidget::IsWorldPaused(context.m_pWorld)) return;
  const float dt = context.m_fDt;
  schedule.m_fPhase += kPhaseRate * dt;
  // At 1.5 a second a cycle lasts about two thirds of a second; what overshoots 1 is dropped, not
  // carried into the next cycle.
  if (schedule.m_fPhase > 1.0f) schedule.m_fPhase = 0.0f;
  // A panel closed by a tap still lets its countdown run out, which changes nothing more, since
  // the flag is already false.
  if (schedule.m_fCountdown > 0.0f) {
    schedule.m_fCountdown -= kCountdownRate * dt;
    if (schedule.m_fCountdown <= 0.0f) schedule.m_bExpanded = false;
  }
  // This also runs in the update in which the countdown has just ended, so an entry still flashing
  // then reopens the panel before it starts to slide.
  if (!schedule.m_bExpanded) {
    const CObjectiveTracker* tracker = TrackerOf(context.m_pWorld);
    const i32 count = tracker ? tracker->GetCount() : 0;
    for (i32 i = 0; i < count; ++i) {
      if (tracker->GetFlash(i) <= 0.0f) continue;
      schedule.m_bExpanded = true;
      schedule.m_fCountdown = 1.0f;
      break;
    }
  }
  const float sign = schedule.m_bExpanded ? 1.0f : -1.0f;
  // The two values run in opposite directions at their own rates: a full slide takes 0.5 s and a
  // full fade 0.4 s. Closing with a dt of 0.1 adds 0.2 to m_fCollapse and takes 0.25 from
  // m_fExpand.
  schedule.m_fCollapse = Clamp01(schedule.m_fCollapse - sign * kSlideRate * dt);
  schedule.m_fExpand = Clamp01(schedule.m_fExpand + sign * kFadeRate * dt);
  schedule.m_fCountdown = Clamp01(schedule.m_fCountdown);
}

void UITaskSchedule::Draw(UITaskSchedule& schedule, SUIDrawContext& context) {
  const CObjectiveTracker* tracker = TrackerOf(context.m_pWorld);
  if (!context.m_pDraw || !tracker) return;
  CDraw2D& draw = *context.m_pDraw;
  const float alpha = context.m_fAlpha;
  const float width = UIScale::Float(600.0f);
  const float x0 = PanelLeft(draw);
  const float y0 = static_cast<float>(draw.m_rcScreen.y) + UIScale::Float(300.0f);
  // The icon box sits at the right end of each row, so the full slide is the width less that box.
  // With a width of 600 and a box of 70 the shift is 530, and the icons move from x0 + 530 to x0.
  const float x = x0 - schedule.m_fCollapse * (width - (UIScale::Float(10.0f) + CircleWidth(draw)));
  // Stored in the closed state too: the rectangle slides with the panel, and its right end still
  // covers the icon column, where a tap can open the panel again. Its height is fixed, whatever
  // the number of rows.
  schedule.m_TapRect = Rect{x, y0, width, UIScale::Float(500.0f)};

  draw.SetFont(kFont);
  draw.m_iAlign = 0;
  draw.m_uColor0 = PackWhite(alpha * schedule.m_fExpand);
  CLocString caption("ui_task_schedule");
  draw.GetTextBuilder().Start(caption.c_str()).Write(x, y0, 0);

  Rect row{x, y0 + UIScale::Float(40.0f), width, UIScale::Float(90.0f)};
  for (i32 i = 0; i < tracker->GetCount(); ++i) {
    // A hidden entry is passed over before row.y moves, so it leaves no gap.
    if (tracker->IsHidden(i)) continue;
    row.y += DrawRow(schedule, context, i, row, alpha);
  }
}

float UITaskSchedule::DrawRow(UITaskSchedule& schedule, SUIDrawContext& context, i32 entry, const Rect& row,
                              float alpha) {
  const CObjectiveTracker* tracker = TrackerOf(context.m_pWorld);
  if (!context.m_pDraw || !tracker) return 0.0f;
  CDraw2D& draw = *context.m_pDraw;
  const float box = UIScale::Float(10.0f) + CircleWidth(draw);
  // The icon takes the plain alpha and not the faded one below, so it stays visible when the panel
  // is closed.
  DrawStatusIcon(alpha, context, entry, Rect{row.x + row.width - box, row.y, box, row.height});

  const float textAlpha = Clamp01(schedule.m_fExpand * alpha);
  draw.m_iAlign = kAlignCentreY;
  draw.SetFont(kFont);
  draw.m_uColor0 = UIHudWidget::PackBlack(textAlpha);
  // The backing reaches from the screen's left edge whatever the slide.
  draw.CDrawBase::DrawTile(Rect{0.0f, row.y + row.height / 2.0f, row.width - box, row.height},
                           UIAtlas_GetTile(EUIImage::BUTTON_BASE), kBackingFlags, 0);

  draw.m_uColor0 = PackWhite(textAlpha);
  CTextBuilder& text = draw.GetTextBuilder().Start(tracker->GetText(entry).GetCStr());
  const i32 total = tracker->GetTotal(entry);
  if (total >= 2) {
    text.AppendChar(u' ').AppendInt(tracker->GetDone(entry), false).AppendChar(u'/').AppendInt(total, false);
  }
  text.WriteWrapped(row.x, row.y + row.height / 2.0f, row.width - box, 0);
  return row.height + UIScale::Float(10.0f);
}

void UITaskSchedule::DrawStatusIcon(float alpha, SUIDrawContext& context, i32 entry, const Rect& box) {
  const CObjectiveTracker* tracker = TrackerOf(context.m_pWorld);
  if (!context.m_pDraw || !tracker) return;
  CDraw2D& draw = *context.m_pDraw;
  const Vec2 centre{box.x + box.width / 2.0f, box.y + box.height / 2.0f};
  draw.m_iAlign = kAlignCentre;
  draw.m_uColor0 = PackWhite(alpha);
  draw.DrawTile(centre, UIAtlas_GetTile(EUIImage::OBJECTIVE_CIRCLE), 0, 0);
  if (!tracker->IsComplete(entry)) {
    const Color4 green = context.m_pSetup ? context.m_pSetup->RGB_LIGHTGREEN : Color4{1, 1, 1, 1};
    draw.m_uColor0 = PackColor(green, alpha);
    // Without a game camera there is no direction to show.
    const CCamera* camera = KindCast<CCamera>(context.m_pCamera);
    draw.m_fAngle = camera ? tracker->GetDirection(entry, *camera) : 0.0f;
    draw.DrawTile(centre, UIAtlas_GetTile(EUIImage::OBJECTIVE_COMPASS), kCompassFlags, 0);
    return;
  }
  const float flash = tracker->GetFlash(entry);
  // A flash of 1 gives a clear mark at 1.5 times its size, 0.5 gives a quarter of the opacity, and
  // 0 gives the full mark at its normal size.
  draw.m_uColor0 = PackWhite(Clamp01((1.0f - flash) * (1.0f - flash) * alpha));
  draw.DrawTileScaled(1.0f + 0.5f * Smoothstep(Clamp01(flash)), centre, UIAtlas_GetTile(EUIImage::ICON_YES_ACCEPT), 0,
                      0);
}

bool UITaskSchedule::Tap(UITaskSchedule& schedule, SUIInputContext& context) {
  const CTrackedTouch* touch = context.m_pTouch;
  if (!touch || touch->m_bDown) return false;
  // Both ends of the touch are tested, so a drag that enters or leaves the panel does not count as
  // a tap.
  if (!InsideArea(schedule.m_TapRect, touch->m_Current.m_vScreen) ||
      !InsideArea(schedule.m_TapRect, touch->m_Start.m_vScreen)) {
    return false;
  }
  if (schedule.m_bExpanded) {
    schedule.m_bExpanded = false;
  } else {
    schedule.m_bExpanded = true;
    // The refill is needed for the panel to close by itself: after a timeout the countdown is 0,
    // and Update only counts down, and closes, from a value above 0.
    schedule.m_fCountdown = 1.0f;
  }
  return true;
}

}  // namespace vost
