/*
 * Declares a popup's parameters and turns its child nodes into button records for the screens that
 * show it. ReadButtons works on any node reference it is given, while PrepareMessage changes the
 * popup's own message.
 */
#include "ui/DBPopup.h"

#include "draw2d/PlateTile.h"
#include "ui/ServiceTextKey.h"

#include <new>

namespace vost {

// Tags in reading order: "uiPU" is the bytes 75 69 50 55.
VOST_DEFINE_RTTI(CDB_popup, "CDB_popup", CDBNode);
VOST_DEFINE_CLASS_RECORD(CDB_popup, "uiPU", "ui_Popup");

CDB_popup::CDB_popup() {
  SetString("title", "", &m_sTitle);
  SetString("message", "", &m_sMessage);
  SetString("font", kDefaultFont, &m_sFont);
  SetString("icon", "", &m_sIcon);
  SetString("background", "", &m_sBackground);
  SetString("style", "", &m_sStyle);
  SetI32("width", 0, &m_iWidth);
  SetBool("is_social", false, &m_bIsSocial);
}

TSmartPtr<CDBNode> CDB_popup::Allocate() const { return TSmartPtr<CDBNode>(new (std::nothrow) CDB_popup()); }

TArray<SPopupButtonDef> CDB_popup::ReadButtons(const CDBNodePtr& popup, i32& selection) {
  TArray<SPopupButtonDef> buttons;
  bool marked = false;
  for (u32 i = 0; i < popup.GetChildCount(); ++i) {
    const CDBNodePtr child = popup.GetChild(i);
    if (!child) continue;
    SPopupButtonDef button;
    button.m_sCaption = child->GetString("caption", String::GetEmpty());
    button.m_Icon = KindCast<CPlateTile>(child.GetBoxObject("icon", nullptr));
    button.m_sAction = child->GetString("action", String::GetEmpty());
    button.m_bDefaultSelection = child->GetBool("default_selection", false);
    // A record the array cannot take is a button fewer, as if the child
    // were missing.
    if (!buttons.Append(button)) continue;
    if (button.m_bDefaultSelection) {
      // The loop runs on, so a later mark wins: with children 1 and 2 marked, selection ends as 2
      // and both records keep their flag.
      selection = static_cast<i32>(i);
      marked = true;
    }
  }
  // The emptiness test guards buttons[0], which does not exist when no child gave a record.
  if (!marked && !buttons.IsEmpty()) {
    selection = 0;
    buttons[0].m_bDefaultSelection = true;
  }
  return buttons;
}

void CDB_popup::PrepareMessage() {
  // Goes through SetString rather than assigning m_sMessage, so the parameter and its bound member
  // stay in step.
  if (m_bIsSocial) SetString("message", GetServiceTextKey(m_sMessage).GetCStr());
}

}  // namespace vost
