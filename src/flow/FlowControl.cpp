/*
 * Steers a running script and does its arithmetic. The branching kinds act in Next, which either
 * enters a block or calls Advance on the instance; f_set works in Start and inherits the plain
 * Next. A failed condition gives else permission to the instruction right after it, which is how
 * an else branch gets to run. A cycle's place lives in the manager's variables, not in the node,
 * so scripts of one manager share it.
 */
#include "flow/FlowControl.h"

#include "flow/ScriptInstance.h"
#include "flow/ScriptManager.h"

#include <new>

namespace vost {

// Flow tags are stored in reading order: "f_IF" is the bytes 66 5F 49 46.
VOST_DEFINE_RTTI(CDBFlowCycle, "CDBFlowCycle", CDBFlowInstruction);
VOST_DEFINE_CLASS_RECORD(CDBFlowCycle, "fCYC", "f_cycle");
VOST_DEFINE_RTTI(CDBFlowSet, "CDBFlowSet", CDBFlowInstruction);
VOST_DEFINE_CLASS_RECORD(CDBFlowSet, "fSET", "f_set");
VOST_DEFINE_RTTI(CDBFlowIf, "CDBFlowIf", CDBFlowInstruction);
VOST_DEFINE_CLASS_RECORD(CDBFlowIf, "f_IF", "f_if");
VOST_DEFINE_RTTI(CDBFlowElseIf, "CDBFlowElseIf", CDBFlowIf);
VOST_DEFINE_CLASS_RECORD(CDBFlowElseIf, "fEIF", "f_else_if");
VOST_DEFINE_RTTI(CDBFlowElse, "CDBFlowElse", CDBFlowInstruction);
VOST_DEFINE_CLASS_RECORD(CDBFlowElse, "fELS", "f_else");

u32 CDBFlowCycle::ms_uNamedCycles = 0;

namespace {

/// Into the node's own block when it has children, else on without else
/// permission.
void EnterOrAdvance(CDBFlowInstruction& node, CScriptInstance& instance) {
  // An empty block must not be entered: Step would stop there, then resume at index 0 of the
  // parent block and run that from its start again.
  if (node.ChildCount() > 0) {
    instance.EnterBlock(CDBNodePtr(&node), 0);
  } else {
    instance.Advance(false);
  }
}

}  // namespace

// --- f_cycle ------------------------------------------------------------------------

TSmartPtr<CDBNode> CDBFlowCycle::Allocate() const { return TSmartPtr<CDBNode>(new (std::nothrow) CDBFlowCycle()); }

void CDBFlowCycle::Next(CScriptInstance& instance) {
  if (GetName().IsEmpty()) {
    String name("cyc");
    // The first unnamed cycle becomes "cyc0". The name stays on the node, so later runs find the
    // same variable.
    name.AppendInt(ms_uNamedCycles++, false);
    SetName(name.GetCStr());
  }
  CScriptManager* manager = instance.GetManager();
  CDBNode* places = manager ? manager->GetVariables().Get() : nullptr;
  const char* name = GetName().GetCStr();
  u32 place = places ? places->GetUI32(name, 0) : 0;
  // The stored place may equal the child count and is wrapped here, on reading. With 3 children
  // the runs store 1, 2, 3; the fourth reads 3, takes child 0 and stores 1.
  if (place >= ChildCount()) place = 0;
  if (ChildCount() == 0) {
    instance.Advance(false);
    return;
  }
  if (places) places->SetUI32(name, place + 1);
  instance.EnterBlock(CDBNodePtr(ChildAt(place)), 0);
}

// --- f_set --------------------------------------------------------------------------

CDBFlowSet::CDBFlowSet() {
  SetString("a", "", &m_sA);
  SetString("b", "", &m_sB);
  SetString("op", "+", &m_sOp);
  SetString("c", "", &m_sC);
}

TSmartPtr<CDBNode> CDBFlowSet::Allocate() const { return TSmartPtr<CDBNode>(new (std::nothrow) CDBFlowSet()); }

void CDBFlowSet::Start(CScriptInstance& instance) {
  // Both operands are read before the target is written, so "a" may also be an operand: with my_n
  // at 4, my_n + 1 stores 5 in my_n.
  const i32 x = GetValue(instance, m_sB);
  const i32 y = GetValue(instance, m_sC);
  // An empty operator reaches the default case, so the target becomes 0 rather than keeping its
  // value.
  SetValue(instance, m_sA, Compute(m_sOp.IsEmpty() ? '\0' : m_sOp[0], x, y));
}

i32 CDBFlowSet::Compute(char op, i32 x, i32 y) {
  // Unsigned arithmetic wraps where signed would be undefined.
  const u32 ux = static_cast<u32>(x);
  const u32 uy = static_cast<u32>(y);
  switch (op) {
    case '+':
      return static_cast<i32>(ux + uy);
    case '-':
      return static_cast<i32>(ux - uy);
    case '*':
      return static_cast<i32>(ux * uy);
    case '/':
      if (y == 0) return 0;
      // The one quotient that overflows: -2147483648 / -1 wraps to itself.
      if (y == -1) return static_cast<i32>(0u - ux);
      // Rounds toward zero: -7 / 2 is -3.
      return x / y;
    case '%':
      // Any remainder by -1 is 0, and answering it here keeps -2147483648 % -1, undefined in C++,
      // from being computed.
      if (y == 0 || y == -1) return 0;
      return x % y;
    case '&':
      return x & y;
    case '|':
      return x | y;
    case '^':
      return x ^ y;
    default:
      return 0;
  }
}

// --- f_if, f_else_if ----------------------------------------------------------------

CDBFlowIf::CDBFlowIf() {
  SetString("a", "", &m_sA);
  SetString("op", "!=", &m_sOp);
  SetString("b", "", &m_sB);
}

TSmartPtr<CDBNode> CDBFlowIf::Allocate() const { return TSmartPtr<CDBNode>(new (std::nothrow) CDBFlowIf()); }

bool CDBFlowIf::Holds(const String& op, i32 x, i32 y) {
  bool less = false;
  bool greater = false;
  bool equal = false;
  bool negate = false;
  for (i32 i = 0; i < op.GetLength(); ++i) {
    switch (op[i]) {
      case '<':
        less = true;
        break;
      case '>':
        greater = true;
        break;
      case '=':
        equal = true;
        break;
      case '!':
        negate = true;
        break;
      default:
        break;
    }
  }
  const bool result = (less && x < y) || (greater && x > y) || (equal && x == y);
  // "!" inverts whatever the other flags gave, wherever it stands. For 3 and 5, "!=" finds equal
  // false and turns it into true. An empty operator never holds; a lone "!" always does.
  return result != negate;
}

void CDBFlowIf::Next(CScriptInstance& instance) {
  const i32 x = GetValue(instance, m_sA);
  const i32 y = GetValue(instance, m_sB);
  if (Holds(m_sOp, x, y)) {
    EnterOrAdvance(*this, instance);
  } else {
    // The permission counts for the next instruction alone; one that is no else branch simply
    // runs.
    instance.Advance(true);
  }
}

TSmartPtr<CDBNode> CDBFlowElseIf::Allocate() const { return TSmartPtr<CDBNode>(new (std::nothrow) CDBFlowElseIf()); }

// --- f_else -------------------------------------------------------------------------

TSmartPtr<CDBNode> CDBFlowElse::Allocate() const { return TSmartPtr<CDBNode>(new (std::nothrow) CDBFlowElse()); }

void CDBFlowElse::Next(CScriptInstance& instance) { EnterOrAdvance(*this, instance); }

}  // namespace vost
