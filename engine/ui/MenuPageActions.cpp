/*
 * Turns menu data into calls on the page stack. Reading an action copies its node's values into
 * fields, with a default for each missing one; executing it passes those fields on and leaves them
 * unchanged, so one action can run many times. Only the keyboard action owns something besides
 * text: its handler, deleted with it.
 */
#include "ui/MenuPageActions.h"

#include "database/DBNode.h"
#include "database/DBURL.h"
#include "ui/KeyboardHandler.h"
#include "ui/KeyboardRequest.h"
#include "ui/MenuPageStack.h"

namespace vost {

VOST_DEFINE_RTTI(CBackAction, "CBackAction", CMenuAction);
VOST_DEFINE_RTTI(CPageAction, "CPageAction", CMenuAction);
VOST_DEFINE_RTTI(CShowMessageAction, "CShowMessageAction", CMenuAction);
VOST_DEFINE_RTTI(CFadeCallbackAction, "CFadeCallbackAction", CMenuAction);
VOST_DEFINE_RTTI(CKeyboardAction, "CKeyboardAction", CMenuAction);

// This name is what FindMenuActionKind compares byte for byte, so changing even its letter case
// stops the old name from being found.
constinit const TMenuActionKind<CBackAction> CBackAction::ms_Kind{"BackAction"};
constinit const TMenuActionKind<CPageAction> CPageAction::ms_Kind{"GotoPage"};
constinit const TMenuActionKind<CShowMessageAction> CShowMessageAction::ms_Kind{"ShowMessage"};
constinit const TMenuActionKind<CFadeCallbackAction> CFadeCallbackAction::ms_Kind{"FadeCallback"};
constinit const TMenuActionKind<CKeyboardAction> CKeyboardAction::ms_Kind{"ShowKeyboard"};

// --- BackAction -----------------------------------------------------------------------

void CBackAction::Read(const CDBNodePtr& node) {
  // A node without these values means one unforced step back.
  m_uSteps = CDBNode::GetUI32ByURL(node, CDBURL("steps"), 1);
  m_bForce = CDBNode::GetBoolByURL(node, CDBURL("force"), false);
}

void CBackAction::Execute(void*, CMenuPageStack* stack) {
  if (stack) stack->Back(m_uSteps, m_bForce);
}

// --- GotoPage -------------------------------------------------------------------------

void CPageAction::Read(const CDBNodePtr& node) {
  m_sPage = CDBNode::GetStringByURL(node, CDBURL("page"), String::GetEmpty());
  m_bRoot = CDBNode::GetBoolByURL(node, CDBURL("root"), false);
  m_bStackAdd = CDBNode::GetBoolByURL(node, CDBURL("stack_add"), true);
}

u32 CPageAction::GetPushFlags() const {
  // The second flag is inverted: stack_add true adds nothing. The defaults therefore give 0, while
  // root with stack_add false gives both flags.
  return (m_bRoot ? CMenuPageStack::kPushRoot : 0u) | (m_bStackAdd ? 0u : CMenuPageStack::kPushNotAdded);
}

void CPageAction::Execute(void*, CMenuPageStack* stack) {
  if (stack) stack->PushPage(m_sPage.GetCStr(), GetPushFlags());
}

// --- ShowMessage ----------------------------------------------------------------------

void CShowMessageAction::Read(const CDBNodePtr& node) {
  m_sMessage = CDBNode::GetStringByURL(node, CDBURL("message"), String::GetEmpty());
}

void CShowMessageAction::Execute(void*, CMenuPageStack* stack) {
  if (stack) stack->ShowMessage(m_sMessage.GetCStr(), 0, 0, 0);
}

// --- FadeCallback ---------------------------------------------------------------------

void CFadeCallbackAction::Read(const CDBNodePtr& node) {
  m_fFadeTime = CDBNode::GetRealByURL(node, CDBURL("fadetime"), kDefaultFadeTime);
  m_sCallback = CDBNode::GetStringByURL(node, CDBURL("callback"), String::GetEmpty());
}

void CFadeCallbackAction::Execute(void*, CMenuPageStack* stack) {
  if (!stack) return;
  // Looked up on each run rather than in Read, so the callback registered under the name at that
  // moment is used. The local pointer holds a count across the fade call.
  const TSmartPtr<CMenuCallback> callback = stack->FindCallback(m_sCallback);
  stack->FadeWithCallback(callback, false, m_fFadeTime);
}

// --- ShowKeyboard ---------------------------------------------------------------------

CKeyboardAction::~CKeyboardAction() { delete m_pHandler; }

void CKeyboardAction::Read(const CDBNodePtr& node) {
  // An absent flag reads as false, so a node need name only the flags it turns on.
  const auto flag = [&node](const char* name) { return CDBNode::GetBoolByURL(node, CDBURL(name), false); };
  // Collected from zero, so a second Read drops flags that the node no longer sets. For example,
  // flag_no_cancel with flag_email_mode gives 0x2 | 0x10 = 0x12.
  u32 flags = 0;
  if (flag("flag_must_center")) flags |= CKeyboardRequest::kMustCenter;
  if (flag("flag_no_cancel")) flags |= CKeyboardRequest::kNoCancel;
  // E-mail entry wins over password entry.
  if (flag("flag_email_mode")) {
    flags |= CKeyboardRequest::kEmailMode;
  } else if (flag("flag_password_mode")) {
    flags |= CKeyboardRequest::kPasswordMode;
  }
  if (flag("flag_send_button")) flags |= CKeyboardRequest::kSendButton;
  if (flag("flag_no_entry_shift")) flags |= CKeyboardRequest::kNoEntryShift;
  if (flag("flag_dont_close")) flags |= CKeyboardRequest::kDontClose;
  // Two names for one flag; the second is read only without the first.
  if (flag("flag_no_special") || flag("flag_no_special_characters")) flags |= CKeyboardRequest::kNoSpecialCharacters;
  if (flag("flag_chat")) flags |= CKeyboardRequest::kChat;
  m_uFlags = flags;
  m_sHeading = CDBNode::GetStringByURL(node, CDBURL("heading"), String::GetEmpty());
  m_uMaxLength = CDBNode::GetUI32ByURL(node, CDBURL("max_length"), kDefaultMaxLength);
  m_uMinLength = CDBNode::GetUI32ByURL(node, CDBURL("min_length"), 0);
  m_sParam = CDBNode::GetStringByURL(node, CDBURL("param"), String::GetEmpty());
}

void CKeyboardAction::Execute(void*, CMenuPageStack* stack) {
  // The handler is lent, not handed over: every run passes the same pointer, and the action must
  // outlive the keyboard's use of it.
  if (stack) stack->ShowKeyboard(m_sParam, m_uMaxLength, m_pHandler, m_uFlags, m_sHeading.GetCStr(), m_uMinLength);
}

}  // namespace vost
