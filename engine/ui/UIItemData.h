#pragma once

// CUI_item_data ("ui_data", "uiID"): the state of one menu item as database
// data: its rectangle, its touch rectangle, its selection time and its
// selected, locked and selectable flags. UI data may hold it; the game's
// screens keep their items' state themselves.
//
// The parameters are declared by the constructor, each bound to its member.
// Database node: same ownership and thread rules as CDBNode (main thread).

#include "database/DBNode.h"
#include "foundation/ClassRecord.h"
#include "foundation/Rect.h"

namespace vost {

class CUI_item_data : public CDBNode {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// "pos" and "touch" ({0, 0, 1, 1}), "select_t" (0), "f_selected",
  /// "f_locked" (false), "f_selectable" (true), in this order.
  CUI_item_data();
  TSmartPtr<CDBNode> Allocate() const override;

  Rect m_rcPos{0, 0, 1, 1};
  Rect m_rcTouch{0, 0, 1, 1};
  float m_fSelectTime = 0.0f;
  bool m_bSelected = false;
  bool m_bLocked = false;
  bool m_bSelectable = true;
};

}  // namespace vost
