/*
 * Each action here works in two phases: Read stores the node, the target's URL text and the value,
 * and Execute writes that value through the virtual WriteValue. The value is fixed at Read time,
 * while the target is looked up from the kept node on every run. The toggle is the exception: it
 * stores no value and overrides Execute itself, working from what the target holds at that moment.
 */
#include "ui/MenuSetActions.h"

#include "database/DBNode.h"
#include "database/DBURL.h"

namespace vost {

VOST_DEFINE_RTTI(CSetAction, "CSetAction", CMenuAction);
VOST_DEFINE_RTTI(CSetString, "CSetString", CSetAction);
VOST_DEFINE_RTTI(CSetStringW, "CSetStringW", CSetAction);
VOST_DEFINE_RTTI(CSetInt, "CSetInt", CSetAction);
VOST_DEFINE_RTTI(CSetBool, "CSetBool", CSetAction);
VOST_DEFINE_RTTI(CSetReal, "CSetReal", CSetAction);
VOST_DEFINE_RTTI(COnOffAction, "COnOffAction", CSetAction);

constinit const TMenuActionKind<CSetString> CSetString::ms_Kind{"SetString"};
constinit const TMenuActionKind<CSetStringW> CSetStringW::ms_Kind{"SetStringW"};
constinit const TMenuActionKind<CSetInt> CSetInt::ms_Kind{"SetInt"};
constinit const TMenuActionKind<CSetBool> CSetBool::ms_Kind{"SetBool"};
constinit const TMenuActionKind<CSetReal> CSetReal::ms_Kind{"SetReal"};
constinit const TMenuActionKind<COnOffAction> COnOffAction::ms_Kind{"OnOffAction"};

// --- The common part ------------------------------------------------------------------

void CSetAction::Read(const CDBNodePtr& node) {
  m_Node = node;
  m_sParam = CDBNode::GetStringByURL(node, CDBURL("param"), String::GetEmpty());
}

// Derived setters supply only WriteValue; this dispatches to the right one for their type.
void CSetAction::Execute(void*, CMenuPageStack*) { WriteValue(); }

// Built anew from m_sParam on each call, so a changed m_sParam takes effect at the next write.
CDBURL CSetAction::GetTarget() const { return CDBURL(m_sParam); }

// --- The values -----------------------------------------------------------------------

void CSetString::Read(const CDBNodePtr& node) {
  // The base part must run too: it fills m_Node and m_sParam, without which WriteValue has no
  // target.
  CSetAction::Read(node);
  m_sValue = CDBNode::GetStringByURL(node, CDBURL("value"), String::GetEmpty());
}

void CSetString::WriteValue() { CDBNode::SetStringByURL(m_Node, GetTarget(), m_sValue); }

void CSetStringW::Read(const CDBNodePtr& node) {
  CSetAction::Read(node);
  m_sValue = CDBNode::GetStringWByURL(node, CDBURL("value"), StringW::GetEmpty());
}

void CSetStringW::WriteValue() { CDBNode::SetStringWByURL(m_Node, GetTarget(), m_sValue); }

void CSetInt::Read(const CDBNodePtr& node) {
  CSetAction::Read(node);
  // The cast keeps the bit pattern: a stored 4294967295 becomes -1, and that is what WriteValue
  // writes.
  m_iValue = static_cast<i32>(CDBNode::GetUI32ByURL(node, CDBURL("value"), 0));
}

void CSetInt::WriteValue() { CDBNode::SetI32ByURL(m_Node, GetTarget(), m_iValue); }

void CSetBool::Read(const CDBNodePtr& node) {
  CSetAction::Read(node);
  m_bValue = CDBNode::GetBoolByURL(node, CDBURL("value"), false);
}

void CSetBool::WriteValue() { CDBNode::SetBoolByURL(m_Node, GetTarget(), m_bValue); }

void CSetReal::Read(const CDBNodePtr& node) {
  CSetAction::Read(node);
  m_fValue = CDBNode::GetRealByURL(node, CDBURL("value"), 0.0f);
}

void CSetReal::WriteValue() { CDBNode::SetRealByURL(m_Node, GetTarget(), m_fValue); }

// --- OnOffAction ----------------------------------------------------------------------

void COnOffAction::Execute(void*, CMenuPageStack*) {
  // Read at execution, not in Read, so every run flips the current state: true becomes false, and
  // a second run makes it true again.
  const bool on = CDBNode::GetBoolByURL(m_Node, GetTarget(), false);
  CDBNode::SetBoolByURL(m_Node, GetTarget(), !on);
}

}  // namespace vost
