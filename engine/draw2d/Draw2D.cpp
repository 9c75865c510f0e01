// CDraw2D: the UI scale, the UI-scaled tile slots and the shared composites.

#include "draw2d/Draw2D.h"

#include "draw2d/PlateTile.h"
#include "draw2d/ScreenBlur.h"
#include "draw2d/UIAtlas.h"

#include <cmath>

namespace vost {

VOST_DEFINE_RTTI(CDraw2D, "CDraw2D", CDrawBase);

namespace {

// Shared by all CDraw2D objects and the UIScale functions, so a size reported to one drawer
// rescales the others too.
float g_fUIScale = 1.0f;

constexpr float kReferenceWidth = 2048.0f;
constexpr float kReferenceHeight = 1536.0f;
constexpr float kMinUIScale = 0.3f;
constexpr float kBackdropRadius = 8.0f;

CPlateTile* Image(EUIImage image) { return UIAtlas_GetTile(image); }

/// White, or `rgb`, under alpha trunc(clamp(a, 0, 1) * 255).
u32 AlphaWord(float a) {
  // The clamp keeps the cast in range, and the cast truncates: 0.5 gives 127, hence 0x7f000000.
  // The low 24 bits stay 0, so a caller that wants a colour must OR it in; the bare word is black.
  const float c = a < 0.0f ? 0.0f : (a > 1.0f ? 1.0f : a);
  return static_cast<u32>(c * 255.0f) << 24;
}

}  // namespace

// --- UIScale -------------------------------------------------------------------------------------

float UIScale::Get() { return g_fUIScale; }
float UIScale::Float(float v) { return v * g_fUIScale; }
vost::Vec2 UIScale::Vec2(const vost::Vec2& v) { return {v.x * g_fUIScale, v.y * g_fUIScale}; }
vost::Vec3 UIScale::Vec3(const vost::Vec3& v) { return {v.x * g_fUIScale, v.y * g_fUIScale, v.z * g_fUIScale}; }

float UIScale::Round(float v) {
  // At a scale of 0.3, a size of 1 becomes trunc(0.8) = 0 and is raised to 1, so thin lines do not
  // vanish. Zero and negative input also gives 1, so this suits sizes and not signed offsets.
  const float r = std::trunc(v * g_fUIScale + 0.5f);
  return r < 1.0f ? 1.0f : r;
}

// --- Construction and the slots ------------------------------------------------------------------

CDraw2D::CDraw2D(float pixelScaleX, float pixelScaleY) : CDrawBase(2048, true, pixelScaleX, pixelScaleY) {}

CDraw2D::CDraw2D(u32 quads, bool yDown, float pixelScaleX, float pixelScaleY)
    : CDrawBase(quads, yDown, pixelScaleX, pixelScaleY) {}

float CDraw2D::DrawTile(const Vec2& position, CPlateTile* tile, u32 flags, u32 mask) {
  // This overwrites any m_fUniformScale the caller has set. An extra factor has to go through
  // DrawTileScaled, which multiplies it into the UI scale.
  m_fUniformScale = g_fUIScale;
  return DrawTileScaledAt(position, tile, flags | kTileScaled, mask);
}

float CDraw2D::DrawTileScaled(float scale, const Vec2& position, CPlateTile* tile, u32 flags, u32 mask) {
  m_fUniformScale = g_fUIScale * scale;
  return DrawTileScaledAt(position, tile, flags | kTileScaled, mask);
}

float CDraw2D::DrawTileStretched(const Vec2& position, const Vec2& scales, CPlateTile* tile, u32 flags, u32 mask) {
  m_vScalePair = {scales.x * g_fUIScale, scales.y * g_fUIScale};
  return DrawTileScaledAt(position, tile, flags | kTileScalePair, mask);
}

Vec2 CDraw2D::GetTileSize(CPlateTile* tile) {
  if (!tile) return {0.0f, 0.0f};
  return {static_cast<float>(tile->GetWidth()) * g_fUIScale, static_cast<float>(tile->GetHeight()) * g_fUIScale};
}

void CDraw2D::OnScreenSize(const Vec2& size) {
  // A degenerate size such as 0 x 0 keeps the last usable scale.
  if (size.x < 0.0001f || size.y < 0.0001f) return;
  // The smaller ratio wins so that the layout fits both ways: 2048 x 768 gives min(1, 0.5) = 0.5.
  // At 512 x 768 the width ratio 0.25 is lifted to 0.3, and the layout is then wider than the
  // screen.
  g_fUIScale =
      std::min(std::max(size.x / kReferenceWidth, kMinUIScale), std::max(size.y / kReferenceHeight, kMinUIScale));
  // The font set is built at the UI scale, so one made for the old value would no longer match the
  // layout.
  InvalidateFontSet();
}

bool CDraw2D::IsSmallScreen() const { return m_rcView.height < 748.9999f; }

// Cross-multiplying avoids a division by the height. 1920 x 1080 compares 19200 with 17280 and is
// wide; 1024 x 768 compares 10240 with 12288 and is not.
bool CDraw2D::IsWideScreen() const { return m_rcView.width * 10.0f + 0.0001f > m_rcView.height * 16.0f; }

// --- Backdrops and bars --------------------------------------------------------------------------

void CDraw2D::DrawElementFadeScaled(CScreenBlur* effect, u32 flags, float t) {
  if (t <= 0.0f || !effect) return;
  // At t = 0.5 the grey is 0.9 and the alpha 0.5; from t = 1 on the grey stays at 0.8. The alpha
  // receives t unclamped.
  const float grey = 1.0f - 0.2f * (t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t));
  effect->Draw(this, Color4{t, grey, grey, grey}, kBackdropRadius, flags != 0);
}

