#include "hud/UICharacterOverlays.h"

#include "ai/AIController.h"
#include "app/DBLookup.h"
#include "app/EngineGameApp.h"
#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "draw2d/Draw3D.h"
#include "draw2d/DrawTypes.h"
#include "draw2d/PlateTile.h"
#include "draw2d/UIAtlas.h"
#include "frontend/ScreenServices.h"
#include "frontend/UIBasics.h"
#include "frontend/UIContext.h"
#include "frontend/UISetup.h"
#include "gameworld/GameCollisionWorld.h"
#include "gameworld/GameWorld.h"
#include "items/DBGameWeaponDef.h"
#include "items/GameItem.h"
#include "items/GameWeapon.h"
#include "render/Texture.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace vost::UICharacterOverlays {

namespace {

constexpr float kHidden = 0.0001f;
constexpr i32 kFontMessage = 1;
constexpr i32 kMessageSlot = 1;
constexpr i32 kRingSlot = 0;
constexpr i32 kLaserSlot = 2;
constexpr i32 kAdditive = 1;
constexpr Color4 kWhite{1, 1, 1, 1};
constexpr float kTurn = 6.283f;
/// How fast the smoke texture drifts along the beam's ground plane.
constexpr float kSmokeScale = 0.1825f;
constexpr i32 kHeadSlot = 1;
constexpr float kQuarterTurn = 1.57075f;
/// A wedge's edge takes a point at least every this many radians.
constexpr float kWedgeStep = kTurn / 32.0f;
/// The head marker stands this far (world units) above the head, and the
/// column over it keeps this many drawing units between its rows.
constexpr float kHeadLift = 0.25f;
constexpr float kRowGap = 4.0f;
/// A dot's pie reaches this share of its tile's width from the centre.
constexpr float kPieShare = 0.25f;

Vec3 Normalised(const Vec3& v, const Vec3& fallback) {
  const float lengthSq = Dot(v, v);
  return lengthSq > kHidden ? v * (1.0f / std::sqrt(lengthSq)) : fallback;
}

/// The icon's factor to the line height `h`; 0 for no icon or a flat one.
float IconFactor(CDraw3D& draw, CPlateTile* icon, float h) {
  if (!icon) return 0.0f;
  const float height = draw.GetTileSize(icon).y;
  return height > kHidden ? h / height : 0.0f;
}

/// `smallScreen` is the screen's: inside a world block the 3D drawer's view
/// is the block's clip reach, not the screen.
void DrawMessage(CDraw3D& draw, const UISetup& setup, const UIFloatingMessages::SMessage& message, bool smallScreen) {
  draw.SelectSlot(kMessageSlot);
  draw.SetFont(kFontMessage);
  draw.m_iAlign = kAlignCentreY;
  draw.m_uColor0 = PackColor(message.m_Color, 1.0f);
  const float scale = message.m_fScale * (smallScreen ? 1.5f : 1.0f);
  draw.m_fUniformScale = scale;
  draw.SetOrigin(message.m_vPosition);

  CPlateTile* before = message.m_IconBefore.Get();
  CPlateTile* after = message.m_IconAfter.Get();
  const float h = draw.GetFontHeight(kTileScaled);
  const float beforeFactor = IconFactor(draw, before, h);
  const float afterFactor = IconFactor(draw, after, h);
  float w = draw.GetTextWidthFlagsfW(kTileScaled, u"%s", message.m_sText.GetCStr());
  if (beforeFactor > 0.0f) w += draw.GetTileSize(before).x * beforeFactor + 4.0f;
  if (afterFactor > 0.0f) w += draw.GetTileSize(after).x * afterFactor;

  float x = -w * 0.5f;
  if (beforeFactor > 0.0f) {
    draw.DrawTileScaled(beforeFactor, Vec2{x, 0.0f}, before, 0, 0);
    x += draw.GetTileSize(before).x * beforeFactor + 4.0f;
    // The icon's draw takes over the drawer's scale; the text keeps its own.
    draw.m_fUniformScale = scale;
  }
  x += draw.DrawTextFlagsf(x, 0.0f, kTileScaled, u"%s", message.m_sText.GetCStr());
  if (afterFactor > 0.0f) draw.DrawTileScaled(afterFactor, Vec2{x, 0.0f}, after, 0, 0);
  draw.m_fUniformScale = 1.0f;

  if (message.m_fRing <= kHidden) return;
  // The ring widens as the message fades.
  draw.SelectSlot(kRingSlot);
  draw.SetOrigin(message.m_vPosition);
  const float r = message.m_fRing * (1.0f - message.m_Color.a) * 100.0f;
  Color4 colour = message.m_Color;
  colour.a *= 0.5f;
  draw.m_uColor0 = PackColor(colour, 1.0f);
  draw.m_iAlign = kAlignCentre;
  draw.m_fAngle = setup.m_fSecondFraction * kTurn;
  draw.DrawSegmentedRing(6, kTileRotated, 0.0f, 0.0f, r, r + 5.5f, 0.5f, 1.0f);
}

/// The texture the beam's smoke drifts in; null draws the beam flat.
CTexture* LaserTexture(const SUIContext& context) {
  CEngineGameApp* app = context.m_pServices ? context.m_pServices->GetEngineApp() : nullptr;
  const CDBNodePtr special = GetDBNode(app, "/game.special");
  if (!special.IsValid()) return nullptr;
  const CDBNodePtr smoke = special.ResolveURL(CDBURL("laser_smoke"));
  // A texture that cannot be read is not looked for again every frame.
  static const void* s_pFailed = nullptr;
  if (smoke.IsValid() && !smoke.IsResourceLoaded() && app && s_pFailed != smoke.Get())
    s_pFailed = smoke.LoadResources(app->GetFactoryContext(), 0) ? nullptr : smoke.Get();
  return KindCast<CTexture>(smoke.GetResource());
}

/// The icon of the first carried item that has one; null for none.
CPlateTile* GearIcon(const CGameCharacter& character) {
  for (const TSmartPtr<CGameItem>& item : character.GetGear().GetItems()) {
    if (CPlateTile* icon = item ? KindCast<CPlateTile>(item->m_pHudIcon) : nullptr) return icon;
  }
  return nullptr;
}

/// A dot for each running status effect, side by side and centred, on the
/// row whose bottom is at `bottom`.
void DrawStatusDots(CDraw3D& draw, const CGameCharacter& character, float bottom, float opacity) {
  CPlateTile* blob = UIAtlas_GetTile(EUIImage::LIGHTBLOB);
  if (!blob) return;
  const SStatusDot* running[std::size(kStatusDots)] = {};
  u32 count = 0;
  for (const SStatusDot& dot : kStatusDots) {
    if (character.HasStatusEffect(dot.m_uKind)) running[count++] = &dot;
  }
  if (count == 0) return;
  const Vec2 size = draw.GetTileSize(blob);
  const float spacing = size.x + 4.0f;
  const float y = bottom - size.y * 0.5f;
  float x = -spacing * static_cast<float>(count - 1) * 0.5f;
  for (u32 i = 0; i < count; ++i, x += spacing) {
    const SStatusDot& dot = *running[i];
    // The pie empties clockwise from the top as the effect runs out.
    const float left = Clamp01(character.GetVitals().GetStatusEffectFraction(dot.m_uKind));
    DrawWedge(draw, Vec2{x, y}, size.x * kPieShare, -kQuarterTurn, left * kTurn, dot.m_Colour, opacity);
    draw.SetRenderMode(kAdditive, 0);
    draw.m_iAlign = kAlignCentre;
    draw.m_uColor0 = PackColor(dot.m_Colour, opacity);
    draw.DrawTile(Vec2{x, y}, blob, 0, 0);
    draw.SetRenderMode(0, 0);
  }
}

/// Upwards from just over the head, facing the camera: the marker, the
/// gear icon, the status dots; each row bottom-centred on the last's top.
void DrawHeadColumn(CDraw3D& draw, const SUIWorldDrawContext& context, CGameCharacter& character, float opacity) {
  draw.SelectSlot(kHeadSlot);
  draw.SetOrigin(character.GetMotion().GetHeadPos() + Vec3{0.0f, kHeadLift, 0.0f});
  draw.m_fUniformScale = 1.0f;
  float bottom = 0.0f;
  if (CPlateTile* marker = UIAtlas_GetTile(EUIImage::BOX_ARROW_DOWN)) {
    draw.m_iAlign = kAlignBottom | kAlignCentreX;
    draw.m_uColor0 = PackColor(CharacterColour(context.m_pWorld, *context.m_pSetup, character), opacity);
    draw.DrawTile(Vec2{0.0f, bottom}, marker, 0, 0);
    bottom -= draw.GetTileSize(marker).y + kRowGap;
  }
  if (CPlateTile* icon = GearIcon(character)) {
    draw.m_iAlign = kAlignBottom | kAlignCentreX;
    draw.m_uColor0 = PackWhite(opacity);
    draw.DrawTile(Vec2{0.0f, bottom}, icon, 0, 0);
    bottom -= draw.GetTileSize(icon).y + kRowGap;
  }
  DrawStatusDots(draw, character, bottom, opacity);
}

/// The AI's view on the ground: a wedge from the feet along the facing, as
/// wide as its view cone and as long as its sight; none while it cannot
/// look.
void DrawVisionCone(CDraw3D& draw, const UISetup& setup, const CGameCharacter& character, float opacity) {
  CAIController* ai = character.GetAI();
  if (!ai) return;
  const float range = ai->GetViewRange();
  const float cosine = ai->GetViewCos();
  const Vec3& facing = character.GetFacing();
  if (!(range > kHidden) || !(cosine < 1.0f) || facing.x * facing.x + facing.z * facing.z <= kHidden) return;
  const float half = std::acos(std::max(cosine, -1.0f));
  const float heading = std::atan2(facing.z, facing.x);
  draw.SetSlotAxes(kGroundSlot, Vec3{-1.0f, 0.0f, 0.0f}, Vec3{0.0f, 0.0f, -1.0f}, Vec2{1.0f, 1.0f});
  draw.SelectSlot(kGroundSlot);
  draw.SetOrigin(character.GetPosition());
  const Color4& colour = ai->IsInCombat() ? setup.RGB_RED : setup.RGB_WHITE;
  DrawWedge(draw, Vec2{}, range, heading - half, 2.0f * half, colour, opacity * kConeAlpha);
}

}  // namespace

