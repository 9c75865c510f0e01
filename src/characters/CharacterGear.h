#pragma once

// CCharacterGear: what a character carries and does with it. Its weapons,
// equipment and items and the current weapon; giving them from definitions,
// the loadout and the starting gear, selecting, swapping, replacing,
// dropping and discarding; the touched item or object and the action button
// on it (pickups, consumables, interaction); the item magnet and the loot a
// dead character leaves; and the held gear's tick.
//
// Owned by value by its CGameCharacter and made with it and with the
// character's vitals; it lives and dies with it, and reaches the puppet,
// world and feedback through the character's operations. Carried objects
// are owned here, hidden and on the world's inactive list; removing one
// from a list by index removes it from the world too. Definitions are
// compared by node identity. Main thread only.

#include "database/DBNodePtr.h"
#include "foundation/Array.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "foundation/WeakPtr.h"
#include "items/GameEquipment.h"
#include "items/GameItem.h"
#include "items/GameWeapon.h"

namespace vost {

class CDBGameLoadout;
class CDBGameWeaponDef;
class CCharacterVitals;
class CGameCharacter;
class CMetaData;
class CWorldObject;
class IRandom;

class CCharacterGear {
 public:
  /// Made by its character with the character's vitals, which a heal on
  /// use fills.
  CCharacterGear(CGameCharacter& owner, CCharacterVitals& vitals) : m_Owner(owner), m_Vitals(vitals) {}
  CCharacterGear(const CCharacterGear&) = delete;
  CCharacterGear& operator=(const CCharacterGear&) = delete;

  // --- Carried objects -------------------------------------------------------------

  /// Gives a weapon made from `definition` (nothing with `skipIfCarried`
  /// when one of that definition is carried) and shows its icon and name.
  void GiveWeapon(const CDBNodePtr& definition, bool skipIfCarried);
  void GiveEquipment(const CDBNodePtr& definition);
  /// Makes an item, sets its drop-on-death flag and picks it up.
  void GiveItem(const CDBNodePtr& definition, bool dropOnDeath);
  const TArray<TSmartPtr<CGameWeapon>>& GetWeapons() const { return m_aWeapons; }
  const TArray<TSmartPtr<CGameEquipment>>& GetEquipment() const { return m_aEquipment; }
  const TArray<TSmartPtr<CGameItem>>& GetItems() const { return m_aItems; }
  /// The nearest usable object the body touches (Use acts on it); null for
  /// none or once it is gone.
  CWorldObject* GetTouchObject() const { return m_pTouchObject.Get(); }
  /// Erase the entry and remove its object from the world. The current
  /// weapon index stays as it was.
  void RemoveWeaponAt(i32 index);
  void RemoveEquipmentAt(i32 index);
  void RemoveItemAt(i32 index);
  /// Null while the current index names no weapon.
  CGameWeapon* GetCurrentWeapon() const;
  CDBGameWeaponDef* GetCurrentWeaponDef() const;
  /// False for an index naming no weapon (the HUD and the console ask with
  /// any slot) or while dying; true for the current index; else
  /// SelectWeapon.
  bool CanSelectWeapon(i32 index);
  /// One ammunition pickup times `factor` for every weapon; whether any
  /// gained.
  bool AddAmmo(float factor);
  /// Reloads the current weapon when the puppet is free and the magazine
  /// holds fewer rounds than are left and than it takes.
  void StartReload();
  bool IsReloading() const;

  // --- Weapon slots ------------------------------------------------------------------

