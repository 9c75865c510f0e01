#pragma once

// CSGNode: a group with a transform of its own ("SGNO"): CSGGroup's children
// and forwarding with CSGSpatial's transform block and controller. Its
// children's world transforms are composed below the node's own, and its
// local sphere is rebuilt from its shown children whenever one of them
// reports a change.
//
// Stored form: the whole group part (children included), then the spatial
// part of SGSpatial.h. Writing a node marks it dirty. Ownership as for both
// bases: counted children, a counted controller that copies do not get.
// Main thread only.

#include "foundation/RefObject.h"
#include "foundation/Types.h"
#include "scenegraph/Animation.h"
#include "scenegraph/SGGroup.h"
#include "scenegraph/SGSpatialBlock.h"

namespace vost {

class CSGNodeLayout;

class CSGNode : public CSGGroup {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  CSGNode() = default;

  bool Read(CChunkReader& reader) override;
  /// Also marks the node dirty, as if its transform had been changed.
  bool Write(CChunkWriter& writer) const override;
  TSmartPtr<CSGObject> CreateInstance() const override;
  /// The group's copy (children cloned), then the block by value; the
  /// controller is not copied.
  void CopyFrom(const CSGObject& source, bool deep) override;
  /// Ticks the controller, then the selected children.
  void Animate(float dt) override;
  /// Radius 0 while hidden; else the local sphere is rebuilt from the bounds
  /// of every shown child and returned through the local matrix.
  CBoundSphere GetBound() override;
  /// Updates a dirty node first; on the layer and not hidden, the group's
  /// cull (a node tests no frustum of its own). A hidden node keeps its
  /// visible bit.
  void Cull(CSGCamera* camera, CSGCullContext* context) override;
  void Render() override;
  const CSGSpatialBlock* GetSpatial() const override { return &m_Spatial; }
  CSGSpatialBlock* GetSpatial() override { return &m_Spatial; }
  const TSmartPtr<CAnimation>* GetAnimationRef() const override { return &m_spAnimation; }
  TSmartPtr<CAnimation>* GetAnimationRef() override { return &m_spAnimation; }
  /// Recomputes the node's world transform when dirty, forced or a visible
  /// billboard and then forces its children; rebuilds its bound when a child
  /// reports a change. A hidden node goes on only under an identity parent
  /// or when hidden objects are asked for. Below another node (flag
  /// kUpdateBelowNode) the world sphere is left stale for GetWorldSphere.
  u32 UpdateTransformFrom(CSGCamera* camera, const CBoundVolume& parent, u32 flags) override;

  /// The local sphere becomes the merge of each shown spatial child's local
  /// sphere carried through that child's local matrix.
  void RebuildBound();
  /// The world transform from `parent`'s world volume, facing `camera` for a
  /// facing billboard.
  void ComposeWorldFrom(CSGCamera* camera, const CBoundVolume& parent);

  CSGSpatialBlock m_Spatial;
  TSmartPtr<CAnimation> m_spAnimation;

 protected:
  /// UpdateTransformFrom, the children updated through `layout` (laid out
  /// for this node and current) or, when null, recursively.
  u32 UpdateTransformWith(CSGCamera* camera, const CBoundVolume& parent, u32 flags, CSGNodeLayout* layout);
};

}  // namespace vost