UIFloatingMessages::SOwnerPalette OwnerPalette(const UISetup& setup) {
  return UIFloatingMessages::SOwnerPalette{setup.RGB_PLAYER, setup.RGB_FRIENDLY, setup.RGB_UNFRIENDLY};
}

Color4 OwnerColour(const UIFloatingMessages* list, const UISetup* setup) {
  return list && setup ? list->GetOwnerColour(OwnerPalette(*setup)) : kWhite;
}

Color4 CharacterColour(const CGameWorld* world, const UISetup& setup, CGameCharacter& character) {
  if (const UIFloatingMessages* list = UIFloatingMessages::GetOrCreate(&character, &setup))
    return list->GetOwnerColour(OwnerPalette(setup));
  const CGameCharacter* player = world ? world->GetLocalPlayer() : nullptr;
  return character.IsHostileTo(player) ? setup.RGB_ENEMY : setup.RGB_FRIENDLY;
}

void OnLocalPlayerRendered(SUIWorldDrawContext& context, CGameCharacter* player, float hudAlpha) {
  if (hudAlpha <= kHidden) return;
  if (!UIFloatingMessages::GetOrCreate(player, context.m_pSetup)) return;
  OnCharacterRendered(context, player, hudAlpha);
  const CDBGameWeaponDef* weapon = player->GetGear().GetCurrentWeaponDef();
  if (weapon && weapon->m_bShowLaserSight) DrawLaserSight(context, player, kLaserLength);
}