void CDraw2D::DrawElementFaded(CScreenBlur* effect, const Color4& color, u32 flags, float t) {
  if (t <= 0.0f || !effect) return;
  Color4 tint = color;
  tint.a *= t;
  effect->Draw(this, tint, kBackdropRadius, flags != 0);
}

float CDraw2D::DrawBarUIScaled(const Vec2& position, CPlateTile* left, CPlateTile* middle, CPlateTile* right,
                               u32 leftFlags, u32 middleFlags, u32 rightFlags, float width) {
  const float s = g_fUIScale;
  m_fUniformScale = s;
  // The width is passed on in unscaled units: 300 at a scale of 0.5 goes over as 600.
  // DrawFrameUIScaled hands its width on unchanged, so the two calls are not interchangeable.
  return DrawStretchBarAt(position, left, middle, right, leftFlags | kTileScaled, middleFlags | kTileScaled,
                          rightFlags | kTileScaled, s != 0.0f ? width / s : width);
}

float CDraw2D::DrawFrameUIScaled(const Vec2& position, CPlateTile* left, CPlateTile* middle, CPlateTile* right,
                                 u32 leftFlags, u32 middleFlags, u32 rightFlags, float width) {
  m_fUniformScale = g_fUIScale;
  return DrawTiledBarAt(position, left, middle, right, leftFlags | kTileScaled, middleFlags | kTileScaled,
                        rightFlags | kTileScaled, width);
}

void CDraw2D::DrawThreePartBar(const Rect& rect) {
  float x = rect.x;
  float y = rect.y;
  AlignFigure(x, y, rect.width, rect.height, 0);
  // A width of 200 gives two caps of 70 and a middle of 60. Nothing here applies the UI scale, so
  // the rect must arrive already scaled.
  const float cap = 0.35f * rect.width;
  const float h = rect.height;
  CDrawBase::DrawTile(Rect{x, y, cap, h}, Image(EUIImage::GLOW_LEFT), 0, 0);
  if (rect.width - 2.0f * cap > 0.0f) {
    CDrawBase::DrawTile(Rect{x + cap, y, rect.width - 2.0f * cap, h}, Image(EUIImage::GLOW_MID), 0, 0);
  }
  // The right cap is the left glow image mirrored.
  CDrawBase::DrawTile(Rect{x + rect.width - cap, y, cap, h}, Image(EUIImage::GLOW_LEFT), kTileMirrorX, 0);
  m_iAlign = m_iSavedAlign;
}

