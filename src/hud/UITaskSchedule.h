#pragma once

// UITaskSchedule: the floor's objectives as a list at the HUD's top left,
// one row per shown tracker entry with its text ("text done/total" for an
// entry of two or more), and a status circle per row: a compass turned
// toward the entry's nearest open target, or a check mark that pops in at
// 1.5 times its size once the entry is complete. The panel closes 5 s of
// unpaused play after it opened, or at a tap: it slides out to the left,
// its texts fading on the way, until the column of circles stands at S(40)
// from the screen's left; a tap or an entry with news opens it again.
//
// The record also holds the pulse phase of the objective markers
// (UIObjectiveMarkers), which share it. A record of the HUD page with free
// operations (the HUD's widget convention). Main thread only.

#include "foundation/Rect.h"
#include "foundation/Types.h"

namespace vost {

struct SUIDrawContext;
struct SUIInputContext;
struct SUIUpdateContext;

struct UITaskSchedule {
  /// The markers' ping phase, 0..1.
  float m_fPhase = 0.0f;
  /// Until the panel closes, in units of 5 s.
  float m_fCountdown = 1.0f;
  /// 0: in place; 1: slid out.
  float m_fCollapse = 0.0f;
  /// The texts' and backings' opacity.
  float m_fExpand = 1.0f;
  bool m_bExpanded = true;
  /// Where a tap toggles the panel; empty until the first draw.
  Rect m_TapRect;

  /// While the world is not paused: the phase, the countdown, news that
  /// opens the panel, and the slide and fade.
  static void Update(UITaskSchedule& schedule, SUIUpdateContext& context);
  /// The caption and the rows of the world's tracker; nothing without a
  /// drawer or a tracker.
  static void Draw(UITaskSchedule& schedule, SUIDrawContext& context);
  /// Entry `entry` in `row` at `alpha`; answers the step to the next row.
  static float DrawRow(UITaskSchedule& schedule, SUIDrawContext& context, i32 entry, const Rect& row, float alpha);
  /// The entry's circle with its compass or check mark, centred in `box`.
  static void DrawStatusIcon(float alpha, SUIDrawContext& context, i32 entry, const Rect& box);
  /// A lifted touch that started and ends in the panel toggles it; true
  /// then.
  static bool Tap(UITaskSchedule& schedule, SUIInputContext& context);
};

}  // namespace vost
