#pragma once

// CDBGameInstanceContainer ("dbCC", never registered): the base of the game
// world's instance containers (locators, paths, triggers, and later lights
// and effects) and of a path, which contains its path nodes. A container's
// instances are the children of its instance root, a node it does not own
// (usually a child of the world node); it makes instances from definitions
// and placements, names them uniquely among their siblings and finds them by
// name, by index, by "_last" or by grid cell.
//
// The base holds nothing: it has no root, makes nothing and its kind word is
// "instance". Unique names take the rename counter of CDBNodePtr
// (SetUniqueName), which is shared by the whole process.
//
// FindInstance and FindInstanceInCell answer plain pointers, valid while the
// tree keeps the node. Main thread only.

#include "database/DBNodePtr.h"
#include "foundation/Array.h"
#include "foundation/String.h"
#include "gameworld/GameInstance.h"

#include <new>

namespace vost {

class CDBGameInstanceContainer : public IDBGameInstance {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// Makes an instance from the placement and adds it; null here.
  virtual CDBNodePtr CreateInstance(const SSlabPlacement& placement);
  /// The node whose children are the instances; null here.
  virtual CDBNodePtr GetInstanceRoot() const { return CDBNodePtr(); }
  /// The word unnamed instances are named after ("light" gives light_0).
  virtual const char* GetChildKind() const { return "instance"; }
  /// Names the node uniquely after its own name, or kind + "_0" when it has
  /// none.
  virtual void NameInstance(const CDBNodePtr& node);
  /// Moves the node under the instance root as its last child (unless the
  /// root is null, the node itself or below it) and names it; true for any
  /// node.
  virtual bool AddInstance(const CDBNodePtr& node);
  /// Detaches a child of the instance root; false for any other node.
  virtual bool RemoveInstance(const CDBNodePtr& node);
  /// Names the node uniquely after `name` (kind + "_0" when empty); false
  /// only for null.
  virtual bool RenameInstance(const CDBNodePtr& node, const String& name);
  /// A child of the root that is an instance: an all-digit name is an index,
  /// "_last" (exactly so) the last child, any other name a child name in any
  /// letter case ("..": the root's parent).
  virtual IDBGameInstance* FindInstance(const String& name);
  /// The first child instance standing in the point's cell.
  virtual IDBGameInstance* FindInstanceInCell(const Vec3& point);
  /// A command on an instance with its arguments; no command here.
  virtual bool ApplyCommand(IDBGameInstance* instance, const String& command, const TArray<String>& arguments);
  /// Replaces the command word by its inverse; no command here.
  virtual bool InvertCommand(String& command);

 protected:
  /// The node at the absolute `path` in the database of the instance root
  /// (the level's; the root for an empty path); null without a root in a
  /// database.
  CDBNodePtr ResolveDefinition(const String& path) const;
  /// A deep copy of `definition`'s child "instance" when that child, and so
  /// the copy, is a T; otherwise a new default T. Null only when memory runs
  /// out.
  template <typename T>
  static TSmartPtr<T> CopyOrMake(const CDBNodePtr& definition) {
    const CDBNodePtr child = definition.ResolveChild("instance");
    if (KindCast<T>(child.Get())) {
      TSmartPtr<CDBNode> copy = child.GetNode()->Clone();
      if (T* typed = KindCast<T>(copy.Get())) return TSmartPtr<T>(typed);
    }
    return TSmartPtr<T>(new (std::nothrow) T());
  }
};

}  // namespace vost
