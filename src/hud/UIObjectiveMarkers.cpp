/*
 * Projects the target of each open objective to the screen and hangs the parts of its marker
 * there. DrawAll filters the world's list and gathers the tap areas; DrawMarker does the work for
 * one objective and calls DrawLeaderLine to find where the marker sits. What lasts between draws
 * is kept in the objective: DrawMarker reports whether the target is near the screen's centre and
 * reads back m_fOnScreenTime, which stages the animation.
 */
#include "hud/UIObjectiveMarkers.h"

#include "characters/GameCharacter.h"
#include "draw2d/Draw2D.h"
#include "draw2d/DrawTypes.h"
#include "draw2d/TextBuilder.h"
#include "draw2d/UIAtlas.h"
#include "files/LocString.h"
#include "frontend/UIBasics.h"
#include "frontend/UIContext.h"
#include "frontend/UISetup.h"
#include "gameworld/GameLocator.h"
#include "gameworld/GameWorld.h"
#include "gameworld/Objective.h"
#include "hud/HudProjection.h"
#include "hud/UIHudWidget.h"
#include "hud/UITaskSchedule.h"
#include "objects/GameObject.h"

#include <algorithm>

namespace vost::UIObjectiveMarkers {

namespace {

constexpr i32 kFontVerb = 6;
constexpr u32 kLineGradient = kTileGradientV;

/// Where the marker hangs; false when the objective has nothing to mark.
bool TargetPoint(const CObjective& objective, Vec3& point) {
  // The first target that exists wins, so a waypoint set beside an object is not used. `point`
  // stays unwritten when the answer is false.
  if (const CGameObject* object = objective.GetTargetObject()) {
    point = object->GetPosition();
  } else if (const CGameCharacter* character = objective.GetTargetCharacter()) {
    point = character->GetMotion().GetTargetPoint();
  } else if (const CDBGameLocator* waypoint = objective.m_Target.Get()) {
    point = waypoint->GetPosition();
  } else {
    return false;
  }
  return true;
}

/// The player's interaction target is a game object.
bool PlayerTouchesObject(const CGameWorld* world) {
  const CGameCharacter* player = UIHudWidget::GetLocalPlayer(world);
  // Only the kind is tested: a touch on any game object counts, whichever objective is being
  // drawn.
  return player && KindCast<CGameObject>(player->GetGear().GetTouchObject()) != nullptr;
}

}  // namespace

TArray<Rect> DrawAll(UITaskSchedule& schedule, SUIDrawContext& context) {
  TArray<Rect> taps;
  CGameWorld* world = context.m_pWorld;
  if (!world) return taps;
  const CObjectiveList& list = world->GetObjectiveList();
  for (u32 i = 0; i < list.GetCount(); ++i) {
    CObjective* objective = list.GetAt(i);
    if (!objective || objective->m_bHidden || objective->m_bCompleted) continue;
    Rect tap;
    // DrawMarker fills `tap` only when it answers true, so an empty area never reaches the list.
    if (DrawMarker(schedule, context, *objective, tap)) taps.Append(tap);
  }
  return taps;
}

bool DrawMarker(UITaskSchedule& schedule, SUIDrawContext& context, CObjective& objective, Rect& tap) {
  Vec3 point;
  // Without a target the on-screen flag stays as it was, unlike the failures below, which clear
  // it.
  if (!TargetPoint(objective, point)) return false;
  const CGameWorld* world = context.m_pWorld;
  Vec2 at;
  // The drawer is tested first because the projection dereferences it. Without a world the
  // visibility test is skipped and the projection alone decides.
  if (!context.m_pDraw || (world && !world->IsPointVisible(point)) ||
      !ProjectToDrawer(context.m_pCamera, *context.m_pDraw, point, at)) {
    objective.SetOnScreen(false);
    return false;
  }
  CDraw2D& draw = *context.m_pDraw;
  const float sx = static_cast<float>(draw.m_rcScreen.x);
  const float sy = static_cast<float>(draw.m_rcScreen.y);
  const float sw = static_cast<float>(draw.m_rcScreen.w);
  const float sh = static_cast<float>(draw.m_rcScreen.h);
  // The flag covers only the middle box: on a screen 1000 wide starting at 0, x from 200 to 800. A
  // marker outside the box is still drawn.
  objective.SetOnScreen(at.x >= sx + 0.2f * sw && at.x <= sx + 0.8f * sw && at.y >= sy + 0.2f * sh &&
                        at.y <= sy + 0.8f * sh);

  const float alpha = context.m_fAlpha;
  const float focus = objective.m_fOnScreenTime;
  // At focus 1.5 the line is half grown and the verb absent; at 2.5 the line is complete and the
  // verb at half the context's opacity.
  const float label = alpha * Clamp01(focus - 2.0f);
  const float growth = Clamp01(focus - 1.0f);
  // The ping's scale runs from 0.01 at phase 0 to 3.0 at phase 1 while the verb is absent; with
  // the verb fully shown it peaks at 1.5.
  const float ping = Smoothstep(Clamp01(schedule.m_fPhase)) * (2.99f - 1.5f * Smoothstep(Clamp01(label))) + 0.01f;

  Vec2 marker = at;
  if (growth > 0.0f) {
    draw.m_uColor0 = PackWhite(alpha);
    marker = DrawLeaderLine(growth, alpha, draw, at, at + Vec2{UIScale::Float(80.0f), UIScale::Float(-200.0f)});
  }

  bool tappable = false;
  draw.m_iAlign = kAlignCentre;
  const CGameObject* object = objective.GetTargetObject();
  if (object && object->CanBeUsed()) {
    if (PlayerTouchesObject(world)) {
      draw.m_uColor0 = PackWhite(Clamp01(alpha * growth));
      draw.DrawTile(at, UIAtlas_GetTile(EUIImage::ICON_INTERACT), 0, 0);
      const float side = UIScale::Float(200.0f);
      // The tap square is centred on the target, where the icon is, not on the raised marker: a
      // target at (500, 400) with a 200 side gives x 400 to 600 and y 300 to 500.
      tap = Rect{at.x - side / 2.0f, at.y - side / 2.0f, side, side};
      tappable = true;
    }
  } else {
    draw.m_uColor0 = PackWhite(Clamp01(0.8f * alpha));
    draw.DrawTileScaled(0.5f, at, UIAtlas_GetTile(EUIImage::CONTROL_AREA_SMALL), 0, 0);
  }

  draw.m_uColor0 = PackWhite(alpha);
  draw.DrawTile(marker, UIAtlas_GetTile(EUIImage::MM_OBJECTIVE), 0, 0);
  if (label > 0.0f) {
    draw.m_uColor0 = PackWhite(Clamp01(label));
    draw.SetFont(kFontVerb);
    // The verb starts to the right of the marker, so it is centred only vertically; the ping needs
    // full centring again afterwards.
    draw.m_iAlign = kAlignCentreY;
    CLocString verb(objective.GetVerbTextId());
    draw.GetTextBuilder().Start(verb.c_str()).Write(marker.x + UIScale::Float(40.0f), marker.y, kTextShadow);
  }
  draw.m_iAlign = kAlignCentre;
  draw.m_uColor0 = PackWhite(alpha);
  draw.DrawTileScaled(ping, marker, UIAtlas_GetTile(EUIImage::MM_PING), 0, 0);
  return tappable;
}

Vec2 DrawLeaderLine(float t, float alpha, CDraw2D& draw, const Vec2& from, const Vec2& to) {
  CPlateTile* line = UIAtlas_GetTile(EUIImage::LINE_2PX);
  const float width = UIScale::Float(3.0f);
  const float mid = from.y + (to.y - from.y) / 2.0f;
  // The slanted piece takes the first half of `t`. From (0, 0) to (80, -200), t 0.25 gives u 0.5
  // and an end at (40, -50).
  const float u = Clamp01(2.0f * t);
  const Vec2 bend{from.x + (to.x - from.x) * u, from.y + (mid - from.y) * u};
  // The slanted piece starts clear and reaches `alpha` at the bend by t 0.5, so it meets the
  // second piece at equal opacity.
  draw.m_uColor0 = PackWhite(0.0f);
  draw.m_uColor1 = PackWhite(Clamp01(u * alpha));
  draw.DrawTileLineAB(from, bend, line, kLineGradient, width);
  if (t < 0.5f) return bend;
  draw.m_uColor0 = PackWhite(alpha);
  // For the same line, t 0.75 puts the bend at (80, -100) and gives v 0.5, so the end is (80,
  // -150).
  const float v = Clamp01(2.0f * (t - 0.5f));
  const Vec2 end{to.x, mid + (to.y - mid) * v};
  draw.DrawTileLineAB(bend, end, line, 0, width);
  return end;
}

}  // namespace vost::UIObjectiveMarkers
