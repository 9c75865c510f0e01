// Setting a character up from outside its definition: the loadout the
// player goes into a floor with, the outfit's model, and the animations a
// nest plays on the creatures it releases. Loadout slots come from the save,
// so a slot is only ever given when it names the right kind of definition.

#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "database/DBNode.h"
#include "database/DBURL.h"
#include "items/DBGameEquipmentDef.h"
#include "items/DBGameLoadout.h"
#include "items/PerkTable.h"
#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGSpatialBlock.h"
#include "services/GameServices.h"

namespace vost {

void CGameCharacter::EquipGear(const CDBNodePtr& node) {
  // Tested before anything is made from it: a slot may name any node.
  if (KindCast<CDBGameEquipmentDef>(node.Get())) GiveEquipment(node);
}

void CGameCharacter::ApplyLoadout(const CDBGameLoadout& loadout) {
  CDBManager* database = GetWorldDatabase();
  TArray<SEquipmentEffect> effects;
  CDBGameLoadout::CollectEffects(database, loadout, effects);
  if (IGameServices* app = GetServices()) app->GetModifierTable().ApplyPerks(this, effects, m_Modifiers);
  EquipGear(CDBGameEquipmentDef::FindHat(database, loadout.m_sHat));
  for (const String* weapon : {&loadout.m_sWeapon0, &loadout.m_sWeapon1, &loadout.m_sGrenade0, &loadout.m_sGrenade1}) {
    if (!weapon->IsEmpty()) GiveWeaponByName(*weapon);
  }
  EquipGear(CDBGameEquipmentDef::FindGadget(database, loadout.m_sGadget0));
  EquipGear(CDBGameEquipmentDef::FindGadget(database, loadout.m_sGadget1));
  EquipGear(CDBGameEquipmentDef::FindPerk(database, loadout.m_sPerk));
  if (!m_aWeapons.IsEmpty() && !(m_pPuppet && m_pPuppet->IsBusy()) && m_iCurrentWeapon != 0) SelectWeapon(0);
  ReadStats();
}

bool CGameCharacter::ApplyOutfitModel(const CDBNodePtr& node) {
  const CDBNodePtr definition = CDBNode::GetLinkByURL(node, CDBURL("def"), CDBNodePtr());
  if (definition.IsNull()) return false;
  TSmartPtr<CGamePuppet> puppet(new (std::nothrow) CGamePuppet());
  if (!puppet || !puppet->Build(definition, GetFactoryContext()) || !puppet->GetScene()) return false;

  const CSGSpatialBlock* spatial = GetSpatial();
  const Matrix43 kept = spatial ? spatial->m_World.m_Transform : kMatrix43Identity;
  SetDef(definition);
  m_pPuppet = puppet;
  m_pPuppet->SetSightOwner(this);
  CGamePuppet::NoteLifeWrite();
  SetSceneNode(m_pPuppet->GetScene());
  // A new node may stand where a released one stood: its block is found
  // again rather than compared by the node's address.
  FindSpatialBlock();
  m_pPuppet->SetTransform(kept);
  ReadStats();
  m_Motion.NoteSightPoint();
  // Taken again, they attach to the new model.
  for (const TSmartPtr<CGameEquipment>& equipment : m_aEquipment) {
    if (equipment) equipment->SetOwner(this);
  }
  for (const TSmartPtr<CGameWeapon>& weapon : m_aWeapons) {
    if (weapon) weapon->SetOwner(this);
  }
  SelectWeapon(0);
  return true;
}

void CGameCharacter::PlaySpawnedFromNest() {
  if (m_pPuppet) m_pPuppet->PlaySpawnedFromNest();
}

void CGameCharacter::PlaySpawnedSomething() {
  if (m_pPuppet) m_pPuppet->PlaySpawnedSomething();
}

}  // namespace vost
