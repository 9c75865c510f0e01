#pragma once

// CGameTriggers ("dbGT", never registered): the game world's triggers, the
// children of its source node (the world node's "triggers"). It keeps the
// grid registrations of its triggers in step with that node: a new source
// node takes the old triggers out of their cells and lists the new ones, a
// trigger added through the container lists itself and one removed through
// it is unlisted. It answers which triggers cover a cell, and runs the
// trigger commands "expand" and "shrink" (and inverts them).
//
// The world is held weakly (the world owns the container; a container that
// outlives it acts as one without a world); the source node is counted.
// Main thread only.

#include "database/DBNodePtr.h"
#include "foundation/WeakPtr.h"
#include "gameworld/InstanceContainer.h"

namespace vost {

class CDBGameTrigger;
class CGameWorld;

class CGameTriggers : public CDBGameInstanceContainer {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// Without a world, as its class record makes it.
  CGameTriggers() = default;
  explicit CGameTriggers(CGameWorld* world);

  /// Nothing for the current node; else the old triggers leave the grid and
  /// the new node's triggers join it.
  void SetSourceNode(const CDBNodePtr& node);
  /// Every trigger of the source node leaves the grid (with a world).
  void DetachAll();
  /// Every trigger of the source node attaches to the world (with one).
  void AttachAll();
  /// The first trigger listed in the point's cell when there is no
  /// `previous`, else the one listed after `previous`; null past the end.
  CDBGameTrigger* GetTriggerAt(const Vec3& point, const CDBGameTrigger* previous) const;
  CGameWorld* GetWorld() const;

  /// The pattern of every container: a copy of the definition's "instance"
  /// trigger (with the cells its children carry) or a new one, at the
  /// placement's origin.
  CDBNodePtr CreateInstance(const SSlabPlacement& placement) override;
  CDBNodePtr GetInstanceRoot() const override { return m_SourceNode; }
  const char* GetChildKind() const override { return "trigger"; }
  /// Only a trigger: attached to the container's world, then added.
  bool AddInstance(const CDBNodePtr& node) override;
  /// Only a trigger: taken out of the grid, then removed.
  bool RemoveInstance(const CDBNodePtr& node) override;
  /// The first trigger listed in the point's cell, when it lives.
  IDBGameInstance* FindInstanceInCell(const Vec3& point) override;
  /// "expand" adds and "shrink" removes the cell whose key is the first
  /// argument (ReadScriptNumber); words compare exactly.
  bool ApplyCommand(IDBGameInstance* instance, const String& command, const TArray<String>& arguments) override;
  /// "expand" and "shrink" become each other.
  bool InvertCommand(String& command) override;

 private:
  CDBNodePtr m_SourceNode;
  TWeakPtr<CGameWorld> m_World;
};

}  // namespace vost