void OnCharacterRendered(SUIWorldDrawContext& context, CGameCharacter* character, float hudAlpha) {
  CDraw3D* draw = context.m_apDraw3D[0];
  if (hudAlpha <= kHidden || !draw || !context.m_pSetup) return;
  UIFloatingMessages* list = UIFloatingMessages::GetOrCreate(character, context.m_pSetup);
  if (!list) return;
  draw->SelectSlot(kMessageSlot);
  draw->SetFont(kFontMessage);
  draw->m_iAlign = kAlignBottom | kAlignCentreX;
  const bool smallScreen = context.m_pDraw && context.m_pDraw->IsSmallScreen();
  for (const UIFloatingMessages::SMessage& message : list->GetMessages())
    DrawMessage(*draw, *context.m_pSetup, message, smallScreen);
}

void DrawEdgeIndicator(SUIDrawContext& context, const Vec2& screenPos, CGameCharacter* character, float hudAlpha) {
  if (hudAlpha <= kHidden || !character || !context.m_pDraw || !context.m_pSetup) return;
  if (!character->GetController() || character->IsHidden()) return;
  CDraw2D& draw = *context.m_pDraw;
  const UISetup& setup = *context.m_pSetup;
  const Rect& view = draw.m_rcView;
  const float width = view.width, height = view.height;
  const Vec2 p{Clamp01(screenPos.x) * width, Clamp01(screenPos.y) * height};

  const Color4 colour = CharacterColour(context.m_pWorld, setup, *character);

  // Arrows shrink the further off screen their character is.
  const Vec2 off{screenPos.x - 0.5f, screenPos.y - 0.5f};
  const float dSq = off.x * off.x + off.y * off.y;
  const float d = dSq < kHidden ? 0.0f : std::sqrt(dSq);
  const float k = 1.0f - Clamp01(d - 0.5f);
  if (k <= 0.0f) return;

  const bool insideX = p.x > kHidden && p.x < width - kHidden;
  i32 align = 0;
  u32 flags = 0;
  if (p.y <= kHidden) {
    align = insideX ? kAlignCentreX : (p.x <= kHidden ? 0 : kAlignRight);
    flags = kTileScaled;
  } else if (p.y >= height - kHidden) {
    align = kAlignBottom | (insideX ? kAlignCentreX : (p.x <= kHidden ? 0 : kAlignRight));
    flags = kTileScaled | kTileMirrorY;
  } else if (insideX) {
    return;
  } else if (p.x <= kHidden) {
    align = kAlignCentreY;
    flags = kTileTurnMinus | kTileScaled;
  } else {
    align = kAlignCentreY | kAlignRight;
    flags = kTileTurnPlus | kTileScaled;
  }
  draw.m_iAlign = align;
  draw.m_uColor0 = PackColor(colour, Clamp01(context.m_fAlpha * hudAlpha));
  draw.DrawTileScaled(k * k * 0.75f, Vec2{view.x + p.x, view.y + p.y}, UIAtlas_GetTile(EUIImage::LIGHTBLOB), flags, 0);
}