void CDraw2D::DrawPanelFrame(const Rect& rect, float alpha) {
  const float s = g_fUIScale;
  m_uColor0 = AlphaWord(alpha) | 0x00ffffffu;
  // Moving left by 3S and widening by 6S leaves 3S on each side. The top stays put, so the extra
  // height all falls below.
  DrawFrame(Rect{rect.x - 3.0f * s, rect.y, rect.width + 6.0f * s, rect.height + 12.0f * s}, Image(EUIImage::DS_CORNER),
            Image(EUIImage::DS_UP), Image(EUIImage::DS_LEFT), Image(EUIImage::DS_FILL), 1, 0xF, 0);
}

void CDraw2D::DrawDialogBox(const Rect& rect, float headerHeight, float alpha) {
  const float s = g_fUIScale;
  const u32 a = AlphaWord(alpha);
  m_uColor0 = a | 0x00ffffffu;
  m_fUniformScale = s;
  // Growing the rect by 28S on every side puts the border around it instead of over it. No fill
  // tile is passed, because the header and body drawn next cover the middle.
  DrawFrame(Rect{rect.x - 28.0f * s, rect.y - 28.0f * s, rect.width + 56.0f * s, rect.height + 56.0f * s},
            Image(EUIImage::POPUP_CORNER), Image(EUIImage::POPUP_UP), Image(EUIImage::POPUP_LEFT), nullptr, 0, 0xF,
            kTileScaled);
  Rect body = rect;
  if (headerHeight > 0.0f) {
    m_uColor0 = a | 0x00323c3cu;
    DrawRect(Rect{rect.x, rect.y, rect.width, headerHeight}, 0, 0);
    // The header height is taken as given, without the UI scale, and must not exceed the rect's
    // height, or the body's height turns negative.
    body = {rect.x, rect.y + headerHeight, rect.width, rect.height - headerHeight};
  }
  m_uColor0 = a | 0x005f6964u;
  m_uColor1 = a | 0x004b5550u;
  DrawRect(body, kTileGradientV, 0);

  // The blotch is drawn at twice the UI scale whatever the rect's size, so the clip keeps it
  // inside the dialog. It comes after the body in order to lie on top.
  SetClipRect(rect);
  // No colour is ORed in, so the blotch is tinted black; at alpha 1 its alpha byte is trunc(25.5)
  // = 25.
  m_uColor0 = AlphaWord(alpha * 0.1f);
  m_iAlign = kAlignCentre;
  DrawTileScaled(2.0f, Vec2{rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f}, Image(EUIImage::DIRTBLOTCH_A), 0,
                 0);
  ResetClipRect();
}

void CDraw2D::DrawSpinner(const Vec2& position, float time, float alpha) {
  // Only the fraction of the time counts: 2.25 gives a quarter turn. This keeps the angle small
  // however long the spinner runs.
  m_fAngle = std::fmod(time, 1.0f) * kDrawFullTurn;
  m_iAlign = kAlignCentre;
  m_uColor0 = AlphaWord(alpha * 0.5f) | 0x00ffffffu;
  DrawTileScaled(1.0f, position, Image(EUIImage::BIOHAZARD_SPINNER), kTileRotated, 0);
}

void CDraw2D::DrawSpinnerWithText(const Vec2& position, const String& text, float time, float alpha) {
  DrawSpinner(position, time, alpha);
  if (text.GetLength() == 0) return;
  m_iAlign = kAlignCentre;
  // DrawSpinner has left half the alpha in the colour word, so the text needs its own.
  m_uColor0 = AlphaWord(alpha) | 0x00ffffffu;
  SetFont(4);
  m_TextBuilder.Start(text.GetCStr()).Write(position.x, position.y + 150.0f * g_fUIScale, 0);
}

// --- Clock wipe ----------------------------------------------------------------------------------

