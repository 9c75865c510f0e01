// The character's gear: the carried lists and the current weapon, the
// slots, the loadout and starting gear, pickups and interaction, the item
// magnet and loot, and the held gear's tick. Loadout slots come from the
// save, so a slot is only ever given when it names the right kind of
// definition.

#include "characters/CharacterGear.h"

#include "app/DBLookup.h"
#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "database/DBNode.h"
#include "database/DBURL.h"
#include "draw2d/PlateTile.h"
#include "draw2d/UIAtlas.h"
#include "files/LocString.h"
#include "floors/FloorDifficulty.h"
#include "floors/StageStats.h"
#include "foundation/Assert.h"
#include "foundation/Random.h"
#include "gameworld/GameCollisionWorld.h"
#include "gameworld/GameWorld.h"
#include "items/DBGameEquipmentDef.h"
#include "items/DBGameLoadout.h"
#include "items/DBGameWeaponDef.h"
#include "items/Inventory.h"
#include "items/PerkTable.h"
#include "notices/PlayNotices.h"
#include "objects/GameObject.h"
#include "platform/Platform.h"
#include "progress/Profile.h"
#include "progress/ProfileNodes.h"
#include "scenegraph/SGSpatialBlock.h"
#include "services/GameServices.h"
#include "sound/SoundManager.h"
#include "world/PhysicsNode.h"
#include "world/WorldLocator.h"

#include <algorithm>
#include <cstring>

namespace vost {

namespace {

constexpr Color4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
/// Popup icon kinds.
constexpr i32 kIconCurrency = 0;
constexpr i32 kIconUpgrade = 2;
constexpr i32 kUpgradeBurst = 10;
/// The magnet reaches this far and launches items at up to kMagnetSpeed.
constexpr float kMagnetRadius = 3.0f;
constexpr float kMagnetSpeed = 15.0f;
constexpr u32 kMaxMagnetItems = 32;

// The sign is tested before the cast, so a current weapon of -1 counts as out of range instead of
// turning into a huge index.
template <typename T>
bool InRange(const TArray<TSmartPtr<T>>& list, i32 index) {
  return index >= 0 && static_cast<u32>(index) < list.GetCount();
}

/// Erases entry `index` and removes its object from the world.
template <typename T>
void EraseAndRemove(CWorld* world, TArray<TSmartPtr<T>>& list, i32 index) {
  VOST_ASSERT(InRange(list, index));
  if (!InRange(list, index)) return;
  // Holds the object across RemoveAt, since the list entry may be the last reference and the world
  // still needs the object for Remove.
  TSmartPtr<CWorldObject> object(list[static_cast<u32>(index)].Get());
  list.RemoveAt(static_cast<u32>(index));
  if (object && world) world->Remove(object);
}

/// The puppet's weapon kind for an "anim_class" text (exact case); -1 for
/// any other text.
i32 WeaponKindOf(const String& animClass) {
  // The position in this list is the kind handed to the puppet: "gun" is 0, "heavy" 2,
  // "melee_charge" 6. Reordering the entries changes what the puppet is told.
  static const char* const kClasses[] = {"gun", "rifle", "heavy", "grenade", "melee", "melee_alt", "melee_charge"};
  for (i32 kind = 0; kind < 7; ++kind) {
    if (std::strcmp(animClass.GetCStr(), kClasses[kind]) == 0) return kind;
  }
  return -1;
}

// Definitions are compared by node identity, so two nodes with equal contents do not match.
bool HasDef(const CWorldObject* object, const CDBNodePtr& definition) {
  return object && object->GetDef().Get() == definition.Get();
}

bool InGroup(const CWorldObject* object, const CDBNodePtr& group) {
  return object && object->GetDef().IsValid() && object->GetDef().GetParent().Get() == group.Get();
}

// Takes out the first match only and leaves the object's owner, visibility and place in the world
// as they are.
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
    // Only the translation is replaced, so the item keeps the rotation it had when it was taken.
    Matrix43 transform = spatial->m_Local.m_Transform;
    transform.Translation() = position;
    spatial->SetLocalTransform(transform);
  }
  item->SetHidden(false);
  // The new place is worked out while the item is still detached, so it enters the world at the
  // right position. Together with the owner and visibility calls this undoes TakeCarried; the
  // caller must hold a reference, as the item has already left its list.
  item->UpdateTransform(nullptr, CSGObject::kUpdateForce);
  item->SetOwner(nullptr);
  if (world) world->AttachObject(item);
}

StringW Widen(const char* text) {
  StringW wide;
  wide.AssignWideFromUtf8(text);
  return wide;
}

/// "+" and the amount in decimal.
StringW PlusAmount(i32 amount) {
  String text;
  text.Format("+%d", amount);
  return Widen(text.GetCStr());
}

/// The item's "display" text as it reads now.
StringW DisplayTextOf(const CWorldObject* object) {
  const CDBNodePtr def = object->GetDef();
  return CLocString(def.IsValid() ? def->GetString("display", "something") : String("something")).ToString();
}

i32 ProfileStat(i32 CDB_profile_stats::*member) {
  const TSmartPtr<CDB_profile_stats> stats = GetProfileStatistics(GetActiveProfile().Get());
  return stats ? stats.Get()->*member : 0;
}

