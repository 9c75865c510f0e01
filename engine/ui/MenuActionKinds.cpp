// The kind table of the menu actions: static entries in a fixed order, built
// before any code runs (each entry is constinit in its class's source file,
// so no start-up order is involved).

#include "ui/MenuAction.h"
#include "ui/MenuPageActions.h"
#include "ui/MenuServiceActions.h"
#include "ui/MenuSetActions.h"

#include <cstring>

namespace vost {

VOST_DEFINE_RTTI(CMenuAction, "CMenuAction", IObject);
VOST_DEFINE_RTTI(CInvokeAction, "CInvokeAction", CMenuAction);
VOST_DEFINE_RTTI(CCallbackAction, "CCallbackAction", CMenuAction);
VOST_DEFINE_RTTI(CItemModeFlipAction, "CItemModeFlipAction", CMenuAction);

namespace {

constinit const CMenuActionKind* const kKinds[kMenuActionKindCount] = {
    &CBackAction::ms_Kind,
    &CPageAction::ms_Kind,
    &CSetString::ms_Kind,
    &CSetStringW::ms_Kind,
    &CSetInt::ms_Kind,
    &CSetBool::ms_Kind,
    &CSetReal::ms_Kind,
    &COnOffAction::ms_Kind,
    &CShowMessageAction::ms_Kind,
    &CFadeCallbackAction::ms_Kind,
    &CKeyboardAction::ms_Kind,
    &COpenURLAction::ms_Kind,
    &CDbCommandAction::ms_Kind,
};

}  // namespace

const CMenuActionKind* const* GetMenuActionKinds() { return kKinds; }

const CMenuActionKind* FindMenuActionKind(const char* name) {
  if (!name) return nullptr;
  for (const CMenuActionKind* kind : kKinds) {
    if (std::strcmp(kind->GetName(), name) == 0) return kind;
  }
  return nullptr;
}

}  // namespace vost
