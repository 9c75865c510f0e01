#include "platform/linux/PlatformViews.h"

#include "foundation/Array.h"
#include "platform/Platform.h"
#include "platform/linux/InAppBrowser.h"
#include "platform/linux/LinuxGLSurface.h"
#include "platform/linux/PlatformCallbackHub.h"
#include "platform/linux/PlatformDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <new>
#include <utility>

namespace vost::Platform {

namespace {

/// Longest side of a view's picture.
constexpr u32 kMaxViewSide = 8192;

/// An activity indicator's state: a ring of spokes turning once a second.
struct SSpinner {
  u32 m_uStyle = 2;
  float m_fCentreX = 0.0f;
  float m_fCentreY = 0.0f;
  bool m_bSpinning = false;
  /// Turns done, 0 to 1.
  float m_fPhase = 0.0f;

  void Advance(float seconds) {
    if (m_bSpinning) m_fPhase = std::fmod(m_fPhase + seconds, 1.0f);
  }
};

/// What a view is: a picture, nothing (a frame only), or an indicator.
enum class EViewKind { kPicture, kEmpty, kIndicator };

struct SView {
  u32 m_uTag = 0;
  EViewKind m_eKind = EViewKind::kPicture;
  i32 m_iX = 0;
  i32 m_iY = 0;
  u32 m_uWidth = 0;
  u32 m_uHeight = 0;
  TArray<u8> m_aPixels;
  SSpinner m_Spinner;
  float m_fAlpha = 1.0f;
  // The fade: from m_fFadeFrom to 0 over m_fFadeSeconds, m_fFadeElapsed in.
  bool m_bFading = false;
  float m_fFadeFrom = 1.0f;
  float m_fFadeSeconds = 0.0f;
  float m_fFadeElapsed = 0.0f;
  /// Pointers pressed in the frame are the view's, not the game's.
  bool m_bTouches = false;
  /// Runs when a pointer pressed in the frame is released in it.
  std::function<void()> m_Action;

  bool Contains(float x, float y) const {
    return x >= float(m_iX) && y >= float(m_iY) && x < float(m_iX) + float(m_uWidth) &&
           y < float(m_iY) + float(m_uHeight);
  }
};

struct SBusyIndicator {
  bool m_bMade = false;
  SSpinner m_Spinner;
  i64 m_iOrientation = kDeviceOrientationLandscapeLeft;
};

/// A pointer a view took at its press, until its release.
struct SCapture {
  u64 m_uKey = 0;
  u32 m_uTag = 0;
};

TArray<SView> g_aViews;
SBusyIndicator g_Indicator;
CPlatformCallbackHub* g_pHub = nullptr;
TArray<SCapture> g_aCaptures;

u32 FindView(u32 tag) {
  for (u32 i = 0; i < g_aViews.GetCount(); ++i) {
    if (g_aViews[i].m_uTag == tag) return i;
  }
  return g_aViews.GetCount();
}

/// Where DrawViews paints: a `width` x `height` block of RGBA pixels, bottom
/// row first, whose top left is display pixel (`left`, `top`).
struct SArea {
  u8* m_pPixels;
  i64 m_iLeft;
  i64 m_iTop;
  u32 m_uWidth;
  u32 m_uHeight;
};

/// Blends `rgb` with `alpha` over the pixel at display pixel (x, y) from the
/// top left, and the coverage into its alpha as the same "over" does, so a
/// block that starts transparent ends as the views' picture with its
/// colours premultiplied; nothing outside the block.
void Blend(const SArea& area, i64 x, i64 y, const u8* rgb, float alpha) {
  x -= area.m_iLeft;
  y -= area.m_iTop;
  if (x < 0 || y < 0 || x >= i64(area.m_uWidth) || y >= i64(area.m_uHeight) || alpha <= 0.0f) return;
  u8* pixel = area.m_pPixels + (size_t(area.m_uHeight - 1 - u32(y)) * area.m_uWidth + size_t(x)) * 4;
  const float a = std::min(alpha, 1.0f);
  for (int c = 0; c < 3; ++c) pixel[c] = u8(std::lround(rgb[c] * a + pixel[c] * (1.0f - a)));
  pixel[3] = u8(std::lround(255.0f * a + pixel[3] * (1.0f - a)));
}

void DrawView(const SView& view, const SArea& area) {
  for (u32 row = 0; row < view.m_uHeight; ++row) {
    const u8* source = view.m_aPixels.GetData() + size_t(row) * view.m_uWidth * 4;
    for (u32 column = 0; column < view.m_uWidth; ++column, source += 4) {
      Blend(area, i64(view.m_iX) + column, i64(view.m_iY) + row, source, source[3] / 255.0f * view.m_fAlpha);
    }
  }
}

// The indicator's look: twelve spokes between an inner and an outer radius;
// the leading spoke is opaque and those behind it fade.
constexpr int kSpokes = 12;
constexpr float kTurn = 6.2831853f;

float IndicatorRadius(const SSpinner& spinner) { return spinner.m_uStyle > 1 ? 18.0f : 10.0f; }

/// The square of display pixels the indicator may touch: its top left and
/// side.
void GetIndicatorBox(const SSpinner& spinner, i64& left, i64& top, i64& side) {
  const float outer = IndicatorRadius(spinner);
  left = i64(std::floor(spinner.m_fCentreX - outer));
  top = i64(std::floor(spinner.m_fCentreY - outer));
  side = i64(std::ceil(2.0f * outer)) + 1;
}

void DrawIndicator(const SSpinner& spinner, const SArea& area, float alpha = 1.0f) {
  const bool large = spinner.m_uStyle > 1;
  const float outer = IndicatorRadius(spinner);
  const float inner = outer * 0.45f;
  const float halfWidth = large ? 2.0f : 1.2f;
  const u8 grey[3] = {128, 128, 128};
  const u8 white[3] = {255, 255, 255};
  const u8* colour = spinner.m_uStyle == 0 ? grey : white;
  const float step = kTurn / kSpokes;
  const int lead = int(spinner.m_fPhase * kSpokes) % kSpokes;
  i64 left = 0, top = 0, side = 0;
  GetIndicatorBox(spinner, left, top, side);
  for (i64 y = top; y < top + side; ++y) {
    for (i64 x = left; x < left + side; ++x) {
      const float dx = float(x) + 0.5f - spinner.m_fCentreX;
      const float dy = float(y) + 0.5f - spinner.m_fCentreY;
      const float radius = std::sqrt(dx * dx + dy * dy);
      if (radius < inner || radius > outer) continue;
      // Clockwise from twelve o'clock, as the spin goes.
      float angle = std::atan2(dx, -dy);
      if (angle < 0.0f) angle += kTurn;
      const int spoke = int(std::lround(angle / step)) % kSpokes;
      if (std::fabs(angle - float(spoke) * step) * radius > halfWidth &&
          std::fabs(angle - kTurn) * radius > halfWidth) {
        continue;
      }
      const int behind = (lead - spoke + kSpokes) % kSpokes;
      Blend(area, x, y, colour, alpha * (1.0f - 0.8f * float(behind) / kSpokes));
    }
  }
}

/// The smallest box [x0, x1) x [y0, y1) of a `width` x `height` display
/// that holds the parts on the display of the blocks it is given.
struct SCover {
  i64 m_iWidth, m_iHeight;
  i64 x0 = 0, y0 = 0, x1 = 0, y1 = 0;