void PlaySample(IGameServices* app, const CDBNodePtr& sample, const Vec3& position) {
  CSoundManager* sound = app ? app->GetSoundManager() : nullptr;
  if (sound && sample.IsValid()) sound->PlayAt(sample, &position, 1.0f, 1.0f, 1.0f);
}

// Both weapons must exist, so a character with a single weapon never counts as fully upgraded.
bool IsFullyUpgraded(const CGameWeapon* current, const CGameWeapon* other) {
  return current && other && current->GetUpgradeLevel() >= 1.0f && other->GetUpgradeLevel() >= 1.0f;
}

const String& Text(const CDBNodePtr& def, const char* name) {
  // Static because the function returns a reference, which may be to this fallback and must
  // outlive the call.
  static const String kEmpty;
  return CDBNode::GetStringByURL(def, CDBURL(name), kEmpty);
}

/// The child of `parent` named `name`; none for an empty name.
CDBNodePtr Child(const CDBNodePtr& parent, const String& name) {
  if (parent.IsNull() || name.IsEmpty()) return CDBNodePtr();
  return parent.Resolve(CDBURL(name.GetCStr()));
}

CDBNodePtr Link(const CDBNodePtr& holder, const char* name) {
  if (holder.IsNull()) return CDBNodePtr();
  return CDBNode::GetLinkByURL(holder, CDBURL(name), CDBNodePtr());
}

}  // namespace

// --- Carried objects ---------------------------------------------------------------

TSmartPtr<CWorldObject> CCharacterGear::Spawn(const CDBNodePtr& definition) {
  // The new object is already in the world when this returns. A caller that finds it to be of the
  // wrong kind therefore has to remove it again, as the Give methods do. A null result stands for
  // no world, no definition or a failed creation.
  CWorld* world = m_Owner.GetWorld();
  if (!world || definition.IsNull()) return TSmartPtr<CWorldObject>();
  const TSmartPtr<CWorldLocator> spot(new (std::nothrow) CWorldLocator());
  if (!spot) return TSmartPtr<CWorldObject>();
  CDBNodePtr def(definition);
  return TSmartPtr<CWorldObject>(world->CreateObject(def, spot.Get(), CWorld::kNewId, 0));
}

// With skipIfCarried off a second copy of the same definition is made, which GiveStartingGear
// relies on when both of its weapons name the same one.
void CCharacterGear::GiveWeapon(const CDBNodePtr& definition, bool skipIfCarried) {
  if (skipIfCarried && HasWeaponWithDef(definition)) return;
  TSmartPtr<CWorldObject> object = Spawn(definition);
  if (!object) return;
  CGameWeapon* weapon = KindCast<CGameWeapon>(object.Get());
  if (!weapon) {
    m_Owner.GetWorld()->Remove(object);
    return;
  }
  AddWeapon(weapon);
  // The weapon is carried by now; from here on there is only the notice, first the large icon if
  // there is one, then the name.
  if (!m_Owner.m_pFloatingMessages) return;
  if (CPlateTile* icon = KindCast<CPlateTile>(weapon->m_pHudIcon)) {
    m_Owner.ShowFloatingMessage(StringW(), kWhite, false, icon, nullptr, 4.0f, 2.0f);
  }
  const CDBGameWeaponDef* def = weapon->GetWeaponDef();
  m_Owner.ShowFloatingMessage(def ? def->GetDisplayName() : StringW(), kWhite, true, nullptr, nullptr, 1.0f, 2.0f);
}

void CCharacterGear::GiveEquipment(const CDBNodePtr& definition) {
  TSmartPtr<CWorldObject> object = Spawn(definition);
  if (!object) return;
  if (!KindCast<CGameEquipment>(object.Get())) {
    m_Owner.GetWorld()->Remove(object);
    return;
  }
  AddEquipment(object.Get());
}

void CCharacterGear::GiveItem(const CDBNodePtr& definition, bool dropOnDeath) {
  TSmartPtr<CWorldObject> object = Spawn(definition);
  if (!object) return;
  CGameItem* item = KindCast<CGameItem>(object.Get());
  if (!item) {
    m_Owner.GetWorld()->Remove(object);
    return;
  }
  // Set before PickUp, which reads the flag: a marked consumable is carried for a later drop, an
  // unmarked one is used up on the spot.
  item->SetDropOnDeath(dropOnDeath);
  PickUp(item);
}

void CCharacterGear::RemoveWeaponAt(i32 index) { EraseAndRemove(m_Owner.GetWorld(), m_aWeapons, index); }

void CCharacterGear::RemoveEquipmentAt(i32 index) { EraseAndRemove(m_Owner.GetWorld(), m_aEquipment, index); }

void CCharacterGear::RemoveItemAt(i32 index) { EraseAndRemove(m_Owner.GetWorld(), m_aItems, index); }

CGameWeapon* CCharacterGear::GetCurrentWeapon() const {
  if (!InRange(m_aWeapons, m_iCurrentWeapon)) return nullptr;
  return m_aWeapons[static_cast<u32>(m_iCurrentWeapon)].Get();
}

CDBGameWeaponDef* CCharacterGear::GetCurrentWeaponDef() const {
  const CGameWeapon* weapon = GetCurrentWeapon();
  return weapon ? weapon->GetWeaponDef() : nullptr;
}

