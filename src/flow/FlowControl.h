#pragma once

// The flow kinds that steer and compute:
//
// CDBFlowCycle ("f_cycle", "fCYC"): each run enters the next of its children
// as a block, wrapping after the last; its place is a variable of the
// manager named after the node. An unnamed cycle is named "cyc" and the
// number of unnamed cycles named before it in the process, when it first
// runs. A cycle without children moves on.
//
// CDBFlowSet ("f_set", "fSET"): "a" = "b" "op" "c", on 32-bit values that
// wrap; only the first character of "op" counts; division and remainder by
// 0 give 0 and never trap.
//
// CDBFlowIf ("f_if", "f_IF"): compares "a" with "b" by the flags "<", ">",
// "=" and "!" found in "op" ("!=" by default); enters its own block when it
// holds, hands over with else permission when it fails. CDBFlowElseIf
// ("f_else_if", "fEIF") is the same as an else branch; CDBFlowElse
// ("f_else", "fELS") enters its own block whenever it runs.
//
// Parameters are bound to members; a cycle's name is the only change an
// instruction makes to its node. Main thread only.

#include "flow/FlowInstruction.h"

namespace vost {

class CDBFlowCycle : public CDBFlowInstruction {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// Unnamed cycles named so far in the process; the game never resets it.
  static u32 ms_uNamedCycles;

  TSmartPtr<CDBNode> Allocate() const override;
  void Next(CScriptInstance& instance) override;
};

class CDBFlowSet : public CDBFlowInstruction {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// "a" "", "b" "", "op" "+", "c" "".
  CDBFlowSet();
  TSmartPtr<CDBNode> Allocate() const override;
  void Start(CScriptInstance& instance) override;

  /// x `op` y as "f_set" computes it; 0 for an operator of no meaning.
  static i32 Compute(char op, i32 x, i32 y);

  String m_sA;
  String m_sB;
  String m_sOp;
  String m_sC;
};

class CDBFlowIf : public CDBFlowInstruction {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// "a" "", "op" "!=", "b" "".
  CDBFlowIf();
  TSmartPtr<CDBNode> Allocate() const override;
  void Next(CScriptInstance& instance) override;

  /// Whether x `op` y holds.
  static bool Holds(const String& op, i32 x, i32 y);

  String m_sA;
  String m_sOp;
  String m_sB;
};

class CDBFlowElseIf : public CDBFlowIf {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  TSmartPtr<CDBNode> Allocate() const override;
  bool IsElseBranch() const override { return true; }
};

class CDBFlowElse : public CDBFlowInstruction {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  TSmartPtr<CDBNode> Allocate() const override;
  void Next(CScriptInstance& instance) override;
  bool IsElseBranch() const override { return true; }
};

}  // namespace vost
