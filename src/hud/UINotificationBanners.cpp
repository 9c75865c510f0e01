/*
 * Draws the front entry of a notification queue as a splash banner: Update advances the queue, and
 * Draw shows the front entry when there is a drawer and a setup. The entry's kind picks a row of
 * the table, from which the texts, colours and images come. Its slide, hold and clock values drive
 * the motion, so drawing keeps no animation state here. GetPlace fixes where the full-size plate
 * stands, and DrawBanner scales the plate and its contents from there.
 */
#include "hud/UINotificationBanners.h"

#include "draw2d/Draw2D.h"
#include "draw2d/DrawTypes.h"
#include "draw2d/PlateTile.h"
#include "draw2d/TextBuilder.h"
#include "draw2d/UIAtlas.h"
#include "files/LocString.h"
#include "frontend/LocValues.h"
#include "frontend/ScreenServices.h"
#include "frontend/UIBasics.h"
#include "frontend/UIContext.h"
#include "frontend/UIEffect.h"
#include "frontend/UISetup.h"
#include "hud/UIHudLayout.h"

#include <algorithm>

namespace vost {

namespace {

/// What a kind shows. A null colour is opaque black; an image of Count is
/// none.
struct SBannerKind {
  const char* m_pszTitle;
  const char* m_pszSubtitle;
  Color4 UISetup::*m_pBackground;
  Color4 UISetup::*m_pText;
  EUIImage m_eImage;
  EUIImage m_eExtra;
};

constexpr EUIImage kNone = EUIImage::Count;

// Indexed by the notification kind, so the rows must stay in the order of the kinds. The last row
// serves every streak kind.
constexpr SBannerKind kKinds[] = {
    {"ui_notif_highscore", nullptr, nullptr, &UISetup::RGB_LIGHTGREEN, EUIImage::SPLASH_HIGHSCORE, kNone},
    {"ui_notif_weapon_levelup", nullptr, &UISetup::RGB_SPLASHBLUE, &UISetup::RGB_BRIGHTBLUE, EUIImage::SPLASHBG_WEAPON,
     EUIImage::SPLASH_WEAPONLEVEL},
    {"ui_notif_weapon_levelmax", nullptr, &UISetup::RGB_SPLASHGOLD, &UISetup::RGB_CREAM, EUIImage::SPLASHBG_WEAPON,
     EUIImage::ICON_WEAPONMAXUPGRADED},
    {"ui_notif_power_unlocked", nullptr, &UISetup::RGB_GREEN, &UISetup::RGB_LBTINT, EUIImage::SPLASHBG_POW, kNone},
    {"ui_notif_power_lost", nullptr, &UISetup::RGB_REDBAR, &UISetup::RGB_RED, EUIImage::SPLASHBG_POWBREAK, kNone},
    {"ui_notif_objective_complete", nullptr, &UISetup::RGB_DULLBLUE, &UISetup::RGB_WHITE,
     EUIImage::SPLASH_OBJECTIVECOMPLETE, kNone},
    {"ui_notif_killstreak", "ui_notif_slaughter_bonus", &UISetup::RGB_MEDIUMPURPLE, &UISetup::RGB_LIGHTBLUE,
     EUIImage::SPLASH_KILLSTREAK, kNone},
};
// Stands in for a kind outside 0 to 9, so a bad number never indexes the table; it has neither
// texts nor images.
constexpr SBannerKind kUnknown = {nullptr, nullptr, nullptr, &UISetup::RGB_LIGHTGREEN, kNone, kNone};

constexpr i32 kLastStreak = 9;
// Alpha comes first in a Color4: this is black at full alpha, not red.
constexpr Color4 kOpaqueBlack{1.0f, 0.0f, 0.0f, 0.0f};

// Font indices of the drawer's set.
constexpr i32 kFontTitle = 7;
constexpr i32 kFontSubtitle = 4;
// Text flags: drawn at the drawer's scale.
constexpr u32 kTextAtScale = 8;
constexpr i32 kBlendAdditive = 1;

const SBannerKind& KindOf(i32 kind) {
  if (kind < 0 || kind > kLastStreak) return kUnknown;
  // Kinds above kKillStreak have no rows of their own; the min folds them onto the streak row, so
  // 9 reads the same row as kKillStreak.
  return kKinds[std::min(kind, static_cast<i32>(UINotifications::kKillStreak))];
}

bool IsStreak(i32 kind) { return kind >= UINotifications::kKillStreak && kind <= kLastStreak; }

const Color4& ColourOf(Color4 UISetup::*member, const UISetup* setup) {
  return member && setup ? setup->*member : kOpaqueBlack;
}

// A null key gives an empty string, which DrawBanner takes to mean there is no such line.
StringW Resolve(const char* key) { return key ? CLocString(key).ToString() : StringW(); }

}  // namespace

void UINotificationBanners::Update(SUIUpdateContext& context) { Advance(context.m_fDt); }

void UINotificationBanners::Draw(SUIDrawContext& context) {
  const SNotification* banner = GetFront();
  if (banner && context.m_pDraw && context.m_pSetup) DrawBanner(context, *banner);
}

StringW UINotificationBanners::GetTitle(IGameServices* services, i32 kind, const SNotificationData& data) {
  // The value is shared by every text: set again for each draw.
  if (IsStreak(kind)) LocValues::SetInt(services, "kills", data.m_iKills);
  return Resolve(KindOf(kind).m_pszTitle);
}

StringW UINotificationBanners::GetSubtitle(IGameServices* services, i32 kind, const SNotificationData& data) {
  // Set before the key is resolved below, so that the text is built with this banner's bonus.
  if (IsStreak(kind)) LocValues::SetInt(services, "bonus", data.m_iBonus);
  return Resolve(KindOf(kind).m_pszSubtitle);
}

u32 UINotificationBanners::GetBackgroundColour(i32 kind, const SUIDrawContext& context) {
  return PackColor(ColourOf(KindOf(kind).m_pBackground, context.m_pSetup), 1.0f);
}

u32 UINotificationBanners::GetTextColour(i32 kind, const SUIDrawContext& context) {
  return PackColor(ColourOf(KindOf(kind).m_pText, context.m_pSetup), 1.0f);
}

Rect UINotificationBanners::GetPlace(const SUIDrawContext& context) {
  if (!context.m_pDraw) return {};
  CDraw2D& draw = *context.m_pDraw;
  // Centred, its top edge at 80 % of the screen's height...
  const Rect& screen = draw.m_rcView;
  const Vec2 size = draw.GetTileSize(Image(EUIImage::SPLASH_BACKGROUND));
  Rect place{screen.x + screen.width * 0.5f - size.x * 0.5f, screen.y + 0.8f * screen.height, size.x, size.y};
  // ...unless the plate, at the top of its spring, would reach the cards
  // that rise from the HUD's weapon panel below it: then it stands clear
  // of them.
  const float cards = UIHudLayout::GetWeaponButtonRect(context).y;
  // The plate grows about its centre, so at scale s its lower edge is at y + height / 2 * (1 + s):
  // a plate 100 high at scale 1.2 reaches 110 below its unscaled top. The clearance is added to
  // that.
  const float reach = place.y + 0.5f * place.height * (1.0f + kMostSpring) + U(kClearance);
  // Moves the plate up by exactly the overlap, and never down.
  if (reach > cards) place.y -= reach - cards;
  return place;
}

void UINotificationBanners::DrawBanner(SUIDrawContext& context, const SNotification& banner) {
  CDraw2D& draw = *context.m_pDraw;
  const UISetup& setup = *context.m_pSetup;
  const SBannerKind& kind = KindOf(banner.m_iKind);

  const Rect place = GetPlace(context);
  // Clamped for the opacity and the curve; the icon's rise below uses the raw slide, so a value
  // past 1 lifts it further.
  const float a = Clamp01(banner.m_fSlide);
  // The share of the hold that has passed: 1 left of 4 gives 0.75. A hold without a duration
  // counts as over, which also avoids dividing by zero.
  const float b = banner.m_fHoldDuration > 0.0f ? 1.0f - Clamp01(banner.m_fHoldLeft / banner.m_fHoldDuration) : 1.0f;
  const float alpha = context.m_fAlpha * a;
  const float c = banner.m_fClock;

  // The icon rises above the plate as the banner springs in; the plate
  // pops in along the overshooting curve.
  const Vec2 p{place.x + place.width * 0.5f, place.y - U(120.0f * banner.m_fSlide)};
  const float k = 0.05f + 0.95f * CUIEffect_Slam().Curve(a);
  // Shrinks the plate about its centre: at k = 0.5 it is inset by a quarter of its width on each
  // side.
  const Rect plate{place.x + place.width * (1.0f - k) * 0.5f, place.y + place.height * (1.0f - k) * 0.5f,
                   std::max(0.0f, place.width * k), std::max(0.0f, place.height * k)};

  if (c > 0.0f) {
    const float g = Clamp01(alpha * c);
    // The ring brightens until the clock reaches 1, holds until 2 and then loses 0.5 per unit: at
    // full opacity it has 0.3 at 2, 0.2 at 2.2 and nothing from 2.6 on. Its size grows with the
    // clock all the while.
    const float ring = c <= 2.0f ? 0.3f * g : Clamp01(0.3f * g - 0.5f * (c - 2.0f));
    if (ring > 0.0f) {
      draw.m_uColor0 = PackWhite(ring);
      draw.m_iAlign = kAlignCentre;
      draw.DrawTileScaled(3.0f * c, p, Image(EUIImage::MM_PING), 0, 0);
    }
  }

  draw.m_uColor0 = PackColor(ColourOf(kind.m_pBackground, &setup), Clamp01(alpha));
  draw.m_iAlign = 0;
  draw.DrawTile(plate, Image(EUIImage::SPLASH_BACKGROUND), 0, 0);
  draw.m_iAlign = kAlignCentre;

  // Two sparkles turning opposite ways, brightest at the middle of the hold.
  draw.SetRenderMode(kBlendAdditive, 0);
  draw.m_uColor0 = PackWhite(Clamp01(CUIEffect_Pulse().Curve(b)));
  for (const float turn : {setup.m_fSpin, -setup.m_fSpin}) {
    draw.m_fAngle = turn;
    draw.DrawTileScaled(k, p, Image(EUIImage::ADDITIVE_SPARKLE), kTileRotated, 0);
  }
  // Back to the normal mode, or the images and texts below would be added to the background too.
  draw.SetRenderMode(0, 0);

  draw.m_uColor0 = PackWhite(Clamp01(alpha));
  if (banner.m_iKind >= UINotifications::kObjectiveComplete && banner.m_iKind <= kLastStreak) {
    draw.DrawTileScaled(k, p, Image(EUIImage::SPLASHBG_COMMON), 0, 0);
  }
  const float raise = banner.m_iKind == UINotifications::kObjectiveComplete ? -U(50.0f * k) : 0.0f;
  // The kind's image, the notification's own icon and the extra image are layered in this order,
  // each over the one before; a null one is skipped.
  if (CPlateTile* image = Image(kind.m_eImage)) draw.DrawTileScaled(k, Vec2{p.x, p.y + raise}, image, 0, 0);
  if (CPlateTile* icon = banner.m_Data.m_Icon.Get()) draw.DrawTileScaled(k, p, icon, 0, 0);
  if (CPlateTile* extra = Image(kind.m_eExtra)) draw.DrawTileScaled(k, Vec2{p.x, p.y - U(120.0f)}, extra, 0, 0);

  const StringW title = GetTitle(context.m_pServices, banner.m_iKind, banner.m_Data);
  // Both texts are fetched before either is written, because the title's height depends on whether
  // there is a subtitle.
  const StringW subtitle = GetSubtitle(context.m_pServices, banner.m_iKind, banner.m_Data);
  const float cx = plate.x + plate.width * 0.5f;
  const float cy = plate.y + plate.height * 0.5f;
  // Taken from the scaled plate, so the width allowed for the texts grows with it as it pops in.
  const float fit = plate.width - U(20.0f);
  draw.SetFont(kFontTitle);
  draw.m_uColor0 = PackColor(ColourOf(kind.m_pText, &setup), Clamp01(alpha));
  draw.m_fUniformScale = k;
  CTextBuilder& text = draw.GetTextBuilder();
  // Alone, the title sits on the plate's centre; with a subtitle it moves up by U(14) and the
  // subtitle goes U(24) below the centre.
  text.Start(title.GetCStr()).WriteFitted(cx, subtitle.IsEmpty() ? cy : cy - U(14.0f), fit, kTextAtScale);
  if (!subtitle.IsEmpty()) {
    draw.SetFont(kFontSubtitle);
    text.Start(subtitle.GetCStr()).WriteFitted(cx, cy + U(24.0f), fit, kTextAtScale);
  }
}

}  // namespace vost