// More than a question: when the index is valid and the character is not dying, this switches to
// the weapon. Asking for the current one succeeds without restarting it, whereas SelectWeapon
// would switch it off and on again.
bool CCharacterGear::CanSelectWeapon(i32 index) {
  if (static_cast<u32>(index) >= m_aWeapons.GetCount()) return false;
  if (m_Owner.GetPuppet() && m_Owner.GetPuppet()->IsDying()) return false;
  if (index == m_iCurrentWeapon) return true;
  return SelectWeapon(index);
}

// Goes through the whole list without stopping at the first gain, so one pickup feeds each carried
// weapon. The result is false when none had room, and PickUp then leaves the item lying.
bool CCharacterGear::AddAmmo(float factor) {
  i32 gained = 0;
  for (const TSmartPtr<CGameWeapon>& weapon : m_aWeapons) {
    if (weapon) gained += weapon->AddAmmo(false, factor);
  }
  return gained > 0;
}

void CCharacterGear::StartReload() {
  CGameWeapon* weapon = GetCurrentWeapon();
  CGamePuppet* puppet = m_Owner.GetPuppet();
  if (!weapon || !weapon->GetWeaponDef() || !puppet) return;
  if (puppet->IsDying() || puppet->IsBusy()) return;
  const i32 left = weapon->GetAmmo();
  const i32 magazine = weapon->GetMagazineAmmo();
  // Nothing to do when the magazine already holds all the ammunition there is, or is full. With 3
  // rounds in the magazine and 3 in total no reload starts, even if the magazine could take 10.
  if (magazine >= left || magazine >= weapon->GetWeaponDef()->m_iMagazine) return;
  // The weapon starts first, because the puppet is then given the weapon's reload time to match
  // its animation.
  weapon->Reload();
  puppet->StopActions();
  puppet->StartReload(weapon->GetReloadTime());
}

bool CCharacterGear::IsReloading() const { return m_Owner.GetPuppet() && m_Owner.GetPuppet()->IsReloading(); }

// --- Weapon slots --------------------------------------------------------------------

bool CCharacterGear::SelectWeapon(i32 index) {
  VOST_ASSERT(InRange(m_aWeapons, index));
  if (static_cast<u32>(index) >= m_aWeapons.GetCount()) return false;
  // Has to come before the index changes, as GetCurrentWeapon reads it. Selecting the current slot
  // again switches the same weapon off and back on.
  if (CGameWeapon* previous = GetCurrentWeapon()) previous->SetActive(false);
  m_iCurrentWeapon = index;
  CGameWeapon* weapon = m_aWeapons[static_cast<u32>(index)].Get();
  if (!weapon) return true;
  CGamePuppet* puppet = m_Owner.GetPuppet();
  const CDBGameWeaponDef* def = weapon->GetWeaponDef();
  const i32 kind = def ? WeaponKindOf(def->m_sAnimClass) : -1;
  // An unknown animation class leaves the puppet with the kind it had. The second value falls as
  // the weight factor rises: a factor of 0.25 gives 0.75.
  if (kind >= 0 && puppet) puppet->SetWeaponKind(kind, 1.0f - def->m_fWeightFactor);
  weapon->SetActive(true);
  // A weapon with no reload time left passes 0, so the puppet does not carry on with the time of
  // the weapon before it.
  if (puppet) puppet->StartReload(weapon->GetReloadTime() > 0.0f ? weapon->GetReloadTime() : 0.0f);
  return true;
}

void CCharacterGear::SwapWeapon() {
  // Alternates between slots 0 and 1. From -1 it goes to 0, and from slot 2 it goes to 1, so
  // weapons further back, such as loadout grenades, are never reached this way.
  const i32 next = (m_iCurrentWeapon + 1) % 2;
  if (static_cast<u32>(next) >= m_aWeapons.GetCount() || next == m_iCurrentWeapon) return;
  if (m_Owner.GetPuppet() && m_Owner.GetPuppet()->IsDying()) return;
  SelectWeapon(next);
}

void CCharacterGear::EquipWeaponWithDef(const CDBNodePtr& definition, bool give) {
  if (!HasWeaponWithDef(definition)) {
    if (!give) return;
    GiveWeapon(definition, true);
  }
  // Searched again even after giving, because GiveWeapon reports nothing: if no weapon was made,
  // the loop finds none and the selection stays.
  for (u32 i = 0; i < m_aWeapons.GetCount(); ++i) {
    if (HasDef(m_aWeapons[i].Get(), definition)) {
      SelectWeapon(static_cast<i32>(i));
      return;
    }
  }
}

// A name the database does not know is ignored, and so is a weapon that is already carried.
void CCharacterGear::GiveWeaponByName(const String& name) {
  if (CDBGameWeaponDef* def = CDBGameWeaponDef::Find(m_Owner.GetWorldDatabase(), name)) {
    GiveWeapon(CDBNodePtr(def), true);
  }
}

