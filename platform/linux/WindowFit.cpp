#include "platform/linux/WindowFit.h"

#include <algorithm>

namespace vost::Platform {

namespace {

/// a * b / c, rounded to the nearest whole number, without overflow.
i64 ScaleRounded(i64 a, i64 b, i64 c) { return (2 * a * b + c) / (2 * c); }

/// The window manager's frame round a window in `area`, where it is sound:
/// none of its sides negative, and the window left at least half the
/// area's width and height; else no frame. In 64 bits: a side may be any
/// number at all.
SWindowBorders SoundBorders(const SWindowBorders& borders, const SPixelRect& area) {
  const i64 across = static_cast<i64>(borders.m_iLeft) + borders.m_iRight;
  const i64 down = static_cast<i64>(borders.m_iTop) + borders.m_iBottom;
  const bool negative = borders.m_iTop < 0 || borders.m_iLeft < 0 || borders.m_iBottom < 0 || borders.m_iRight < 0;
  if (negative || 2 * across > area.m_iWidth || 2 * down > area.m_iHeight) return SWindowBorders{};
  return borders;
}

}  // namespace

SPixelRect FitPicture(u32 pictureWidth, u32 pictureHeight, u32 windowWidth, u32 windowHeight) {
  const i64 pw = pictureWidth, ph = pictureHeight, ww = windowWidth, wh = windowHeight;
  if (pw == 0 || ph == 0 || ww == 0 || wh == 0) return {0, 0, static_cast<i32>(ww), static_cast<i32>(wh)};
  i64 w = ww, h = wh;
  // The side that runs out first sets the scale; the other is rounded.
  if (ww * ph <= wh * pw) {
    h = std::clamp<i64>(ScaleRounded(ph, ww, pw), 1, wh);
  } else {
    w = std::clamp<i64>(ScaleRounded(pw, wh, ph), 1, ww);
  }
  return {static_cast<i32>((ww - w) / 2), static_cast<i32>((wh - h) / 2), static_cast<i32>(w), static_cast<i32>(h)};
}

SPixelRect UsableArea(const SPixelRect& screen, const SPixelRect& usable) {
  // In 64 bits: a usable area's far side may lie past the 32-bit range.
  const i64 left = std::max<i64>(screen.m_iX, usable.m_iX);
  const i64 top = std::max<i64>(screen.m_iY, usable.m_iY);
  const i64 right =
      std::min(static_cast<i64>(screen.m_iX) + screen.m_iWidth, static_cast<i64>(usable.m_iX) + usable.m_iWidth);
  const i64 bottom =
      std::min(static_cast<i64>(screen.m_iY) + screen.m_iHeight, static_cast<i64>(usable.m_iY) + usable.m_iHeight);
  const i64 width = right - left;
  const i64 height = bottom - top;
  // An empty meeting is less than half the screen too.
  if (2 * width < screen.m_iWidth || 2 * height < screen.m_iHeight) return screen;
  return {static_cast<i32>(left), static_cast<i32>(top), static_cast<i32>(width), static_cast<i32>(height)};
}

SPixelRect FitWindow(u32 width, u32 height, const SPixelRect& area, const SWindowBorders& given) {
  const SWindowBorders borders = SoundBorders(given, area);
  const i32 inner = std::max(area.m_iWidth - borders.m_iLeft - borders.m_iRight, 1);
  const i32 innerHeight = std::max(area.m_iHeight - borders.m_iTop - borders.m_iBottom, 1);
  SPixelRect place;
  if (width >= 1 && height >= 1 && static_cast<i64>(width) <= inner && static_cast<i64>(height) <= innerHeight) {
    place.m_iWidth = static_cast<i32>(width);
    place.m_iHeight = static_cast<i32>(height);
  } else {
    const SPixelRect fit = FitPicture(width, height, static_cast<u32>(inner), static_cast<u32>(innerHeight));
    place.m_iWidth = fit.m_iWidth;
    place.m_iHeight = fit.m_iHeight;
  }
  place.m_iX = area.m_iX + borders.m_iLeft + (inner - place.m_iWidth) / 2;
  place.m_iY = area.m_iY + borders.m_iTop + (innerHeight - place.m_iHeight) / 2;
  return place;
}

}  // namespace vost::Platform
