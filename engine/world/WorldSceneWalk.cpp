#include "world/WorldSceneWalk.h"

#include "scenegraph/SGCuller.h"
#include "scenegraph/SGGroup.h"
#include "world/WorldObject.h"

#include <typeinfo>

namespace vost {

namespace {

/// CWorldObject::Animate (final) of an object without a scene node or
/// without "update_scene": nothing.
bool IsIdle(const CSGObject& child) {
  const CWorldObject* object = KindCast<CWorldObject>(&child);
  return object && (!object->GetSceneNode() || !(object->GetWorldFlags() & CWorldObject::kFlagUpdateScene));
}

/// A group whose Animate is CSGGroup's (its own step does nothing) over
/// every child: a plain group or a culler of any kind (where the world
/// hangs its objects; CSGCuller::Animate is final). The walk visits its
/// children itself.
bool IsPlainGroup(const CSGObject& object) {
  const bool plain = typeid(object) == typeid(CSGGroup) || KindCast<CSGCuller>(&object);
  return plain && static_cast<const CSGGroup&>(object).m_iActiveChild == -1;
}

}  // namespace

bool CWorldSceneWalk::Holds(const CSGGroup& root) {
  if (!m_bPlanned || m_pRoot != &root || m_uScene != CWorldObject::GetSceneStamp() ||
      m_uCount != root.m_aChildren.GetCount() || root.m_iActiveChild != -1) {
    return false;
  }
  // While no group's stamp moved, the root's line holding its own is left
  // unread.
  const u64 any = CSGGroup::GetAnyShapeStamp();
  if (any == m_uAnyShape) return true;
  if (root.GetShapeStamp() != m_uShape) return false;
  m_uAnyShape = any;
  return true;
}

bool CWorldSceneWalk::Add(CSGGroup& group, i32 at) {
  const u32 count = group.m_aChildren.GetCount();
  for (u32 i = 0; i < count; ++i) {
    CSGObject* child = group.m_aChildren[i].Get();
    if (!child || IsIdle(*child)) continue;
    // A change below a group reaches the root's stamp only through the
    // parent links.
    if (IsPlainGroup(*child) && child->GetParentGroup() == &group) {
      SGroup* entry = m_aGroups.AppendNew();
      if (!entry) return false;
      CSGGroup& inner = static_cast<CSGGroup&>(*child);
      entry->m_pGroup = &inner;
      entry->m_iParent = at;
      entry->m_uIndex = i;
      entry->m_uCount = inner.m_aChildren.GetCount();
      if (!Add(inner, static_cast<i32>(m_aGroups.GetCount() - 1))) return false;
      continue;
    }
    SStep* step = m_aSteps.AppendNew();
    if (!step) return false;
    step->m_pObject = child;
    step->m_iGroup = at;
    step->m_uIndex = i;
  }
  return true;
}

bool CWorldSceneWalk::Plan(CSGGroup& root) {
  if (Holds(root)) return true;
  m_bPlanned = false;
  m_aSteps.SetCount(0);
  m_aGroups.SetCount(0);
  if (!IsPlainGroup(root) || !Add(root, -1)) return false;
  m_pRoot = &root;
  m_uShape = root.GetShapeStamp();
  m_uAnyShape = CSGGroup::GetAnyShapeStamp();
  m_uScene = CWorldObject::GetSceneStamp();
  m_uCount = root.m_aChildren.GetCount();
  m_bPlanned = true;
  return true;
}

void CWorldSceneWalk::Animate(CSGGroup& root, float dt) {
  if (!Plan(root)) {
    root.Animate(dt);
    return;
  }
  const u32 rootCount = root.m_aChildren.GetCount();
  for (u32 s = 0; s < m_aSteps.GetCount(); ++s) {
    m_aSteps[s].m_pObject->Animate(dt);
    if (Holds(root)) continue;
    // The tick changed a group's children or an object's scene.
    const SStep step = m_aSteps[s];
    m_bPlanned = false;
    Finish(root, step, rootCount, dt);
    return;
  }
}

void CWorldSceneWalk::Finish(CSGGroup& root, const SStep& step, u32 rootCount, float dt) {
  i32 at = step.m_iGroup;
  u32 index = step.m_uIndex;
  for (;;) {
    CSGGroup& group = at < 0 ? root : *m_aGroups[static_cast<u32>(at)].m_pGroup;
    const u32 count = at < 0 ? rootCount : m_aGroups[static_cast<u32>(at)].m_uCount;
    for (u32 j = index + 1; j < count; ++j) {
      if (CSGObject* child = group.m_aChildren[j].Get()) child->Animate(dt);
    }
    if (at < 0) return;
    index = m_aGroups[static_cast<u32>(at)].m_uIndex;
    at = m_aGroups[static_cast<u32>(at)].m_iParent;
  }
}

}  // namespace vost
