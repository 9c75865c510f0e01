// The minimap's markers over its picture: the other characters, stations,
// loose pickups, the player with its pings, the exit, and the open
// objectives held at the window's edge.

#include "ai/AIController.h"
#include "ai/AIPerception.h"
#include "characters/GameCharacter.h"
#include "draw2d/Draw2D.h"
#include "draw2d/DrawTypes.h"
#include "draw2d/PlateTile.h"
#include "draw2d/UIAtlas.h"
#include "floors/LevelGenerator.h"
#include "frontend/UIContext.h"
#include "frontend/UIMinimap.h"
#include "frontend/UISetup.h"
#include "gameworld/GameLocator.h"
#include "gameworld/GameTrigger.h"
#include "gameworld/GameWorld.h"
#include "gameworld/Objective.h"
#include "items/GameItem.h"
#include "objects/GameAmmoCache.h"
#include "objects/GameMedStation.h"
#include "scenegraph/SGSpatialBlock.h"
#include "services/GameServices.h"

#include <algorithm>
#include <cmath>

namespace vost {

namespace {

constexpr float kPlayerScale = 0.5f;
constexpr float kCharacterScale = 0.25f;
// Unlike the player, character and ping scales, the icon and objective scales are not multiplied
// by the map's zoom.
constexpr float kIconScale = 0.3f;
constexpr float kPingScale = 0.7f;
constexpr float kObjectiveScale = 0.7f;
constexpr float kObjectiveBounce = 0.4f;

// The kinds are tried in turn, and the spatial block's world transform serves whatever is none of
// them. An object without a spatial block reports the origin.
Vec3 PositionOf(const CWorldObject& object) {
  if (const CGameCharacter* character = KindCast<CGameCharacter>(&object)) return character->GetPosition();
  if (const CGameObject* thing = KindCast<CGameObject>(&object)) return thing->GetPosition();
  if (const CGameItem* item = KindCast<CGameItem>(&object)) return item->GetPosition();
  const CSGSpatialBlock* spatial = object.GetSpatial();
  return spatial ? spatial->m_World.m_Transform.Translation() : Vec3{};
}

/// The character is fighting someone alive.
bool HasLiveTarget(CGameCharacter& character) {
  // Each link of the chain may be missing, and a missing one counts as not fighting.
  CAIController* ai = character.GetAI();
  CAIPerception* threat = ai ? ai->GetThreatObject() : nullptr;
  const CGameCharacter* target = threat ? KindCast<CGameCharacter>(threat->m_pPerceived.Get()) : nullptr;
  return target && !target->IsDead();
}

// An owner that is not a character counts as living, so an item shows on the map only when it has
// no owner or its owner is a dead character.
bool HasLivingOwner(const CGameItem& item) {
  const CWorldObject* owner = item.GetOwner();
  if (!owner) return false;
  const CGameCharacter* character = KindCast<CGameCharacter>(owner);
  return !character || !character->IsDead();
}

}  // namespace

// Pulls an offset beyond the edge back along its own direction and fades it by how far it
// overshoots. `alpha` is written only in that case, so callers must set it beforehand. With an
// edge of 100 and a fade of 20, an offset of (110, 0) becomes (100, 0) with alpha 0.5, and from
// 120 on alpha is 0.
Vec2 UIMinimap::HoldAtEdge(const Vec2& offset, float& alpha) const {
  const float edge = m_fDiagonal - kEdgeInset;
  const float length = std::sqrt(offset.x * offset.x + offset.y * offset.y);
  // Written as a negated comparison so that a length that is not a number also returns here. The
  // second test keeps a zero length out of the division below when the edge is negative.
  if (!(length > edge) || length <= 0.0f) return offset;
  const float fade = m_spSettings ? m_spSettings->m_fEdgeFade : CMinimapSettings::kDefaultEdgeFade;
  const float over = std::clamp(length - edge, 0.0f, fade);
  // A fade of zero hides the marker as soon as it passes the edge, without dividing by zero.
  alpha = fade > 0.0f ? 1.0f - over / fade : 0.0f;
  const float k = edge / length;
  return Vec2{offset.x * k, offset.y * k};
}

void UIMinimap::DrawMarkers(SUIDrawContext& context, CGameWorld& world, const Vec3& centre, const Vec2& middle) {
  const CMinimapSettings& s = *m_spSettings;
  static constexpr Color4 kWhite{1, 1, 1, 1};
  for (CWorldObject* object = world.GetActiveObjects().GetFirst(); object; object = object->GetNext()) {
    const Vec3 position = PositionOf(*object);
    if (CGameCharacter* character = KindCast<CGameCharacter>(object)) {
      // Players are left out here; the local one is drawn after the loop, on top of the other
      // markers.
      if (!character->IsDead() && !character->IsPlayer() && IsInWindow(position, centre)) {
        // A bounty of 10 or more earns the special image. If the chosen image is null,
        // DrawCharacterMarker puts its default in place.
        CPlateTile* image = character->m_iBounty > 9 ? s.m_pBountyImage : s.m_pCharacterImage;
        DrawCharacterMarker(context, *character, s.m_Enemy, image, centre, middle);
      }
      continue;
    }
    if ((KindCast<CGameMedStation>(object) || KindCast<CGameAmmoCache>(object)) && IsInWindow(position, centre)) {
      DrawIconMarker(context, static_cast<CGameObject*>(object)->GetHudIcon(), position, kWhite, centre, middle);
    }
    const CGameItem* item = KindCast<CGameItem>(object);
    CPlateTile* icon = item ? KindCast<CPlateTile>(item->m_pMapIcon) : nullptr;
    if (icon && !HasLivingOwner(*item) && IsInWindow(position, centre)) {
      DrawIconMarker(context, icon, position, kWhite, centre, middle);
    }
  }
  CGameCharacter* player = world.GetLocalPlayer();
  // There is no test for death here, so the local player stays marked after dying.
  if (player && IsInWindow(player->GetPosition(), centre)) {
    DrawCharacterMarker(context, *player, s.m_Player, s.m_pPlayerImage, centre, middle);
  }
}

void UIMinimap::DrawCharacterMarker(SUIDrawContext& context, CGameCharacter& character, const Color4& color,
                                    CPlateTile* image, const Vec3& centre, const Vec2& middle) {
  CDraw2D& draw = *context.m_pDraw;
  const CMinimapSettings& s = *m_spSettings;
  if (!image) image = UIAtlas_GetTile(EUIImage::MM_NPC);
  // A negative value means the marker was not held at the edge, since HoldAtEdge writes only
  // values from 0 to 1.
  float edgeAlpha = -1.0f;
  const Vec2 o = HoldAtEdge(GetOffset(character.GetPosition(), centre), edgeAlpha);
  const Vec2 at{middle.x + o.x, middle.y + o.y};
  const Vec3& f = character.GetFacing();
  // A facing straight along z has a heading like any other; only one with
  // no direction on the ground keeps the map's angle.
  const bool aimless = !std::isfinite(f.x) || !std::isfinite(f.z) || (f.x == 0.0f && f.z == 0.0f);
  // A facing along negative x adds nothing to the map's angle; one along positive z turns the mark
  // by minus a quarter turn.
  const float heading = aimless ? m_fAngle : m_fAngle + std::atan2(-f.z, -f.x);
  const float opacity = std::clamp(context.m_fAlpha, 0.0f, 1.0f);
  draw.m_iAlign = kAlignCentre;

  CGameWorld* world = context.m_pWorld;
  if (world && world->GetLocalPlayer() == &character) {
    // Pings go first so that the player's mark lies over them. Spent entries need no test, because
    // DrawPing gives them zero alpha.
    for (const float life : m_afPings) DrawPing(draw, life, opacity, at, color);
    // The edge fade replaces the colour's own alpha instead of multiplying it: an edge alpha of
    // 0.5 at opacity 0.5 gives 0.25, whatever color.a is.
    const float a = (edgeAlpha >= 0.0f ? edgeAlpha : color.a) * opacity;
    draw.m_uColor0 = MakeDrawColor(a, color.r, color.g, color.b);
    draw.m_fAngle = heading;
    draw.DrawTileScaled(kPlayerScale * s.m_fZoom, at, image, kTileRotated, 0);
    return;
  }
  Color4 shown = color;
  // Size wins over fighting: a big character keeps its given colour even with a live target. Both
  // cases override the image passed in, the bounty one included.
  if (character.m_bBigDude) {
    image = UIAtlas_GetTile(EUIImage::MM_LARGENPC);
  } else if (HasLiveTarget(character)) {
    image = UIAtlas_GetTile(EUIImage::MM_LARGENPC);
    if (context.m_pSetup) shown = context.m_pSetup->RGB_LIGHTGREEN;
  }
  const float a = (edgeAlpha >= 0.0f ? edgeAlpha : shown.a) * opacity;
  draw.m_uColor0 = MakeDrawColor(a, shown.r, shown.g, shown.b);
  draw.m_fAngle = heading;
  // A pulse of 1 enlarges the mark by half, to 0.375 at zoom 1.
  draw.DrawTileScaled(kCharacterScale * s.m_fZoom * (1.0f + 0.5f * m_fPulse), at, image, kTileRotated, 0);
}

void UIMinimap::DrawIconMarker(SUIDrawContext& context, CPlateTile* image, const Vec3& position, const Color4& color,
                               const Vec3& centre, const Vec2& middle) {
  if (!image) return;
  CDraw2D& draw = *context.m_pDraw;
  // Starts as the colour's own alpha, which stays in force unless HoldAtEdge overwrites it.
  float alpha = color.a;
  const Vec2 o = HoldAtEdge(GetOffset(position, centre), alpha);
  draw.m_iAlign = kAlignCentre;
  draw.m_uColor0 = MakeDrawColor(alpha * std::clamp(context.m_fAlpha, 0.0f, 1.0f), color.r, color.g, color.b);
  draw.DrawTileScaled(kIconScale, Vec2{middle.x + o.x, middle.y + o.y}, image, 0, 0);
}

void UIMinimap::DrawPing(CDraw2D& draw, float life, float alpha, const Vec2& position, const Color4& color) {
  // Life counts down from 2 to 0, so u runs from 0 to 1. Brightness climbs until u reaches
  // kPingRise and then falls back to zero, while the size doubles: a life of 1 gives u = 0.5 and a
  // scale of 0.7 * 1.5 = 1.05 at zoom 1.
  const float t = std::clamp(0.5f * life, 0.0f, 1.0f);
  const float u = 1.0f - t;
  const float e = u <= kPingRise ? u / kPingRise : 1.0f - (u - kPingRise) / (1.0f - kPingRise);
  const float a = std::clamp(0.5f * e * alpha, 0.0f, 1.0f) * std::clamp(color.a, 0.0f, 1.0f);
  draw.SetRenderMode(0, 0);
  draw.m_uColor0 = MakeDrawColor(a, color.r, color.g, color.b);
  const float zoom = m_spSettings ? m_spSettings->m_fZoom : 1.0f;
  draw.DrawTileScaled(kPingScale * zoom * (1.0f + u), position, UIAtlas_GetTile(EUIImage::MM_PING), 0, 0);
}

void UIMinimap::DrawExitMarker(SUIDrawContext& context, const Vec3& centre, const Vec2& middle) {
  const CLevelGenerator* generator = m_Services.GetLevelGenerator();
  if (!generator) return;
  const Vec3& exit = generator->GetExitPosition();
  // The exit is not held at the edge; outside the window it is simply not drawn.
  if (!IsInWindow(exit, centre)) return;
  CDraw2D& draw = *context.m_pDraw;
  const Vec2 o = GetOffset(exit, centre);
  // Centred on its point and upright, whatever the markers before it left.
  draw.m_iAlign = kAlignCentre;
  draw.m_uColor0 = kExitColor;
  draw.DrawTile(Vec2{middle.x + o.x, middle.y + o.y}, UIAtlas_GetTile(EUIImage::MM_EXIT), 0, 0);
}

void UIMinimap::DrawObjectives(SUIDrawContext& context, CGameWorld& world, const Vec3& centre, const Vec2& middle) {
  CDraw2D& draw = *context.m_pDraw;
  const CMinimapSettings& s = *m_spSettings;
  const float bounce = context.m_pSetup ? context.m_pSetup->m_fAbsSine : 0.0f;
  const float hw = float(m_aiWindow[0] >> 1);
  const float hh = float(m_aiWindow[1] >> 1);
  const CObjectiveList& list = world.GetObjectiveList();
  for (u32 i = 0; i < list.GetCount(); ++i) {
    const CObjective* objective = list.GetAt(i);
    // A locator or a trigger (the area an "enter" objective asks for).
    const IDBGameInstance* target = objective ? objective->GetTargetInstance() : nullptr;
    // A null objective also yields a null target, so testing the target first guards the reads of
    // the flags after it.
    if (!target || objective->m_bHidden || objective->m_bCompleted || objective->m_bFailed) continue;
    const CDBGameLocator* locator = objective->m_Target.Get();
    const CWorldObject* spawned = locator ? locator->m_SpawnedObject.Get() : nullptr;
    // An area to step onto is ringed in its middle.
    const CDBGameTrigger* area = KindCast<CDBGameTrigger>(target);
    // The spawned object comes first, so the ring follows it if it moves; then the area's middle,
    // then the instance's own position.
    const Vec3 position = spawned ? PositionOf(*spawned) : area ? area->GetAreaCentre() : target->GetPosition();
    Vec2 o = GetOffset(position, centre);
    // Each axis is clamped by itself, so a far objective slides along the window's border instead
    // of keeping its exact direction: with half sizes of 100, (300, 50) becomes (100, 50). It does
    // not fade there.
    o.x = std::clamp(o.x, -hw, hw);
    o.y = std::clamp(o.y, -hh, hh);
    // The tile is drawn with kTileRotated, so the heading left by a character marker has to be
    // cleared.
    draw.m_fAngle = 0.0f;
    draw.m_iAlign = kAlignCentre;
    draw.m_uColor0 = MakeDrawColor(s.m_Objectives.a, s.m_Objectives.r, s.m_Objectives.g, s.m_Objectives.b);
    draw.DrawTileScaled(kObjectiveScale + kObjectiveBounce * bounce, Vec2{middle.x + o.x, middle.y + o.y},
                        s.m_pObjectiveImage, kTileRotated, 0);
  }
}

}  // namespace vost
