#pragma once

// CWorldSceneWalk: the world's scene root's animation walk (CSGGroup::Animate
// of a plain group or culler, and of those below it) that leaves unread the
// world objects whose Animate does nothing. Most objects hanging in the
// scene animate no scene node of their own (CWorldObject::Animate only
// forwards, and only with "update_scene"), yet the plain walk reads each
// one's first line and its scene node's line every tick to learn it. The
// walk keeps the other objects in the recursive walk's order, made again
// when the root's shape stamp (CSGGroup::GetShapeStamp) or the world
// objects' scene stamp (CWorldObject::GetSceneStamp) moves. Main thread
// only.

#include "foundation/Array.h"
#include "foundation/Types.h"

namespace vost {

class CSGGroup;
class CSGObject;

class CWorldSceneWalk {
 public:
  /// `root`'s Animate: every object ticked in the recursive walk's order
  /// but the world objects known to do nothing. A tick that changes the
  /// root's children (or any plain group's below it) or an object's scene
  /// sends the rest of the walk through the live child lists, as the
  /// recursive walk would have gone on. A root of another class than
  /// CSGGroup or a culler, or one showing one child, takes the recursive
  /// walk.
  void Animate(CSGGroup& root, float dt);

 private:
  /// A plain group below the root whose children the walk visits itself.
  struct SGroup {
    CSGGroup* m_pGroup = nullptr;
    /// The group it is a child of (-1: the root), and its place there.
    i32 m_iParent = -1;
    u32 m_uIndex = 0;
    /// Its children when the list was made: the count its loop starts with.
    u32 m_uCount = 0;
  };
  /// An object to tick, its group (-1: the root) and its place there.
  struct SStep {
    CSGObject* m_pObject = nullptr;
    i32 m_iGroup = -1;
    u32 m_uIndex = 0;
  };

  /// The list current for `root`, made again when stale; false when the
  /// recursive walk is to be taken.
  bool Plan(CSGGroup& root);
  /// The list made for `root` still holds: no child added, removed or
  /// replaced below it, no object's scene changed.
  bool Holds(const CSGGroup& root);
  /// Adds the steps of `group`'s children (group index `at`); false when
  /// they cannot be stored.
  bool Add(CSGGroup& group, i32 at);
  /// The recursive walk's rest after the step `step`: each loop it is in,
  /// from the innermost out, goes on after the child it was on up to the
  /// count it started with (`rootCount` for the root's).
  void Finish(CSGGroup& root, const SStep& step, u32 rootCount, float dt);

  TArray<SStep> m_aSteps;
  TArray<SGroup> m_aGroups;
  const CSGGroup* m_pRoot = nullptr;
  u64 m_uShape = 0;
  /// CSGGroup::GetAnyShapeStamp when the root's stamp was last seen equal
  /// to m_uShape.
  u64 m_uAnyShape = 0;
  u64 m_uScene = 0;
  u32 m_uCount = 0;
  bool m_bPlanned = false;
};

}  // namespace vost
