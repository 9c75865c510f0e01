#pragma once

// UIObjectiveMarkers: a marker over each shown, open objective's target
// (the target object, the target character's aim point, else the waypoint):
// a ping pulsing with the task schedule's phase and, once the target has
// stayed in the central 60 % of the screen for half a second, a leader line
// growing S(80) right and S(200) up to the marker over the next half second
// and the objective's verb fading in beside it in the half second after.
// Under the marker, a usable object shows the tappable interaction icon
// while the player has an interaction target; other targets show a small
// control ring. A target the culler rejects or the camera cannot see clears
// the objective's on-screen flag, which restarts its focus time.
//
// Free functions over the task schedule's record; no state of their own.
// Main thread only.

#include "foundation/Array.h"
#include "foundation/Rect.h"
#include "foundation/Vector.h"

namespace vost {

class CDraw2D;
class CObjective;
struct SUIDrawContext;
struct UITaskSchedule;

namespace UIObjectiveMarkers {

/// The markers of the world's objectives that are neither hidden nor
/// completed, in list order; answers the tap areas of the interaction icons
/// drawn. Nothing without a drawer or a camera.
TArray<Rect> DrawAll(UITaskSchedule& schedule, SUIDrawContext& context);
/// One objective's marker; true when it drew an interaction icon, whose tap
/// area is then in `tap`.
bool DrawMarker(UITaskSchedule& schedule, SUIDrawContext& context, CObjective& objective, Rect& tap);
/// The line from `from` toward `to` at growth `t` (0..1) and opacity
/// `alpha`: diagonally to (to.x, midway) over the first half, then straight
/// to `to`. Answers its current end.
Vec2 DrawLeaderLine(float t, float alpha, CDraw2D& draw, const Vec2& from, const Vec2& to);

}  // namespace UIObjectiveMarkers

}  // namespace vost
