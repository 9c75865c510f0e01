/*
 * Flies glowing dots from points in the world to places on the HUD and slides the credits panel in
 * when dots of kind 0 arrive. Draw first turns the waiting requests, those of the local player's
 * floating messages among them, into dots with a start on the screen, then draws the panel and the
 * dots over it. Update ages the dots, removes those past their lifetime and moves the panel. The
 * two meet in m_fPanelDrive: Draw sets it, and Update reads it to choose whether the panel comes
 * or goes.
 */
#include "hud/UIFloatingPopups.h"

#include "characters/GameCharacter.h"
#include "draw2d/Draw2D.h"
#include "draw2d/DrawTypes.h"
#include "draw2d/UIAtlas.h"
#include "foundation/Random.h"
#include "frontend/UIContext.h"
#include "frontend/UIDraw.h"
#include "frontend/UIEffect.h"
#include "frontend/UISetup.h"
#include "gameworld/GameWorld.h"
#include "hud/HudProjection.h"
#include "platform/Platform.h"

#include <algorithm>
#include <new>

namespace vost {

namespace {

constexpr i32 kAdditive = 1;
/// The panel comes in in 1/6 s and goes as fast.
constexpr float kPanelRate = 6.0f;
/// The drive falls by this a second: the panel stays half a second after
/// the last credit dot arrived.
constexpr float kDriveFall = 2.0f;
/// A credit dot this far through its flight brings the panel in.
constexpr float kPanelTrigger = 0.8f;

struct SKindLook {
  u32 m_uColour;
  float m_fAlpha;
};

// The words here all carry a full alpha byte, so after FadeWord the factor alone decides the
// opacity: 0.3 gives an alpha byte of 76.
SKindLook LookOf(i32 kind) {
  switch (kind) {
    case 0:
      return {0xFF00FFFFu, 0.3f};
    case 1:
      return {0xFF0000FFu, 0.3f};
    case 2:
      return {0xFFFFAAAAu, 0.5f};
    default:
      return {0xFFFFFFFFu, 0.3f};
  }
}

/// `word` with its alpha byte times `factor`.
u32 FadeWord(u32 word, float factor) {
  const float alpha = std::clamp(static_cast<float>(word >> 24) / 255.0f * factor, 0.0f, 1.0f);
  return (word & 0x00FFFFFFu) | (static_cast<u32>(alpha * 255.0f) << 24);
}

// Without a platform or its random source the lower bound is used, so dots still fly, but in step.
float RandomIn(float a, float b) {
  CPlatform* platform = CPlatform::Get();
  IRandom* random = platform ? platform->GetRandom() : nullptr;
  return random ? random->RandRangeF(a, b) : a;
}

}  // namespace

void UIFloatingPopups::Create(TSmartPtr<UIFloatingPopups>& out) { out = new (std::nothrow) UIFloatingPopups(); }

void UIFloatingPopups::AddRequests(const TArray<UIFloatingMessages::SPopupRequest>& requests) {
  for (const UIFloatingMessages::SPopupRequest& request : requests) m_aRequests.Append(request);
}

// Worked out anew for each dot in each draw, so a flight follows a target that moves. An unknown
// kind gets its own start as target and stays where it appeared.
Vec2 UIFloatingPopups::GetTarget(CDraw2D& draw, i32 kind, const Vec2& start) const {
  const Rect& screen = draw.m_rcView;
  switch (kind) {
    case 0: {
      const Rect store = UIDraw::StoreButtonRect(draw);
      return Vec2{store.x + store.width * 0.5f, store.y + store.height * 0.5f + UIScale::Float(30.0f)};
    }
    case 1:
      return Vec2{screen.x + 0.1f * screen.width, screen.y + 0.1f * screen.height};
    case 2:
      return Vec2{m_rcWeaponPanel.x + 0.9f * m_rcWeaponPanel.width, m_rcWeaponPanel.y + 0.9f * m_rcWeaponPanel.height};
    default:
      return start;
  }
}

Vec2 UIFloatingPopups::GetFlightPoint(const Vec2& start, const Vec2& target, float t) {
  // Across: smoothstep. Down: the "Deaccel" curve's cubic, a quick start
  // and a gentle landing.
  const CUIEffect_Deaccel curve;
  const float a = curve.GetCoefC();
  // At t = 1 the terms with c cancel and down is (a + 2) - 2 = a, so the dot lands at the target's
  // height when GetCoefC gives 1.
  const float c = (curve.GetCoefD() - a) + 2.0f;
  const float across = t * t * (3.0f - 2.0f * t);
  const float down = t * (a + 2.0f) + t * t * t * c + t * t * (-2.0f - c);
  return Vec2{start.x + across * (target.x - start.x), start.y + (target.y - start.y) * down};
}

void UIFloatingPopups::TakeRequests(SUIDrawContext& context) {
  CGameCharacter* player = context.m_pWorld ? context.m_pWorld->GetLocalPlayer() : nullptr;
  if (player && player->m_pFloatingMessages) {
    TArray<UIFloatingMessages::SPopupRequest> taken;
    player->m_pFloatingMessages->TakePopupRequests(taken);
    AddRequests(taken);
  }
  for (const UIFloatingMessages::SPopupRequest& request : m_aRequests) {
    Vec2 at;
    // A point that does not project is dropped for good, since the requests are cleared after the
    // loop. The start is kept in screen units, so later camera moves do not shift a flight.
    if (!ProjectToDrawer(context.m_pCamera, *context.m_pDraw, request.m_vPosition, at)) continue;
    SPopup popup;
    popup.m_fStartX = at.x;
    popup.m_fStartY = at.y;
    // A negative age holds the dot back for up to 0.3 s, which staggers requests taken in the same
    // draw.
    popup.m_fAge = RandomIn(-0.3f, 0.0f);
    popup.m_fLifetime = RandomIn(0.5f, 0.65f);
    popup.m_iKind = request.m_iKind;
    m_aPopups.Append(popup);
  }
  m_aRequests.Clear();
}

void UIFloatingPopups::DrawPanel(SUIDrawContext& context) {
  CDraw2D& draw = *context.m_pDraw;
  const Rect store = UIDraw::StoreButtonRect(draw);
  const float p = m_fPanelAlpha;
  // The panel slides rather than fades: at p = 0.25 and a width of 200 it is drawn 150 to the
  // right of its place, at p = 1 in place.
  const Rect panel{store.x + (1.0f - p) * store.width, 1.0f + UIScale::Float(30.0f), store.width, store.height};
  CPlateTile* end = UIAtlas_GetTile(EUIImage::BUTTON_STORE_END);
  CPlateTile* start = UIAtlas_GetTile(EUIImage::BUTTON_STORE_START);
  draw.m_iAlign = 0;
  draw.m_uColor0 = PackWhite(context.m_fAlpha);
  const float endWidth = draw.GetTileSize(end).x;
  draw.DrawTile(Vec2{panel.x, panel.y}, end, 0, 0);
  draw.DrawTile(Vec2{panel.x + endWidth, panel.y}, start, 0, 0);
  UIDraw::CreditsText(context, panel);
}

void UIFloatingPopups::Draw(SUIDrawContext& context) {
  if (!context.m_pDraw) return;
  TakeRequests(context);
  CDraw2D& draw = *context.m_pDraw;
  if (m_fPanelAlpha > 0.0f) DrawPanel(context);

  draw.m_iAlign = kAlignCentre;
  draw.SetRenderMode(kAdditive, 0);
  CPlateTile* blob = UIAtlas_GetTile(EUIImage::ADDITIVE_BLOB);
  for (const SPopup& popup : m_aPopups) {
    if (popup.m_fAge <= 0.0f) continue;
    const float t = std::clamp(popup.m_fAge / popup.m_fLifetime, 0.0f, 1.0f);
    const SKindLook look = LookOf(popup.m_iKind);
    // Set, not added to, so the last dot past this point decides when the panel leaves, however
    // far the value sank below 0 before.
    if (popup.m_iKind == 0 && t > kPanelTrigger) m_fPanelDrive = 1.0f;
    const Vec2 start{popup.m_fStartX, popup.m_fStartY};
    const Vec2 at = GetFlightPoint(start, GetTarget(draw, popup.m_iKind, start), t);
    draw.m_uColor0 = FadeWord(look.m_uColour, look.m_fAlpha);
    draw.DrawTileScaled(0.4f, at, blob, 0, 0);
  }
  draw.SetRenderMode(0, 0);
}

void UIFloatingPopups::Update(SUIUpdateContext& context) {
  const float dt = context.m_fDt;
  for (u32 i = 0; i < m_aPopups.GetCount();) {
    SPopup& popup = m_aPopups[i];
    popup.m_fAge += dt;
    // The dot that moves into a removed one's index is aged in the next
    // update, as the original list walk does.
    if (popup.m_fAge > popup.m_fLifetime) m_aPopups.RemoveAt(i);
    ++i;
  }
  const float step = m_fPanelDrive > 0.0f ? kPanelRate * dt : -kPanelRate * dt;
  m_fPanelAlpha = std::clamp(m_fPanelAlpha + step, 0.0f, 1.0f);
  m_fPanelDrive -= kDriveFall * dt;
}

}  // namespace vost
