/*
 * Gives CMenuPage its defaults: the page hooks do nothing and leaving is always allowed.
 */
#include "ui/MenuPage.h"

namespace vost {

VOST_DEFINE_RTTI(CMenuPage, "CMenuPage", IObject);

void CMenuPage::OnActivate(bool, i32) {}

void CMenuPage::OnClose(bool) {}

void CMenuPage::OnKeyboardOpen() {}

bool CMenuPage::CanLeave() { return true; }

void CMenuPage::OnLeave(bool) {}

}  // namespace vost
