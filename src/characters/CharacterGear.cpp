// The carried weapons, equipment and items: giving them from definitions,
// removing them by index, the current weapon, selection, ammunition and
// reloads.

#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "database/DBNode.h"
#include "draw2d/PlateTile.h"
#include "files/LocString.h"
#include "gameworld/GameWorld.h"
#include "items/DBGameWeaponDef.h"
#include "world/WorldLocator.h"

namespace vost {

namespace {

constexpr Color4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};

/// Erases entry `index` and removes its object from the world; nothing for
/// a bad index.
template <typename T>
void EraseAndRemove(CWorld* world, TArray<TSmartPtr<T>>& list, i32 index) {
  if (index < 0 || static_cast<u32>(index) >= list.GetCount()) return;
  TSmartPtr<CWorldObject> object(list[static_cast<u32>(index)].Get());
  list.RemoveAt(static_cast<u32>(index));
  if (object && world) world->Remove(object);
}

}  // namespace

TSmartPtr<CWorldObject> CGameCharacter::Spawn(const CDBNodePtr& definition) {
  if (!m_pWorld || definition.IsNull()) return TSmartPtr<CWorldObject>();
  const TSmartPtr<CWorldLocator> spot(new (std::nothrow) CWorldLocator());
  if (!spot) return TSmartPtr<CWorldObject>();
  CDBNodePtr def(definition);
  return TSmartPtr<CWorldObject>(m_pWorld->CreateObject(def, spot.Get(), CWorld::kNewId, 0));
}

void CGameCharacter::GiveWeapon(const CDBNodePtr& definition, bool skipIfCarried) {
  if (skipIfCarried && HasWeaponWithDef(definition)) return;
  TSmartPtr<CWorldObject> object = Spawn(definition);
  if (!object) return;
  CGameWeapon* weapon = KindCast<CGameWeapon>(object.Get());
  if (!weapon) {
    m_pWorld->Remove(object);
    return;
  }
  AddWeapon(weapon);
  if (!m_pFloatingMessages) return;
  if (CPlateTile* icon = KindCast<CPlateTile>(weapon->m_pHudIcon)) {
    ShowFloatingMessage(StringW(), kWhite, false, icon, nullptr, 4.0f, 2.0f);
  }
  const CDBGameWeaponDef* def = weapon->GetWeaponDef();
  ShowFloatingMessage(def ? def->GetDisplayName() : StringW(), kWhite, true, nullptr, nullptr, 1.0f, 2.0f);
}

void CGameCharacter::GiveEquipment(const CDBNodePtr& definition) {
  TSmartPtr<CWorldObject> object = Spawn(definition);
  if (!object) return;
  if (!KindCast<CGameEquipment>(object.Get())) {
    m_pWorld->Remove(object);
    return;
  }
  AddEquipment(object.Get());
}

void CGameCharacter::GiveItem(const CDBNodePtr& definition, bool dropOnDeath) {
  TSmartPtr<CWorldObject> object = Spawn(definition);
  if (!object) return;
  CGameItem* item = KindCast<CGameItem>(object.Get());
  if (!item) {
    m_pWorld->Remove(object);
    return;
  }
  item->SetDropOnDeath(dropOnDeath);
  PickUp(item);
}

void CGameCharacter::RemoveWeaponAt(i32 index) { EraseAndRemove(m_pWorld, m_aWeapons, index); }

void CGameCharacter::RemoveEquipmentAt(i32 index) { EraseAndRemove(m_pWorld, m_aEquipment, index); }

void CGameCharacter::RemoveItemAt(i32 index) { EraseAndRemove(m_pWorld, m_aItems, index); }

CGameWeapon* CGameCharacter::GetCurrentWeapon() const {
  if (m_iCurrentWeapon < 0 || static_cast<u32>(m_iCurrentWeapon) >= m_aWeapons.GetCount()) return nullptr;
  return m_aWeapons[static_cast<u32>(m_iCurrentWeapon)].Get();
}

CDBGameWeaponDef* CGameCharacter::GetCurrentWeaponDef() const {
  const CGameWeapon* weapon = GetCurrentWeapon();
  return weapon ? weapon->GetWeaponDef() : nullptr;
}

bool CGameCharacter::CanSelectWeapon(i32 index) {
  if (static_cast<u32>(index) >= m_aWeapons.GetCount()) return false;
  if (m_pPuppet && m_pPuppet->IsDying()) return false;
  if (index == m_iCurrentWeapon) return true;
  return SelectWeapon(index);
}

bool CGameCharacter::AddAmmo(float factor) {
  i32 gained = 0;
  for (const TSmartPtr<CGameWeapon>& weapon : m_aWeapons) {
    if (weapon) gained += weapon->AddAmmo(false, factor);
  }
  return gained > 0;
}

void CGameCharacter::StartReload() {
  CGameWeapon* weapon = GetCurrentWeapon();
  if (!weapon || !weapon->GetWeaponDef() || !m_pPuppet) return;
  if (m_pPuppet->IsDying() || m_pPuppet->IsBusy()) return;
  const i32 left = weapon->GetAmmo();
  const i32 magazine = weapon->GetMagazineAmmo();
  if (magazine >= left || magazine >= weapon->GetWeaponDef()->m_iMagazine) return;
  weapon->Reload();
  m_pPuppet->StopActions();
  m_pPuppet->StartReload(weapon->GetReloadTime());
}

bool CGameCharacter::IsReloading() const { return m_pPuppet && m_pPuppet->IsReloading(); }

}  // namespace vost
