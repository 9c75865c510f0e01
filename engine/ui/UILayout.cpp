/*
 * Turns one computed rectangle into a row or column of equal cells. Both Layout versions get the
 * rectangle from ComputeRect and pass it to SplitCells, differing only in the direction they ask
 * for. The spacing is applied afterwards, to each cell by itself, so neighbours end up two insets
 * apart.
 */
#include "ui/UILayout.h"

#include <new>

namespace vost {

// Tags in reading order: "uiLY" is the bytes 75 69 4C 59, "lySH" 6C 79 53 48.
VOST_DEFINE_RTTI(CUI_layout, "CUI_layout", CUI_rect);
VOST_DEFINE_CLASS_RECORD(CUI_layout, "uiLY", "ui_layout");
VOST_DEFINE_RTTI(CUI_layout_ItemH_Split, "CUI_layout_ItemH_Split", CUI_layout);
VOST_DEFINE_CLASS_RECORD(CUI_layout_ItemH_Split, "lySH", "ui_align_ItemH_Split");

namespace {

/// `size` less both insets; 0 when that leaves nothing (or no number).
float Inset(float size, float inset) {
  // A size of 10 with an inset of 6 leaves -2, which becomes 0.
  const float left = size - 2.0f * inset;
  return left > 0.0f ? left : 0.0f;
}

}  // namespace

CUI_layout::CUI_layout() { SetVec2("spacing", Vec2{0, 0}, &m_vSpacing); }

TSmartPtr<CDBNode> CUI_layout::Allocate() const { return TSmartPtr<CDBNode>(new (std::nothrow) CUI_layout()); }

TArray<Rect> CUI_layout::Layout(i32 count, const SUITransition* transition) const {
  if (count <= 0) return TArray<Rect>();
  return SplitCells(ComputeRect(transition), count, false);
}

TArray<Rect> CUI_layout::SplitCells(const Rect& rect, i32 count, bool columns) const {
  TArray<Rect> cells;
  // Room for all cells is reserved up front; if that fails the caller gets an empty array, not a
  // partial one.
  if (count <= 0 || !cells.Reserve(static_cast<u32>(count))) return cells;
  // The step is computed once and added cell after cell.
  const float step = (columns ? rect.width : rect.height) / static_cast<float>(count);
  // A rectangle 90 high at y 0, split into three rows, gives a step of 30 and cells at 0, 30 and
  // 60.
  Rect cell = columns ? Rect{rect.x, rect.y, step, rect.height} : Rect{rect.x, rect.y, rect.width, step};
  for (i32 i = 0; i < count; ++i) {
    cells.Append(cell);
    (columns ? cell.x : cell.y) += step;
  }
  if (m_vSpacing.x == 0.0f && m_vSpacing.y == 0.0f) return cells;
  for (Rect& c : cells) {
    // With spacing (5, 2), a 100 by 30 cell moves by 5 and 2 and shrinks to 90 by 26.
    c.x += m_vSpacing.x;
    c.y += m_vSpacing.y;
    c.width = Inset(c.width, m_vSpacing.x);
    c.height = Inset(c.height, m_vSpacing.y);
  }
  return cells;
}

TSmartPtr<CDBNode> CUI_layout_ItemH_Split::Allocate() const {
  return TSmartPtr<CDBNode>(new (std::nothrow) CUI_layout_ItemH_Split());
}

TArray<Rect> CUI_layout_ItemH_Split::Layout(i32 count, const SUITransition* transition) const {
  if (count <= 0) return TArray<Rect>();
  return SplitCells(ComputeRect(transition), count, true);
}

}  // namespace vost
