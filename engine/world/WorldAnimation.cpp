/*
 * Gives an animation a place in the world and keeps its collision nodes on its moving parts. Setup
 * picks the animation and leaves the object inactive; applying the instance builds the nodes and
 * only then activates it. From there each update moves the nodes after the animated transforms,
 * until OnDestroy or the destructor destroys them.
 */
#include "world/WorldAnimation.h"

#include "database/DBURL.h"
#include "foundation/MapPolicies.h"
#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGSpatialBlock.h"
#include "world/PhysicsNode.h"
#include "world/World.h"

namespace vost {

VOST_DEFINE_RTTI(CWorldAnimation, "CWorldAnimation", CWorldObject);
VOST_DEFINE_CLASS_RECORD(CWorldAnimation, "WOAN", "animation");

namespace {

// A node whose owner is not a scene object counts as no trigger and is therefore kept.
bool IsTriggerNode(const CPhysicsNode* node) {
  const CSGObject* owner = KindCast<CSGObject>(CPhysicsNode::GetOwnerObject(node));
  if (!owner) return false;
  static const String kTrigger("trigger");
  return TCaseBlindCompare<String>::Equal(owner->GetString("type", String::GetEmpty()), kTrigger);
}

}  // namespace

CWorldAnimation::~CWorldAnimation() {
  // Nodes are normally gone with OnDestroy; an object destroyed without
  // leaving a world still must not leave them in the collision world.
  DestroyCollisionNodes();
  m_apCollisionNodes.Clear();
  m_spAnimation.Reset();
}

bool CWorldAnimation::InitFromDef() {
  if (!CWorldObject::InitFromDef()) return false;
  CSGAnimation* model = KindCast<CSGAnimation>(m_Def.GetResourceByURL(CDBURL("model")));
  if (model) {
    // Cloned so that this object poses its own copy, not the database's resource. If the clone is
    // no CSGAnimation, setup fails below; the definition itself is not tried then.
    TSmartPtr<CSGObject> clone = model->Clone();
    if (CSGAnimation* animation = KindCast<CSGAnimation>(clone.Get())) {
      m_spAnimation = animation;
      SetSceneNode(animation);
    }
  } else if (CSGAnimation* self = KindCast<CSGAnimation>(m_Def.Get())) {
    // Played in place: no scene node, so the world hangs nothing of it.
    m_spAnimation = self;
  }
  if (!m_spAnimation) return false;
  if (m_pWorld) m_pWorld->DetachObject(this);
  return true;
}

void CWorldAnimation::ApplyInstance(const CWorldLocator* instance) {
  CWorldObject::ApplyInstance(instance);
  if (m_pWorld && GetSceneNode()) {
    CPhysicsNode* chain = nullptr;
    m_pWorld->BuildCollisionNodes(GetSceneNode(), &chain, nullptr, false, 0);
    TakeCollisionNodes(chain);
  }
  if (m_pWorld) m_pWorld->AttachObject(this);
}

// Takes over the whole chain: each node ends up either in the array or destroyed.
void CWorldAnimation::TakeCollisionNodes(CPhysicsNode* chain) {
  while (CPhysicsNode* node = chain) {
    chain = node->m_pChain;
    // Off the chain first: Destroy and the moves would reach the rest too.
    node->m_pChain = nullptr;
    if (IsTriggerNode(node)) {
      node->Destroy();
      continue;
    }
    node->m_uFlags |= CPhysicsNode::kFlagStatic;
    // A node that could not be stored is destroyed here, since DestroyCollisionNodes reaches only
    // those in the array.
    if (!m_apCollisionNodes.Append(node)) node->Destroy();
  }
}

void CWorldAnimation::Update(float /*dt*/) {
  if (!m_spAnimation || !m_spAnimation->IsAnyPlaying() || m_apCollisionNodes.IsEmpty()) return;
  // Must come before the loop, which reads the world transforms this refreshes.
  m_spAnimation->UpdateTransform(nullptr, 0);
  for (CPhysicsNode* node : m_apCollisionNodes) {
    CSGObject* owner = KindCast<CSGObject>(CPhysicsNode::GetOwnerObject(node));
    const CSGSpatialBlock* spatial = owner ? static_cast<const CSGObject*>(owner)->GetSpatial() : nullptr;
    if (!spatial) continue;
    const Matrix43& world = spatial->m_World.m_Transform;
    // Row 3 of the override is the node's local translation; carried through the owner's transform
    // it gives the target position.
    const Vec3 offset = node->GetTransformOverride() ? node->GetTransformOverride()->rows[3] : Vec3{};
    const Vec3 d = world.TransformPoint(offset) - node->GetPosition();
    // Squared lengths are compared, so no root is needed: a step of (3, 4, 0) counts as 25. A step
    // exactly at the limit still uses MoveTo.
    if (d.x * d.x + d.y * d.y + d.z * d.z <= kMaxSweepDistanceSq) {
      node->MoveTo(world);
    } else {
      node->Reinsert(world);
    }
  }
}

void CWorldAnimation::OnDestroy() {
  m_spAnimation.Reset();
  DestroyCollisionNodes();
  SetSceneNode(nullptr);
}

void CWorldAnimation::DestroyCollisionNodes() {
  for (CPhysicsNode* node : m_apCollisionNodes) node->Destroy();
  // Emptied so that the destructor's call after OnDestroy finds no node to destroy twice.
  m_apCollisionNodes.RemoveAt(0, m_apCollisionNodes.GetCount());
}

}  // namespace vost
