#pragma once

// CScriptManager: runs the flow scripts of one owner, the world's mission
// scripts or one character's. A script is a child of the manager's script
// root; several run at once, each as a CScriptInstance, and every Update
// steps each running script once, until it has to wait. Start begins afresh:
// it drops what runs, makes a new, empty variable node (the owner's "my_" and
// "tmp_" variables, the "once" flags, the cycles' positions) and queues the
// root's "OnStart" script.
//
// Run answers a named code (EScriptRun). A script with the bool "once" runs
// once per Start; one with "exclusive" (the default) runs at most once at a
// time. Scripts started while an Update pass runs are stepped later in the
// same pass; one pass steps at most kMaxStepsPerUpdate instances, so a
// script that restarts itself on every step cannot hold the pass.
//
// Embedded in its owner. Counts its root, its variable node and its
// instances; the owner is held weakly and the world not at all. Main thread
// only; Run may be called from inside an Update (instructions run console
// lines that start scripts).

#include "database/DBNode.h"
#include "database/DBNodePtr.h"
#include "flow/ScriptInstance.h"
#include "foundation/Array.h"
#include "foundation/RefObject.h"
#include "foundation/WeakPtr.h"

namespace vost {

class CGameWorld;

/// The results of CScriptManager::Run.
enum EScriptRun : i32 {
  /// No script: null, or not a child of the root.
  kScriptMissing = -1,
  kScriptStarted = 0,
  /// An exclusive script that still runs.
  kScriptRunning = 1,
  /// A "once" script that ran since the last Start.
  kScriptRanOnce = 2,
};

class CScriptManager {
 public:
  static constexpr u32 kMaxStepsPerUpdate = 1024;

  CScriptManager() = default;
  CScriptManager(const CScriptManager&) = delete;
  CScriptManager& operator=(const CScriptManager&) = delete;
  virtual ~CScriptManager();

  /// Begins afresh with the world, the root and the owner (may be null):
  /// running scripts are dropped, the variables start empty and the root's
  /// "OnStart" (any case) runs from the next Update.
  void Start(CGameWorld* world, const CDBNodePtr& root, CRefObject* owner);
  /// Steps every running instance once; nothing without a world.
  void Update(float dt);
  /// Starts a child of the root; it first runs in the next Update, or later
  /// in the pass under way.
  EScriptRun Run(const CDBNodePtr& script);
  EScriptRun RunByName(const char* name);
  /// The root's child of the name, any case; null for none.
  CDBNodePtr FindScript(const char* name) const;
  /// True when some child's name begins with `prefix`, any case.
  bool HasScript(const char* prefix) const;
  /// Releases the instances, the owner, the variables and the root.
  void Clear();

  const TSmartPtr<CDBNode>& GetVariables() const { return m_spVariables; }
  const CDBNodePtr& GetRoot() const { return m_Root; }
  CGameWorld* GetWorld() const { return m_pWorld; }
  CRefObject* GetOwner() const { return m_Owner.Get(); }
  const TArray<TSmartPtr<CScriptInstance>>& GetRunning() const { return m_aRunning; }

 private:
  CDBNodePtr m_Root;
  TSmartPtr<CDBNode> m_spVariables;
  CGameWorld* m_pWorld = nullptr;
  TWeakPtr<CRefObject> m_Owner;
  TArray<TSmartPtr<CScriptInstance>> m_aRunning;
  /// Raised by every Start and Clear: a pass that sees it change stops.
  u32 m_uGeneration = 0;
};

}  // namespace vost