  /// Makes the weapon at `index` current and tells the puppet how to hold
  /// it.
  bool SelectWeapon(i32 index);
  /// Switches between the first two weapons.
  void SwapWeapon();
  void EquipWeaponWithDef(const CDBNodePtr& definition, bool give);
  void GiveWeaponByName(const String& name);
  /// Replaces the group's weapon of rank `n` by one of `definition`, in its
  /// slot.
  void ReplaceWeapon(const CDBNodePtr& definition, const CDBNodePtr& group, i32 n, bool select);
  void AddWeapon(CGameWeapon* weapon);
  bool AddEquipment(CWorldObject* object);
  /// Takes the object out of the carried lists (first occurrence, order
  /// kept); nothing else changes.
  void RemoveCarried(const CWorldObject* object);
  void RemoveEquipmentOfGroup(const CDBNodePtr& group, i32 n);
  bool HasWeaponWithDef(const CDBNodePtr& definition) const;
  bool HasItemWithDef(const CDBNodePtr& definition) const;
  u32 CountItemsWithDef(const CDBNodePtr& definition) const;
  /// The character's own definition counts too.
  bool HasAnyWithDef(const CDBNodePtr& definition) const;
  /// Puts a carried item back in the world at the character's feet.
  void DropItemAt(i32 index);
  void DropItemsWithDef(const CDBNodePtr& definition, bool firstOnly);
  void DropWeaponAt(i32 index, const Vec3& position);
  /// Removes carried items of the definition from the world.
  void DiscardGear(const CDBNodePtr& definition, bool firstOnly);
  /// The other of the first two weapon slots (1 when the current is 0, else
  /// 0), or null.
  CGameWeapon* GetOtherSlotWeapon() const;
  /// The current weapon and the other of the first two are both at upgrade
  /// level 1 or more.
  bool HasFullyUpgradedWeapons() const;

  // --- Loadout ---------------------------------------------------------------------

  /// Perks, hat, the four weapon slots, gadgets and perk item, the first
  /// weapon, then the figures again.
  void ApplyLoadout(const CDBGameLoadout& loadout);
  /// Gives the node when it is an equipment definition; nothing otherwise.
  void EquipGear(const CDBNodePtr& node);
  /// "weapon", "weapon2", "gear0" and "gear1" of the definition; `root` is
  /// the database's root.
  void GiveStartingGear(const CDBNodePtr& root);

  // --- Pickups and interaction -------------------------------------------------------

  /// The action button: the touched item's pickup, else the interaction.
  void Use();
  void PickUpTarget();
  void OnInteract();
  /// Weapons join the weapons; kept items are carried; consumables act.
  void PickUp(CGameItem* item);
  /// The floor's credit unit times `value`, whole; always true.
  bool AddCredits(bool silent, float value);
  /// Upgrades the current weapon, or the other of the first two.
  bool UpgradeWeapon(bool silent);

  // --- Item magnet, loot and the tick ------------------------------------------------

  /// The local player pulls items within 3 units towards itself.
  void AttractItems();
  /// Drops the carried drop-on-death items, or else draws from the "loot"
  /// table.
  void DropLoot();
  /// The current weapon held, the others holstered, the equipment held.
  void UpdateHeldGear(float dt);

  // --- Fields: first what an awake tick reads, in the owner's hot order ---------------

  TArray<TSmartPtr<CGameWeapon>> m_aWeapons;
  TArray<TSmartPtr<CGameEquipment>> m_aEquipment;
  TWeakPtr<CWorldObject> m_pTouchItem;
  TWeakPtr<CWorldObject> m_pTouchObject;
  i32 m_iCurrentWeapon = -1;

  // Read at a pickup, a death or a drop only.
  TArray<TSmartPtr<CGameItem>> m_aItems;
  i32 m_iLootDropCount = 0;
  float m_fLootDropDelay = 0.0f;

 private:
  /// A new object of `definition` from the world at the identity, or null.
  TSmartPtr<CWorldObject> Spawn(const CDBNodePtr& definition);
  /// Owner, hidden, on the world's inactive list.
  void TakeCarried(CGameItem* object);
  /// Asks the screens for the tutorial page at `path` (a notice), when it
  /// exists.
  void OpenTutorial(const char* path) const;
  /// One draw from the loot table.
  void RollLoot(const CMetaData& loot, IRandom& random);
  /// Whether an item was made from `def` at the body and launched.
  bool SpawnLoot(CDBNodePtr& def);

  CGameCharacter& m_Owner;
  CCharacterVitals& m_Vitals;
};

}  // namespace vost
