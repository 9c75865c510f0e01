#pragma once

// RectMath: the rectangle sums the pages share: a rectangle's centre, a
// rectangle grown on every side, and whether a point falls in a rectangle,
// of any size or only of some area.

#include "foundation/Rect.h"
#include "foundation/Vector.h"

namespace vost {

/// The middle of `r`.
inline Vec2 Centre(const Rect& r) { return Vec2{r.x + 0.5f * r.width, r.y + 0.5f * r.height}; }

/// `r` grown by `d` on every side (shrunk for a negative `d`).
inline Rect Grown(const Rect& r, float d) { return Rect{r.x - d, r.y - d, r.width + 2.0f * d, r.height + 2.0f * d}; }

/// Whether `p` lies in `r`, edges included.
inline bool Contains(const Rect& r, const Vec2& p) {
  return r.x <= p.x && p.x <= r.x + r.width && r.y <= p.y && p.y <= r.y + r.height;
}

/// Whether `p` lies in `r`, edges included; a rectangle of no area (one not
/// laid out yet) holds no point.
inline bool InsideArea(const Rect& r, const Vec2& p) {
  if (r.width <= 0.0f || r.height <= 0.0f) return false;
  return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
}

}  // namespace vost
