/*
 * Draws the tutorial prompts that are marked as shown, each with a backdrop tile, a caption, its
 * description and a growing ring. The cycle and ramp values come from the caller and are only read
 * here, so the animation moves only as the caller changes them. Draw works out the positions from
 * the screen's size and leaves colours, fonts and alignment to CPrompts.
 */
#include "hud/UITutorialPrompts.h"

#include "draw2d/Draw2D.h"
#include "draw2d/DrawTypes.h"
#include "draw2d/TextBuilder.h"
#include "draw2d/UIAtlas.h"
#include "files/LocString.h"
#include "frontend/UIContext.h"
#include "frontend/UISetup.h"

#include <algorithm>
#include <cmath>

namespace vost {

namespace {

constexpr i32 kFontCaption = 12;
constexpr i32 kFontDescription = 9;
constexpr float kPi = 3.1415f;
constexpr float kTurn = 6.283f;
/// The captions stand this far above (movement, aim) or below (sneak) the
/// screen's centre line.
constexpr float kCaptionOffset = 95.0f;
constexpr float kLineStep = 20.0f;
constexpr float kRingWidth = 4.0f;

// Bundles the drawer, opacity and palette of one Draw call; it holds a reference and a pointer
// into them and must not outlive that call. Backdrop, Text and Ring each set the alignment and
// colour they need, so none relies on what the one before it left.
class CPrompts {
 public:
  CPrompts(SUIDrawContext& context, CDraw2D& draw)
      : m_Draw(draw), m_fAlpha(context.m_fAlpha), m_pSetup(context.m_pSetup) {}

  // The palette entry comes as a pointer to member, so the null test for the setup stands in one
  // place and callers can name a colour without a setup. White is the fallback.
  u32 Colour(Color4 UISetup::*entry, float alpha) const {
    return PackColor(m_pSetup ? m_pSetup->*entry : Color4{1, 1, 1, 1}, alpha);
  }
  void Backdrop(const Vec2& at) {
    m_Draw.m_iAlign = kAlignCentre;
    m_Draw.m_uColor0 = Colour(&UISetup::RGB_BOXBLUEDARK, m_fAlpha);
    m_Draw.CDrawBase::DrawTile(at, UIAtlas_GetTile(EUIImage::LIGHTBLOB), 0, 0);
  }
  void Text(const char* key, const Vec2& at, i32 font, Color4 UISetup::*entry) {
    m_Draw.SetFont(font);
    m_Draw.m_iAlign = kAlignCentre;
    m_Draw.m_uColor0 = Colour(entry, m_fAlpha);
    CLocString text(key);
    m_Draw.GetTextBuilder().Start(text.c_str()).Write(at.x, at.y, 0);
  }
  void Caption(const char* key, const Vec2& at) { Text(key, at, kFontCaption, &UISetup::RGB_YELLOW); }
  void Description(const char* key, const Vec2& at) { Text(key, at, kFontDescription, &UISetup::RGB_YELLOWCREAM); }
  /// A ring of radius 16 to 56 over the cycle `k`, at half opacity at its
  /// middle.
  void Ring(float k, const Vec2& centre) {
    const float inner = 16.0f + 40.0f * k;
    m_Draw.m_iAlign = kAlignCentre;
    // The sine makes the ring fade in and out: for k of 0, 0.5 and 1 the inner radius is 16, 36
    // and 56, and the opacity 0, half of m_fAlpha and almost 0. The clamp catches the negative
    // sine of a k beyond 1.
    m_Draw.m_uColor0 = Colour(&UISetup::RGB_YELLOWCREAM, std::clamp(m_fAlpha * 0.5f * std::sin(kPi * k), 0.0f, 1.0f));
    m_Draw.DrawSegmentedRing(1, 0, centre.x, centre.y, inner, inner + kRingWidth, kTurn, 1.0f);
  }

  CDraw2D& m_Draw;
  float m_fAlpha;
  const UISetup* m_pSetup;
};

}  // namespace

namespace UITutorialPrompts {

void Draw(const UITutorialPrompt (&prompts)[kCount], SUIDrawContext& context) {
  if (!context.m_pDraw) return;
  CDraw2D& draw = *context.m_pDraw;
  CPrompts out(context, draw);
  const float sx = static_cast<float>(draw.m_rcScreen.x);
  const float sy = static_cast<float>(draw.m_rcScreen.y);
  const float sw = static_cast<float>(draw.m_rcScreen.w);
  const float sh = static_cast<float>(draw.m_rcScreen.h);
  const float cx = sx + sw / 2.0f;
  const float cy = sy + sh / 2.0f;
  // Snapping is off while the prompts are drawn and is switched on again at the end, so a return
  // added in between would leave it off for later drawing.
  draw.SetPixelSnap(false);

  if (prompts[0].m_uShown) {
    const float m = prompts[0].m_fCycle;
    Vec2 at{cx / 2.0f, cy - kCaptionOffset};
    out.Backdrop(at);
    out.Caption("ui_tutorial_movement", at);
    at.y += kLineStep;
    out.Description("ui_tutorial_movement_desc", at);
    // On a 1280 by 720 screen at the origin the ring goes from (512, 468) to (320, 540) over the
    // cycle, down and to the left.
    out.Ring(m, Vec2{0.4f * sw - 0.15f * sw * m, 0.65f * sh + 0.1f * sh * m});
  }
  if (prompts[1].m_uShown) {
    const float f = prompts[1].m_fCycle;
    Vec2 at{1.5f * cx, cy - kCaptionOffset};
    out.Backdrop(at);
    out.Caption("ui_tutorial_aimfire", at);
    at.y += kLineStep;
    out.Description("ui_tutorial_aimfire_desc", at);
    at.y += kLineStep;
    out.Description("ui_tutorial_aimfire_release", at);
    // On the same screen this ring goes from (1088, 468) to (832, 540).
    out.Ring(f, Vec2{0.85f * sw - 0.2f * sw * f, 0.65f * sh + 0.1f * sh * f});
  }
  if (prompts[2].m_uShown) {
    Vec2 at{cx, cy + kCaptionOffset};
    out.Backdrop(at);
    out.Caption("ui_tutorial_crouchsneak", at);
    // The ramp widens the gap under the caption from 20 to 25 as it goes from 0 to 1. The ring is
    // placed from the same point, so it moves down with the description.
    at.y += kLineStep + 5.0f * prompts[2].m_fRamp;
    out.Description("ui_tutorial_crouchsneak_desc", at);
    out.Ring(prompts[2].m_fCycle, Vec2{at.x, at.y + 80.0f});
  }
  draw.SetPixelSnap(true);
}

}  // namespace UITutorialPrompts

}  // namespace vost