void CCharacterGear::ReplaceWeapon(const CDBNodePtr& definition, const CDBNodePtr& group, i32 n, bool select) {
  i32 found = -1;
  // Here n counts from 0 among the weapons of the group, not among all of them: with members at
  // slots 0 and 2, n = 1 finds slot 2.
  for (u32 i = 0, rank = 0; i < m_aWeapons.GetCount(); ++i) {
    if (!InGroup(m_aWeapons[i].Get(), group)) continue;
    if (static_cast<i32>(rank++) == n) {
      found = static_cast<i32>(i);
      break;
    }
  }
  // Nothing to replace, so the weapon is simply given, unless one with this definition is already
  // carried.
  if (found < 0) {
    if (select) {
      EquipWeaponWithDef(definition, true);
    } else {
      GiveWeapon(definition, true);
    }
    return;
  }
  CWorld* world = m_Owner.GetWorld();
  const u32 slot = static_cast<u32>(found);
  // Keeps the old weapon alive after its slot is overwritten, until it can be removed from the
  // world at the end.
  TSmartPtr<CWorldObject> old(m_aWeapons[slot].Get());
  TSmartPtr<CWorldObject> made = Spawn(definition);
  if (CGameWeapon* weapon = KindCast<CGameWeapon>(made.Get())) {
    // The slot is filled before AddWeapon runs. AddWeapon then takes the weapon over from the
    // world but finds it in the list and does not append it a second time.
    m_aWeapons[slot] = weapon;
    AddWeapon(weapon);
    // When the replaced weapon was in hand, the new one has to be selected even without being
    // asked for, or it would never be made active.
    if (select || found == m_iCurrentWeapon) SelectWeapon(found);
  } else {
    if (made && world) world->Remove(made);
    // No weapon was made, so the slot goes too and later weapons move down by one. The old weapon
    // is removed in either case.
    m_aWeapons.RemoveAt(slot);
  }
  if (old && world) world->Remove(old);
}

// Turns an object in the world into a carried one: owned, hidden and detached. Putting it into the
// right list is left to the caller, and PutDown is the way back.
void CCharacterGear::TakeCarried(CGameItem* object) {
  object->SetOwner(&m_Owner);
  object->SetHidden(true);
  if (CWorld* world = m_Owner.GetWorld()) world->DetachObject(object);
}

void CCharacterGear::AddWeapon(CGameWeapon* weapon) {
  VOST_ASSERT(weapon);
  // A weapon this character already owns is left alone, so adding it twice does no harm.
  if (!weapon || weapon->GetOwner() == &m_Owner) return;
  TakeCarried(weapon);
  for (const TSmartPtr<CGameWeapon>& carried : m_aWeapons) {
    if (carried.Get() == weapon) return;
  }
  m_aWeapons.Append(TSmartPtr<CGameWeapon>(weapon));
}

bool CCharacterGear::AddEquipment(CWorldObject* object) {
  CGameEquipment* equipment = KindCast<CGameEquipment>(object);
  if (!equipment) return false;
  TakeCarried(equipment);
  m_aEquipment.Append(TSmartPtr<CGameEquipment>(equipment));
  // Equipment may have been carried as a plain item before. It joins its own list first and leaves
  // the other one after, so a reference to it remains throughout.
  EraseFirst(m_aItems, equipment);
  return true;
}

// Only the lists forget the object. Its owner, its visibility and its place in the world are not
// touched, unlike with the Drop and Remove methods that take an index.
void CCharacterGear::RemoveCarried(const CWorldObject* object) {
  if (!object) return;
  EraseFirst(m_aItems, object);
  if (KindCast<CGameEquipment>(object)) EraseFirst(m_aEquipment, object);
  if (KindCast<CGameWeapon>(object)) EraseFirst(m_aWeapons, object);
}

// Counts n like ReplaceWeapon, from 0 and among members of the group only; nothing happens when
// there are fewer.
void CCharacterGear::RemoveEquipmentOfGroup(const CDBNodePtr& group, i32 n) {
  for (u32 i = 0, rank = 0; i < m_aEquipment.GetCount(); ++i) {
    if (!InGroup(m_aEquipment[i].Get(), group)) continue;
    if (static_cast<i32>(rank++) == n) {
      RemoveEquipmentAt(static_cast<i32>(i));
      return;
    }
  }
}

bool CCharacterGear::HasWeaponWithDef(const CDBNodePtr& definition) const {
  for (const TSmartPtr<CGameWeapon>& weapon : m_aWeapons) {
    if (HasDef(weapon.Get(), definition)) return true;
  }
  return false;
}

bool CCharacterGear::HasItemWithDef(const CDBNodePtr& definition) const { return CountItemsWithDef(definition) > 0; }

u32 CCharacterGear::CountItemsWithDef(const CDBNodePtr& definition) const {
  u32 count = 0;
  for (const TSmartPtr<CGameItem>& item : m_aItems) {
    if (HasDef(item.Get(), definition)) ++count;
  }
  return count;
}

bool CCharacterGear::HasAnyWithDef(const CDBNodePtr& definition) const {
  // The character's own definition counts as well, so this also answers whether the character is
  // of that kind.
  if (HasDef(&m_Owner, definition)) return true;
  if (HasWeaponWithDef(definition) || HasItemWithDef(definition)) return true;
  for (const TSmartPtr<CGameEquipment>& equipment : m_aEquipment) {
    if (HasDef(equipment.Get(), definition)) return true;
  }
  return false;
}

void CCharacterGear::DropItemAt(i32 index) {
  VOST_ASSERT(InRange(m_aItems, index));
  if (!InRange(m_aItems, index)) return;
  // The item leaves the list before it is put down, and this reference keeps it alive in between.
  const TSmartPtr<CGameItem> item(m_aItems[static_cast<u32>(index)]);
  m_aItems.RemoveAt(static_cast<u32>(index));
  if (item) PutDown(m_Owner.GetWorld(), item.Get(), m_Owner.GetPosition());
}

