#pragma once

// Layouts as database data: a CUI_rect whose rectangle is divided into equal
// cells, each inset by the "spacing" on both sides of each axis (a cell
// never gets a negative width or height). CUI_layout ("ui_layout", "uiLY")
// stacks its cells in rows, top to bottom; CUI_layout_ItemH_Split
// ("ui_align_ItemH_Split", "lySH") sets them in columns, left to right.
//
// The cells are computed on request, on the application's UI drawer, and
// nothing is kept between calls. Database nodes: same ownership and thread
// rules as CDBNode (main thread).

#include "foundation/Array.h"
#include "foundation/Types.h"
#include "ui/UIRect.h"

namespace vost {

class CUI_layout : public CUI_rect {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// The rectangle's parameters, then "spacing" ((0, 0)).
  CUI_layout();
  TSmartPtr<CDBNode> Allocate() const override;

  /// `count` rows of the rectangle (ComputeRect with `transition`), top to
  /// bottom; none for a count of 0 or less.
  virtual TArray<Rect> Layout(i32 count, const SUITransition* transition) const;

  /// Inset of each cell on each side: x on the left and right, y on the top
  /// and bottom.
  Vec2 m_vSpacing{0, 0};

 protected:
  /// `count` equal cells of `rect` (columns when `columns`, else rows), each
  /// inset by the spacing.
  TArray<Rect> SplitCells(const Rect& rect, i32 count, bool columns) const;
};

class CUI_layout_ItemH_Split : public CUI_layout {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  TSmartPtr<CDBNode> Allocate() const override;

  /// `count` columns, left to right.
  TArray<Rect> Layout(i32 count, const SUITransition* transition) const override;
};

}  // namespace vost
