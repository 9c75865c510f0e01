#pragma once

// CScriptInstance: one flow script being run. Its position is a pair (the
// block node whose children run, the index of the current child); blocks
// nest through the database's parent links, so leaving a block asks its
// parent where it stands and the instance keeps no stack: nesting depth has
// no limit of its own and the runner never recurses. The instance finishes
// when its block is gone or its script has run past its last child.
//
// Made by its manager (CScriptManager) and held counted in the manager's
// list; it points back at the manager and the world without counting them,
// so it must not outlive the manager. Counts its script node, its current
// block and its temporary variable node. Main thread only.

#include "database/DBNode.h"
#include "database/DBNodePtr.h"
#include "foundation/RefObject.h"
#include "foundation/Types.h"

namespace vost {

class CGameWorld;
class CScriptManager;

class CScriptInstance : public CRefObject {
 public:
  /// At the script's first child, with the manager's variable node (null
  /// before the manager's first Start) as its temporary variables.
  CScriptInstance(const CDBNodePtr& script, CScriptManager* manager, CGameWorld* world);

  /// Runs instructions until one has to wait or the script ends.
  void Step(float dt);
  /// Moves to the next instruction: the one right after, when `elsePermission`
  /// lets it run as an else branch; otherwise past every else branch, out of
  /// finished blocks.
  void Advance(bool elsePermission);
  /// The node becomes the current block, at `index`.
  void EnterBlock(const CDBNodePtr& block, u32 index);
  bool IsFinished() const;

  const TSmartPtr<CDBNode>& GetTempVariables() const { return m_spTempVariables; }
  CGameWorld* GetWorld() const { return m_pWorld; }
  CScriptManager* GetManager() const { return m_pManager; }
  const CDBNodePtr& GetScript() const { return m_Script; }
  const CDBNodePtr& GetBlock() const { return m_Block; }
  u32 GetIndex() const { return m_uIndex; }

  /// Seconds, set and counted down by the waiting instructions.
  float m_fWaitTimer = 0.0f;

 private:
  CGameWorld* m_pWorld;
  CScriptManager* m_pManager;
  /// The current instruction has not had its Start yet.
  bool m_bStartPending = true;
  TSmartPtr<CDBNode> m_spTempVariables;
  CDBNodePtr m_Script;
  /// Null once the script has finished.
  CDBNodePtr m_Block;
  u32 m_uIndex = 0;
};

}  // namespace vost
