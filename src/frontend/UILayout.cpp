/*
 * Places rectangles by arithmetic on the drawer's viewport and the UI scale, keeping no state
 * between calls. The plain columns resolve a button size, work out a left x and a top y, and hand
 * them to Column, which steps down by a height and a gap; the rows, the popup buttons and
 * NodeColumn run their own loops. Sizes from GetDefaultSize and GetButtonSize already carry the
 * scale, so it must not be applied to them again.
 */
#include "frontend/UILayout.h"

#include "database/DBNode.h"
#include "draw2d/Draw2D.h"
#include "draw2d/UIAtlas.h"

namespace vost {

namespace UILayout {

namespace {

/// A given size this small either way means the default size.
constexpr float kDefaultBelow = 0.0001f;

float Gap() { return UIScale::Float(40.0f); }

// One component below the limit replaces both: {300, 0} gives the default width as well, not 300
// by the default height.
Vec2 Resolve(CDraw2D& draw, const Vec2& size) {
  return (size.x < kDefaultBelow || size.y < kDefaultBelow) ? GetDefaultSize(draw) : size;
}

/// `count` buttons of `size` at x, from `y` down, a button and a gap apart.
TArray<Rect> Column(u32 count, float x, float y, const Vec2& size) {
  TArray<Rect> out;
  for (u32 i = 0; i < count; ++i) out.Append(Rect{x, y + float(i) * (size.y + Gap()), size.x, size.y});
  return out;
}

/// The first y of a column of `count` buttons of height `h` centred in the
/// viewport.
float CentredTop(const Rect& view, u32 count, float h) {
  // n buttons have n - 1 gaps, and half the block is taken off the middle: 3 buttons of 100 with
  // gaps of 40 make 380, so the top is 190 above it. The count must be at least 1, as count - 1
  // would wrap; callers return early for 0.
  return view.y + view.height * 0.5f - (float(count - 1) * Gap() + float(count) * h) * 0.5f;
}

/// A centred column of `count` default buttons about `centreX`.
TArray<Rect> ColumnAbout(CDraw2D& draw, u32 count, float centreX) {
  const Vec2 size = GetDefaultSize(draw);
  if (count == 0) return {};
  return Column(count, centreX - size.x * 0.5f, CentredTop(draw.m_rcView, count, size.y), size);
}

}  // namespace

Vec2 GetDefaultSize(CDraw2D& draw) { return draw.GetTileSize(UIAtlas_GetTile(EUIImage::POPUP_BUTTON)); }

TArray<Rect> CornerButtonRow(CDraw2D& draw, u32 count, const Vec2& size) {
  if (count == 0) return {};
  const Vec2 s = Resolve(draw, size);
  const Rect& v = draw.m_rcView;
  // At scale 1, two buttons 100 high need 65 + 40 + 200 = 305, so the first starts 305 above the
  // bottom edge.
  const float y = v.y + v.height - (UIScale::Float(65.0f) + float(count - 1) * Gap() + float(count) * s.y);
  return Column(count, v.x + v.width - s.x + UIScale::Float(100.0f), y, s);
}

TArray<Rect> CentredColumn(CDraw2D& draw, u32 count, const Vec2& size) {
  if (count == 0) return {};
  const Vec2 s = Resolve(draw, size);
  const Rect& v = draw.m_rcView;
  return Column(count, v.x + v.width * 0.5f - s.x * 0.5f, CentredTop(v, count, s.y), s);
}

TArray<Rect> ListColumn(CDraw2D& draw, u32 count, const Vec2& size) {
  // A count of 0 needs no test here, since it only ends the loop and is never used as count - 1.
  const Vec2 s = Resolve(draw, size);
  const Rect& v = draw.m_rcView;
  return Column(count, v.x + v.width * 0.5f - s.x * 0.5f, 0.0f, s);
}

TArray<Rect> BottomLeftRow(CDraw2D& draw, u32 count, const Vec2& size) {
  const Vec2 s = Resolve(draw, size);
  const Rect& v = draw.m_rcView;
  const float margin = UIScale::Float(20.0f);
  TArray<Rect> out;
  for (u32 i = 0; i < count; ++i) {
    out.Append(Rect{v.x + margin + float(i) * (s.x + Gap()), v.y + v.height - (margin + s.y), s.x, s.y});
  }
  return out;
}

TArray<Rect> BottomRightRow(CDraw2D& draw, u32 count, const Vec2& size) {
  const Vec2 s = Resolve(draw, size);
  const Rect& v = draw.m_rcView;
  const float margin = UIScale::Float(20.0f);
  const float x = v.x + v.width - (s.x + margin);
  TArray<Rect> out;
  for (u32 i = 0; i < count; ++i) {
    out.Append(Rect{x - float(i) * (s.x + Gap()), v.y + v.height - (margin + s.y), s.x, s.y});
  }
  return out;
}

Rect LeftEdgeRect(CDraw2D& draw) {
  const Rect& v = draw.m_rcView;
  return {v.x, v.y + v.height * 0.5f - UIScale::Float(120.0f), UIScale::Float(200.0f), UIScale::Float(240.0f)};
}

Rect RightEdgeRect(CDraw2D& draw) {
  Rect r = LeftEdgeRect(draw);
  r.x = draw.m_rcView.x + draw.m_rcView.width - r.width;
  return r;
}

TArray<Rect> TwoColumns(CDraw2D& draw, const CDBNodePtr& node) {
  const u32 count = node.IsValid() ? node->GetChildCount() : 0;
  // 5 children give 3 on the left and 2 on the right.
  const u32 left = (count + 1) / 2;
  const Rect& v = draw.m_rcView;
  TArray<Rect> out = ColumnAbout(draw, left, v.x + v.width * 0.25f);
  // Each column is centred by its own count, so with an odd number of children the right one
  // starts lower by half a button and half a gap.
  const TArray<Rect> right = ColumnAbout(draw, count - left, v.x + v.width * 0.75f);
  for (u32 i = 0; i < right.GetCount(); ++i) out.Append(right[i]);
  return out;
}

TArray<Rect> NodeColumn(CDraw2D& draw, const CDBNodePtr& node) {
  if (node.IsNull()) return {};
  const u32 count = node->GetChildCount();
  // Leaving here also keeps count - 1 below from wrapping.
  if (count == 0) return {};
  // Centred by the node's own height per child; stepped by each child's.
  const float block = float(count) * GetButtonSize(draw, node).y + Gap() * float(count - 1);
  const Rect& v = draw.m_rcView;
  const float centreX = v.x + v.width * 0.5f;
  float y = v.y + v.height * 0.5f - block * 0.5f;
  TArray<Rect> out;
  for (u32 i = 0; i < count; ++i) {
    const CDBNodePtr child(node->GetChild(i));
    const Vec2 s = GetButtonSize(draw, child);
    float x = centreX - s.x * 0.5f;
    // align_left puts the button's right edge on the centre line and align_right its left edge, so
    // a pair of them can stand side by side. align_left wins when both are set.
    if (CDBNode::GetBoolByURL(child, "align_left", false)) {
      x = centreX - s.x;
    } else if (CDBNode::GetBoolByURL(child, "align_right", false)) {
      x = centreX;
    }
    out.Append(Rect{x, y, s.x, s.y});
    // inc_y scales the height and the gap together: 0 leaves the next child at this y, which is
    // how two children share a line.
    y += (s.y + Gap()) * GetIncY(child);
  }
  return out;
}

Vec2 PopupButtonBlockSize(CDraw2D& draw, u32 count) {
  const Vec2 s = GetDefaultSize(draw);
  if (count == 0) return {s.x, 0.0f};
  return {s.x, float(count) * s.y + float(count - 1) * UIScale::Float(20.0f)};
}

TArray<Rect> PopupButtonRects(CDraw2D& draw, u32 count, const Rect& box, Rect& text) {
  const Vec2 s = GetDefaultSize(draw);
  const float block = PopupButtonBlockSize(draw, count).y;
  const float gap = UIScale::Float(20.0f);
  const float top = box.y + box.height - (block + UIScale::Float(50.0f));
  const float x = box.x + box.width * 0.5f - s.x * 0.5f;
  TArray<Rect> out;
  for (u32 i = 0; i < count; ++i) out.Append(Rect{x, top + float(i) * (s.y + gap), s.x, s.y});
  text = box;
  if (count > 0) text.height = top - box.y;
  return out;
}

TArray<Rect> SplitRow(u32 count, const Rect& rect) {
  const float gap = UIScale::Round(2.0f);
  TArray<Rect> out;
  if (count == 0) return out;
  // Each cell gives up a gap, the last included: 400 split in 4 with a gap of 2 gives cells of 98
  // at steps of 100, ending at 398.
  const float w = rect.width / float(count) - gap;
  for (u32 i = 0; i < count; ++i) out.Append(Rect{rect.x + float(i) * (w + gap), rect.y, w, rect.height});
  return out;
}

Rect SplitRowExtent(u32 count, const Rect& rect) {
  if (count == 0) return rect;
  const float gap = UIScale::Round(2.0f);
  Rect r = rect;
  // Must follow SplitRow's gap and cell width; for the same row it gives 3 * 2 + 4 * 98 = 398.
  r.width = float(count - 1) * gap + float(count) * (rect.width / float(count) - gap);
  return r;
}

TArray<Rect> SplitRows(const Rect& rect, u32 count) {
  TArray<Rect> out;
  if (count == 0) return out;
  const float h = rect.height / float(count);
  for (u32 i = 0; i < count; ++i)
    out.Append(Rect{rect.x, rect.y + float(i) * rect.height / float(count), rect.width, h});
  return out;
}

Vec2 GetButtonSize(CDraw2D& draw, const CDBNodePtr& node) {
  // The defaults are unscaled pixel sizes because the scale is applied to the result, whether it
  // came from the node or the tile.
  CPlateTile* tile = UIAtlas_GetTile(EUIImage::POPUP_BUTTON);
  const float w = CDBNode::GetRealByURL(node, "width", float(draw.GetTileWidth(tile)));
  const float h = CDBNode::GetRealByURL(node, "height", float(draw.GetTileHeight(tile)));
  return UIScale::Vec2({w, h});
}

float GetIncY(const CDBNodePtr& node) { return CDBNode::GetRealByURL(node, "inc_y", 1.0f); }

}  // namespace UILayout

}  // namespace vost