void CDraw2D::DrawTileClockWipe(const Rect& rect, CPlateTile* tile, float fraction) {
  if (fraction <= 0.0f || !tile) return;
  if (fraction >= 1.0f) {
    CDrawBase::DrawTile(rect, tile, 0, 0);
    return;
  }
  float x = rect.x;
  float y = rect.y;
  const float w = rect.width;
  const float h = rect.height;
  AlignBox(x, y, w, h);
  const Vec2 c{x + w * 0.5f, y + h * 0.5f};
  const Vec2 T{x + w * 0.5f, y}, R{x + w, y + h * 0.5f}, B{x + w * 0.5f, y + h}, L{x, y + h * 0.5f};
  const Vec2 TR{x + w, y}, BR{x + w, y + h}, BL{x, y + h}, TL{x, y};
  const u32 col = m_uColor0;
  const float fa = static_cast<float>(col >> 24) / 255.0f;
  // The colour word has alpha in its top byte, then blue, green and red down to the lowest byte.
  const float fr = static_cast<float>(col & 0xffu) / 255.0f;
  const float fg = static_cast<float>((col >> 8) & 0xffu) / 255.0f;
  const float fb = static_cast<float>((col >> 16) & 0xffu) / 255.0f;
  // Texture coordinates follow the position, (0, 0) at TL to (1, 1) at BR.
  auto vertex = [&](const Vec2& p) {
    return STexturedVertex{
        p.x, p.y, fa, fr, fg, fb, w != 0.0f ? (p.x - x) / w : 0.0f, h != 0.0f ? (p.y - y) / h : 0.0f};
  };
  auto quad = [&](const Vec2& a, const Vec2& b, const Vec2& d, const Vec2& e) {
    const STexturedVertex corners[4] = {vertex(a), vertex(b), vertex(d), vertex(e)};
    DrawTexturedQuad(corners, tile, nullptr);
  };

  // Completed quarters are drawn whole, and the quarter in progress is added at the end. For 0.8
  // that means the lower left quarter, the right half, and then part of the upper left.
  if (fraction >= 0.75f) quad(L, c, B, BL);
  if (fraction >= 0.5f) {
    quad(T, TR, BR, B);
  } else if (fraction >= 0.25f) {
    quad(T, TR, R, c);
  }

  const i32 k = static_cast<i32>(fraction * 4.0f) > 3 ? 3 : static_cast<i32>(fraction * 4.0f);
  const Vec2 starts[4] = {T, R, B, L};
  const Vec2 cornersOf[4] = {TR, BR, BL, TL};
  const Vec2 ends[4] = {R, B, L, T};
  Vec2 start = starts[k], corner = cornersOf[k], end = ends[k];
  // r is the share of the current quarter already swept: 0.3 gives k = 1 and r = 0.2, so theta is
  // 18 degrees. The angle is measured as if the rect were square, so the edge meets the corner at
  // r = 0.5 on oblong rects too.
  const float r = (fraction - static_cast<float>(k) / 4.0f) * 4.0f;
  const float theta = r * kDrawQuarterTurn;
  // Half edges: a point d of the full edge from a midpoint is 2d of the way
  // to the corner.
  if (r < 0.5f) {
    const float den = 2.0f * std::cos(theta);
    // 2d equals tan(theta): at 18 degrees the corner point lies about 0.325 of the way from the
    // start to the real corner.
    const float d = den <= 0.0f ? 0.5f : std::sin(theta) / den;
    corner = {start.x + (corner.x - start.x) * 2.0f * d, start.y + (corner.y - start.y) * 2.0f * d};
    // With two points equal the quad shrinks to a triangle; at r = 0 all three outer points meet
    // and it covers nothing.
    end = corner;
  } else if (r == 0.5f) {
    end = corner;
  } else {
    const float den = 2.0f * std::sin(theta);
    // Past the corner 2d equals cot(theta), which falls from 1 to 0, so the end point slides from
    // the corner to the next midpoint. At r = 0.75 it is still about 0.414 of the way back towards
    // the corner.
    const float d = den <= 0.0f ? 0.5f : std::cos(theta) / den;
    end = {end.x + (corner.x - end.x) * 2.0f * d, end.y + (corner.y - end.y) * 2.0f * d};
  }
  quad(c, start, corner, end);
}

}  // namespace vost
