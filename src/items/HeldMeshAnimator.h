#pragma once

// CHeldMeshAnimator: a held item's mesh animated once a tick. A tree made of
// plain groups, nodes and poly shapes, with no controller on any node or
// shape, no fading shape and no skinned mesh, changes nothing of its own when
// it animates: each shape only steps its mesh, which advances its materials
// once between two draws. For such a tree the animator keeps the meshes in
// the walk's order and steps them without visiting the tree's objects, which
// a guard's weapon would otherwise read every tick. Any other tree is
// animated whole.
//
// The kept list lasts while the root is the same group and its shape stamp
// (SGGroup.h) stays: a child added, removed or read anywhere below the root
// moves it; while no group's stamp has moved at all (CSGGroup::
// GetAnyShapeStamp) the root is not read. A node's controller, a shape's
// mesh and fade flag and a mesh's bones come with the object when it is
// read or copied, that is with a child that joins the tree, so they are
// taken to stay while the stamp does.
//
// Counts the root it kept the list for (so that its address names it) and
// the meshes. Allocates nothing. Main thread only.

#include "foundation/RefObject.h"
#include "foundation/Types.h"

namespace vost {

class CPolyMesh;
class CSGGroup;
class CSGObject;

class CHeldMeshAnimator {
 public:
  /// The most meshes a still tree keeps; a tree with more is animated whole.
  static constexpr u32 kMaxMeshes = 6;

  CHeldMeshAnimator();
  ~CHeldMeshAnimator();
  CHeldMeshAnimator(const CHeldMeshAnimator&) = delete;
  CHeldMeshAnimator& operator=(const CHeldMeshAnimator&) = delete;

  /// Animates `root` (null: nothing) by `dt`, as root->Animate(dt) would.
  void Animate(CSGObject* root, float dt);
  /// Drops the kept list and the root.
  void Forget();

  /// Whether the last Animate stepped the kept meshes without the walk.
  bool IsStill() const { return m_bStill; }
  u32 GetMeshCount() const { return m_uMeshes; }

 private:
  /// Keeps `root`'s meshes when it is still; false (and nothing kept) when
  /// its Animate may do more than step them.
  bool Gather(CSGObject& root);
  bool GatherFrom(const CSGObject& object);
  /// The kept root's shape stamp is the one the list was kept at.
  bool StampHolds();

  TSmartPtr<CSGGroup> m_spRoot;
  u64 m_uStamp = 0;
  /// CSGGroup::GetAnyShapeStamp when the root's stamp was last seen equal
  /// to m_uStamp.
  u64 m_uAnyStamp = 0;
  bool m_bStill = false;
  u32 m_uMeshes = 0;
  TSmartPtr<CPolyMesh> m_aspMeshes[kMaxMeshes];
};

}  // namespace vost
