/*
 * Steps a held item's meshes each tick without walking its tree, as long as the tree is known to
 * be still. Animate reuses the kept list while the root is the same and StampHolds agrees;
 * otherwise Gather rebuilds it through the recursive GatherFrom. When that refuses the tree, the
 * root animates itself and the next call tries to gather again.
 */
#include "items/HeldMeshAnimator.h"

#include "scenegraph/PolyMesh.h"
#include "scenegraph/SGGroup.h"
#include "scenegraph/SGNode.h"
#include "scenegraph/SGPolyShape.h"

namespace vost {

CHeldMeshAnimator::CHeldMeshAnimator() = default;
CHeldMeshAnimator::~CHeldMeshAnimator() = default;

void CHeldMeshAnimator::Animate(CSGObject* root, float dt) {
  if (!root) return;
  if (!m_bStill || root != m_spRoot.Get() || !StampHolds()) {
    if (!Gather(*root)) {
      root->Animate(dt);
      return;
    }
  }
  // A mesh shared by two shapes is listed twice and so stepped twice, as the walk would.
  for (u32 i = 0; i < m_uMeshes; ++i) m_aspMeshes[i]->Update(dt);
}

bool CHeldMeshAnimator::StampHolds() {
  // While no group's stamp moved the root's holds, and its line is left
  // unread.
  const u64 any = CSGGroup::GetAnyShapeStamp();
  if (any == m_uAnyStamp) return true;
  // The root is compared before the global stamp is stored; the other order would hide a change in
  // this tree from later calls.
  if (m_spRoot->GetShapeStamp() != m_uStamp) return false;
  m_uAnyStamp = any;
  return true;
}

void CHeldMeshAnimator::Forget() {
  m_spRoot.Reset();
  m_uStamp = 0;
  m_uAnyStamp = 0;
  m_bStill = false;
  for (u32 i = 0; i < m_uMeshes; ++i) m_aspMeshes[i].Reset();
  m_uMeshes = 0;
}

bool CHeldMeshAnimator::Gather(CSGObject& root) {
  Forget();
  CSGGroup* group = KindCast<CSGGroup>(&root);
  if (!group || !GatherFrom(root)) {
    // GatherFrom may have kept some meshes before it met the part that refuses, so they are
    // released here.
    Forget();
    return false;
  }
  m_spRoot = group;
  m_uStamp = group->GetShapeStamp();
  m_uAnyStamp = CSGGroup::GetAnyShapeStamp();
  m_bStill = true;
  return true;
}

bool CHeldMeshAnimator::GatherFrom(const CSGObject& object) {
  // Only the kinds whose Animate is known, not kinds built on them.
  const CRTTI* kind = object.GetRTTI();
  if (kind == &CSGPolyShape::ms_RTTI) {
    const CSGPolyShape& shape = static_cast<const CSGPolyShape&>(object);
    if (shape.m_spAnimation || (shape.m_uiFlags & CSGPolyShape::kFlagFade)) return false;
    CPolyMesh* mesh = shape.m_spMesh.Get();
    if (!mesh) return true;
    // The limit is tested before the write: a sixth mesh goes to index 5, a seventh refuses the
    // tree.
    if (mesh->m_aBones.GetCount() > 0 || m_uMeshes == kMaxMeshes) return false;
    m_aspMeshes[m_uMeshes++] = mesh;
    return true;
  }
  if (kind == &CSGNode::ms_RTTI) {
    if (static_cast<const CSGNode&>(object).m_spAnimation) return false;
  } else if (kind != &CSGGroup::ms_RTTI) {
    return false;
  }
  bool still = true;
  static_cast<const CSGGroup&>(object).ForEachSelected([&](CSGObject* child) { still = still && GatherFrom(*child); });
  return still;
}

}  // namespace vost