  void Include(i64 left, i64 top, i64 w, i64 h) {
    const i64 l = std::max<i64>(left, 0), t = std::max<i64>(top, 0);
    const i64 r = std::min(left + w, m_iWidth), b = std::min(top + h, m_iHeight);
    if (l >= r || t >= b) return;
    const bool empty = x0 >= x1;
    x0 = empty ? l : std::min(x0, l);
    y0 = empty ? t : std::min(y0, t);
    x1 = empty ? r : std::max(x1, r);
    y1 = empty ? b : std::max(y1, b);
  }
};

}  // namespace

// --- Views -------------------------------------------------------------------------------

namespace {

/// Puts `view` over the game: in the place of the view with its tag, so the
/// order above and below stays, else above all.
bool PutView(SView&& view) {
  const u32 old = FindView(view.m_uTag);
  if (old < g_aViews.GetCount()) {
    std::swap(g_aViews[old], view);
    return true;
  }
  SView* slot = g_aViews.AppendNew();
  if (!slot) return false;
  *slot = std::move(view);
  return true;
}

}  // namespace

bool AddView(u32 tag, i32 x, i32 y, u32 width, u32 height, const u8* rgba) {
  if (!rgba || width == 0 || height == 0 || width > kMaxViewSide || height > kMaxViewSide) return false;
  SView view;
  view.m_uTag = tag;
  view.m_iX = x;
  view.m_iY = y;
  view.m_uWidth = width;
  view.m_uHeight = height;
  if (!view.m_aPixels.SetCount(width * height * 4)) return false;
  std::memcpy(view.m_aPixels.GetData(), rgba, size_t(width) * height * 4);
  return PutView(std::move(view));
}

bool AddEmptyView(u32 tag, i32 x, i32 y, u32 width, u32 height) {
  SView view;
  view.m_uTag = tag;
  view.m_eKind = EViewKind::kEmpty;
  view.m_iX = x;
  view.m_iY = y;
  view.m_uWidth = width;
  view.m_uHeight = height;
  return PutView(std::move(view));
}

bool AddIndicatorView(u32 tag, u32 style, float x, float y) {
  SView view;
  view.m_uTag = tag;
  view.m_eKind = EViewKind::kIndicator;
  view.m_Spinner.m_uStyle = style;
  view.m_Spinner.m_fCentreX = x;
  view.m_Spinner.m_fCentreY = y;
  i64 left = 0, top = 0, side = 0;
  GetIndicatorBox(view.m_Spinner, left, top, side);
  view.m_iX = i32(left);
  view.m_iY = i32(top);
  view.m_uWidth = view.m_uHeight = u32(side);
  return PutView(std::move(view));
}

void SetIndicatorSpinning(u32 tag, bool spinning) {
  const u32 index = FindView(tag);
  if (index < g_aViews.GetCount() && g_aViews[index].m_eKind == EViewKind::kIndicator) {
    g_aViews[index].m_Spinner.m_bSpinning = spinning;
  }
}

bool IsIndicatorSpinning(u32 tag) {
  const u32 index = FindView(tag);
  return index < g_aViews.GetCount() && g_aViews[index].m_eKind == EViewKind::kIndicator &&
         g_aViews[index].m_Spinner.m_bSpinning;
}

bool HasView(u32 tag) { return FindView(tag) < g_aViews.GetCount(); }

bool GetViewFrame(u32 tag, SViewsBounds& frame) {
  const u32 index = FindView(tag);
  if (index == g_aViews.GetCount()) return false;
  const SView& view = g_aViews[index];
  frame.m_iLeft = view.m_iX;
  frame.m_iTop = view.m_iY;
  frame.m_uWidth = view.m_uWidth;
  frame.m_uHeight = view.m_uHeight;
  return true;
}

bool SetViewTouch(u32 tag, std::function<void()> action) {
  const u32 index = FindView(tag);
  if (index == g_aViews.GetCount()) return false;
  g_aViews[index].m_bTouches = true;
  g_aViews[index].m_Action = std::move(action);
  return true;
}

bool TouchViews(u64 key, u32 phase, float x, float y) {
  u32 capture = 0;
  while (capture < g_aCaptures.GetCount() && g_aCaptures[capture].m_uKey != key) ++capture;
  if (capture == g_aCaptures.GetCount()) {
    // Only a press starts a capture, and only in a view that takes touches:
    // the topmost under it.
    if (phase != 1) return false;
    for (u32 i = g_aViews.GetCount(); i-- > 0;) {
      const SView& view = g_aViews[i];
      if (view.m_bTouches && view.Contains(x, y)) return g_aCaptures.Append(SCapture{key, view.m_uTag});
    }
    return false;
  }
  if (phase != 0) return true;
  const u32 tag = g_aCaptures[capture].m_uTag;
  g_aCaptures.RemoveAt(capture);
  const u32 index = FindView(tag);
  if (index < g_aViews.GetCount() && g_aViews[index].m_Action && g_aViews[index].m_bTouches &&
      g_aViews[index].Contains(x, y)) {
    // A copy: the action may remove its own view.
    const std::function<void()> action = g_aViews[index].m_Action;
    action();
  }
  return true;
}

void RemoveViewWithTag(u32 tag, float duration) {
  const u32 index = FindView(tag);
  if (index == g_aViews.GetCount()) return;
  if (!(duration > 0.0f)) {
    g_aViews.RemoveAt(index);
    return;
  }
  SView& view = g_aViews[index];
  view.m_bFading = true;
  view.m_fFadeFrom = view.m_fAlpha;
  view.m_fFadeSeconds = duration;
  view.m_fFadeElapsed = 0.0f;
}

float GetViewAlpha(u32 tag) {
  const u32 index = FindView(tag);
  return index < g_aViews.GetCount() ? g_aViews[index].m_fAlpha : -1.0f;
}

void RemoveAllViews() {
  g_aViews.Clear();
  g_aCaptures.Clear();
}

void AdvanceViews(float seconds) {
  if (!(seconds > 0.0f)) return;
  g_Indicator.m_Spinner.Advance(seconds);
  for (u32 i = g_aViews.GetCount(); i-- > 0;) {
    SView& view = g_aViews[i];
    view.m_Spinner.Advance(seconds);
    if (!view.m_bFading) continue;
    view.m_fFadeElapsed += seconds;
    if (view.m_fFadeElapsed >= view.m_fFadeSeconds) {
      g_aViews.RemoveAt(i);
      continue;
    }
    view.m_fAlpha = view.m_fFadeFrom * (1.0f - view.m_fFadeElapsed / view.m_fFadeSeconds);
  }
}

void DrawViews(u8* pixels, u32 width, u32 height, i32 left, i32 top) {
  if (!pixels) return;
  const SArea area{pixels, left, top, width, height};
  for (const SView& view : g_aViews) {
    if (view.m_eKind == EViewKind::kPicture) {
      DrawView(view, area);
    } else if (view.m_eKind == EViewKind::kIndicator && view.m_Spinner.m_bSpinning) {
      DrawIndicator(view.m_Spinner, area, view.m_fAlpha);
    }
  }
  if (g_Indicator.m_bMade && g_Indicator.m_Spinner.m_bSpinning) DrawIndicator(g_Indicator.m_Spinner, area);
}

bool GetViewsBounds(u32 width, u32 height, SViewsBounds& bounds) {
  SCover cover{i64(width), i64(height)};
  for (const SView& view : g_aViews) {
    // An empty view paints nothing, and a stopped indicator is hidden.
    const bool painted =
        view.m_eKind == EViewKind::kPicture || (view.m_eKind == EViewKind::kIndicator && view.m_Spinner.m_bSpinning);
    if (painted && view.m_fAlpha > 0.0f) cover.Include(view.m_iX, view.m_iY, view.m_uWidth, view.m_uHeight);
  }
  if (g_Indicator.m_bMade && g_Indicator.m_Spinner.m_bSpinning) {
    i64 left = 0, top = 0, side = 0;
    GetIndicatorBox(g_Indicator.m_Spinner, left, top, side);
    cover.Include(left, top, side, side);
  }
  if (cover.x0 >= cover.x1) return false;
  bounds.m_iLeft = i32(cover.x0);
  bounds.m_iTop = i32(cover.y0);
  bounds.m_uWidth = u32(cover.x1 - cover.x0);
  bounds.m_uHeight = u32(cover.y1 - cover.y0);
  return true;
}

bool GetRootViewSize(float& width, float& height) {
  u32 displayWidth = 0, displayHeight = 0;
  if (!GetDisplaySize(displayWidth, displayHeight)) return false;
  width = float(displayWidth);
  height = float(displayHeight);
  return true;
}

// --- The busy indicator ------------------------------------------------------------------

void CreateBusyIndicator(bool, u32 style) {
  if (!g_pHub) g_pHub = new (std::nothrow) CPlatformCallbackHub(kDesktopInterfaceOrientation);
  float width = 0.0f, height = 0.0f;
  if (!GetRootViewSize(width, height)) return;
  g_Indicator = SBusyIndicator();
  g_Indicator.m_bMade = true;
  g_Indicator.m_Spinner.m_uStyle = style;
  PositionBusyIndicator();
}

void DestroyBusyIndicator() {
  ReleaseInAppBrowser();
  g_Indicator = SBusyIndicator();
  delete g_pHub;
  g_pHub = nullptr;
}

void UpdateBusyIndicator() {
  if (!g_Indicator.m_bMade) {
    CPlatform* platform = CPlatform::Get();
    CreateBusyIndicator(platform && CPlatform::IsPadDevice(platform->GetDeviceId()), 2);
    if (!g_Indicator.m_bMade) return;
  }
  if (GetShellOrientation() != g_Indicator.m_iOrientation) PositionBusyIndicator();
}

void ShowBusyIndicator() {
  UpdateBusyIndicator();
  if (g_Indicator.m_bMade) g_Indicator.m_Spinner.m_bSpinning = true;
}

void HideBusyIndicator() { g_Indicator.m_Spinner.m_bSpinning = false; }

void PositionBusyIndicator() {
  float width = 0.0f, height = 0.0f;
  if (!g_Indicator.m_bMade || !GetRootViewSize(width, height)) return;
  const i64 orientation = GetShellOrientation();
  if (orientation == kDeviceOrientationPortrait || orientation == kDeviceOrientationPortraitUpsideDown) {
    g_Indicator.m_Spinner.m_fCentreX = width / 2.0f;
    g_Indicator.m_Spinner.m_fCentreY = height - height / 6.0f;
  } else {
    const float longSide = std::max(width, height);
    const float shortSide = std::min(width, height);
    g_Indicator.m_Spinner.m_fCentreX = longSide / 2.0f;
    g_Indicator.m_Spinner.m_fCentreY = shortSide - shortSide / 6.0f;
  }
  g_Indicator.m_iOrientation = orientation;
}

bool HasBusyIndicator() { return g_Indicator.m_bMade; }

bool IsBusyIndicatorShown() { return g_Indicator.m_bMade && g_Indicator.m_Spinner.m_bSpinning; }

bool GetBusyIndicatorCentre(float& x, float& y) {
  if (!g_Indicator.m_bMade) return false;
  x = g_Indicator.m_Spinner.m_fCentreX;
  y = g_Indicator.m_Spinner.m_fCentreY;
  return true;
}

i64 GetBusyIndicatorOrientation() { return g_Indicator.m_iOrientation; }

CPlatformCallbackHub* GetCallbackHub() { return g_pHub; }

}  // namespace vost::Platform
