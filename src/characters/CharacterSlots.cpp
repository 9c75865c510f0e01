// Weapon slots and gear: selecting and swapping weapons, replacing a slot
// from a loadout, taking objects into the carried lists and out of them,
// the questions by definition, and dropping or discarding carried things.
// Definitions are compared by node identity.

#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "gameworld/GameWorld.h"
#include "items/DBGameWeaponDef.h"
#include "scenegraph/SGSpatialBlock.h"
#include "world/WorldLocator.h"

#include <cstring>

namespace vost {

namespace {

/// The puppet's weapon kind for an "anim_class" text (exact case); -1 for
/// any other text.
i32 WeaponKindOf(const String& animClass) {
  // The position in this table is the kind itself, so "heavy" yields 2. Reordering entries changes
  // what the puppet is told, and the loop bound of 7 must match the number of entries.
  static const char* const kClasses[] = {"gun", "rifle", "heavy", "grenade", "melee", "melee_alt", "melee_charge"};
  for (i32 kind = 0; kind < 7; ++kind) {
    if (std::strcmp(animClass.GetCStr(), kClasses[kind]) == 0) return kind;
  }
  return -1;
}

// A null object never matches, but an object without a definition does match a null `definition`.
bool HasDef(const CWorldObject* object, const CDBNodePtr& definition) {
  return object && object->GetDef().Get() == definition.Get();
}

// Only the direct parent is compared, so a definition nested deeper under the group does not
// count.
bool InGroup(const CWorldObject* object, const CDBNodePtr& group) {
  return object && object->GetDef().IsValid() && object->GetDef().GetParent().Get() == group.Get();
}

template <typename T>
bool EraseFirst(TArray<TSmartPtr<T>>& list, const CWorldObject* object) {
  for (u32 i = 0; i < list.GetCount(); ++i) {
    if (list[i].Get() != object) continue;
    list.RemoveAt(i);
    return true;
  }
  return false;
}

/// The object back in the world at `position`, shown, ownerless, active.
void PutDown(CWorld* world, CGameItem* item, const Vec3& position) {
  if (CSGSpatialBlock* spatial = item->GetSpatial()) {
    // The whole local transform is copied and only its translation replaced, so the object keeps
    // its rotation and scale.
    Matrix43 transform = spatial->m_Local.m_Transform;
    transform.Translation() = position;
    spatial->SetLocalTransform(transform);
  }
  item->SetHidden(false);
  item->UpdateTransform(nullptr, CSGObject::kUpdateForce);
  // The owner must be cleared: AddWeapon ignores a weapon whose owner is already this character,
  // so a dropped one could not be taken again.
  item->SetOwner(nullptr);
  if (world) world->AttachObject(item);
}

}  // namespace

bool CGameCharacter::SelectWeapon(i32 index) {
  // A negative index wraps to a huge unsigned value, so this one comparison rejects it as well.
  if (static_cast<u32>(index) >= m_aWeapons.GetCount()) return false;
  if (CGameWeapon* previous = GetCurrentWeapon()) previous->SetActive(false);
  m_iCurrentWeapon = index;
  CGameWeapon* weapon = m_aWeapons[static_cast<u32>(index)].Get();
  // An empty slot is a valid choice: the index has moved and the call succeeds, but the puppet
  // keeps its previous weapon kind.
  if (!weapon) return true;
  const CDBGameWeaponDef* def = weapon->GetWeaponDef();
  const i32 kind = def ? WeaponKindOf(def->m_sAnimClass) : -1;
  // A kind of 0 or more implies that `def` is set, which the dereference relies on. A weight
  // factor of 0.25 passes 0.75.
  if (kind >= 0 && m_pPuppet) m_pPuppet->SetWeaponKind(kind, 1.0f - def->m_fWeightFactor);
  weapon->SetActive(true);
  if (m_pPuppet) m_pPuppet->StartReload(weapon->GetReloadTime() > 0.0f ? weapon->GetReloadTime() : 0.0f);
  return true;
}

void CGameCharacter::SwapWeapon() {
  // Toggles between the first two slots: 0 gives 1, 1 gives 0. With a single weapon in slot 0,
  // next is 1, which the range check turns down.
  const i32 next = (m_iCurrentWeapon + 1) % 2;
  if (static_cast<u32>(next) >= m_aWeapons.GetCount() || next == m_iCurrentWeapon) return;
  if (m_pPuppet && m_pPuppet->IsDying()) return;
  SelectWeapon(next);
}

void CGameCharacter::EquipWeaponWithDef(const CDBNodePtr& definition, bool give) {
  if (!HasWeaponWithDef(definition)) {
    if (!give) return;
    GiveWeapon(definition, true);
  }
  // Searches again even after giving, since the new weapon's slot is not known here. If nothing
  // matches, the selection stays as it was.
  for (u32 i = 0; i < m_aWeapons.GetCount(); ++i) {
    if (HasDef(m_aWeapons[i].Get(), definition)) {
      SelectWeapon(static_cast<i32>(i));
      return;
    }
  }
}

void CGameCharacter::GiveWeaponByName(const String& name) {
  if (CDBGameWeaponDef* def = CDBGameWeaponDef::Find(GetWorldDatabase(), name)) GiveWeapon(CDBNodePtr(def), true);
}

// `n` counts from zero among the weapons of `group` only. With slots holding group, other, group,
// n = 1 finds slot 2. Without such a weapon the definition is simply given, and selected if asked.
void CGameCharacter::ReplaceWeapon(const CDBNodePtr& definition, const CDBNodePtr& group, i32 n, bool select) {
  i32 found = -1;
  for (u32 i = 0, rank = 0; i < m_aWeapons.GetCount(); ++i) {
    if (!InGroup(m_aWeapons[i].Get(), group)) continue;
    if (static_cast<i32>(rank++) == n) {
      found = static_cast<i32>(i);
      break;
    }
  }
  if (found < 0) {
    if (select) {
      EquipWeaponWithDef(definition, true);
    } else {
      GiveWeapon(definition, true);
    }
    return;
  }
  const u32 slot = static_cast<u32>(found);
  // Holds the old weapon while its slot is overwritten or removed, so that it can still be passed
  // to the world at the end.
  TSmartPtr<CWorldObject> old(m_aWeapons[slot].Get());
  TSmartPtr<CWorldObject> made = Spawn(definition);
  if (CGameWeapon* weapon = KindCast<CGameWeapon>(made.Get())) {
    // The slot is filled before AddWeapon runs, which then takes ownership, finds the weapon
    // listed and does not append it a second time.
    m_aWeapons[slot] = weapon;
    AddWeapon(weapon);
    if (select || found == m_iCurrentWeapon) SelectWeapon(found);
  } else {
    // A spawned object that is no weapon is removed again, and the slot goes with it, so later
    // weapons move down by one.
    if (made && m_pWorld) m_pWorld->Remove(made);
    m_aWeapons.RemoveAt(slot);
  }
  if (old && m_pWorld) m_pWorld->Remove(old);
}

// The counterpart of PutDown. It dereferences `object` unchecked, so callers rule out null first.
void CGameCharacter::TakeCarried(CGameItem* object) {
  object->SetOwner(this);
  object->SetHidden(true);
  if (m_pWorld) m_pWorld->DetachObject(object);
}

void CGameCharacter::AddWeapon(CGameWeapon* weapon) {
  // Being the owner already counts as carrying the weapon, so a repeated call changes nothing.
  if (!weapon || weapon->GetOwner() == this) return;
  TakeCarried(weapon);
  for (const TSmartPtr<CGameWeapon>& carried : m_aWeapons) {
    if (carried.Get() == weapon) return;
  }
  m_aWeapons.Append(TSmartPtr<CGameWeapon>(weapon));
}

bool CGameCharacter::AddEquipment(CWorldObject* object) {
  CGameEquipment* equipment = KindCast<CGameEquipment>(object);
  if (!equipment) return false;
  TakeCarried(equipment);
  m_aEquipment.Append(TSmartPtr<CGameEquipment>(equipment));
  // Equipment that was carried as a plain item moves over instead of standing in both lists.
  // Appending first keeps a reference to it throughout.
  EraseFirst(m_aItems, equipment);
  return true;
}

// Only the list entries go: owner, hidden state and world are left untouched, unlike in the drop
// methods. One object may stand in several lists, so each fitting list is tried.
void CGameCharacter::RemoveCarried(const CWorldObject* object) {
  if (!object) return;
  EraseFirst(m_aItems, object);
  if (KindCast<CGameEquipment>(object)) EraseFirst(m_aEquipment, object);
  if (KindCast<CGameWeapon>(object)) EraseFirst(m_aWeapons, object);
}

// `n` is a zero-based rank within the group, as in ReplaceWeapon; too high a rank removes nothing.
void CGameCharacter::RemoveEquipmentOfGroup(const CDBNodePtr& group, i32 n) {
  for (u32 i = 0, rank = 0; i < m_aEquipment.GetCount(); ++i) {
    if (!InGroup(m_aEquipment[i].Get(), group)) continue;
    if (static_cast<i32>(rank++) == n) {
      RemoveEquipmentAt(static_cast<i32>(i));
      return;
    }
  }
}

bool CGameCharacter::HasWeaponWithDef(const CDBNodePtr& definition) const {
  for (const TSmartPtr<CGameWeapon>& weapon : m_aWeapons) {
    if (HasDef(weapon.Get(), definition)) return true;
  }
  return false;
}

bool CGameCharacter::HasItemWithDef(const CDBNodePtr& definition) const { return CountItemsWithDef(definition) > 0; }

u32 CGameCharacter::CountItemsWithDef(const CDBNodePtr& definition) const {
  u32 count = 0;
  for (const TSmartPtr<CGameItem>& item : m_aItems) {
    if (HasDef(item.Get(), definition)) ++count;
  }
  return count;
}

// The character's own definition counts too, before anything carried is looked at.
bool CGameCharacter::HasAnyWithDef(const CDBNodePtr& definition) const {
  if (m_Def.Get() == definition.Get()) return true;
  if (HasWeaponWithDef(definition) || HasItemWithDef(definition)) return true;
  for (const TSmartPtr<CGameEquipment>& equipment : m_aEquipment) {
    if (HasDef(equipment.Get(), definition)) return true;
  }
  return false;
}

void CGameCharacter::DropItemAt(i32 index) {
  if (index < 0 || static_cast<u32>(index) >= m_aItems.GetCount()) return;
  // This copy keeps the item alive once its list entry is gone. An empty entry is removed with
  // nothing put down.
  const TSmartPtr<CGameItem> item(m_aItems[static_cast<u32>(index)]);
  m_aItems.RemoveAt(static_cast<u32>(index));
  if (item) PutDown(m_pWorld, item.Get(), GetPosition());
}

void CGameCharacter::DropWeaponAt(i32 index, const Vec3& position) {
  if (index < 0 || static_cast<u32>(index) >= m_aWeapons.GetCount()) return;
  const TSmartPtr<CGameWeapon> weapon(m_aWeapons[static_cast<u32>(index)]);
  m_aWeapons.RemoveAt(static_cast<u32>(index));
  if (weapon) PutDown(m_pWorld, weapon.Get(), position);
}

void CGameCharacter::DropItemsWithDef(const CDBNodePtr& definition, bool firstOnly) {
  // The index advances only past items that stay, because a removal brings the next one to the
  // same place. Dropping X from X, X, Y handles index 0 twice, then steps over Y.
  for (u32 i = 0; i < m_aItems.GetCount();) {
    if (!HasDef(m_aItems[i].Get(), definition)) {
      ++i;
      continue;
    }
    DropItemAt(static_cast<i32>(i));
    if (firstOnly) return;
  }
}

void CGameCharacter::DiscardGear(const CDBNodePtr& definition, bool firstOnly) {
  for (u32 i = 0; i < m_aItems.GetCount();) {
    if (!HasDef(m_aItems[i].Get(), definition)) {
      ++i;
      continue;
    }
    // The loop relies on this call shortening the list, as the index does not advance after it.
    RemoveItemAt(static_cast<i32>(i));
    if (firstOnly) return;
  }
}

}  // namespace vost