void CCharacterGear::DropWeaponAt(i32 index, const Vec3& position) {
  VOST_ASSERT(InRange(m_aWeapons, index));
  if (!InRange(m_aWeapons, index)) return;
  const TSmartPtr<CGameWeapon> weapon(m_aWeapons[static_cast<u32>(index)]);
  m_aWeapons.RemoveAt(static_cast<u32>(index));
  if (weapon) PutDown(m_Owner.GetWorld(), weapon.Get(), position);
}

void CCharacterGear::DropItemsWithDef(const CDBNodePtr& definition, bool firstOnly) {
  // The index moves on only past an item that stays, because dropping one shifts the rest down.
  // With A, A, B and A to be dropped, i stays at 0 twice and then steps over B.
  for (u32 i = 0; i < m_aItems.GetCount();) {
    if (!HasDef(m_aItems[i].Get(), definition)) {
      ++i;
      continue;
    }
    DropItemAt(static_cast<i32>(i));
    if (firstOnly) return;
  }
}

// Walks the list like DropItemsWithDef, but the items are removed from the world instead of being
// put down in it.
void CCharacterGear::DiscardGear(const CDBNodePtr& definition, bool firstOnly) {
  for (u32 i = 0; i < m_aItems.GetCount();) {
    if (!HasDef(m_aItems[i].Get(), definition)) {
      ++i;
      continue;
    }
    RemoveItemAt(static_cast<i32>(i));
    if (firstOnly) return;
  }
}

CGameWeapon* CCharacterGear::GetOtherSlotWeapon() const {
  // Slot 1 is the other one only while slot 0 is current. With any other index, including -1, the
  // answer is slot 0.
  const u32 slot = m_iCurrentWeapon == 0 ? 1u : 0u;
  return slot < m_aWeapons.GetCount() ? m_aWeapons[slot].Get() : nullptr;
}

bool CCharacterGear::HasFullyUpgradedWeapons() const {
  return IsFullyUpgraded(GetCurrentWeapon(), GetOtherSlotWeapon());
}

// --- Loadout -----------------------------------------------------------------------

void CCharacterGear::EquipGear(const CDBNodePtr& node) {
  // Tested before anything is made from it: a slot may name any node.
  if (KindCast<CDBGameEquipmentDef>(node.Get())) GiveEquipment(node);
}

void CCharacterGear::ApplyLoadout(const CDBGameLoadout& loadout) {
  CDBManager* database = m_Owner.GetWorldDatabase();
  TArray<SEquipmentEffect> effects;
  // The effects are collected from the whole loadout and turned into modifiers before any gear is
  // given.
  CDBGameLoadout::CollectEffects(database, loadout, effects);
  if (IGameServices* app = m_Owner.GetServices()) {
    app->GetModifierTable().ApplyPerks(&m_Owner, effects, m_Owner.m_Modifiers);
  }
  EquipGear(CDBGameEquipmentDef::FindHat(database, loadout.m_sHat));
  // The order here is the order in the weapon list, so the two weapons come before the grenades
  // and land in the slots SwapWeapon uses if the list was empty. An empty name leaves no gap: the
  // next weapon moves up.
  for (const String* weapon : {&loadout.m_sWeapon0, &loadout.m_sWeapon1, &loadout.m_sGrenade0, &loadout.m_sGrenade1}) {
    if (!weapon->IsEmpty()) GiveWeaponByName(*weapon);
  }
  EquipGear(CDBGameEquipmentDef::FindGadget(database, loadout.m_sGadget0));
  EquipGear(CDBGameEquipmentDef::FindGadget(database, loadout.m_sGadget1));
  EquipGear(CDBGameEquipmentDef::FindPerk(database, loadout.m_sPerk));
  const CGamePuppet* puppet = m_Owner.GetPuppet();
  if (!m_aWeapons.IsEmpty() && !(puppet && puppet->IsBusy()) && m_iCurrentWeapon != 0) SelectWeapon(0);
  // Comes last, when both the modifiers and the gear are in place.
  m_Owner.ReadStats();
}

void CCharacterGear::GiveStartingGear(const CDBNodePtr& root) {
  const CDBNodePtr def = m_Owner.GetDef();
  // Cleared so that the test for slot 0 below holds and the first weapon really is selected, which
  // also makes it active and tells the puppet its kind.
  m_iCurrentWeapon = -1;
  if (CDBGameWeaponDef* first = CDBGameWeaponDef::Find(def.GetDatabase(), Text(def, "weapon"))) {
    GiveWeapon(CDBNodePtr(first), false);
    const CGamePuppet* puppet = m_Owner.GetPuppet();
    if (!m_aWeapons.IsEmpty() && !(puppet && puppet->IsDying()) && m_iCurrentWeapon != 0) SelectWeapon(0);
  }
  if (CDBGameWeaponDef* second = CDBGameWeaponDef::Find(def.GetDatabase(), Text(def, "weapon2"))) {
    // Only added to the list; the weapon selected above stays in hand.
    GiveWeapon(CDBNodePtr(second), false);
  }
  const CDBNodePtr gear = Child(Child(root, String("game")), String("gear"));
  for (const char* name : {"gear0", "gear1"}) {
    // The name may lead to an equipment definition or to a group of links; a missing node just
    // skips this entry.
    CDBNodePtr found = Child(gear, Text(def, name));
    if (found.IsNull()) continue;
    if (!KindCast<CDBGameEquipmentDef>(found.Get())) {
      // A group: one of its children, drawn, names the equipment.
      const u32 count = found->GetChildCount();
      if (count == 0) continue;
      CPlatform* platform = CPlatform::Get();
      IRandom* random = platform ? platform->GetRandom() : nullptr;
      // Without a random source the first child is taken, so the character still gets something.
      const u32 pick = random ? random->Rand(count) : 0;
      found = Link(CDBNodePtr(found->GetChild(pick)), "url");
    }
    // Tested again because a drawn link can be empty or lead to another kind of node.
    if (KindCast<CDBGameEquipmentDef>(found.Get())) GiveEquipment(found);
  }
}

