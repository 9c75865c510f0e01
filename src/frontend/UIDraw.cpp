/*
 * Draws the shared buttons, frames, scroll bar, credits and prompts by setting the drawer's
 * alignment, colour, font and scale and then issuing tile, rectangle or text calls. That drawer
 * state is shared by all the routines here, so a helper such as WriteCredits draws in whatever
 * colour its caller set, and the order of assignments before a draw call matters. Layout functions
 * return a rectangle or size which the caller hands back to the matching draw function, so the
 * image factors in the two have to agree. The context-based widgets return early without a drawer,
 * and missing input counts as touch mode.
 */
#include "frontend/UIDraw.h"

#include "draw2d/Draw2D.h"
#include "draw2d/DrawTypes.h"
#include "draw2d/TextBuilder.h"
#include "draw2d/UIAtlas.h"
#include "files/LocString.h"
#include "frontend/RectMath.h"
#include "frontend/ScreenServices.h"
#include "frontend/UIBasics.h"
#include "frontend/UIButton.h"
#include "frontend/UIContext.h"
#include "frontend/UISetup.h"
#include "input/GameInput.h"
#include "online/StoreDevice.h"
#include "platform/Platform.h"
#include "progress/Profile.h"
#include "progress/ProfileNodes.h"
#include "ui/ValueSlider.h"

#include <algorithm>
#include <cmath>

