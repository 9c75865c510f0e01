// CDrawBase: one tile or one texture as one quad, the two quad emitters, the
// clip rectangle and the screen anchors.

#include "draw2d/DrawBase.h"
#include "draw2d/DrawPlate.h"
#include "draw2d/PlateTile.h"
#include "foundation/Runtime.h"
#include "render/Texture.h"

#include <cmath>

namespace vost {

namespace {

// A UV rectangle holds a start and an extent, not two corners; mirroring and cropping rely on
// this.
Rect TileUV(const CPlateTile* tile) { return {tile->m_fU, tile->m_fV, tile->m_fDU, tile->m_fDV}; }

}  // namespace

// --- Shared steps --------------------------------------------------------------------------------

u32 CDrawBase::EffectiveFlags(u32 flags, u32 mask, const CPlateTile* tile) {
  // The tile's own flags are combined by exclusive or, so a flag stored in the tile inverts the
  // request: asking for kTileScaled on a tile that stores it switches scaling off. The mask works
  // on the request and the defaults, not on the stored flags.
  return ((flags | kTileDefaults) & ~mask) ^ tile->m_uFlags;
}

// Takes (x, y) as the anchor and turns it into the top left corner: a width of 40 centred on x =
// 100 gives 80. Right wins over centre, and bottom over middle, if both bits are set.
void CDrawBase::AlignBox(float& x, float& y, float w, float h) const {
  if (m_iAlign & kAlignRight) {
    x -= w;
  } else if (m_iAlign & kAlignCentreX) {
    x -= w * 0.5f;
  }
  if (m_iAlign & kAlignBottom) {
    y -= h;
  } else if (m_iAlign & kAlignCentreY) {
    y -= h * 0.5f;
  }
}

// Aligns a figure of several parts once as a whole, then sets the word its parts are drawn with.
// The previous word waits in m_iSavedAlign, a single slot, and is not put back here.
void CDrawBase::AlignFigure(float& x, float& y, float w, float h, i32 parts) {
  AlignBox(x, y, w, h);
  m_iSavedAlign = m_iAlign;
  m_iAlign = parts;
}

// Gives the same amounts AlignBox would subtract, but as a point inside the box, so a rotated quad
// turns about its anchor and is aligned by the same step.
void CDrawBase::GetAlignPivot(float w, float h, Vec2& pivot) const {
  pivot.x = (m_iAlign & kAlignRight) ? w : ((m_iAlign & kAlignCentreX) ? w * 0.5f : 0.0f);
  pivot.y = (m_iAlign & kAlignBottom) ? h : ((m_iAlign & kAlignCentreY) ? h * 0.5f : 0.0f);
}

// With alignment 0, w = 40 and h = 10, the plus turn about the top left corner spans x - 10 to x,
// so the box moves right by h = 10 to start at x again. The minus turn spans y - 40 to y and moves
// down by w.
void CDrawBase::MoveForQuarterTurn(Rect& rect, bool plus) const {
  // After the move the turned picture's box, h wide and w high, sits at
  // (x, y) as the alignment word says.
  const float w = rect.width;
  const float h = rect.height;
  float dx = 0.0f;
  float dy = 0.0f;
  // The whole word is compared, so a word with any other bit set gets no move. A box centred both
  // ways turns about its own middle and needs none either.
  switch (m_iAlign) {
    case 0:
      (plus ? dx : dy) = plus ? h : w;
      break;
    case 0x02:
      (plus ? dy : dx) = plus ? w : -h;
      break;
    case 0x04:
      // Centred across, with w = 40 and h = 10, the plus turn covers x - 10 to x and y - 20 to y +
      // 20; moving by 5 and 20 brings it to x - 5 to x + 5, starting at y.
      dx = plus ? h * 0.5f : -h * 0.5f;
      dy = w * 0.5f;
      break;
    case 0x10:
      dx = h * 0.5f;
      dy = plus ? -w * 0.5f : w * 0.5f;
      break;
    case 0x12:
      dx = -h * 0.5f;
      dy = plus ? w * 0.5f : -w * 0.5f;
      break;
    case 0x20:
      (plus ? dy : dx) = plus ? -w : h;
      break;
    case 0x22:
      (plus ? dx : dy) = plus ? -h : -w;
      break;
    case 0x24:
      dx = plus ? -h * 0.5f : h * 0.5f;
      dy = -w * 0.5f;
      break;
    default:
      break;
  }
  rect.x += dx;
  rect.y += dy;
}

// Turns the two quarter turn flags into an angle plus kTileRotated. It writes to m_fAngle, which
// keeps the new value after the quad is drawn.
void CDrawBase::ApplyQuarterTurns(Rect& rect, u32& flags, bool turnMoves) {
  if (flags & kTileTurnMinus) {
    if (flags & kTileRotated) {
      // A quad that is already rotated only has its angle adjusted; the box is moved only when the
      // quarter turn is the sole rotation.
      m_fAngle -= kDrawQuarterTurn;
    } else {
      m_fAngle = -kDrawQuarterTurn;
      flags |= kTileRotated;
      if (turnMoves) MoveForQuarterTurn(rect, false);
    }
  }
  if (flags & kTileTurnPlus) {
    // If the minus flag was handled above, kTileRotated is set by now, so the plus turn is added
    // to that angle and brings it back to zero.
    if (flags & kTileRotated) {
      m_fAngle += kDrawQuarterTurn;
    } else {
      m_fAngle = kDrawQuarterTurn;
      flags |= kTileRotated;
      if (turnMoves) MoveForQuarterTurn(rect, true);
    }
  }
}

float CDrawBase::PlaceQuad(Rect rect, const Rect& uv, u32 flags, bool turnMoves, CDrawPlate* plate, CTexture* texture,
                           bool bare) {
  // Has to run first, because it may set kTileRotated and so decide which of the two paths below
  // is taken.
  ApplyQuarterTurns(rect, flags, turnMoves);
  // A plate takes precedence; without one, the texture is bound only if bare is set. With neither,
  // the quad goes out under the current binding.
  auto bind = [&] {
    if (plate) {
      BindPlate(plate);
    } else if (bare) {
      BindTexture(texture);
    }
  };

  // Rotated quads skip AlignBox, since the pivot already aligns them, and are not tested against
  // the view. The width returned is that of the box before turning.
  if (flags & kTileRotated) {
    Vec2 pivot;
    GetAlignPivot(rect.width, rect.height, pivot);
    bind();
    EmitRotatedQuad(rect, uv, pivot, flags, m_fAngle);
    return rect.width;
  }
  if (flags & kTileAligned) AlignBox(rect.x, rect.y, rect.width, rect.height);
  if (flags & kTileCulled) {
    const Rect& v = m_rcView;
    // Boxes that merely touch an edge of the view count as outside. The test comes before bind, so
    // a culled quad does not disturb the current plate or texture.
    if (rect.x >= v.x + v.width || rect.x + rect.width <= v.x || rect.y >= v.y + v.height ||
        rect.y + rect.height <= v.y) {
      return 0.0f;
    }
  }
  bind();
  EmitQuad(rect, uv, flags);
  return rect.width;
}

// --- The emitters --------------------------------------------------------------------------------

void CDrawBase::WriteQuad(const Vec2 (&points)[4], const Vec2 (&uvs)[4], const u32 (&colors)[4]) {
  // Points, UVs and colours share one corner order: top left, top right, bottom right, bottom
  // left. Both emitters call CheckBatch before they get here.
  for (int i = 0; i < 4; ++i) AddVertex(colors[i], points[i].x, points[i].y, uvs[i].x, uvs[i].y);
  ++m_uQuadCount;
}

namespace {

/// Colours of the four corners (top left, top right, bottom right, bottom
/// left) of a tile quad.
void QuadColors(u32 flags, u32 c0, u32 c1, u32 (&out)[4]) {
  // The horizontal gradient wins if both flags are set; without either, c1 is unused.
  if (flags & kTileGradientH) {
    out[0] = out[3] = c0;
    out[1] = out[2] = c1;
  } else if (flags & kTileGradientV) {
    out[0] = out[1] = c0;
    out[2] = out[3] = c1;
  } else {
    out[0] = out[1] = out[2] = out[3] = c0;
  }
}

/// UVs of the four corners with the mirror flags applied.
void QuadUVs(const Rect& uv, u32 flags, Vec2 (&out)[4]) {
  // Mirroring swaps the UV edges and leaves the points alone, so the quad keeps its place on the
  // screen.
  const float left = (flags & kTileMirrorX) ? uv.x + uv.width : uv.x;
  const float right = (flags & kTileMirrorX) ? uv.x : uv.x + uv.width;
  const float top = (flags & kTileMirrorY) ? uv.y + uv.height : uv.y;
  const float bottom = (flags & kTileMirrorY) ? uv.y : uv.y + uv.height;
  out[0] = {left, top};
  out[1] = {right, top};
  out[2] = {right, bottom};
  out[3] = {left, bottom};
}

}  // namespace

void CDrawBase::EmitQuad(const Rect& rect, const Rect& uv, u32 flags) {
  // When the batch check fails the quad is dropped silently; PlaceQuad still returns its width.
  if (!CheckBatch()) return;
  // Italic shifts the top edge sideways and keeps the bottom edge in place. The cull test in
  // PlaceQuad has used the box without this shift.
  const float skew = (flags & kTileItalic) ? m_fItalicSkew : 0.0f;
  const float x = rect.x;
  const float y = rect.y;
  const Vec2 points[4] = {
      {x + skew, y}, {x + rect.width + skew, y}, {x + rect.width, y + rect.height}, {x, y + rect.height}};
  Vec2 uvs[4];
  QuadUVs(uv, flags, uvs);
  u32 colors[4];
  QuadColors(flags, m_uColor0, m_uColor1, colors);
  WriteQuad(points, uvs, colors);
}

void CDrawBase::EmitRotatedQuad(const Rect& rect, const Rect& uv, const Vec2& pivot, u32 flags, float angle) {
  if (!CheckBatch()) return;
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  // Corners relative to the pivot, turned, then placed on (x, y).
  const Vec2 corners[4] = {{0.0f, 0.0f}, {rect.width, 0.0f}, {rect.width, rect.height}, {0.0f, rect.height}};
  Vec2 points[4];
  for (int i = 0; i < 4; ++i) {
    const float dx = corners[i].x - pivot.x;
    const float dy = corners[i].y - pivot.y;
    // The pivot itself lands on (x, y). At angle 0 a 40 by 10 box with pivot (20, 5) has its top
    // left corner at (x - 20, y - 5), the same place AlignBox would give.
    points[i] = {rect.x + c * dx - s * dy, rect.y + s * dx + c * dy};
  }
  Vec2 uvs[4];
  QuadUVs(uv, flags, uvs);
  u32 colors[4];
  QuadColors(flags, m_uColor0, m_uColor1, colors);
  WriteQuad(points, uvs, colors);
}

// --- Tiles ---------------------------------------------------------------------------------------

float CDrawBase::DrawTile(const Rect& rect, CPlateTile* tile, u32 flags, u32 mask) {
  if (!CanDraw() || !tile) return 0.0f;
  const u32 f = EffectiveFlags(flags, mask, tile);
  Rect r = rect;
  // Scaling precedes PlaceQuad so that alignment, pivot and culling work with the final size.
  if (f & kTileScaled) {
    r.width *= m_fUniformScale;
    r.height *= m_fUniformScale;
  }
  return PlaceQuad(r, TileUV(tile), f, true, tile->GetPlate(), nullptr, false);
}

float CDrawBase::DrawTileAt(CPlateTile* tile, u32 flags, u32 mask, float x, float y, float w, float h) {
  return DrawTile(Rect{x, y, w, h}, tile, flags, mask);
}

float CDrawBase::DrawRect(const Rect& rect, u32 flags, u32 mask) { return DrawTile(rect, GetFlatTile(), flags, mask); }

float CDrawBase::DrawFlatTile(u32 flags, u32 mask, float x, float y, float w, float h) {
  return DrawTile(Rect{x, y, w, h}, GetFlatTile(), flags, mask);
}

float CDrawBase::DrawFlatRect(const Vec2& position, const Vec2& size, u32 flags, u32 mask) {
  return DrawTile(Rect{position.x, position.y, size.x, size.y}, GetFlatTile(), flags, mask);
}

// Takes the size from the tile. Both scales apply if both flags are on: 64 wide at uniform scale
// 0.5 and pair x of 3 gives 96.
float CDrawBase::DrawTileScaled(CPlateTile* tile, u32 flags, u32 mask, float x, float y) {
  if (!CanDraw() || !tile) return 0.0f;
  const u32 f = EffectiveFlags(flags, mask, tile);
  Rect r{x, y, tile->m_fPixelWidth, tile->m_fPixelHeight};
  if (f & kTileScaled) {
    r.width *= m_fUniformScale;
    r.height *= m_fUniformScale;
  }
  if (f & kTileScalePair) {
    r.width *= m_vScalePair.x;
    r.height *= m_vScalePair.y;
  }
  return PlaceQuad(r, TileUV(tile), f, true, tile->GetPlate(), nullptr, false);
}

float CDrawBase::DrawTileScaledAt(const Vec2& position, CPlateTile* tile, u32 flags, u32 mask) {
  return DrawTileScaled(tile, flags, mask, position.x, position.y);
}

// fx and fy are the shares of the tile to keep. Size and UVs shrink together, so the picture is
// cut off and not squeezed.
float CDrawBase::DrawTileCropped(CPlateTile* tile, u32 flags, u32 mask, float x, float y, float fx, float fy) {
  if (!CanDraw() || !tile) return 0.0f;
  const u32 f = EffectiveFlags(flags, mask, tile);
  Rect r{x, y, tile->m_fPixelWidth * fx, tile->m_fPixelHeight * fy};
  if (f & kTileScaled) {
    r.width *= m_fUniformScale;
    r.height *= m_fUniformScale;
  }
  Rect uv = TileUV(tile);
  // The part kept lies on the side the alignment word anchors.
  if (m_iAlign & kAlignBottom) uv.y = uv.y + uv.height - uv.height * fy;
  uv.height *= fy;
  if (m_iAlign & kAlignRight) uv.x = uv.x + uv.width - uv.width * fx;
  uv.width *= fx;
  return PlaceQuad(r, uv, f, true, tile->GetPlate(), nullptr, false);
}

float CDrawBase::DrawTile(const Vec2& position, CPlateTile* tile, u32 flags, u32 mask) {
  return DrawTileScaledAt(position, tile, flags, mask);
}

// The scale is stored in m_fUniformScale and stays there afterwards, so a caller that needs the
// earlier value has to save it, as DrawLine does for icons.
float CDrawBase::DrawTileScaled(float scale, const Vec2& position, CPlateTile* tile, u32 flags, u32 mask) {
  m_fUniformScale = scale;
  return CDrawBase::DrawTile(position, tile, flags | kTileScaled, mask);
}

// Stays set in m_vScalePair after the draw, just as DrawTileScaled leaves its scale.
float CDrawBase::DrawTileStretched(const Vec2& position, const Vec2& scales, CPlateTile* tile, u32 flags, u32 mask) {
  m_vScalePair = scales;
  return CDrawBase::DrawTile(position, tile, flags | kTileScalePair, mask);
}

Vec2 CDrawBase::GetTileSize(CPlateTile* tile) {
  if (!tile) return {0.0f, 0.0f};
  return {static_cast<float>(tile->GetWidth()), static_cast<float>(tile->GetHeight())};
}

i32 CDrawBase::GetTileWidth(const CPlateTile* tile) const { return tile ? tile->GetWidth() : 0; }

i32 CDrawBase::GetTileHeight(const CPlateTile* tile) const { return tile ? tile->GetHeight() : 0; }

// --- Textures ------------------------------------------------------------------------------------

float CDrawBase::DrawTextureUV(const Rect& rect, const Rect& uv, CTexture* texture, u32 flags) {
  // The texture is not tested here, so null goes on to BindTexture; the overloads that take no UVs
  // return before that.
  if (!CanDraw()) return 0.0f;
  // There is no tile to toggle flags and no mask, so the default flags are always on for textures.
  const u32 f = flags | kTileDefaults;
  Rect r = rect;
  if (f & kTileScaled) {
    r.width *= m_fUniformScale;
    r.height *= m_fUniformScale;
  }
  // A texture has no stored turn to correct, so a turn never moves it.
  return PlaceQuad(r, uv, f, false, nullptr, texture, true);
}

float CDrawBase::DrawTextureUV(float x, float y, float w, float h, float u, float v, float du, float dv,
                               CTexture* texture, u32 flags) {
  return DrawTextureUV(Rect{x, y, w, h}, Rect{u, v, du, dv}, texture, flags);
}

float CDrawBase::DrawTextureRect(const Rect& rect, CTexture* texture, u32 flags) {
  if (!texture) return 0.0f;
  return DrawTextureUV(rect, Rect{0.0f, 0.0f, 1.0f, 1.0f}, texture, flags);
}

float CDrawBase::DrawTexture(const Vec2& position, CTexture* texture, u32 flags) {
  if (!texture) return 0.0f;
  const Rect& uv = texture->GetUVRect();
  // The size is the part of the texture its UV rectangle covers: 256 pixels with uv.width 0.5 give
  // 128.
  const Rect rect{position.x, position.y, static_cast<float>(texture->GetWidth()) * uv.width,
                  static_cast<float>(texture->GetHeight()) * uv.height};
  return DrawTextureRect(rect, texture, flags);
}

// --- Fitting -------------------------------------------------------------------------------------

float CDrawBase::GetTileFitScale(const Rect& rect, CPlateTile* tile) const {
  if (!tile) return 1.0f;
  const float w = static_cast<float>(tile->GetWidth());
  const float h = static_cast<float>(tile->GetHeight());
  // Keeps an empty tile from causing a division by zero; the scale is then a neutral 1.
  if (w < 0.0001f || h < 0.0001f) return 1.0f;
  const float sx = rect.width / w;
  const float sy = rect.height / h;
  // The smaller ratio lets the tile fit both ways: a 50 by 50 tile in a 100 by 50 box has ratios 2
  // and 1 and gets 1. The result can exceed 1, so small tiles are enlarged.
  return sx < sy ? sx : sy;
}

Vec2 CDrawBase::DrawTileFitted(const Rect& rect, CPlateTile* tile, u32 flags) {
  if (!tile) return {0.0f, 0.0f};
  const float s = GetTileFitScale(rect, tile);
  // Alignment word and scale are overwritten for the draw and not restored, so later draws start
  // from these values.
  m_iAlign = kAlignCentre;
  m_fUniformScale = s;
  DrawTileScaled(tile, flags | kTileScaled, 0, rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f);
  // The size comes from the scale alone and is returned even if nothing was drawn.
  return {s * static_cast<float>(tile->GetWidth()), s * static_cast<float>(tile->GetHeight())};
}

Vec2 CDrawBase::DrawTextureFitted(const Rect& rect, CTexture* texture, u32 flags) {
  if (!texture) return {0.0f, 0.0f};
  const float w = static_cast<float>(texture->GetWidth());
  const float h = static_cast<float>(texture->GetHeight());
  float s = 1.0f;
  if (w >= 0.0001f && h >= 0.0001f) {
    const float sx = rect.width / w;
    const float sy = rect.height / h;
    s = sx < sy ? sx : sy;
  }
  m_iAlign = kAlignCentre;
  m_fUniformScale = s;
  const Rect& uv = texture->GetUVRect();
  // The box is passed unscaled; kTileScaled makes DrawTextureUV apply s. Multiplying here as well
  // would scale it twice.
  DrawTextureRect(Rect{rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f, w * uv.width, h * uv.height}, texture,
                  flags | kTileScaled);
  return {s * w, s * h};
}

// --- Clip rectangle ------------------------------------------------------------------------------

void CDrawBase::SetClipRect(const Rect& rect) {
  // Each value is cut toward zero on its own: x = 7 at a pixel scale of 1.5 is 10.5 and becomes
  // 10.
  const SDrawIntRect pixels{static_cast<i32>(rect.x * m_vPixelScale.x), static_cast<i32>(rect.y * m_vPixelScale.y),
                            static_cast<i32>(rect.width * m_vPixelScale.x),
                            static_cast<i32>(rect.height * m_vPixelScale.y)};
  // Setting the same rectangle again costs no flush. After ResetClipRect the stored value is the
  // full screen, so a request for exactly that returns here with m_bClip still off.
  if (pixels == m_rcClip) return;
  // Quads already batched belong to the old rectangle, so they have to go out before it changes.
  Flush();
  m_bClip = true;
  m_rcClip = pixels;
}

void CDrawBase::ResetClipRect() {
  Flush();
  m_bClip = false;
  m_rcClip = m_rcFullScreen;
}

// --- Screen anchors ------------------------------------------------------------------------------

EDrawAnchor CDrawBase::GetAnchorCode(const char* name) {
  // Null and names not in the table both give the top left anchor, which is why the table has no
  // entry for it.
  if (!name) return kAnchorTopLeft;
  static constexpr struct {
    const char* m_pName;
    EDrawAnchor m_eCode;
  } kAnchors[] = {{"topright", kAnchorTopRight},     {"bottomright", kAnchorBottomRight},
                  {"bottomleft", kAnchorBottomLeft}, {"center_x", kAnchorCentreX},
                  {"center_y", kAnchorCentreY},      {"bottomcenter", kAnchorBottomCentre},
                  {"center", kAnchorCentre}};
  for (const auto& anchor : kAnchors) {
    if (EqualsFoldedAscii(anchor.m_pName, name)) return anchor.m_eCode;
  }
  return kAnchorTopLeft;
}

void CDrawBase::AnchorRect(Rect& rect, EDrawAnchor code) const { AnchorRectIn(rect, code, m_rcView); }

// The incoming position is read as an offset from the anchor. In a view at the origin 800 wide, a
// rectangle 100 wide with x = 10 goes to 360 when centred and to 690 on the right, where x acts as
// the margin.
void CDrawBase::AnchorRectIn(Rect& rect, EDrawAnchor code, const Rect& v) {
  const float centreX = rect.x + v.x + v.width * 0.5f - rect.width * 0.5f;
  const float centreY = rect.y + v.y + v.height * 0.5f - rect.height * 0.5f;
  const float right = v.width - (rect.x + rect.width);
  const float bottom = v.height - (rect.y + rect.height);
  // An anchor that names one axis leaves the other coordinate as given; top left and unknown codes
  // change nothing.
  switch (code) {
    case kAnchorBottomLeft:
      rect.y = bottom;
      break;
    case kAnchorTopRight:
      rect.x = right;
      break;
    case kAnchorBottomRight:
      rect.x = right;
      rect.y = bottom;
      break;
    case kAnchorCentreX:
      rect.x = centreX;
      break;
    case kAnchorCentreY:
      rect.y = centreY;
      break;
    case kAnchorCentre:
      rect.x = centreX;
      rect.y = centreY;
      break;
    case kAnchorBottomCentre:
      rect.x = centreX;
      rect.y = bottom;
      break;
    case kAnchorTopLeft:
    default:
      break;
  }
}

void CDrawBase::AnchorRectByName(Rect& rect, const char* name) const { AnchorRect(rect, GetAnchorCode(name)); }

}  // namespace vost
