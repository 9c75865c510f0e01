#pragma once

// CDraw2D: the drawer the application makes for its user interface. Screens
// are laid out for a reference screen of 2048 x 1536 units; the UI scale maps
// that layout onto the real screen. The drawer derives the scale from the
// screen size, draws every tile of its virtual tile slots at it, builds its
// font set at it below 1, and adds the composite pieces many screens share:
// blurred backdrops, a glow bar, a drop-shadow frame, the dialog box, the
// loading spinner and a clock-wipe reveal.
//
// The UI scale is one process-wide value, 1 at start, written only by
// CDraw2D::OnScreenSize; UIScale's functions let screen code scale its own
// sizes the same way. The composites draw the images of the UI image table
// (UIAtlas.h); a missing image draws nothing. They leave the drawer state
// they change (colours, alignment, scales, angle) as they set it.

#include "draw2d/DrawBase.h"
#include "foundation/Color.h"

namespace vost {

class CScreenBlur;

namespace UIScale {

/// The UI scale S.
float Get();
float Float(float v);
vost::Vec2 Vec2(const vost::Vec2& v);
vost::Vec3 Vec3(const vost::Vec3& v);
/// trunc(v * S + 0.5), at least 1.
float Round(float v);

}  // namespace UIScale

class CDraw2D : public CDrawBase {
  VOST_DECLARE_RTTI()

 public:
  /// 2048 quads, y down.
  CDraw2D(float pixelScaleX, float pixelScaleY);
  CDraw2D(u32 quads, bool yDown, float pixelScaleX, float pixelScaleY);

  // --- The UI-scaled slots ----------------------------------------------------

  float DrawTile(const Vec2& position, CPlateTile* tile, u32 flags, u32 mask) override;
  float DrawTileScaled(float scale, const Vec2& position, CPlateTile* tile, u32 flags, u32 mask) override;
  float DrawTileStretched(const Vec2& position, const Vec2& scales, CPlateTile* tile, u32 flags, u32 mask) override;
  Vec2 GetTileSize(CPlateTile* tile) override;
  bool UseGlobalFontSet() override { return IsHighRes(); }
  bool CanScaleFontSet() override { return true; }
  float GetFontSetScale() override { return UIScale::Get(); }
  /// S = min(max(w / 2048, 0.3), max(h / 1536, 0.3)); a size below 0.0001
  /// either way changes nothing. The font set is rebuilt at the next frame.
  void OnScreenSize(const Vec2& size) override;

  // The base's other overloads stay visible beside the overridden ones.
  using CDrawBase::DrawTile;
  using CDrawBase::DrawTileScaled;

  // --- Questions --------------------------------------------------------------

  /// The UI scale is at least 1: text uses the global font set.
  bool IsHighRes() const { return UIScale::Get() >= 1.0f; }
  /// A view below 749 units high.
  bool IsSmallScreen() const;
  /// Wider than 16:10.
  bool IsWideScreen() const;

  // --- Composites -------------------------------------------------------------

  /// The blurred picture faded in with t, darkening by up to a fifth.
  void DrawElementFadeScaled(CScreenBlur* effect, u32 flags, float t);
  /// The blurred picture in `color` with its alpha times t.
  void DrawElementFaded(CScreenBlur* effect, const Color4& color, u32 flags, float t);
  float DrawBarUIScaled(const Vec2& position, CPlateTile* left, CPlateTile* middle, CPlateTile* right, u32 leftFlags,
                        u32 middleFlags, u32 rightFlags, float width);
  float DrawFrameUIScaled(const Vec2& position, CPlateTile* left, CPlateTile* middle, CPlateTile* right, u32 leftFlags,
                          u32 middleFlags, u32 rightFlags, float width);
  /// Glow caps of 35% of the width each side of a stretched middle.
  void DrawThreePartBar(const Rect& rect);
  /// A drop shadow reaching 3S past the sides and 12S below.
  void DrawPanelFrame(const Rect& rect, float alpha);
  void DrawDialogBox(const Rect& rect, float headerHeight, float alpha);
  /// One turn per unit of time, at half `alpha`.
  void DrawSpinner(const Vec2& position, float time, float alpha);
  void DrawSpinnerWithText(const Vec2& position, const String& text, float time, float alpha);
  void Nop() {}
  /// The part of the tile swept clockwise from twelve o'clock through
  /// fraction * 360 degrees.
  void DrawTileClockWipe(const Rect& rect, CPlateTile* tile, float fraction);
};

}  // namespace vost
