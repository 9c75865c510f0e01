#include "scenegraph/SGNode.h"

#include "scenegraph/SGCamera.h"
#include "scenegraph/SGNodeLayout.h"
#include "scenegraph/SGSpatial.h"

#include <new>

namespace vost {

VOST_DEFINE_RTTI(CSGNode, "CSGNode", CSGGroup);
VOST_DEFINE_CLASS_RECORD(CSGNode, "SGNO", nullptr);

bool CSGNode::Read(CChunkReader& reader) {
  return CSGGroup::Read(reader) && CSGSpatial::ReadSpatialPart(reader, *this, m_Spatial, m_spAnimation);
}

bool CSGNode::Write(CChunkWriter& writer) const {
  // A written node is left as a read one would be: dirty, so that its next
  // update recomputes the world transform from the local matrix. Nodes are
  // never made const, so the cast only loosens the interface's promise.
  CSGSpatialBlock& block = const_cast<CSGSpatialBlock&>(m_Spatial);
  block.m_bDirty = 1;
  block.m_Local.m_bIdentity = false;
  return CSGGroup::Write(writer) && CSGSpatial::WriteSpatialPart(writer, m_Spatial, m_spAnimation);
}

TSmartPtr<CSGObject> CSGNode::CreateInstance() const { return TSmartPtr<CSGObject>(new (std::nothrow) CSGNode()); }

void CSGNode::CopyFrom(const CSGObject& source, bool deep) {
  CSGGroup::CopyFrom(source, deep);
  if (const CSGSpatialBlock* block = source.GetSpatial()) {
    m_Spatial = *block;
    // The copy's sphere is the one the source would work out.
    m_Spatial.GetWorldSphere();
  }
}

void CSGNode::Animate(float dt) {
  TickAnimation(m_spAnimation, dt);
  CSGGroup::Animate(dt);
}

CBoundSphere CSGNode::GetBound() {
  if (IsHidden()) return CBoundSphere();
  // A world sphere left for later comes from the local sphere about to be
  // replaced.
  m_Spatial.GetWorldSphere();
  CBoundSphere& local = m_Spatial.m_Local.m_Sphere;
  local.Reset();
  for (const TSmartPtr<CSGObject>& child : m_aChildren) {
    if (child && !child->IsHidden()) local.Merge(child->GetBound());
  }
  if (m_Spatial.m_Local.m_bIdentity) return local;
  return CBoundSphere(m_Spatial.m_Local.m_Transform.TransformPoint(local.m_vCentre), local.m_fRadius);
}

void CSGNode::RebuildBound() {
  CBoundSphere& local = m_Spatial.m_Local.m_Sphere;
  local.Reset();
  for (const TSmartPtr<CSGObject>& child : m_aChildren) {
    const CSGSpatialBlock* block = child ? child->GetSpatial() : nullptr;
    if (!block || child->IsHidden()) continue;
    const CBoundVolume& childLocal = block->m_Local;
    // An empty sphere adds nothing to the merge: a skeleton's bones have
    // none, and carrying their centres through the matrices was most of the
    // rebuild.
    if (childLocal.m_Sphere.IsEmpty()) continue;
    local.Merge(CBoundSphere(childLocal.m_Transform.TransformPoint(childLocal.m_Sphere.m_vCentre),
                             childLocal.m_Sphere.m_fRadius));
  }
}

void CSGNode::Cull(CSGCamera* camera, CSGCullContext* context) {
  if (m_Spatial.m_bDirty) UpdateTransformRoot(camera, kUpdateClearVisible);
  if (!IsOnLayer(context) || IsHidden()) return;
  CSGGroup::Cull(camera, context);
}

void CSGNode::Render() {
  if (m_Spatial.m_bDirty) UpdateTransformRoot(nullptr, 0);
  if (!IsHidden()) CSGGroup::Render();
}

void CSGNode::ComposeWorldFrom(CSGCamera* camera, const CBoundVolume& parent) {
  // Only a facing billboard looks at the camera.
  if (camera && m_Spatial.m_uiBillboard == CSGSpatialBlock::kBillboardFacing) {
    const SBillboardCamera eye = CSGCamera::GetBillboardCamera(camera);
    m_Spatial.ComposeWorld(parent, &eye);
  } else {
    m_Spatial.ComposeWorld(parent, nullptr);
  }
}

u32 CSGNode::UpdateTransformFrom(CSGCamera* camera, const CBoundVolume& parent, u32 flags) {
  return UpdateTransformWith(camera, parent, flags, nullptr);
}

u32 CSGNode::UpdateTransformWith(CSGCamera* camera, const CBoundVolume& parent, u32 flags, CSGNodeLayout* layout) {
  if (!(flags & kUpdateHidden) && IsHidden() && !parent.IsIdentity()) {
    if (flags & kUpdateClearVisible) m_uiFlags &= ~kFlagVisible;
    return 0;
  }
  const u32 own = (flags & kUpdateForce) | (CSGSpatial::IsFacing(*this, m_Spatial) ? 1 : 0);
  u32 childFlags = flags;
  const bool recompute = m_Spatial.m_bDirty || own;
  if (recompute) {
    ComposeWorldFrom(camera, parent);
    childFlags |= kUpdateForce;
  }
  childFlags |= kUpdateBelowNode;
  const u32 result = layout ? layout->UpdateTransforms(*this, camera, childFlags)
                            : CSGGroup::UpdateTransformFrom(camera, m_Spatial.m_World, childFlags);
  const bool rebuild = (result & 1) || own;
  if (rebuild) {
    if (layout) {
      layout->RebuildRootBound(*this);
    } else {
      RebuildBound();
    }
  }
  if (rebuild || recompute) {
    // Below another node (a skeleton's bones) nothing culls the world
    // sphere on the way down: it is worked out when asked.
    if (flags & kUpdateBelowNode) {
      m_Spatial.DeferWorldSphere();
    } else {
      m_Spatial.UpdateWorldSphere();
    }
  }
  return result | own;
}

}  // namespace vost
