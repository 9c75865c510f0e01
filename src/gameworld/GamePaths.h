#pragma once

// CGamePaths ("dbGP", never registered): the game world's patrol paths, the
// children of its source node (the world node's "paths"). It makes a new,
// empty path for a placement, named after the placement's definition; the
// AI finds paths by name through the instance root.
//
// Counts its source node; nothing else. Main thread only.

#include "database/DBNodePtr.h"
#include "gameworld/InstanceContainer.h"

namespace vost {

class CGamePaths : public CDBGameInstanceContainer {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  void SetSourceNode(const CDBNodePtr& node) { m_SourceNode = node; }

  /// A new default path (the definition's "instance", "speed" and "one_way"
  /// are not used) named after the definition, added under the source node.
  CDBNodePtr CreateInstance(const SSlabPlacement& placement) override;
  CDBNodePtr GetInstanceRoot() const override { return m_SourceNode; }
  const char* GetChildKind() const override { return "path"; }

 private:
  CDBNodePtr m_SourceNode;
};

}  // namespace vost
