// CDrawBase: pictures assembled from a few atlas tiles: three-part bars with
// a stretched or repeated middle, frames of one mirrored corner tile with
// edges between, and filled boxes with tile corners. Each moves its whole
// figure once by the alignment word, parks the word while it draws its parts
// with words of its own, and restores it.

#include "draw2d/DrawBase.h"
#include "draw2d/PlateTile.h"
#include "foundation/Saturate.h"

namespace vost {

namespace {

/// Parts of frames and boxes are never culled one by one.
constexpr u32 kNeverCulled = kTileCulled;

// Both helpers read the tile's size through its integer getters; DrawStretchBar measures by
// m_fPixelWidth and m_fPixelHeight instead.
float Width(const CPlateTile* tile) { return static_cast<float>(tile->GetWidth()); }
float Height(const CPlateTile* tile) { return static_cast<float>(tile->GetHeight()); }

}  // namespace

// --- Bars ----------------------------------------------------------------------------------------

float CDrawBase::DrawStretchBar(CPlateTile* left, CPlateTile* middle, CPlateTile* right, u32 leftFlags, u32 middleFlags,
                                u32 rightFlags, float x, float y, float width) {
  if (!left || !middle || !right) return 0.0f;
  // Kept because a gradient is drawn by rewriting both colour members before each part; they go
  // back at the end.
  const u32 c0 = m_uColor0;
  const u32 c1 = m_uColor1;

  // leftFlags alone decides the scale used for the layout, so middleFlags and rightFlags should
  // agree with it on kTileScaled. Here width is an unscaled length and is multiplied by s.
  const float s = (leftFlags & kTileScaled) ? m_fUniformScale : 1.0f;
  AlignFigure(x, y, s * width, s * left->m_fPixelHeight, 0);

  // The caps keep their pixel widths; the middle takes what is left, in
  // unscaled units.
  const float m = width - (left->m_fPixelWidth + right->m_fPixelWidth);
  const float capL = s * left->m_fPixelWidth;
  const float midM = s * m;
  const float total = capL + midM + s * right->m_fPixelWidth;
  // The total > 0 test protects the divisions by total below.
  const bool gradient = (leftFlags & kTileGradientH) && total > 0.0f;
  // Each part gets its own slice of the one gradient, so that it runs unbroken over the bar. With
  // caps of 10 and a width of 100, the left cap covers 0 to 0.1, the middle 0.1 to 0.9 and the
  // right cap 0.9 to 1.
  if (gradient) m_uColor1 = LerpDrawColor(c0, c1, capL / total);

  DrawTileScaled(left, leftFlags, 0, x, y);
  float pen = x + capL;
  float reached = capL;
  // When the caps fill the width there is no middle and the right cap follows the left one
  // directly. Caps of 10 and 10 in a width of 15 still draw at full size, and the result is then
  // 20.
  if (m > 0.0f) {
    if (gradient) {
      m_uColor0 = LerpDrawColor(c0, c1, capL / total);
      m_uColor1 = LerpDrawColor(c0, c1, (capL + midM) / total);
    }
    pen += DrawTile(Rect{pen, y, m, middle->m_fPixelHeight}, middle, middleFlags, kNeverCulled);
    reached = capL + midM;
  }
  if (gradient) {
    // Uses the point actually reached, so without a middle the right cap continues from the left
    // cap's end colour.
    m_uColor0 = LerpDrawColor(c0, c1, reached / total);
    m_uColor1 = c1;
  }
  DrawTileScaled(right, rightFlags, 0, pen, y);
  const float end = pen + s * right->m_fPixelWidth;

  m_iAlign = m_iSavedAlign;
  m_uColor0 = c0;
  m_uColor1 = c1;
  return end - x;
}

float CDrawBase::DrawStretchBarAt(const Vec2& position, CPlateTile* left, CPlateTile* middle, CPlateTile* right,
                                  u32 leftFlags, u32 middleFlags, u32 rightFlags, float width) {
  return DrawStretchBar(left, middle, right, leftFlags, middleFlags, rightFlags, position.x, position.y, width);
}

// Measures the bar that DrawTiledBar draws. Unlike in DrawStretchBar, width is in final units and
// only the tiles are scaled. A null tile gives a zero size.
Vec2 CDrawBase::GetThreePartSize(float width, CPlateTile* left, CPlateTile* middle, CPlateTile* right,
                                 u32 flags) const {
  if (!left || !middle || !right) return {0.0f, 0.0f};
  const float s = (flags & kTileScaled) ? m_fUniformScale : 1.0f;
  const float capL = s * Width(left);
  const float capR = s * Width(right);
  const float piece = s * Width(middle);
  const float room = width - (capL + capR);
  // Whole pieces only, rounded to the nearest count, so the bar may end up shorter or longer than
  // asked. Width 100 with caps of 10 and a piece of 30 leaves room for 80, giving 3 pieces and a
  // size of 110. The piece > 0 test prevents a division by zero.
  const i32 count = room > 0.0f && piece > 0.0f ? SaturatingCast<i32>(room / piece + 0.5f) : 0;
  return {capL + capR + static_cast<float>(count) * piece, s * Height(left)};
}

float CDrawBase::DrawTiledBar(CPlateTile* left, CPlateTile* middle, CPlateTile* right, u32 leftFlags, u32 middleFlags,
                              u32 rightFlags, float x, float y, float width) {
  if (!left || !middle || !right) return 0.0f;
  const float s = (leftFlags & kTileScaled) ? m_fUniformScale : 1.0f;
  const float capL = s * Width(left);
  const float piece = s * Width(middle);
  const float room = width - (capL + s * Width(right));
  // Must stay the same formula as in GetThreePartSize: the figure is aligned by that size but
  // drawn with this count.
  const i32 count = room > 0.0f && piece > 0.0f ? SaturatingCast<i32>(room / piece + 0.5f) : 0;
  const Vec2 size = GetThreePartSize(width, left, middle, right, leftFlags);

  AlignFigure(x, y, size.x, size.y, 0);
  DrawTileScaled(left, leftFlags, 0, x, y);
  float pen = x + capL;
  for (i32 i = 0; i < count; ++i) {
    DrawTileScaled(middle, middleFlags, 0, pen, y);
    pen += piece;
  }
  DrawTileScaled(right, rightFlags, 0, pen, y);
  m_iAlign = m_iSavedAlign;
  // The width covered by whole pieces, not the width requested.
  return size.x;
}

float CDrawBase::DrawTiledBarAt(const Vec2& position, CPlateTile* left, CPlateTile* middle, CPlateTile* right,
                                u32 leftFlags, u32 middleFlags, u32 rightFlags, float width) {
  return DrawTiledBar(left, middle, right, leftFlags, middleFlags, rightFlags, position.x, position.y, width);
}

// --- Frames --------------------------------------------------------------------------------------

Rect CDrawBase::DrawFrame(const Rect& rect, CPlateTile* corner, CPlateTile* edgeH, CPlateTile* edgeV,
                          CPlateTile* centre, i32 fillCentre, u32 cornerOptions, u32 flags) {
  // Leaves before AlignFigure, so no alignment word has to be restored.
  if (!corner || !edgeH || !edgeV) return Rect{};
  const bool scaled = (flags & kTileScaled) != 0;
  const float s = scaled ? m_fUniformScale : 1.0f;
  // DrawTile scales again what it is given: hand it unscaled sizes.
  const float inv = scaled && s > 0.0001f ? 1.0f / s : 1.0f;

  float x = rect.x;
  float y = rect.y;
  // The outer size is final and is not multiplied by the scale; only corners and edge thicknesses
  // are.
  const float w = rect.width;
  const float h = rect.height;
  AlignFigure(x, y, w, h, 0);

  const float cw = s * Width(corner);
  const float ch = s * Height(corner);
  // The span between the corners. At scale 2, a 10 wide corner in a 100 wide frame takes 20 on
  // each side and leaves 60; the edge is passed as 60 * 0.5 = 30, which DrawTile scales back to
  // 60.
  const float iw = w - 2.0f * cw;
  const float ih = h - 2.0f * ch;

  // A corner whose option bit is clear is a flat square of the corner's size.
  auto drawCorner = [&](u32 bit, u32 mirror, float cx, float cy) {
    // The bits are 1 top left, 2 top right, 4 bottom left and 8 bottom right. Both branches return
    // the drawn width, which moves the pen along the row.
    if (cornerOptions & bit) return DrawTileScaled(corner, flags | mirror, kNeverCulled, cx, cy);
    return DrawTile(Rect{cx, cy, Width(corner), Height(corner)}, GetFlatTile(), flags | mirror, kNeverCulled);
  };

  float pen = x + drawCorner(1, 0, x, y);
  if (iw > 0.0f) pen += DrawTile(Rect{pen, y, iw * inv, Height(edgeH)}, edgeH, flags, kNeverCulled);
  drawCorner(2, kTileMirrorX, pen, y);

  if (ih > 0.0f) {
    DrawTile(Rect{x, y + ch, Width(edgeV), ih * inv}, edgeV, flags, kNeverCulled);
    // Anchors the edge by its right side at x + w, so an edge tile of another width than the
    // corner still ends on the frame's border.
    m_iAlign = kAlignRight;
    DrawTile(Rect{x + w, y + ch, Width(edgeV), ih * inv}, edgeV, flags | kTileMirrorX, kNeverCulled);
    m_iAlign = 0;
    const Rect inner{x + cw, y + ch, iw * inv, ih * inv};
    // A centre tile takes precedence; fillCentre matters only without one.
    if (centre) {
      DrawTile(inner, centre, flags, kNeverCulled);
    } else if (fillCentre != 0) {
      DrawTile(inner, GetFlatTile(), flags, kNeverCulled);
    }
  }

  const float bottom = ih > 0.0f ? y + ch + ih : y + ch;
  pen = x + drawCorner(4, kTileMirrorY, x, bottom);
  if (iw > 0.0f) {
    // Anchored by its lower side at y + h, for the same reason as the right edge.
    m_iAlign = kAlignBottom;
    DrawTile(Rect{pen, y + h, iw * inv, Height(edgeH)}, edgeH, flags | kTileMirrorY, kNeverCulled);
  }
  m_iAlign = kAlignRight | kAlignBottom;
  drawCorner(8, kTileMirrorX | kTileMirrorY, x + w, y + h);

  m_iAlign = m_iSavedAlign;
  // The rectangle after alignment, so callers can place content inside the frame.
  return Rect{x, y, w, h};
}

// Without a centre tile, the inside is either flat or left empty, as fillCentre says.
Rect CDrawBase::DrawFrameDefault(const Rect& rect, CPlateTile* corner, CPlateTile* edgeH, CPlateTile* edgeV,
                                 i32 fillCentre, u32 cornerOptions, u32 flags) {
  return DrawFrame(rect, corner, edgeH, edgeV, nullptr, fillCentre, cornerOptions, flags);
}

// Builds the box from four corners, a full-height column between them and two side strips. No
// scale flag is passed, so the sizes are used as given. The mask bits are those of DrawFrame, and
// a clear bit makes that corner square.
Rect CDrawBase::DrawRoundedBox(const Rect& rect, CPlateTile* corner, u32 cornerMask) {
  float x = rect.x;
  float y = rect.y;
  const float w = rect.width;
  const float h = rect.height;
  AlignFigure(x, y, w, h, 0);

  // Without a corner tile both sizes are 0 and the column alone covers the whole box.
  const float cw = corner ? Width(corner) : 0.0f;
  const float ch = corner ? Height(corner) : 0.0f;
  auto drawCorner = [&](u32 bit, u32 mirror, float cx, float cy) {
    if (cornerMask & bit) {
      DrawTileScaled(corner, mirror, 0, cx, cy);
    } else {
      DrawTile(Rect{cx, cy, cw, ch}, GetFlatTile(), mirror, 0);
    }
  };
  drawCorner(1, 0, x, y);
  drawCorner(2, kTileMirrorX, x + w - cw, y);
  drawCorner(4, kTileMirrorY, x, y + h - ch);
  drawCorner(8, kTileMirrorX | kTileMirrorY, x + w - cw, y + h - ch);
  // The pieces meet without overlapping, so a translucent colour is not blended twice. A 100 by 60
  // box with 10 by 10 corners gets a column of 80 by 60 and two strips of 10 by 40.
  if (w - 2.0f * cw > 0.0f) DrawTile(Rect{x + cw, y, w - 2.0f * cw, h}, GetFlatTile(), 0, 0);
  if (h - 2.0f * ch > 0.0f) {
    DrawTile(Rect{x, y + ch, cw, h - 2.0f * ch}, GetFlatTile(), 0, 0);
    DrawTile(Rect{x + w - cw, y + ch, cw, h - 2.0f * ch}, GetFlatTile(), 0, 0);
  }

  m_iAlign = m_iSavedAlign;
  return Rect{x, y, w, h};
}

}  // namespace vost
