#pragma once

// CDBFactory: a database node that carries a class registry of its own, for a
// family of objects made by kind name or tag outside the node tree (world
// objects, players, messages). Factories hang under the node "factory" below
// the root, each named after its family ("worldobject", "worldplayer",
// "worldmsg"); the family's registration functions find them with GetRegistry
// and insert their class records.
//
// A factory is never stored: object files leave it out (its own Write gives
// false), so reading a database creates none. Copying one copies the other's
// registry entries (the records are shared, never owned).
//
// The registry (file tag 0, versions 0 and 0, no hook, no context) holds
// pointers to static class records; it allocates its two indexes. Main thread
// only, like the tree.

#include "database/DBNode.h"
#include "database/ObjectRegistry.h"

namespace vost {

class CDBManager;

class CDBFactory : public CDBNode {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// The node under the root that holds every factory.
  static constexpr const char* kFolderName = "factory";
  /// The name a node that is not a factory is given when it stands where a
  /// factory belongs.
  static constexpr const char* kInvalidName = "__invalid__";

  CDBFactory();

  /// Registers the "DBFA" class record with `database`.
  static void Register(CDBManager& database);

  CObjectRegistry& Registry() { return m_Registry; }

  /// The registry of the factory `name` under "/factory" (names compare with
  /// "A" to "Z" folded), creating the folder and the factory when missing. A
  /// node of another kind holding the name is renamed "__invalid__" (or, when
  /// that is taken, "__invalid__" and a number) and a factory takes its place,
  /// so the result is null only when memory runs out.
  static CObjectRegistry* GetRegistry(CDBManager& database, const char* name);

  TSmartPtr<CDBNode> Allocate() const override;
  /// The node's deep copy; from another factory also its registry entries.
  void Assign(const CDBNode* other) override;
  bool IsSerializable() const override { return false; }

 private:
  CObjectRegistry m_Registry;
};

}  // namespace vost
