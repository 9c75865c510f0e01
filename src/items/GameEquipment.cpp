/*
 * Keeps the mesh of a carried item in step with the object it hangs from in its owner's puppet
 * scene. InitFromDef has to succeed before SetOwner, since the attachment's name comes from the
 * equipment definition. SetOwner then stores the attachment, FollowOwner copies its world
 * transform on each call, and TickHeld and CullHeld animate and cull the mesh only while there is
 * an owner.
 */
#include "items/GameEquipment.h"

#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "database/DBFactory.h"
#include "database/ObjectRegistry.h"
#include "effects/DBGameFX.h"
#include "items/DBGameEquipmentDef.h"
#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGSpatialBlock.h"
#include "scenegraph/SGUtil.h"

namespace vost {

VOST_DEFINE_RTTI(CGameEquipment, "CGameEquipment", CGameItem);
// Stored in reading order: the bytes 67 6D 45 51.
VOST_DEFINE_CLASS_RECORD(CGameEquipment, "gmEQ", "game_equip");

CWorldObject* SHeldGearWalk::s_pOwner = nullptr;

CGameEquipment::~CGameEquipment() = default;

void CGameEquipment::Register(CDBManager& database) {
  if (CObjectRegistry* registry = CDBFactory::GetRegistry(database, "worldobject")) {
    registry->Insert(&ms_ClassRecord);
  }
}

bool CGameEquipment::InitFromDef() {
  if (!CGameItem::InitFromDef()) return false;
  m_pEquipmentDef = KindCast<CDBGameEquipmentDef>(m_Def.Get());
  return m_pEquipmentDef != nullptr;
}

void CGameEquipment::TickHeld(float dt) {
  if (!GetTickOwner()) return;
  CGameItem::TickHeld(dt);
  m_HeldMesh.Animate(GetSceneNode(), dt);
}

void CGameEquipment::FollowOwner() {
  CSGSpatialBlock* spatial = GetSpatial();
  if (!GetOwner() || !spatial || !m_spAttachment) return;
  const CSGSpatialBlock* attachment = static_cast<const CSGObject*>(m_spAttachment.Get())->GetSpatial();
  if (!attachment) return;
  // The forced update below is given no parent, so what is written as the local transform also
  // becomes the mesh's world transform.
  spatial->SetLocalTransform(attachment->m_World.m_Transform);
  // Its world place now, not at the next cull: the next shot leaves from it,
  // drawn or not. A carried item is hidden from the world's own walk.
  if (CSGObject* mesh = GetSceneNode()) mesh->UpdateTransform(nullptr, CSGObject::kUpdateForce);
}

void CGameEquipment::CullHeld(CSGCamera* camera, CSGCullContext* context) {
  CSGObject* mesh = GetSceneNode();
  if (GetOwner() && mesh) mesh->Cull(camera, context);
}

void CGameEquipment::SetOwner(CWorldObject* owner) {
  CGameItem::SetOwner(owner);
  m_pHolder = GetOwner();
  // Cleared ahead of the checks below, so a drop, an owner that is no character or one without a
  // puppet leaves no attachment from an earlier owner's scene.
  m_spAttachment.Reset();
  m_HeldMesh.Forget();
  const CGameCharacter* character = KindCast<CGameCharacter>(owner);
  if (!character || !character->GetPuppet() || !m_pEquipmentDef) return;
  CSGAnimation* scene = character->GetPuppet()->GetScene();
  m_spAttachment = SG::FindByName(scene, m_pEquipmentDef->m_sMeshAttach.GetCStr());
}

}  // namespace vost
