/*
 * Declares a menu item's state as named database parameters, each tied to a member of the node.
 */
#include "ui/UIItemData.h"

#include <new>

namespace vost {

// Tags in reading order: "uiID" is the bytes 75 69 49 44.
VOST_DEFINE_RTTI(CUI_item_data, "CUI_item_data", CDBNode);
VOST_DEFINE_CLASS_RECORD(CUI_item_data, "uiID", "ui_data");

// The defaults match the member initialisers in the header; change both together.
CUI_item_data::CUI_item_data() {
  SetRect("pos", Rect{0, 0, 1, 1}, &m_rcPos);
  SetRect("touch", Rect{0, 0, 1, 1}, &m_rcTouch);
  SetReal("select_t", 0.0f, &m_fSelectTime);
  SetBool("f_selected", false, &m_bSelected);
  SetBool("f_locked", false, &m_bLocked);
  SetBool("f_selectable", true, &m_bSelectable);
}

// A failed allocation yields a null pointer instead of throwing.
TSmartPtr<CDBNode> CUI_item_data::Allocate() const { return TSmartPtr<CDBNode>(new (std::nothrow) CUI_item_data()); }

}  // namespace vost
