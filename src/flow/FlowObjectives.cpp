/*
 * Changes the state flags of one objective when a script reaches the instruction. The shared Start
 * looks the objective up by name and hands it to the kind's Apply, so a new kind needs to supply
 * just Apply, Allocate and its records. The inherited IsDone and Next then move the script on in
 * the same step.
 */
#include "flow/FlowObjectives.h"

#include "flow/ScriptInstance.h"
#include "gameworld/GameWorld.h"
#include "gameworld/Objective.h"

#include <new>

namespace vost {

// Flow tags are stored in reading order: "fOBn" is the bytes 66 4F 42 6E.
// The kinds' type records name CDBFlowInstruction as their parent: the
// shared base is this program's own and has no record.
VOST_DEFINE_RTTI(CDBFlowObjectiveNew, "CDBFlowObjectiveNew", CDBFlowInstruction);
VOST_DEFINE_CLASS_RECORD(CDBFlowObjectiveNew, "fOBn", "f_obj_new");
VOST_DEFINE_RTTI(CDBFlowObjectiveComplete, "CDBFlowObjectiveComplete", CDBFlowInstruction);
VOST_DEFINE_CLASS_RECORD(CDBFlowObjectiveComplete, "fOBc", "f_obj_complete");
VOST_DEFINE_RTTI(CDBFlowObjectiveFail, "CDBFlowObjectiveFail", CDBFlowInstruction);
VOST_DEFINE_CLASS_RECORD(CDBFlowObjectiveFail, "fOBf", "f_obj_fail");
VOST_DEFINE_RTTI(CDBFlowObjectiveRemove, "CDBFlowObjectiveRemove", CDBFlowInstruction);
VOST_DEFINE_CLASS_RECORD(CDBFlowObjectiveRemove, "fOBr", "f_obj_remove");

CDBFlowObjectiveBase::CDBFlowObjectiveBase() { SetString("obj", "", &m_sObj); }

void CDBFlowObjectiveBase::Start(CScriptInstance& instance) {
  CGameWorld* world = instance.GetWorld();
  CObjective* objective = world ? world->m_ObjectiveList.Find(m_sObj.GetCStr()) : nullptr;
  // Null here means that there is no world or that the lookup gave nothing, and the script goes on
  // either way.
  if (objective) Apply(*objective);
}

TSmartPtr<CDBNode> CDBFlowObjectiveNew::Allocate() const {
  return TSmartPtr<CDBNode>(new (std::nothrow) CDBFlowObjectiveNew());
}

void CDBFlowObjectiveNew::Apply(CObjective& objective) const { objective.SetHidden(false); }

TSmartPtr<CDBNode> CDBFlowObjectiveComplete::Allocate() const {
  return TSmartPtr<CDBNode>(new (std::nothrow) CDBFlowObjectiveComplete());
}

// Leaves the hidden and failed flags to their own instructions.
void CDBFlowObjectiveComplete::Apply(CObjective& objective) const { objective.SetCompleted(true); }

TSmartPtr<CDBNode> CDBFlowObjectiveFail::Allocate() const {
  return TSmartPtr<CDBNode>(new (std::nothrow) CDBFlowObjectiveFail());
}

// Written straight to the field, with no setter involved.
void CDBFlowObjectiveFail::Apply(CObjective& objective) const { objective.m_bFailed = true; }

TSmartPtr<CDBNode> CDBFlowObjectiveRemove::Allocate() const {
  return TSmartPtr<CDBNode>(new (std::nothrow) CDBFlowObjectiveRemove());
}

void CDBFlowObjectiveRemove::Apply(CObjective& objective) const {
  objective.SetHidden(true);
  // Clearing both outcomes lets a later f_obj_new, which just unhides, bring the objective back as
  // open rather than still completed or failed.
  objective.SetCompleted(false);
  objective.m_bFailed = false;
}

}  // namespace vost