SLaserBeam CastLaserSight(CGameCharacter& character, float length) {
  Vec3 aim;
  if (CGameWeapon* weapon = character.GetGear().GetCurrentWeapon()) {
    const CSGSpatialBlock* spatial = weapon->GetSpatial();
    if (spatial) aim = spatial->m_World.m_Transform[2] * -1.0f;
  } else if (character.GetPuppet()) {
    aim = *character.GetPuppet()->GetAimTarget() * -1.0f;
  }
  SLaserBeam beam;
  beam.m_vAim = Normalised(aim, Vec3{1, 0, 0});
  beam.m_vMuzzle = character.GetMotion().GetMuzzlePos();
  beam.m_fLength = length;
  const Vec3& d = beam.m_vAim;
  const Vec3& muzzle = beam.m_vMuzzle;
  // The cast starts level with the character, so a muzzle inside a wall
  // still stops the beam.
  const float back = std::max(0.0f, Dot(muzzle - character.GetPosition(), d * -1.0f));

  CGameWorld* world = character.GetGameWorld();
  CGameCollisionWorld* collision = world ? world->GetCollisionWorld() : nullptr;
  if (!collision) return beam;
  SDirectionalCast cast;
  cast.m_vFrom = muzzle + d * back;
  cast.m_vTo = muzzle - d * length;
  cast.m_bGroupA = cast.m_bGroupB = cast.m_bTestNodes = 1;
  cast.m_uNodeMask = 2;
  SAttachmentGuard guard;
  CGameCharacter::PushAttachmentFlag(guard, &character);
  const bool hit = collision->DirectionalCast(cast);
  CGameCharacter::PopAttachmentFlag(guard);
  if (hit) beam.m_fLength = (back + length) * cast.m_fFraction - back;
  return beam;
}

