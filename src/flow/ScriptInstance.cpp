#include "flow/ScriptInstance.h"

#include "flow/FlowInstruction.h"
#include "flow/ScriptManager.h"

namespace vost {

CScriptInstance::CScriptInstance(const CDBNodePtr& script, CScriptManager* manager, CGameWorld* world)
    : m_pWorld(world),
      m_pManager(manager),
      m_spTempVariables(manager ? manager->GetVariables() : TSmartPtr<CDBNode>()),
      m_Script(script),
      m_Block(script) {}

bool CScriptInstance::IsFinished() const {
  return m_Block.IsNull() || (m_Block == m_Script && m_uIndex >= m_Block.GetChildCount());
}

void CScriptInstance::EnterBlock(const CDBNodePtr& block, u32 index) {
  m_Block = block;
  m_uIndex = index;
}

void CScriptInstance::Step(float dt) {
  if (m_Block.IsNull()) return;
  if (m_Block.GetChildCount() == 0) {
    // Only a cycle enters a child without children: the next step resumes in
    // the cycle, at the index it left.
    if (m_Block != m_Script) m_Block = m_Block.GetParent();
    return;
  }
  while (m_Block.IsValid() && m_uIndex < m_Block.GetChildCount()) {
    const CDBNodePtr child = m_Block.GetChild(m_uIndex);
    CDBFlowInstruction* instruction = KindCast<CDBFlowInstruction>(child.Get());
    if (!instruction) {
      Advance(false);
      m_bStartPending = true;
      continue;
    }
    if (m_bStartPending) instruction->Start(*this);
    instruction->Update(*this, dt);
    if (!instruction->IsDone(*this)) {
      m_bStartPending = false;
      return;
    }
    instruction->Next(*this);
    m_bStartPending = true;
  }
}

void CScriptInstance::Advance(bool elsePermission) {
  for (;;) {
    ++m_uIndex;
    if (elsePermission && m_uIndex < m_Block.GetChildCount()) return;
    // Out of every block that has run past its end.
    while (m_uIndex >= m_Block.GetChildCount()) {
      if (m_Block == m_Script) {
        m_Block.Reset();
        return;
      }
      const CDBNodePtr parent = m_Block.GetParent();
      u32 position = 0;
      if (!CDBNodePtr::IndexOfChild(parent, m_Block, position)) {
        m_Block.Reset();
        return;
      }
      m_Block = parent;
      m_uIndex = position + 1;
    }
    const CDBFlowInstruction* next = KindCast<CDBFlowInstruction>(m_Block.GetChild(m_uIndex).Get());
    if (!next || !next->IsElseBranch()) return;
    // An else branch without permission is passed over, and so is every
    // further one that follows.
    elsePermission = false;
  }
}

}  // namespace vost
