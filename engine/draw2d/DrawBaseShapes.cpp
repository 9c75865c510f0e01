// CDrawBase: outlines, free quads, fades, the vignette, the textured disc,
// rings and lines. Rings write their vertices straight into the batch after
// the same capacity check as every emitter.

#include "draw2d/DrawBase.h"
#include "draw2d/DrawPlate.h"
#include "draw2d/PlateTile.h"
#include "render/Texture.h"

#include <cmath>

namespace vost {

namespace {

u32 ColorOf(float a, float r, float g, float b) { return MakeDrawColor(a, r, g, b); }

// A NaN fails the first comparison and comes out as 0.
float Clamp01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

/// `color`'s red, green and blue with its alpha scaled by clamp(alpha).
u32 WithAlpha(u32 color, float alpha) {
  // The colour's own alpha is multiplied, not replaced: a half transparent colour with alpha 0.5
  // ends at about a quarter.
  const float a = static_cast<float>(color >> 24) * kByteToFraction * Clamp01(alpha);
  return (DrawColorByte(a) << 24) | (color & 0x00ffffffu);
}

/// Advances a ring angle, wrapping once past the full turn.
float NextAngle(float a, float step) {
  // A single subtraction is enough while the step is below a full turn and the angle starts within
  // one. An angle of exactly one turn is kept, and negative angles pass through.
  a += step;
  return a > kDrawFullTurn ? a - kDrawFullTurn : a;
}

// Without a flat tile the rectangle is all zero, so each vertex samples the texture's origin.
Rect FlatUV(const CPlateTile* flat) { return flat ? Rect{flat->m_fU, flat->m_fV, flat->m_fDU, flat->m_fDV} : Rect{}; }

}  // namespace

// --- Outlines and free quads ---------------------------------------------------------------------

void CDrawBase::DrawRectOutline(const Rect& rect, u32 sides, float t) {
  float x = rect.x;
  float y = rect.y;
  const float w = rect.width;
  const float h = rect.height;
  // A word with no offset bit: the sides are placed as they are.
  AlignFigure(x, y, w, h, 1);
  if (sides & kSideTop) DrawTile(Rect{x, y, w, t}, GetFlatTile(), 0, 0);
  if (sides & kSideBottom) DrawTile(Rect{x, y + h - t, w, t}, GetFlatTile(), 0, 0);
  // The upright sides leave out the thickness of the top and bottom bars, so corners are not
  // covered twice. With h 50 and t 2 they start at y + 2 and are 46 high, even when the top or
  // bottom side is not drawn.
  if (sides & kSideLeft) DrawTile(Rect{x, y + t, t, h - 2.0f * t}, GetFlatTile(), 0, 0);
  if (sides & kSideRight) DrawTile(Rect{x + w - t, y + t, t, h - 2.0f * t}, GetFlatTile(), 0, 0);
  m_iAlign = m_iSavedAlign;
}

// The corners must come in the order top left, top right, bottom right, bottom left of the tile,
// to match the table of texture coordinates. Nothing is drawn while m_uShapeOption is zero.
void CDrawBase::DrawColoredQuadTile(const SColoredVertex (&corners)[4], CPlateTile* tile) {
  if (!tile || !m_uShapeOption || !CheckBatch()) return;
  BindPlate(tile->GetPlate());
  const float u = tile->m_fU, v = tile->m_fV, du = tile->m_fDU, dv = tile->m_fDV;
  const Vec2 uvs[4] = {{u, v}, {u + du, v}, {u + du, v + dv}, {u, v + dv}};
  for (int i = 0; i < 4; ++i) {
    const SColoredVertex& c = corners[i];
    AddVertex(ColorOf(c.a, c.r, c.g, c.b), c.x, c.y, uvs[i].x, uvs[i].y);
  }
  // AddVertex is called four times per quad, and the count is raised by hand once they are in.
  ++m_uQuadCount;
}

void CDrawBase::DrawColoredQuad(const SColoredVertex (&corners)[4]) { DrawColoredQuadTile(corners, GetFlatTile()); }

// The tile wins when both sources are given, and the texture is then ignored. With a texture
// alone, s and t run over its full 0 to 1 range.
void CDrawBase::DrawTexturedQuad(const STexturedVertex (&corners)[4], CPlateTile* tile, CTexture* texture) {
  if (!tile && !texture) return;
  if (!CheckBatch()) return;
  Rect uv{0.0f, 0.0f, 1.0f, 1.0f};
  if (tile) {
    BindPlate(tile->GetPlate());
    uv = {tile->m_fU, tile->m_fV, tile->m_fDU, tile->m_fDV};
  } else {
    BindTexture(texture);
  }
  for (const STexturedVertex& c : corners) {
    // s and t are fractions of the source rectangle: for a tile starting at 0.25 and 0.5 wide, s =
    // 0.5 gives 0.5.
    AddVertex(ColorOf(c.a, c.r, c.g, c.b), c.x, c.y, uv.x + uv.width * c.s, uv.y + uv.height * c.t);
  }
  ++m_uQuadCount;
}

// --- Fades and the vignette ----------------------------------------------------------------------

void CDrawBase::DrawFade(float alpha) {
  // The fade colour stays in m_uColor0 afterwards, so a caller must set its own colour again
  // before drawing on.
  m_uColor0 = MakeDrawColor(alpha, 0.0f, 0.0f, 0.0f);
  FillFullScreen();
}

void CDrawBase::DrawFadeColor(float alpha, u32 color) {
  m_uColor0 = WithAlpha(color, alpha);
  FillFullScreen();
}

// Fills with whatever m_uColor0 holds, so the caller sets it first. The alignment word is cleared
// for the draw because the rectangle already holds final screen positions.
void CDrawBase::FillFullScreen() {
  m_iSavedAlign = m_iAlign;
  m_iAlign = 0;
  const Rect full{static_cast<float>(m_rcFullScreen.x), static_cast<float>(m_rcFullScreen.y),
                  static_cast<float>(m_rcFullScreen.w), static_cast<float>(m_rcFullScreen.h)};
  DrawTile(full, GetFlatTile(), 0, 0);
  m_iAlign = m_iSavedAlign;
}

// Draws a ring around the view's centre, blending from innerAlpha at its inner edge to outerAlpha
// at its outer edge. The area within the inner radius is left untouched.
float CDrawBase::DrawVignette(u32 color, u32 flags, float innerAlpha, float outerAlpha) {
  Rect area = m_rcView;
  if (flags & kTileScaled) {
    // Scales the area about its own centre. With scale 0.8 and a width of 100, k is 0.2, x moves
    // by 10 and the width becomes 80; a scale above 1 makes k negative and the area grows.
    const float k = 1.0f - m_fUniformScale;
    area.x += area.width * k * 0.5f;
    area.y += area.height * k * 0.5f;
    area.width = std::fmax(0.0f, area.width - area.width * k);
    area.height = std::fmax(0.0f, area.height - area.height * k);
  }
  const float radius = area.width > area.height ? area.width : area.height;
  m_uColor0 = WithAlpha(color, innerAlpha);
  m_uColor1 = WithAlpha(color, outerAlpha);
  m_iAlign = kAlignCentre;
  // The scale is already in the area, so kTileScaled is not passed on, which would apply it twice.
  // An unscaled 1920 by 1080 view gives radii of 576 and 1344; the outer one exceeds the half
  // diagonal of about 1101, so the corners are covered.
  return DrawRingSolid(kTileGradientV, area.x + area.width * 0.5f, area.y + area.height * 0.5f, 0.3f * radius,
                       0.7f * radius, kDrawFullTurn, 1.0f);
}

// --- The textured disc ---------------------------------------------------------------------------

float CDrawBase::DrawTexturedCircle(CTexture* texture, u32 flags, float cx, float cy, float r, float tr) {
  // The centre is used as given, without the alignment word. On success the result is the scaled
  // radius, whereas the rings return a diameter.
  if (!CanDraw() || !m_uShapeOption || !texture || r < 0.0f || tr < 0.0f) return 0.0f;
  if (flags & kTileScaled) r *= m_fUniformScale;

  // One segment per 8 units of circumference, at least 8.
  const i32 byLength = static_cast<i32>(r * kDrawFullTurn * 0.125f);
  // This counts rim points, and each point after the first adds one wedge. A radius of 40 gives 31
  // points and 30 wedges; a radius of 10 gives only 7 by length and is raised to 8.
  const u32 segments = byLength > 8 ? static_cast<u32>(byLength) : 8u;
  float angle = -kDrawQuarterTurn;
  // Rotation changes only where the texture is sampled, so the picture turns inside a fixed rim.
  // The upright picture corresponds to minus a quarter turn, not to 0.
  float textureAngle = (flags & kTileRotated) ? m_fAngle : -kDrawQuarterTurn;

  const Rect& uv = texture->GetUVRect();
  const float width = static_cast<float>(texture->GetWidth());
  const float height = static_cast<float>(texture->GetHeight());
  const Vec2 centreUV{uv.x + uv.width * 0.5f, uv.y + uv.height * 0.5f};
  // tr is a radius in texels, made into texture coordinates for each axis separately so that the
  // sampled disc stays round in a texture that is not square.
  const Vec2 radiusUV{width > 0.0f ? tr / width : 0.0f, height > 0.0f ? tr / height : 0.0f};
  const float mx = (flags & kTileMirrorX) ? -1.0f : 1.0f;
  const float my = (flags & kTileMirrorY) ? -1.0f : 1.0f;

  BindTexture(texture);
  // Divides by segments - 1 so that the last rim point falls on the first and closes the disc.
  const float step = kDrawFullTurn / static_cast<float>(segments - 1);
  Vec2 previous;
  Vec2 previousUV;
  for (u32 i = 0; i < segments; ++i) {
    // When the batch refuses, the result is 0 but wedges already written stay in the batch.
    if (!CheckBatch()) return 0.0f;
    const Vec2 rim{cx + r * std::cos(angle), cy + r * std::sin(angle)};
    const Vec2 rimUV{centreUV.x + mx * radiusUV.x * std::cos(textureAngle),
                     centreUV.y + my * radiusUV.y * std::sin(textureAngle)};
    angle = NextAngle(angle, step);
    textureAngle = NextAngle(textureAngle, step);
    if (i >= 1) {
      // The first two corners coincide: one triangle of the fan per quad.
      AddVertex(m_uColor0, cx, cy, centreUV.x, centreUV.y);
      AddVertex(m_uColor0, cx, cy, centreUV.x, centreUV.y);
      AddVertex(m_uColor0, previous.x, previous.y, previousUV.x, previousUV.y);
      AddVertex(m_uColor0, rim.x, rim.y, rimUV.x, rimUV.y);
      ++m_uQuadCount;
    }
    previous = rim;
    previousUV = rimUV;
  }
  return r;
}

// --- Rings ---------------------------------------------------------------------------------------

void CDrawBase::EmitQuadPointsUV(const Vec2 (&points)[4], const Vec2 (&uvs)[4], u32 flags) {
  // The corners arrive as previous inner, previous outer, current outer, current inner. The
  // vertical bit alone blends from the inner edge to the outer one; both bits together blend from
  // the previous spoke to the current one. The horizontal bit alone leaves a single colour.
  u32 colors[4] = {m_uColor0, m_uColor0, m_uColor0, m_uColor0};
  if ((flags & kTileGradientV) && (flags & kTileGradientH)) {
    colors[2] = colors[3] = m_uColor1;
  } else if (flags & kTileGradientV) {
    colors[1] = colors[2] = m_uColor1;
  }
  WriteQuad(points, uvs, colors);
}

// Spreads the uv rectangle over the quad, with a at its top left and the other points following
// clockwise in texture space.
void CDrawBase::EmitQuadPoints(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& d, const Rect& uv, u32 flags) {
  const Vec2 points[4] = {a, b, c, d};
  const Vec2 uvs[4] = {
      {uv.x, uv.y}, {uv.x + uv.width, uv.y}, {uv.x + uv.width, uv.y + uv.height}, {uv.x, uv.y + uv.height}};
  EmitQuadPointsUV(points, uvs, flags);
}

namespace {

/// The 30 spokes of a ring: 29 steps over the sweep.
constexpr u32 kRingSpokes = 30;

struct SRingFrame {
  Vec2 centre;
  float start;
  float step;
  bool closed;
};

}  // namespace

// Walks the spokes from the start angle and joins each one to the previous with a quad. A radius
// pair with inner above outer draws nothing, and writing the sweep test as a negation also rejects
// NaN.
float CDrawBase::DrawRingSolid(u32 flags, float x, float y, float inner, float outer, float sweep, float squash) {
  if (!CanDraw() || !m_uShapeOption || !(sweep > 0.0f) || inner < 0.0f || outer < 0.0f || inner > outer) return 0.0f;
  if (flags & kTileScaled) {
    inner *= m_fUniformScale;
    outer *= m_fUniformScale;
  }
  const float diameter = 2.0f * outer;
  const Rect uv = FlatUV(GetFlatTile());

  AlignBox(x, y, diameter, diameter);
  // AlignBox has turned x and y into the top left of the box around the ring, so the centre lies
  // half a diameter further. The box stays square even when squash flattens the ring.
  Vec2 centre{x + diameter * 0.5f, y + diameter * 0.5f};
  // Dropping the fraction here moves the ring as a whole; the rim points themselves are not
  // snapped.
  if (m_bPixelSnap) centre = {std::trunc(centre.x), std::trunc(centre.y)};
  const float start = (flags & kTileRotated) ? m_fAngle : -kDrawQuarterTurn;
  const float step = ((start + sweep) - start) / static_cast<float>(kRingSpokes - 1);

  Vec2 firstInner, firstOuter, lastInner, lastOuter;
  float a = start;
  for (u32 i = 0; i < kRingSpokes; ++i) {
    if (!CheckBatch()) return 0.0f;
    const float c = std::cos(a);
    const float s = std::sin(a);
    const Vec2 outerPoint{centre.x + outer * c, centre.y + outer * s * squash};
    // With almost no inner radius, the inner points collapse onto the centre and the quads become
    // pie wedges.
    const Vec2 innerPoint = inner > 0.0001f ? Vec2{centre.x + inner * c, centre.y + inner * s * squash} : centre;
    a = NextAngle(a, step);
    // The first spoke has nothing to join to yet. It is only remembered, also for the closing
    // quad, so the loop writes 29 quads.
    if (i == 0) {
      firstInner = innerPoint;
      firstOuter = outerPoint;
    } else {
      EmitQuadPoints(lastInner, lastOuter, outerPoint, innerPoint, uv, flags);
    }
    lastInner = innerPoint;
    lastOuter = outerPoint;
  }
  // Over a full turn the last spoke should meet the first, but summed steps carry rounding errors;
  // this quad closes what gap is left.
  if (sweep >= kDrawFullTurn - 0.0001f) {
    if (!CheckBatch()) return 0.0f;
    EmitQuadPoints(lastInner, lastOuter, firstOuter, firstInner, uv, flags);
  }
  return diameter;
}

// Works as DrawRingSolid does, but maps the tile onto the ring as a disc. Texture coordinates use
// the same angle as the points, so a rotated start moves where the sweep begins and not the
// picture. Squash is applied to the points only, so the picture is flattened with the ring.
float CDrawBase::DrawRingTiled(const Vec2& position, CPlateTile* tile, u32 flags, float inner, float outer, float sweep,
                               float squash) {
  if (!CanDraw() || !m_uShapeOption || !tile || !(sweep > 0.0f) || inner < 0.0f || outer < 0.0f || inner > outer) {
    return 0.0f;
  }
  if (flags & kTileScaled) {
    inner *= m_fUniformScale;
    outer *= m_fUniformScale;
  }
  const float diameter = 2.0f * outer;
  BindPlate(tile->GetPlate());

  // A disc inscribed in the tile grown by one texel each side.
  Rect uv{tile->m_fU, tile->m_fV, tile->m_fDU, tile->m_fDV};
  if (const CDrawPlate* plate = tile->GetPlate()) {
    const float w = static_cast<float>(plate->GetTextureWidth());
    const float h = static_cast<float>(plate->GetTextureHeight());
    // A 64 texel tile in a 256 texel plate grows from 0.25 to 66 / 256, about 0.258. Without
    // usable texture sizes the plain tile rectangle is kept, which avoids dividing by zero.
    if (w > 0.0001f && h > 0.0001f) uv = {uv.x - 1.0f / w, uv.y - 1.0f / h, uv.width + 2.0f / w, uv.height + 2.0f / h};
  }
  const Vec2 centreUV{uv.x + uv.width * 0.5f, uv.y + uv.height * 0.5f};
  const Vec2 half{uv.width * 0.5f, uv.height * 0.5f};
  // Keeps the picture in proportion: with radii 20 and 40 the inner edge samples halfway out from
  // the tile's centre, so the hole cuts the picture and does not squeeze it into the band.
  const float innerRatio = outer > 0.0f ? inner / outer : 0.0f;

  float x = position.x;
  float y = position.y;
  AlignBox(x, y, diameter, diameter);
  Vec2 centre{x + diameter * 0.5f, y + diameter * 0.5f};
  if (m_bPixelSnap) centre = {std::trunc(centre.x), std::trunc(centre.y)};
  const float start = (flags & kTileRotated) ? m_fAngle : -kDrawQuarterTurn;
  const float step = ((start + sweep) - start) / static_cast<float>(kRingSpokes - 1);

  const u32 c0 = m_uColor0;
  const u32 c1 = m_uColor1;
  // The loop overwrites both colour members, so every exit from here on must pass through this to
  // give the caller's colours back.
  auto restore = [&](float result) {
    m_uColor0 = c0;
    m_uColor1 = c1;
    return result;
  };
  // The gradient's steps: red, green and blue between the caller's two
  // colours, alpha always the first colour's.
  auto gradient = [&](float t) { return (LerpDrawColor(c0, c1, t) & 0x00ffffffu) | (c0 & 0xff000000u); };

  Vec2 firstPoints[2], firstUVs[2], last[2], lastUV[2];
  float a = start;
  for (u32 i = 0; i < kRingSpokes; ++i) {
    if (flags & kTileGradientV) {
      // Each spoke moves the colours on by a thirtieth. With both gradient bits set, quad i blends
      // from i / 30 to (i + 1) / 30 along the arc and so continues the colour of the quad before
      // it, reaching the second colour at i = 29.
      m_uColor0 = gradient(static_cast<float>(i) / 30.0f);
      m_uColor1 = gradient(static_cast<float>(i + 1) / 30.0f);
    }
    if (!CheckBatch()) return restore(0.0f);
    const float c = std::cos(a);
    const float s = std::sin(a);
    const Vec2 outerPoint{centre.x + outer * c, centre.y + outer * s * squash};
    const Vec2 outerUV{centreUV.x + half.x * c, centreUV.y + half.y * s};
    const bool pie = !(inner > 0.0001f);
    const Vec2 innerPoint = pie ? centre : Vec2{centre.x + inner * c, centre.y + inner * s * squash};
    const Vec2 innerUV =
        pie ? centreUV : Vec2{centreUV.x + half.x * c * innerRatio, centreUV.y + half.y * s * innerRatio};
    a = NextAngle(a, step);
    if (i == 0) {
      firstPoints[0] = innerPoint;
      firstPoints[1] = outerPoint;
      firstUVs[0] = innerUV;
      firstUVs[1] = outerUV;
    } else {
      const Vec2 points[4] = {last[0], last[1], outerPoint, innerPoint};
      const Vec2 uvs[4] = {lastUV[0], lastUV[1], outerUV, innerUV};
      EmitQuadPointsUV(points, uvs, flags);
    }
    last[0] = innerPoint;
    last[1] = outerPoint;
    lastUV[0] = innerUV;
    lastUV[1] = outerUV;
  }
  // The closing quad reuses the colours set for the last spoke.
  if (sweep >= kDrawFullTurn - 0.0001f) {
    if (!CheckBatch()) return restore(0.0f);
    const Vec2 points[4] = {last[0], last[1], firstPoints[1], firstPoints[0]};
    const Vec2 uvs[4] = {lastUV[0], lastUV[1], firstUVs[1], firstUVs[0]};
    EmitQuadPointsUV(points, uvs, flags);
  }
  return restore(diameter);
}

// Draws count separate arcs of the angle segment with equal gaps. Unlike the other rings, it
// starts at angle 0 when not rotated, and it applies neither squash nor pixel snapping.
float CDrawBase::DrawSegmentedRing(u32 count, u32 flags, float x, float y, float inner, float outer, float segment,
                                   float detail) {
  if (!CanDraw() || !m_uShapeOption || count == 0 || inner < 0.0f || outer < 0.0f || inner > outer ||
      !(segment > 0.0f) || segment > kDrawFullTurn) {
    return 0.0f;
  }
  if (flags & kTileScaled) {
    inner *= m_fUniformScale;
    outer *= m_fUniformScale;
  }
  if (static_cast<float>(count) * segment > kDrawFullTurn) {
    // Too many arcs are first reduced to the nearest count that fits. Five arcs of 0.3 turn become
    // 3 with room to spare. Arcs of 0.38 turn also round to 3, which is 1.14 turns, so segment is
    // then cut to a third of a turn.
    count = static_cast<u32>(kDrawFullTurn / segment + 0.5f);
    if (static_cast<float>(count) * segment > kDrawFullTurn) segment = kDrawFullTurn / static_cast<float>(count);
  }
  // One sub-step per 4 units of outer arc at full detail, at least one.
  const i32 bySize = static_cast<i32>(outer * segment * 0.25f * std::fmin(detail, 1.0f) + 0.5f);
  const u32 steps = bySize > 1 ? static_cast<u32>(bySize) : 1u;
  const float subStep = segment / static_cast<float>(steps);
  // The free angle is shared out with one gap after each arc, the last included: four arcs of an
  // eighth turn leave gaps of an eighth turn.
  const float gap = (kDrawFullTurn - static_cast<float>(count) * segment) / static_cast<float>(count);

  const float diameter = 2.0f * outer;
  m_iSavedAlign = m_iAlign;
  // Must run while the caller's word is still in m_iAlign; the word is cleared only afterwards,
  // and both exits below put it back.
  AlignBox(x, y, diameter, diameter);
  m_iAlign = 0;
  const Vec2 centre{x + diameter * 0.5f, y + diameter * 0.5f};

  const CPlateTile* flat = GetFlatTile();
  const Vec2 uv = flat ? Vec2{flat->m_fU, flat->m_fV} : Vec2{};
  // With the vertical gradient the inner edge takes m_uColor1 and the outer one m_uColor0, the
  // opposite of DrawRingSolid.
  const u32 innerColor = (flags & kTileGradientV) ? m_uColor1 : m_uColor0;
  const u32 colors[4] = {innerColor, m_uColor0, m_uColor0, innerColor};
  // All four corners sample one point of the flat tile, so the colour comes from the vertices
  // alone.
  const Vec2 uvs[4] = {uv, uv, uv, uv};
  auto spoke = [&](float a, float r) { return Vec2{centre.x + r * std::cos(a), centre.y + r * std::sin(a)}; };

  float arcStart = (flags & kTileRotated) ? m_fAngle : 0.0f;
  for (u32 arc = 0; arc < count; ++arc) {
    Vec2 lastInner = spoke(arcStart, inner);
    Vec2 lastOuter = spoke(arcStart, outer);
    for (u32 k = 1; k <= steps; ++k) {
      if (!CheckBatch()) {
        m_iAlign = m_iSavedAlign;
        return 0.0f;
      }
      // The last sub-step ends exactly on the arc's end: no sliver from
      // rounding in the sum.
      const float offset = k == steps ? segment : subStep * static_cast<float>(k);
      const Vec2 currentInner = spoke(arcStart + offset, inner);
      const Vec2 currentOuter = spoke(arcStart + offset, outer);
      const Vec2 points[4] = {lastInner, lastOuter, currentOuter, currentInner};
      WriteQuad(points, uvs, colors);
      lastInner = currentInner;
      lastOuter = currentOuter;
    }
    arcStart += segment + gap;
  }
  m_iAlign = m_iSavedAlign;
  return diameter;
}

// --- Lines ---------------------------------------------------------------------------------------

void CDrawBase::DrawTileLine(const SLineSegment& segment, CPlateTile* tile, u32 flags, float thickness) {
  const float dx = segment.x1 - segment.x0;
  const float dy = segment.y1 - segment.y0;
  const float lengthSq = dx * dx + dy * dy;
  // Skips lines shorter than about 0.32 units, which have no dependable direction.
  if (lengthSq < 0.1f) return;
  m_iSavedAlign = m_iAlign;
  m_iAlign = kAlignCentre;
  // The tile's height runs along the line, so the angle is the one that turns the downward axis
  // onto it. A line going straight down gives 0, and one from (0, 0) to (10, 0) gives minus a
  // quarter turn. DrawTile needs it in m_fAngle beforehand, and the value stays there after the
  // call.
  m_fAngle = std::atan2(-dx, dy);
  // Placed by its middle, as the centred alignment set above requires; the line from (0, 0) to
  // (10, 0) becomes a tile 10 high centred on (5, 0).
  DrawTile(Rect{segment.x0 + dx * 0.5f, segment.y0 + dy * 0.5f, thickness, std::sqrt(lengthSq)}, tile,
           flags | kTileRotated, 0);
  m_iAlign = m_iSavedAlign;
}

void CDrawBase::DrawTileLineAB(const Vec2& a, const Vec2& b, CPlateTile* tile, u32 flags, float thickness) {
  DrawTileLine(SLineSegment{a.x, a.y, b.x, b.y}, tile, flags, thickness);
}

}  // namespace vost