void DrawLaserSight(SUIWorldDrawContext& context, CGameCharacter* character, float length) {
  CDraw3D* draw = context.m_apDraw3D[1];
  if (length < kHidden || !character || !draw) return;
  const SLaserBeam beam = CastLaserSight(*character, length);
  length = beam.m_fLength;
  const Vec3& d = beam.m_vAim;
  const Vec3& muzzle = beam.m_vMuzzle;
  const Vec3 s = Normalised(Cross(d, Vec3{0, 1, 0}), Vec3{1, 0, 0});

  draw->SetSlotAxes(kLaserSlot, s, d, Vec2{1.0f, 1.0f});
  draw->SelectSlot(kLaserSlot);
  draw->SetOrigin(muzzle);
  CTexture* texture = LaserTexture(context);
  CPlateTile* flat = texture ? nullptr : draw->GetFlatTile();
  const float clock = context.m_pSetup ? context.m_pSetup->m_fTenSecondFraction : 0.0f;
  auto corner = [&](float k, float y, float alpha) {
    // The flat tile is one texel of the UI atlas: the smoke's coordinates
    // would reach into the images packed around it.
    if (flat) return STexturedVertex{k, y, alpha, 1.0f, 0.0f, 0.0f, 0.5f, 0.5f};
    const float u = clock + (k * s.x + y * d.x - muzzle.x) * kSmokeScale;
    const float v = (k * s.z + y * d.z - muzzle.z) * kSmokeScale;
    return STexturedVertex{k, y, alpha, 1.0f, 0.0f, 0.0f, u, v};
  };
  const float mid = 0.75f * length;
  const STexturedVertex solid[4] = {corner(-0.02f, 0.0f, 1.0f), corner(0.02f, 0.0f, 1.0f), corner(0.02f, mid, 1.0f),
                                    corner(-0.02f, mid, 1.0f)};
  const STexturedVertex fading[4] = {corner(-0.02f, mid, 1.0f), corner(0.02f, mid, 1.0f), corner(0.02f, length, 0.0f),
                                     corner(-0.02f, length, 0.0f)};
  draw->SetRenderMode(kAdditive, 0);
  draw->DrawTexturedQuad(solid, flat, texture);
  draw->DrawTexturedQuad(fading, flat, texture);
  draw->SetRenderMode(0, 0);
}

void DrawWedge(CDraw3D& draw, const Vec2& centre, float radius, float start, float sweep, const Color4& colour,
               float opacity) {
  CPlateTile* flat = draw.GetFlatTile();
  if (!flat || !(radius > kHidden) || !(sweep > kHidden)) return;
  const float a = colour.a * Clamp01(opacity);
  const u32 steps = static_cast<u32>(std::ceil(std::min(sweep, kTurn) / kWedgeStep));
  const float step = std::min(sweep, kTurn) / static_cast<float>(steps);
  // The flat tile's middle: its edge texels may be blended with the atlas
  // around it.
  const auto corner = [&](const Vec2& p) {
    return STexturedVertex{p.x, p.y, a, colour.r, colour.g, colour.b, 0.5f, 0.5f};
  };
  const auto at = [&](float angle) {
    return corner(Vec2{centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)});
  };
  const STexturedVertex middle = corner(centre);
  // Each slice is a quad whose first two corners meet at the centre.
  for (u32 i = 0; i < steps; ++i) {
    const STexturedVertex slice[4] = {middle, middle, at(start + step * static_cast<float>(i + 1)),
                                      at(start + step * static_cast<float>(i))};
    draw.DrawTexturedQuad(slice, flat, nullptr);
  }
}

void DrawAwareness(SUIWorldDrawContext& context, CGameCharacter* character, float hudAlpha) {
  CDraw3D* draw = context.m_apDraw3D[0];
  if (!character || !draw || !context.m_pSetup || character->IsPlayer()) return;
  const float opacity = hudAlpha * context.m_fAlpha * character->GetTimerFraction();
  if (opacity <= kHidden) return;
  DrawHeadColumn(*draw, context, *character, opacity);
  DrawVisionCone(*draw, *context.m_pSetup, *character, opacity);
  if (character->IsAiming()) DrawLaserSight(context, character, kLaserLength);
}

}  // namespace vost::UICharacterOverlays