// --- Pickups and interaction -------------------------------------------------------

void CCharacterGear::OpenTutorial(const char* path) const {
  IGameServices* app = m_Owner.GetServices();
  if (app) PlayNotices::RaisePopupAsked(GetDBNodeIn(app->GetDBManager(), path), 0);
}

void CCharacterGear::Use() {
  // A touched item goes before a touched object, so standing at both picks up first and interacts
  // on a later use.
  CWorldObject* target = m_pTouchItem.Get();
  if (!target) target = m_pTouchObject.Get();
  if (target && KindCast<CGameItem>(target)) {
    PickUpTarget();
  } else {
    OnInteract();
  }
}

void CCharacterGear::PickUpTarget() {
  CGamePuppet* puppet = m_Owner.GetPuppet();
  if (puppet && puppet->IsDying()) return;
  CGameItem* item = KindCast<CGameItem>(m_pTouchItem.Get());
  if (!item) return;
  // PickUp may use the item up and remove it from the world, and the item is still asked about
  // afterwards.
  const TSmartPtr<CGameItem> hold(item);
  if (!item->GetOwner()) {
    if (puppet) puppet->StopActions();
    PickUp(item);
  }
  // PickUp returns nothing, so its outcome is read from the item. Removed means it was used up and
  // has already played its effect; another owner or none means it was refused. Only an item now
  // carried goes on to the message and the script.
  if (item->IsRemoved() || item->GetOwner() != &m_Owner) return;
  item->PlayUseFX(&m_Owner);
  StringW text = Widen("\n\n");
  text.Append(DisplayTextOf(item));
  m_Owner.ShowFloatingMessage(text, kWhite, true, KindCast<CPlateTile>(item->m_pHudIcon), nullptr, 2.0f, 2.0f);
  // An item named "Key" runs the script "OnPickup_Key".
  m_Owner.m_Scripts.RunByName((String("OnPickup_") + item->GetName()).GetCStr());
  m_pTouchItem.Reset();
}

void CCharacterGear::OnInteract() {
  CGamePuppet* puppet = m_Owner.GetPuppet();
  if (puppet && puppet->IsDying()) return;
  CWorldObject* target = m_pTouchObject.Get();
  if (!target) return;
  // The interaction may remove the target, whose name is still needed for the script.
  const TSmartPtr<CWorldObject> hold(target);
  if (puppet) {
    puppet->StopActions();
    // Played before the answer is known, so a refused interaction shows the gesture too.
    puppet->PlayInteract();
  }
  CGameObject* object = KindCast<CGameObject>(target);
  // A target that is not a CGameObject counts as refused, and the player then hears the fail
  // sample.
  const bool accepted = object && object->Interact(&m_Owner);
  if (accepted) m_Owner.m_Scripts.RunByName((String("OnInteract_") + target->GetName()).GetCStr());
  if (m_Owner.IsPlayer()) {
    PlaySample(m_Owner.GetServices(), accepted ? m_Owner.m_InteractOkSample : m_Owner.m_InteractFailSample,
               m_Owner.GetPosition());
  }
}

void CCharacterGear::PickUp(CGameItem* item) {
  VOST_ASSERT(item);
  if (!item) return;
  // Weapons go to their own list and skip the stack limit and the consumable handling below.
  if (CGameWeapon* weapon = KindCast<CGameWeapon>(item)) {
    AddWeapon(weapon);
    return;
  }
  if (item->GetOwner() == &m_Owner) return;
  const CDBNodePtr def = item->GetDef();
  // A maximum of 0 or less sets no limit. With a maximum of 3 and three already carried, the
  // fourth stays where it lies.
  if (item->IsStackable() && item->GetMaxStack() > 0 &&
      CountItemsWithDef(def) >= static_cast<u32>(item->GetMaxStack())) {
    return;
  }
  if (!item->m_bConsumable || item->IsDropOnDeath()) {
    TakeCarried(item);
    m_aItems.Append(TSmartPtr<CGameItem>(item));
    // DropLoot looks for this flag, so clearing it lets the player keep the item on death.
    if (m_Owner.IsPlayer()) item->SetDropOnDeath(false);
    return;
  }
  const String effect = def.IsValid() ? def->GetString("pickup_effect", String()) : String();
  const float value = def.IsValid() ? def->GetReal("pickup_value", 0.0f) : 0.0f;
  // An effect text that matches none of the cases leaves this true, so such an item is removed
  // without doing anything more.
  bool usedUp = true;
  if (effect == "heal") {
    // The value is a share of the maximum, capped by what is missing: at 180 of 200 health a value
    // of 0.25 would give 50 but heals 20. At full health the item is not used up.
    const float missing = m_Vitals.m_fMaxHealth - m_Vitals.m_fHealth;
    usedUp = missing > CGameCharacter::kEpsilon;
    if (usedUp) {
      const float amount = std::min(missing, value * m_Vitals.m_fMaxHealth);
      m_Vitals.m_fHealth += amount;
      // An instant heal also ends a heal over time that is still running.
      m_Vitals.m_fHealTime = m_Vitals.m_fHealRate = 0.0f;
      m_Owner.ShowHealNumber(amount);
    }
  } else if (effect == "credits") {
    AddCredits(false, value);
    Stats::AddCreditPickup(GetActiveProfile().Get());
    // The statistic is read after the pickup was added, so 1 means this was the first.
    if (ProfileStat(&CDB_profile_stats::m_iCreditPickups) == 1) OpenTutorial("/game.ui.tutorial_first_credit");
  } else if (effect == "weapon_upgrade") {
    usedUp = UpgradeWeapon(false);
    if (usedUp) {
      Stats::AddWeaponPickup(GetActiveProfile().Get());
      if (ProfileStat(&CDB_profile_stats::m_iWeaponPickups) == 1) OpenTutorial("/game.ui.tutorial_first_upgrade");
    }
  } else if (effect == "ammo") {
    usedUp = AddAmmo(value);
  }
  // A pickup that had no effect stays in the world and can be taken later.
  if (!usedUp) return;
  item->PlayUseFX(&m_Owner);
  TSmartPtr<CWorldObject> gone(item);
  if (CWorld* world = m_Owner.GetWorld()) world->Remove(gone);
}

