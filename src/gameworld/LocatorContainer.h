#pragma once

// CDBGameLocatorContainer ("dbLC", never registered): the game world's
// locators, the children of its source node (the world node's "locators").
// It makes one locator per slab placement of the level generator, finds
// locators by cell, and takes locators in and out for the world.
//
// The world is held weakly: a container that outlives its world rejects
// every addition and removal. The source node is counted. Main thread only.

#include "database/DBNodePtr.h"
#include "foundation/WeakPtr.h"
#include "gameworld/InstanceContainer.h"

namespace vost {

class CDBGameLocator;
class CGameWorld;

class CDBGameLocatorContainer : public CDBGameInstanceContainer {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// Without a world, as its class record makes it.
  CDBGameLocatorContainer() = default;
  explicit CDBGameLocatorContainer(CGameWorld* world);

  /// The first locator child of the source node standing on the cell; null
  /// for none.
  CDBGameLocator* FindLocatorAtCell(u32 key) const;
  /// Replaces the source node; the locators under it are not touched.
  void SetSourceNode(const CDBNodePtr& node) { m_SourceNode = node; }
  /// The world while it lives, else null.
  CGameWorld* GetWorld() const;

  /// A locator on the placement's origin cell, looking at its facing cell,
  /// copied from the definition's "instance" locator (or new) and named after
  /// the definition. Null for an empty path and when a locator stands on that
  /// cell already.
  CDBNodePtr CreateInstance(const SSlabPlacement& placement) override;
  CDBNodePtr GetInstanceRoot() const override { return m_SourceNode; }
  const char* GetChildKind() const override { return "locator"; }
  /// Only a locator, and only while the world lives: added, then the world
  /// spawns what it asks for (unless it is "noauto").
  bool AddInstance(const CDBNodePtr& node) override;
  /// Only a locator child of the source node, and only while the world
  /// lives; the object it spawned leaves the world too.
  bool RemoveInstance(const CDBNodePtr& node) override;

 private:
  CDBNodePtr m_SourceNode;
  TWeakPtr<CGameWorld> m_World;
};

}  // namespace vost
