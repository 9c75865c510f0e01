/*
 * Gives a world object its presence in the scene by passing scene-graph calls on to a separately
 * held scene node, and ties the object to its definition, id and world. Setup stores those three
 * before InitFromDef runs, so an override can already use them. Setting the scene node or the
 * update flag steps one counter shared by all objects, which the scene walk compares to learn
 * whether its stored list of objects to animate still holds.
 */
#include "world/WorldObject.h"

#include "database/DBFactory.h"
#include "database/DBNode.h"
#include "database/DBURL.h"
#include "database/ObjectRegistry.h"
#include "world/World.h"
#include "world/WorldAnimation.h"
#include "world/WorldLocator.h"

namespace vost {

VOST_DEFINE_RTTI(CWorldObject, "CWorldObject", CSGObject);
// A base only: never entered in a registry, so no definition makes one.
VOST_DEFINE_CLASS_RECORD(CWorldObject, "WOOB", "_objectbase");

u64 CWorldObject::s_uSceneStamp = 0;

CWorldObject::~CWorldObject() {
  m_Def.Reset();
  // Going through SetSceneNode steps the stamp even when there is no node, so a stored walk list
  // is not reused once this object is gone.
  SetSceneNode(nullptr);
  Unlink();
}

void CWorldObject::SetSceneNode(CSGObject* node) {
  ++s_uSceneStamp;
  m_spSceneNode = node;
}

// ---------------------------------------------------------------------------
// Forwarding to the scene node
// ---------------------------------------------------------------------------

void CWorldObject::Animate(float dt) {
  if (m_spSceneNode && (m_uiWorldFlags & kFlagUpdateScene)) m_spSceneNode->Animate(dt);
}

void CWorldObject::Cull(CSGCamera* camera, CSGCullContext* context) {
  if (m_spSceneNode && !IsHidden()) m_spSceneNode->Cull(camera, context);
}

void CWorldObject::Render() {
  if (m_spSceneNode && !IsHidden()) m_spSceneNode->Render();
}

const CSGSpatialBlock* CWorldObject::GetSpatial() const {
  // The cast to const picks the const overload of GetSpatial.
  return m_spSceneNode ? static_cast<const CSGObject*>(m_spSceneNode.Get())->GetSpatial() : nullptr;
}

CSGSpatialBlock* CWorldObject::GetSpatial() { return m_spSceneNode ? m_spSceneNode->GetSpatial() : nullptr; }

u32 CWorldObject::UpdateTransformFrom(CSGCamera* camera, const CBoundVolume& parent, u32 flags) {
  if (!m_spSceneNode || IsHidden()) return 0;
  return m_spSceneNode->UpdateTransformFrom(camera, parent, flags);
}

// ---------------------------------------------------------------------------
// The world's operations
// ---------------------------------------------------------------------------

bool CWorldObject::InitFromDef() {
  CDBURL url("update_scene");
  if (CDBNode::GetBoolByURL(m_Def, url, false)) {
    // The stamp has to step with the flag: a walk list made while the flag was off left this
    // object out and would go on skipping it.
    ++s_uSceneStamp;
    m_uiWorldFlags |= kFlagUpdateScene;
  }
  return true;
}

void CWorldObject::OnDestroy() { SetSceneNode(nullptr); }

void CWorldObject::ApplyInstance(const CWorldLocator* instance) {
  if (instance && !instance->GetName().IsEmpty()) SetNameFromCString(instance->GetName().GetCStr());
}

bool CWorldObject::Setup(const CDBNodePtr& def, u32 id, CWorld* world) {
  m_Def = def;
  m_uiId = id;
  m_pWorld = world;
  return InitFromDef();
}

bool CWorldObject::IsActive() const { return m_pWorld && m_pWorld->IsActiveObject(this); }

CDBNodePtr CWorldObject::FindDefNode(const char* url) const {
  if (!m_Def || !url) return CDBNodePtr();
  return m_Def.Resolve(CDBURL(url));
}

// ---------------------------------------------------------------------------
// The kind registry
// ---------------------------------------------------------------------------

void RegisterWorldObjects(CDBManager* database) {
  if (!database) return;
  if (CObjectRegistry* registry = CDBFactory::GetRegistry(*database, "worldobject")) {
    registry->Insert(&CWorldAnimation::ms_ClassRecord);
  }
}

}  // namespace vost