bool CCharacterGear::AddCredits(bool silent, float value) {
  const IGameServices* app = m_Owner.GetServices();
  const CFloorDifficulty* difficulty = app ? app->GetFloorDifficulty() : nullptr;
  const i32 unit = difficulty ? difficulty->GetCreditUnit() : CFloorDifficulty::kCreditUnit;
  // The fraction is cut off: a unit of 10 and a value of 1.25 give 12 credits.
  const i32 amount = static_cast<i32>(static_cast<float>(unit) * value);
  Stats::AddCredits(GetActiveProfile().Get(), amount);
  CStageStats::AddToCounter(0, amount);
  if (!silent && m_Owner.m_pFloatingMessages) {
    m_Owner.ShowFloatingMessage(PlusAmount(amount), kWhite, true, UIAtlas_GetTile(EUIImage::ICON_CURRENCY), nullptr,
                                1.0f, 2.0f);
    m_Owner.m_pFloatingMessages->AddPopupRequests(kIconCurrency, amount);
  }
  return true;
}

bool CCharacterGear::UpgradeWeapon(bool silent) {
  CGameWeapon* weapon = GetCurrentWeapon();
  if (!weapon) return false;
  bool upgraded = weapon->AddUpgrade();
  // The current weapon goes first; only when it takes no more does the weapon in the other slot
  // get the upgrade. False means neither could use it, which makes PickUp leave the item.
  if (!upgraded) {
    weapon = GetOtherSlotWeapon();
    if (!weapon) return false;
    upgraded = weapon->AddUpgrade();
  }
  const TSmartPtr<CDB_profile> profile = GetActiveProfile();
  if (profile && weapon->GetDef().IsValid()) {
    // Stored under the definition's name, for whichever weapon was tried last. After a refused
    // upgrade this writes the value the weapon already had.
    Profile::SetUpgradeLevel(profile.Get(), weapon->GetDef().GetName(), weapon->GetUpgradeValue());
  }
  if (upgraded && !silent && m_Owner.m_pFloatingMessages) {
    m_Owner.m_pFloatingMessages->AddPopupRequests(kIconUpgrade, kUpgradeBurst);
  }
  return upgraded;
}

// --- Item magnet, loot and the tick --------------------------------------------------

void CCharacterGear::AttractItems() {
  // The factor also scales the pull below, so a character with 0 attracts nothing.
  if (m_Owner.m_fPlayerFactor <= 0.0f) return;
  CGameWorld* world = m_Owner.GetGameWorld();
  CGameCollisionWorld* collision = world ? world->GetCollisionWorld() : nullptr;
  if (!collision) return;
  const Vec3 position = m_Owner.GetPosition();
  collision->VolumeQuery(position, false, false, true, 0, false, false, kMagnetRadius);
  // Read the results at once: launching an item may run other queries.
  TArray<TSmartPtr<CGameItem>, 0, kMaxMagnetItems> items;
  for (i32 i = 0; i < collision->GetNodeResultCount(); ++i) {
    CGameItem* item = KindCast<CGameItem>(CPhysicsNode::GetOwnerObject(collision->GetNodeResult(i)));
    // An item with several physics nodes turns up more than once in the results but is launched
    // only once.
    if (item && item->GetSpatial() && items.Find(item) == items.kNotFound) items.Append(TSmartPtr<CGameItem>(item));
  }
  const bool upgraded = HasFullyUpgradedWeapons();
  for (const TSmartPtr<CGameItem>& item : items) {
    const CDBNodePtr def = item->GetDef();
    // With both weapons at full level an upgrade would be refused, so it is not pulled in. Other
    // items still are.
    if (upgraded && def.IsValid() && def->GetString("pickup_effect", String()) == "weapon_upgrade") continue;
    const Vec3& at = item->GetSpatial()->m_World.m_Transform.Translation();
    const Vec3 d{position.x - at.x, 0.0f, position.z - at.z};
    const float dist = d.Length();
    // An item right at the character has no direction, and the division by dist further down needs
    // a length above zero.
    if (dist < CGameCharacter::kEpsilon) continue;
    // The pull grows as the item comes closer: at distance 1.5 it is 0.5, which with a player
    // factor of 1 gives a speed of 7.5. Height is left out of both distance and direction.
    const float pull = std::clamp((kMagnetRadius - dist) / kMagnetRadius, 0.0f, 1.0f);
    item->SetLaunchVector(d * (kMagnetSpeed * m_Owner.m_fPlayerFactor * pull / dist));
  }
}