namespace vost {

namespace UIDraw {

namespace {

// Game-controller actions whose prompts the widgets draw.
constexpr u32 kActionConfirm = 1;
constexpr u32 kActionBack = 6;
constexpr u32 kActionSecondary = 18;

// Font indices of the drawer's set.
constexpr i32 kFontPrompt = 6;
constexpr i32 kFontCredits = 9;
constexpr i32 kFontButton = 10;

// Text flags: drawn at the drawer's scale.
constexpr u32 kTextAtScale = 8;

/// Moves the rectangle's origin by the drawer's alignment word.
Rect Anchor(const CDraw2D& draw, Rect r) {
  // Right is tested before centre and bottom before centre, so the edge wins when both bits are
  // set. A 200 wide rectangle at x 500 moves to 300 when right-aligned and to 400 when centred.
  // Width and height stay as they are.
  if (draw.m_iAlign & kAlignRight) {
    r.x -= r.width;
  } else if (draw.m_iAlign & kAlignCentreX) {
    r.x -= r.width * 0.5f;
  }
  if (draw.m_iAlign & kAlignBottom) {
    r.y -= r.height;
  } else if (draw.m_iAlign & kAlignCentreY) {
    r.y -= r.height * 0.5f;
  }
  return r;
}

// Without a setup or input the fade is 0, which the widgets treat as touch mode.
float GamepadFade(const UISetup* setup) { return setup && setup->m_pInput ? setup->m_pInput->GetGamepadFade() : 0.0f; }

// A null result is passed straight to DrawTile, where a missing image draws nothing, so callers
// don't test it.
CPlateTile* Prompt(const UISetup* setup, u32 action) {
  return setup && setup->m_pInput ? setup->m_pInput->FindBinding(action) : nullptr;
}

/// The hit rectangles of a long button, the long part first.
TArray<Rect> LongButtonRects(CDraw2D& draw, const Rect& r) {
  // The long part's hit area has the image's own size, not the row's height. The side button's is
  // measured back from the row's right end: with a 100 wide button image at UI scale 1, k is 50 +
  // 2 = 52, so a 400 wide row at x 0 gets a side area from 348 to 400. Half the image is enough
  // because the long part covers the other half.
  const Vec2 lng = draw.GetTileSize(Image(EUIImage::LBOARD_LONGBUTTON));
  const float k = 0.5f * draw.GetTileSize(Image(EUIImage::POPUP_BUTTON)).x + U(2.0f);
  TArray<Rect> out;
  out.InsertAt(0, Rect{r.x, r.y, lng.x, lng.y});
  out.Append(Rect{r.x + r.width - k, r.y, k, r.height});
  return out;
}

// Read anew on each call, so the figure follows the active profile; without statistics it is 0.
i32 ActiveCredits() {
  TSmartPtr<CDB_profile> profile = GetActiveProfile();
  TSmartPtr<CDB_profile_stats> stats = GetProfileStatistics(profile.Get());
  return stats ? stats->m_iCredits : 0;
}

// Every missing link, from services to platform to store, counts as a store that takes no
// payments, which gives the store button its locked face.
bool StoreTakesPayments(const SUIContext& context) {
  CPlatform* platform = context.m_pServices ? context.m_pServices->GetPlatform() : nullptr;
  CStoreDevice* store = platform ? platform->GetStoreDevice() : nullptr;
  return store && store->CanMakePayments();
}

/// The credits, grouped, ending at 60 % of the rectangle's width.
void WriteCredits(CDraw2D& draw, const Rect& r, float x) {
  // The colour is left to the caller, but alignment and font are overwritten, so a caller that
  // draws more afterwards has to set its alignment again. The x is separate from the rectangle so
  // that the figure can slide with a pressed button while the widths still come from the unmoved
  // rectangle.
  draw.m_iAlign = kAlignRight | kAlignCentreX | kAlignCentreY;
  draw.SetFont(kFontCredits);
  draw.GetTextBuilder().Start().AppendNumber(ActiveCredits(), 0, false);
  draw.GetTextBuilder().WriteFitted(x + 0.6f * r.width, r.y + 0.5f * r.height, 0.5f * r.width, 0);
}

}  // namespace

// --- Shapes of the UI image table ------------------------------------------------------------

void FillRect(CDraw2D& draw, const Rect& rect) { draw.DrawRect(rect, 0, 0); }

// Only half the button image is added since the long part overlaps its other half. With images 500
// and 100 wide the row is 550 wide: the button spans 450 to 550 and the long part covers it up to
// 500.
Vec2 GetLongButtonSize(CDraw2D& draw) {
  const Vec2 lng = draw.GetTileSize(Image(EUIImage::LBOARD_LONGBUTTON));
  return {lng.x + 0.5f * draw.GetTileSize(Image(EUIImage::POPUP_BUTTON)).x, lng.y};
}

TArray<Rect> DrawLongButton(CDraw2D& draw, const Rect& rect, i32 state, float alpha, float selection) {
  draw.m_iAlign = 0;
  // The frame goes first, under both images, at half the row's opacity.
  draw.DrawPanelFrame(rect, alpha * 0.5f);
  TArray<Rect> hits = LongButtonRects(draw, rect);
  const Vec2 end{rect.x + rect.width, rect.y};
  draw.m_uColor0 = PackWhite(alpha);
  draw.m_iAlign = kAlignRight;
  draw.DrawTile(end, ButtonImage(state), 0, 0);
  // The overlay lies exactly on the button image, still right-aligned, and its opacity is the
  // product of both factors: alpha 0.8 and selection 0.5 give 0.4.
  if (selection > 0.0f) {
    draw.m_uColor0 = PackWhite(alpha * selection);
    draw.DrawTile(end, Image(EUIImage::POPUP_BUTTON_SELECTED), 0, 0);
  }
  // The long part is drawn last so that it hides the left half of the side button; drawn earlier,
  // it would be covered instead. Its colour is set again because the overlay may have changed it.
  draw.m_iAlign = 0;
  draw.m_uColor0 = PackWhite(alpha);
  draw.DrawTile(Vec2{rect.x, rect.y}, Image(EUIImage::LBOARD_LONGBUTTON), 0, 0);
  return hits;
}

// Measured from the normal button image, as are the hit rectangles of the grey row, so the grey
// image has to match it in size for the layout to fit.
Vec2 GetLongButtonGraySize(CDraw2D& draw) { return GetLongButtonSize(draw); }

// No colour is set here, so both images take the one the caller left in the drawer. The order is
// that of DrawLongButton, with the long part over the button's left half.
TArray<Rect> DrawLongButtonGray(CDraw2D& draw, const Rect& rect) {
  draw.m_iAlign = 0;
  TArray<Rect> hits = LongButtonRects(draw, rect);
  draw.m_iAlign = kAlignRight;
  draw.DrawTile(Vec2{rect.x + rect.width, rect.y}, Image(EUIImage::POPUP_BUTTON_GRAY), 0, 0);
  draw.m_iAlign = 0;
  draw.DrawTile(Vec2{rect.x, rect.y}, Image(EUIImage::LBOARD_LONGBUTTON), 0, 0);
  return hits;
}

void DrawCursorFrame(CDraw2D& draw, const Rect& rect, bool selected) {
  // The alignment is applied by hand through Anchor and then zeroed, since the frame and the marks
  // need alignments of their own; the saved word goes back at the end. The uniform scale is not
  // put back.
  const i32 align = draw.m_iAlign;
  const Rect r = Anchor(draw, rect);
  draw.m_iAlign = 0;
  draw.m_fUniformScale = UIScale::Get();
  draw.DrawFrame(r, Image(EUIImage::FRAME_CURSOR_CORNER), Image(EUIImage::FRAME_CURSOR_HORIZONTAL),
                 Image(EUIImage::FRAME_CURSOR_VERTICAL), nullptr, 0, 0xF, kTileScaled);
  if (selected) {
    // The marks hang outside the frame at opposite corners. The first is right-aligned, so its
    // right edge reaches only 2 units inside the left side, starting 6 units below the top. The
    // mirrored second one starts 2 units inside the right side and ends 6 units above the bottom.
    const Vec2 s = UIScale::Vec2({2.0f, 6.0f});
    draw.m_iAlign = kAlignRight;
    draw.DrawTile(Vec2{r.x + s.x, r.y + s.y}, Image(EUIImage::FRAME_CURSOR_SLANT), 0, 0);
    draw.m_iAlign = kAlignBottom;
    draw.DrawTile(Vec2{r.x + r.width - s.x, r.y + r.height - s.y}, Image(EUIImage::FRAME_CURSOR_SLANT), kTileMirrorX,
                  0);
  }
  draw.m_iAlign = align;
}

void DrawRoundBox(CDraw2D& draw, const Rect& rect) {
  // Same handling of alignment and scale as DrawCursorFrame: anchor first, draw with alignment 0,
  // then restore the word. One edge image serves both the horizontal and the vertical sides.
  const i32 align = draw.m_iAlign;
  const Rect r = Anchor(draw, rect);
  draw.m_iAlign = 0;
  draw.m_fUniformScale = UIScale::Get();
  draw.DrawFrame(r, Image(EUIImage::BOXROUND_CORNER), Image(EUIImage::BOXROUND_EDGE), Image(EUIImage::BOXROUND_EDGE),
                 nullptr, 1, 0xF, kTileScaled);
  draw.m_iAlign = align;
}

void DrawAnchored(CDraw2D& draw, const Rect& rect) {
  const i32 align = draw.m_iAlign;
  const Rect r = Anchor(draw, rect);
  CPlateTile* bracket = Image(EUIImage::BUTTON_BRACKET);
  // Each bracket is aligned to the corner it is drawn at, so all four lie inside the rectangle
  // whatever the image's size. Alignment and mirror flags change together: right goes with the X
  // mirror, bottom with the Y mirror.
  draw.m_iAlign = 0;
  draw.DrawTile(Vec2{r.x, r.y}, bracket, 0, 0);
  draw.m_iAlign = kAlignBottom;
  draw.DrawTile(Vec2{r.x, r.y + r.height}, bracket, kTileMirrorY, 0);
  draw.m_iAlign = kAlignRight;
  draw.DrawTile(Vec2{r.x + r.width, r.y}, bracket, kTileMirrorX, 0);
  draw.m_iAlign = kAlignRight | kAlignBottom;
  draw.DrawTile(Vec2{r.x + r.width, r.y + r.height}, bracket, kTileMirrorX | kTileMirrorY, 0);
  draw.m_iAlign = align;
}

// --- Widgets -----------------------------------------------------------------------------------

void ScrollBar(CDraw2D& draw, const Rect& track, const CValueSlider& slider, const UISetup& setup, bool knob,
               float opacity) {
  const float span = slider.GetMax() - slider.GetMin();
  // Also keeps a zero span out of the divisions below.
  if (std::fabs(span) <= 10.0f) return;
  const float value = slider.GetValue();
  // The slider's value falls from 0 at the start of the list to -span at its end, so the sign is
  // turned to get a share: value -300 with span 1200 gives 0.25. Values beyond the ends give
  // shares below 0 or above 1.
  const float f = -value / span;
  const bool vertical = slider.IsVertical();
  const float length = vertical ? track.height : track.width;
  // The thumb shrinks as the range grows, with a floor of 40 units and at least 100 units of track
  // left free. At UI scale 1, a track of 600 with span 1200 gives 600 / 1200 * 100 = 50. The upper
  // limit is applied last, so it wins over the floor on a short track.
  float s = std::min(std::max(length / std::fabs(span) * U(100.0f), U(40.0f)), length - U(100.0f));
  // Squashed while dragged beyond either end; the 10 is not scaled.
  float over = 0.0f;
  if (f < 0.0f) {
    over = -value;
  } else if (f > 1.0f) {
    over = value - slider.GetMin();
  }
  // Past the start, over is negative. With the thumb of 50, a value of 100 gives over -100 and k
  // -0.5, so the length becomes 50 - 0.5 * 40 = 30. At 200 past the end it is down to 10, and the
  // limit below stops it from shrinking further.
  const float k = 0.005f * over;
  if (k < 0.0f) {
    s += k * (s - 10.0f);
  } else if (k > 1.0f) {
    s -= (k - 1.0f) * (s - 10.0f);
  }
  s = std::min(std::max(s, U(10.0f)), U(400.0f));
  // The clamped share pins the thumb to its end of the track while it is squashed. In range, a
  // share of 0.25 on a 600 track with a thumb of 50 puts it at 0.25 * 550 = 137.5.
  const float offset = std::clamp(f, 0.0f, 1.0f) * (length - s);

  // Centred across the bar's direction, so the track's x (vertical) or y (horizontal) is the bar's
  // centre line and not its edge.
  draw.m_iAlign = vertical ? kAlignCentreX : kAlignCentreY;
  draw.m_uColor0 = PackColor(setup.RGB_BLACKBROWN, opacity);
  draw.DrawRect(track, 0, 0);
  draw.m_uColor0 = PackWhite(0.9f * opacity);
  Rect thumb = track;
  if (vertical) {
    // One unit of track stays visible at each end of the thumb, hence the shift of 1 and the
    // shortening by 2.
    thumb.y += offset + U(1.0f);
    thumb.height = s - U(2.0f);
  } else {
    thumb.x += offset + U(1.0f);
    thumb.width = s - U(2.0f);
  }
  if (vertical && knob) {
    draw.m_iAlign = kAlignCentre;
    const Vec2 c = Centre(thumb);
    draw.DrawTile(Vec2{c.x - U(4.0f), c.y}, Image(EUIImage::MENU_COUNTERWEIGHT), 0, 0);
  } else {
    draw.DrawRect(thumb, 0, 0);
  }
}

Rect BackButtonRect(CDraw2D& draw) {
  // The place is the image at 1.5 times its size, the factor BackButton draws with, plus a margin
  // of 40 by 20 units. An 80 by 60 image at UI scale 1 gives a 160 by 110 rectangle. Changing the
  // factor in one place calls for the same change in the other.
  const Vec2 size = draw.GetTileSize(Image(EUIImage::BUTTON_BACK));
  return {0.0f, U(10.0f), 1.5f * size.x + U(40.0f), 1.5f * size.y + U(20.0f)};
}

void BackButton(SUIDrawContext& context, const UIButton& button) {
  if (!context.m_pDraw) return;
  CDraw2D& draw = *context.m_pDraw;
  const Rect& r = button.m_Rect;
  draw.m_iAlign = 0;
  draw.m_uColor0 = PackWhite(context.m_fAlpha);
  const float fade = GamepadFade(context.m_pSetup);
  // The press is ignored as soon as the controller's fade is above 0, so the button slides left,
  // by up to 16 units, only in touch mode.
  const float p = fade > 0.0f ? 0.0f : button.m_fPress;
  const float x = r.x - U(16.0f) * p;
  draw.m_iAlign = kAlignCentre;
  draw.DrawTileScaled(1.5f, Vec2{x + r.width * 0.5f, r.y + r.height * 0.5f}, Image(EUIImage::BUTTON_BACK), 0, 0);
  if (fade > 0.0f) {
    draw.m_iAlign = kAlignCentreY;
    draw.m_uColor0 = PackWhite(context.m_fAlpha * fade);
    // Centred vertically and starting at 90 % of the width, faded in with the controller. An
    // unbound action draws nothing.
    draw.DrawTile(Vec2{x + 0.9f * r.width, r.y + r.height * 0.5f}, Prompt(context.m_pSetup, kActionBack), 0, 0);
  }
}

void Button(SUIDrawContext& context, const UIButton& button, const StringW& label) {
  if (!context.m_pDraw || !context.m_pSetup) return;
  CDraw2D& draw = *context.m_pDraw;
  const UISetup& setup = *context.m_pSetup;
  const float a = context.m_fAlpha;
  // The selection shows while the keys move it; the controller's prompt
  // only with the controller.
  const float fade = GamepadFade(&setup);
  const float keys = setup.m_pInput ? setup.m_pInput->GetSelectionFade() : 0.0f;
  // One amount drives the slide, the frames and the colour: the selection while the selection fade
  // is above 0, otherwise the press.
  const float p = keys > 0.0f ? button.m_fSelection : button.m_fPress;
  Rect r = button.m_Rect;
  // Works on a copy, so the button's own rectangle keeps its place while the face and all that is
  // placed from r below move together.
  if (!button.m_bFixed) r.x += U(20.0f) * p;

  if (p > 0.0f) {
    draw.m_iAlign = kAlignCentre;
    draw.m_uColor0 = PackWhite(a * p);
    draw.DrawTile(Centre(r), Image(EUIImage::FRAME_SELECTION), 0, 0);
  }
  draw.m_iAlign = 0;
  // The panel frame gives way to the selection frame beneath it: opacity 1 with p 0.3 leaves 0.7.
  // The clamp matters on a fading page, where opacity 0.5 with p 0.8 would go negative.
  draw.DrawPanelFrame(r, std::clamp(a - p, 0.0f, 1.0f));

  const i32 style = static_cast<i32>(button.m_uStyle);
  // The tinted style differs in its resting colour only; ButtonImage gives it the normal face. It
  // doesn't get the selected overlay below, which is kept for the normal style.
  const Color4& rest = style == UIButton::kStyleTinted ? setup.RGB_POPUPBUTTON_DESATURATED : setup.RGB_WHITE;
  if (p <= 0.0f) {
    draw.m_uColor0 = PackColor(rest, a);
  } else if (p >= 1.0f) {
    draw.m_uColor0 = PackColor(setup.RGB_BRIGHTBLUE, a);
  } else {
    draw.m_uColor0 = PackBlend(rest, setup.RGB_BRIGHTBLUE, p, a);
  }
  draw.DrawTile(r, ButtonImage(style), 0, 0);
  if (style == UIButton::kStyleNormal) {
    draw.m_uColor0 = PackWhite(a * p);
    draw.DrawTile(r, Image(EUIImage::POPUP_BUTTON_SELECTED), 0, 0);
  }

  draw.SetFont(kFontButton);
  draw.m_uColor0 = PackColor(setup.RGB_WHITE, a);
  float limit = r.width - U(20.0f);
  if (button.m_pIcon) {
    // The icon's room is taken from the label. For a 600 wide button with a 60 wide icon at UI
    // scale 1, a fixed button leaves 600 - (120 + 120) = 360 and a sliding one 390. The sliding
    // label ends at 82 % of the width, so 65 % keeps its start at or after 17 %.
    limit = button.m_bFixed ? r.width - (U(120.0f) + 2.0f * draw.GetTileSize(button.m_pIcon).x) : 0.65f * r.width;
  }
  CTextBuilder& text = ButtonLabel(draw, button, label);
  if (button.m_bFixed) {
    draw.m_iAlign = kAlignCentre;
    text.WriteFitted(r.x + 0.5f * r.width, r.y + 0.5f * r.height, limit, 0);
  } else {
    draw.m_iAlign = kAlignRight | kAlignCentreY;
    text.WriteFitted(r.x + 0.82f * r.width, r.y + 0.5f * r.height, limit, 0);
  }

  if (button.m_pIcon) {
    draw.m_uColor0 = PackWhite(a);
    draw.m_iAlign = kAlignCentre;
    draw.DrawTile(Vec2{r.x + U(70.0f), r.y + 0.5f * r.height}, button.m_pIcon, 0, 0);
  }
  // Needs both the controller and some selection, so a selection moved without the controller
  // shows no prompt.
  if (fade * p > 0.0f) {
    draw.m_uColor0 = PackWhite(a * fade * p);
    draw.m_iAlign = kAlignCentre;
    const float x = r.x + (button.m_bFixed ? 0.93f : 0.2f) * r.width;
    draw.DrawTile(Vec2{x, r.y + 0.5f * r.height}, Prompt(&setup, kActionConfirm), 0, 0);
  }
}

CTextBuilder& ButtonLabel(CDraw2D& draw, const UIButton& button, const StringW& label) {
  // The result is the drawer's own shared builder, already started, so the caller should write it
  // before any other text is begun.
  CTextBuilder& text = draw.GetTextBuilder();
  if (label.GetLength() > 0) return text.Start(label.GetCStr());
  CLocString caption(button.m_sCaption);
  return text.Start(caption.c_str());
}

CPlateTile* ButtonImage(i32 style) {
  switch (style) {
    case UIButton::kStyleGray:
      return Image(EUIImage::POPUP_BUTTON_GRAY);
    case UIButton::kStyleRed:
      return Image(EUIImage::POPUP_BUTTON_RED);
    default:
      return Image(EUIImage::POPUP_BUTTON);
  }
}

void ArrowButton(SUIDrawContext& context, const UIButton& button, bool unmirrored) {
  if (!context.m_pDraw || !context.m_pSetup) return;
  CDraw2D& draw = *context.m_pDraw;
  draw.m_iAlign = kAlignCentre;
  draw.m_uColor0 = PackColor(context.m_pSetup->RGB_LIGHTGREEN, context.m_fAlpha);
  // Scaled about the centre, so the arrow grows evenly: a full press gives 1.1, half a press 1.05.
  // The cast gives both branches of the flag the same type.
  draw.DrawTileScaled(1.0f + 0.1f * button.m_fPress, Centre(button.m_Rect), button.m_pIcon,
                      unmirrored ? 0u : u32(kTileMirrorX), 0);
}

Rect StoreButtonRect(CDraw2D& draw) {
  const Vec2 start = draw.GetTileSize(Image(EUIImage::BUTTON_STORE_START));
  // The two images lie side by side, so their widths add up; the height is that of the start image
  // alone. With widths 180 and 20 in a view 1000 wide, the place starts at x 800.
  const float w = start.x + draw.GetTileSize(Image(EUIImage::BUTTON_STORE_END)).x;
  const Rect& screen = draw.m_rcView;
  return {screen.x + screen.width - w, screen.y + U(10.0f), w, start.y};
}

void StoreButton(SUIDrawContext& context, const UIButton& button) {
  if (!context.m_pDraw) return;
  CDraw2D& draw = *context.m_pDraw;
  const Rect& r = button.m_Rect;
  const float a = context.m_fAlpha;
  draw.m_iAlign = 0;
  const bool payable = StoreTakesPayments(context);
  // Takes only the opacity byte from PackWhite and puts white or mid grey below it: opaque and not
  // payable gives 0xFF7F7F7F. The credits are written in this colour too.
  const u32 colour = (PackWhite(a) & 0xFF000000u) | (payable ? 0x00FFFFFFu : 0x007F7F7Fu);
  draw.m_uColor0 = colour;
  const float fade = GamepadFade(context.m_pSetup);
  // A locked button doesn't slide, and neither does one in gamepad mode.
  const float p = (fade > 0.0f || !payable) ? 0.0f : button.m_fPress;
  const float x = r.x + U(16.0f) * p;
  const float endWidth = draw.DrawTile(Vec2{x, r.y}, Image(EUIImage::BUTTON_STORE_END), 0, 0);
  // The first tile's returned width places the second right beside it, so the pair has no gap and
  // moves as one.
  draw.DrawTile(Vec2{x + endWidth, r.y}, Image(EUIImage::BUTTON_STORE_START), 0, 0);
  WriteCredits(draw, r, x);
  if (!payable) {
    if (context.m_pSetup) draw.m_uColor0 = PackColor(context.m_pSetup->RGB_BROWN, a);
    draw.m_iAlign = kAlignRight | kAlignCentreY;
    // Half size, ending 40 units before the button's right edge. Without a setup it keeps the grey
    // set above. The locked case takes precedence over the controller's prompt.
    draw.DrawTileScaled(0.5f, Vec2{x + r.width - U(40.0f), r.y + 0.5f * r.height}, Image(EUIImage::ICON_LOCK), 0, 0);
  } else if (fade > 0.0f) {
    draw.m_iAlign = kAlignRight | kAlignCentreY;
    draw.m_uColor0 = PackWhite(a * fade);
    // Right-aligned at the button's left edge, so the prompt stands outside it.
    draw.DrawTile(Vec2{x, r.y + 0.5f * r.height}, Prompt(context.m_pSetup, kActionSecondary), 0, 0);
  }
}

void CreditsText(SUIDrawContext& context, const Rect& rect) {
  if (!context.m_pDraw) return;
  // Has to come first, as WriteCredits sets no colour. Passing the rectangle's own x keeps the
  // figure still, without the store button's slide.
  context.m_pDraw->m_uColor0 = PackWhite(context.m_fAlpha);
  WriteCredits(*context.m_pDraw, rect, rect.x);
}

void TapToContinue(SUIDrawContext& context, const Rect& rect, float opacity) {
  if (!context.m_pDraw) return;
  CDraw2D& draw = *context.m_pDraw;
  draw.m_uColor0 = PackWhite(opacity);
  draw.SetFont(kFontPrompt);
  draw.m_iAlign = kAlignCentre;
  const float pulse = context.m_pSetup ? context.m_pSetup->m_fPulse : 0.0f;
  // A pulse of 1 enlarges the text by 5 %. The scale reaches the text through the kTextAtScale
  // flag in the write below.
  draw.m_fUniformScale = 1.0f + 0.05f * pulse;
  // With snapping on, the small changes of size would show as jumps between whole pixels.
  draw.SetPixelSnap(false);
  const char* key = "ui_tap_to_continue";
  CGameInput* input = context.m_pSetup ? context.m_pSetup->m_pInput : nullptr;
  // The input may choose another key for the prompt; without input the plain key is looked up.
  CLocString text = input ? input->GetPromptKey(key) : CLocString(key);
  const Vec2 c = Centre(rect);
  draw.GetTextBuilder().Start(text.c_str()).WriteFitted(c.x, c.y, rect.width - U(20.0f), kTextAtScale);
  draw.SetPixelSnap(true);
}

}  // namespace UIDraw

}  // namespace vost
