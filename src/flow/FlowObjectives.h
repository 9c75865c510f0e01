#pragma once

// The flow kinds that change an objective of the world's objective list,
// found by "obj" (letter case aside; an unknown name changes only the list's
// placeholder). Each acts when it starts and is done at once; without a
// world they do nothing.
//
// CDBFlowObjectiveNew ("f_obj_new", "fOBn"): acquires it (hidden cleared).
// CDBFlowObjectiveComplete ("f_obj_complete", "fOBc"): completes it.
// CDBFlowObjectiveFail ("f_obj_fail", "fOBf"): sets its failed flag only.
// CDBFlowObjectiveRemove ("f_obj_remove", "fOBr"): hides it and clears its
// completed and failed flags, without any effect.
//
// Main thread only.

#include "flow/FlowInstruction.h"

namespace vost {

class CObjective;

/// What the four objective kinds share: "obj" and the lookup.
class CDBFlowObjectiveBase : public CDBFlowInstruction {
 public:
  /// "obj" "".
  CDBFlowObjectiveBase();
  void Start(CScriptInstance& instance) override;

  String m_sObj;

 protected:
  virtual void Apply(CObjective& objective) const = 0;
};

class CDBFlowObjectiveNew : public CDBFlowObjectiveBase {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  TSmartPtr<CDBNode> Allocate() const override;

 protected:
  void Apply(CObjective& objective) const override;
};

class CDBFlowObjectiveComplete : public CDBFlowObjectiveBase {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  TSmartPtr<CDBNode> Allocate() const override;

 protected:
  void Apply(CObjective& objective) const override;
};

class CDBFlowObjectiveFail : public CDBFlowObjectiveBase {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  TSmartPtr<CDBNode> Allocate() const override;

 protected:
  void Apply(CObjective& objective) const override;
};

class CDBFlowObjectiveRemove : public CDBFlowObjectiveBase {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  TSmartPtr<CDBNode> Allocate() const override;

 protected:
  void Apply(CObjective& objective) const override;
};

}  // namespace vost