void CCharacterGear::DropLoot() {
  bool dropped = false;
  for (u32 i = 0; i < m_aItems.GetCount();) {
    CGameItem* item = m_aItems[i].Get();
    if (item && item->IsDropOnDeath()) {
      // With the flag still set, PickUp would make the next character carry a consumable instead
      // of using it.
      item->SetDropOnDeath(false);
      DropItemAt(static_cast<i32>(i));
      dropped = true;
    } else {
      ++i;
    }
  }
  // Carried drops replace the rolls: the definition's loot table is used only when nothing marked
  // was dropped.
  if (dropped) return;
  const CDBNodePtr loot = m_Owner.GetDef().ResolveChild("loot");
  if (!loot.IsValid() || m_iLootDropCount <= 0) return;
  IRandom* random = CPlatform::Get() ? CPlatform::Get()->GetRandom() : nullptr;
  if (!random) return;
  for (i32 roll = 0; roll < m_iLootDropCount; ++roll) RollLoot(*loot.Get(), *random);
}

// Lays the weights end to end and takes the entry the draw falls into. With weights 0.2 and 0.3 a
// draw of 0.4 passes the first, leaving 0.2, and picks the second. A draw of 0.9 passes both, and
// nothing drops.
void CCharacterGear::RollLoot(const CMetaData& loot, IRandom& random) {
  float r = random.NextFloat();
  for (u32 i = 0; i < loot.Count(); ++i) {
    const char* name = loot.GetNameAt(i);
    const float weight = loot.GetReal(name, 0.0f);
    if (r > weight) {
      r -= weight;
      continue;
    }
    String picked(name);
    // An entry without a name is a drawn blank: it uses up the roll and drops nothing.
    if (picked.IsEmpty()) return;
    if (picked == "PU_WEAPON_UPGRADE") {
      const CGameWorld* world = m_Owner.GetGameWorld();
      const CGameCharacter* player = world ? world->m_LocalPlayer.Get() : nullptr;
      // Asks the player's gear, not that of the dying character, since the player is the one who
      // could no longer use the upgrade.
      if (player && player->GetGear().HasFullyUpgradedWeapons()) picked = "PU_CREDITS";
    }
    CDBNodePtr def = m_Owner.FindDefNode((String("/game.item.") + picked).GetCStr());
    if (!def.IsValid()) return;
    if (SpawnLoot(def)) return;
    // Nothing usable was made: the same draw walks on.
  }
}

bool CCharacterGear::SpawnLoot(CDBNodePtr& def) {
  CWorld* world = m_Owner.GetWorld();
  const CSGSpatialBlock* spatial = m_Owner.GetSpatial();
  if (!world || !spatial) return false;
  TSmartPtr<CWorldLocator> locator(new (std::nothrow) CWorldLocator());
  if (!locator) return false;
  locator->m_Transform = spatial->m_World.m_Transform;
  const CPhysicsNode* body = m_Owner.m_pBodyNode;
  // Starts from the body's physics node, or one unit above the character's position when there is
  // none.
  locator->m_Transform.Translation() = body ? body->GetPosition() : m_Owner.GetPosition() + Vec3{0, 1, 0};
  CGameItem* item = KindCast<CGameItem>(world->CreateObject(def, locator.Get(), CWorld::kNewId, 0));
  if (!item) return false;
  IRandom* random = CPlatform::Get() ? CPlatform::Get()->GetRandom() : nullptr;
  if (random) {
    // Sideways up to 3 along each axis, and upward between 2.5 and 5, so the item always hops.
    // Without a random source it is still made, just not thrown.
    item->SetLaunchVector(Vec3{3.0f * random->RandRangeF(-1.0f, 1.0f), 5.0f * random->RandRangeF(0.5f, 1.0f),
                               3.0f * random->RandRangeF(-1.0f, 1.0f)});
  }
  return true;
}

void CCharacterGear::UpdateHeldGear(float dt) {
  // Held by this character, the gear takes it as its owner by plain
  // pointer while the walk runs.
  const SHeldGearWalk walk(&m_Owner);
  for (u32 i = 0; i < m_aWeapons.GetCount(); ++i) {
    CGameWeapon* weapon = m_aWeapons[i].Get();
    if (!weapon) continue;
    // Exactly one weapon can be the held one; with a current index of -1 all of them tick as
    // holstered.
    if (static_cast<i32>(i) == m_iCurrentWeapon) {
      weapon->TickHeld(dt);
    } else {
      weapon->TickHolstered(dt);
    }
  }
  for (const TSmartPtr<CGameEquipment>& equipment : m_aEquipment) {
    if (equipment) equipment->TickHeld(dt);
  }
}

}  // namespace vost
