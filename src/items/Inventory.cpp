/*
 * Keeps what a player owns and carries as named nodes in the profile's database tree: inventory
 * entries with their upgrade value and kill count, unlock flags per item group, and loadouts. A
 * purchase checks ownership and credits, takes the cost, flags the group and then goes through
 * UnlockItem, which makes the entry and asks for the save. Owning an item means that its entry
 * exists, so the upgrade and kill functions do nothing, or answer zero, until it has been
 * unlocked. The other setters change the tree without asking for a save.
 */
#include "items/Inventory.h"

#include "analytics/AnalyticsReporter.h"
#include "database/DBManager.h"
#include "database/DBNode.h"
#include "items/DBGameEquipmentDef.h"
#include "items/DBGameWeaponDef.h"
#include "progress/Profile.h"
#include "progress/ProgressData.h"
#include "services/GameServices.h"
#include "sound/UISoundBank.h"

namespace vost {

namespace {

constexpr const char* kInventory = "inventory";
constexpr const char* kFlags = "new_unlock_flags";
constexpr const char* kLoadouts = "loadouts";
constexpr const char* kDefaultLoadout = "default";
constexpr const char* kUpgrade = "upgrade";
constexpr const char* kKills = "kills";

CDBNodePtr GetChild(CDB_profile* profile, const char* name) { return CDBNodePtr(profile).ResolveChild(name); }

/// The inventory entry named exactly `item` (letter case ignored), or null.
CDBNode* FindEntry(CDB_profile* profile, const String& item) {
  // Reads never create the inventory node; a profile without one simply owns nothing.
  CDBNode* inventory = GetChild(profile, kInventory).GetNode();
  return inventory ? inventory->FindChildByName(item.GetCStr()) : nullptr;
}

i32 GetCost(const CDBNode* item) { return item->GetInt("cost", 0); }

}  // namespace

// --- Ownership and unlocks ---------------------------------------------------------------------

String Profile::GetInventoryKey(const String& item) {
  // Searches from the end, so only the part after the last dot remains: in "weapons.rifle" the dot
  // is at 7 of 13 characters, and the 5 from index 8 give "rifle". A name without a dot is its own
  // key.
  for (i32 i = item.GetLength() - 1; i >= 0; --i) {
    if (item[i] == '.') return item.Mid(i + 1, item.GetLength() - i - 1);
  }
  return item;
}

bool Profile::HasItem(CDB_profile* profile, const CDBNode* item) {
  return item && HasItemByName(profile, item->GetName(), false);
}

bool Profile::HasItemNode(CDB_profile* profile, const CDBNodePtr& item, bool) {
  return HasItemByName(profile, item.GetName(), false);
}

// The unnamed flag changes nothing. Full paths and bare names find the same entry, because both
// are cut down to the key first.
bool Profile::HasItemByName(CDB_profile* profile, const String& item, bool) {
  return FindEntry(profile, GetInventoryKey(item)) != nullptr;
}

void Profile::UnlockItem(IGameServices* services, CDB_profile* profile, const String& item) {
  // An item already owned is left alone: its upgrade value is not set back to 0, its group is not
  // flagged again and no save is asked for.
  if (HasItemByName(profile, item, false)) return;
  const String key = GetInventoryKey(item);
  const CDBNodePtr inventory = GetChild(profile, kInventory);
  // Found or made by name whatever the name: an item named like a kind
  // still gets its own entry.
  const CDBNodePtr entry = inventory.FindOrCreateChild("node", key.GetCStr());
  if (!entry) return;
  entry->SetI32(kUpgrade, 0);
  // A text that names no definition flags no group.
  CDBManager* database = ProgressData::GetDatabase();
  // Resolved from the database root with the full text, not the key, since the definition is
  // needed to learn which group it belongs to.
  const CDBNodePtr definition = database ? database->GetRoot().ResolveString(item) : CDBNodePtr();
  if (definition) SetNewUnlockFlag(profile, definition);
  if (services) services->SaveGame();
}

void Profile::SetNewUnlockFlag(CDB_profile* profile, const CDBNodePtr& item) {
  // The flag is named after the item's parent node, so all items under one parent share a single
  // flag. A parent without a name sets none.
  const String group = item.GetParent().GetName();
  const CDBNodePtr flags = GetChild(profile, kFlags);
  if (flags && !group.IsEmpty()) flags->SetBool(group.GetCStr(), true);
}

void Profile::ClearNewUnlockFlag(CDB_profile* profile, const String& group) {
  const CDBNodePtr flags = GetChild(profile, kFlags);
  if (flags && !group.IsEmpty()) flags->SetBool(group.GetCStr(), false);
}

bool Profile::Purchase(IGameServices* services, CDB_profile* profile, CDBNode* item) {
  // The refusals come before the first change, so a failed purchase leaves credits, flags and
  // inventory as they were.
  if (!item || HasItemByName(profile, item->GetName(), false)) return false;
  const TSmartPtr<CDB_profile_stats> stats = GetProfileStatistics(profile);
  const i32 cost = GetCost(item);
  // Credits equal to the cost are enough: 200 credits buy an item costing 200 and leave 0. An item
  // without a "cost" is free.
  if (!stats || stats->m_iCredits < cost) return false;
  if (CDBGameEquipmentDef* equipment = KindCast<CDBGameEquipmentDef>(item)) equipment->m_fHighlight = 1.0f;
  // Subtracted in 64 bits and then brought back into range, so an extreme cost cannot wrap the
  // balance. This stays ahead of UnlockItem, so that the save it asks for comes after the payment.
  stats->m_iCredits = ProgressData::Saturate(static_cast<i64>(stats->m_iCredits) - cost);
  // The bought definition's own group is flagged before the unlock saves;
  // the bare name the unlock gets finds no definition.
  SetNewUnlockFlag(profile, CDBNodePtr(item));
  UnlockItem(services, profile, item->GetName());
  IGameServices* app = services;
  // Sound and analytics are optional: without services, or without either part, the purchase still
  // goes through.
  if (CUISoundBank* sounds = app ? app->GetUISoundEvents() : nullptr) sounds->Play("MENU_buy", 1.0f);
  if (CAnalyticsReporter* analytics = app ? app->GetAnalytics() : nullptr) {
    // Whatever is not a weapon definition is reported as armor.
    if (IsKindOf<CDBGameWeaponDef>(item)) {
      analytics->ReportWeaponBought(item->GetName());
    } else {
      analytics->ReportArmorBought(item->GetName());
    }
  }
  return true;
}

// The same price test as in Purchase, but ownership is not looked at, so an item already owned can
// still be affordable.
bool Stats::CanAfford(CDB_profile* profile, const CDBNode* item) {
  const TSmartPtr<CDB_profile_stats> stats = GetProfileStatistics(profile);
  return item && stats && GetCost(item) <= stats->m_iCredits;
}

// --- Upgrades and weapon kills -----------------------------------------------------------------

float Profile::GetUpgradeLevel(CDB_profile* profile, const String& item) {
  // Unlike HasItemByName, this looks the name up as given, without cutting a path, so callers pass
  // the bare entry name. The same goes for the three functions below.
  const CDBNode* entry = FindEntry(profile, item);
  return entry ? entry->GetReal(kUpgrade, 0.0f) : 0.0f;
}

// Writes only to an existing entry; the level of an item not owned is dropped, since creating an
// entry here would make the item owned.
void Profile::SetUpgradeLevel(CDB_profile* profile, const String& item, float level) {
  if (CDBNode* entry = FindEntry(profile, item)) entry->SetReal(kUpgrade, level);
}

i32 Profile::GetWeaponKills(CDB_profile* profile, const String& weapon) {
  const CDBNode* entry = FindEntry(profile, weapon);
  return entry ? entry->GetInt(kKills, 0) : 0;
}

void Profile::AddWeaponKill(CDB_profile* profile, const String& weapon) {
  if (CDBNode* entry = FindEntry(profile, weapon)) {
    // The count stops at the top of its range instead of wrapping to a negative number.
    entry->SetI32(kKills, ProgressData::AddSaturating(GetWeaponKills(profile, weapon), 1));
  }
}

// --- Loadouts ----------------------------------------------------------------------------------

TSmartPtr<CDBGameLoadout> Profile::FindLoadout(CDB_profile* profile, const String& name) {
  // Only looks, never creates. A missing node, or a child of another kind, gives null.
  CDBNode* loadouts = GetChild(profile, kLoadouts).GetNode();
  return TSmartPtr<CDBGameLoadout>(
      KindCast<CDBGameLoadout>(loadouts ? loadouts->FindChildByName(name.GetCStr()) : nullptr));
}

TSmartPtr<CDBGameLoadout> Profile::GetLoadout(CDB_profile* profile, const String& name) {
  if (TSmartPtr<CDBGameLoadout> loadout = FindLoadout(profile, name)) return loadout;
  // Reached when no loadout of that name was found, so asking for a new name adds a loadout to the
  // profile.
  const CDBNodePtr made = GetChild(profile, kLoadouts).FindOrCreateChild("game_loadout", name.GetCStr());
  return ProgressData::As<CDBGameLoadout>(made);
}

TSmartPtr<CDBGameLoadout> Profile::GetActiveLoadout(CDB_profile* profile) {
  if (!profile) return TSmartPtr<CDBGameLoadout>();
  // An empty active name is replaced in the profile itself, so later calls find the name already
  // set.
  if (profile->m_sActiveLoadout.IsEmpty()) profile->m_sActiveLoadout = kDefaultLoadout;
  return GetLoadout(profile, profile->m_sActiveLoadout);
}

TSmartPtr<CDBGameLoadout> Profile::GetDefaultLoadoutNode(CDB_profile* profile) {
  // Goes through FindLoadout rather than GetLoadout, so the readers below leave a profile without
  // this loadout unchanged and answer an empty string or false.
  return FindLoadout(profile, String(kDefaultLoadout));
}

bool Profile::SetLoadoutWeapon(CDB_profile* profile, const CDBNode* item, u32 slot) {
  // A null item is ruled out before GetActiveLoadout is called, because that call may create a
  // loadout and set the active name.
  const TSmartPtr<CDBGameLoadout> loadout = item ? GetActiveLoadout(profile) : TSmartPtr<CDBGameLoadout>();
  if (!loadout) return false;
  loadout->SetWeapon(item->GetName(), slot);
  return true;
}

bool Profile::SetLoadoutOutfit(CDB_profile* profile, const CDBNode* item) {
  const TSmartPtr<CDBGameLoadout> loadout = item ? GetActiveLoadout(profile) : TSmartPtr<CDBGameLoadout>();
  if (!loadout) return false;
  loadout->m_sOutfit = item->GetName();
  return true;
}

String Profile::GetLoadoutWeapon(CDB_profile* profile, u32 slot) {
  const TSmartPtr<CDBGameLoadout> loadout = GetDefaultLoadoutNode(profile);
  return loadout ? loadout->GetWeapon(slot) : String();
}

String Profile::GetLoadoutOutfit(CDB_profile* profile) {
  const TSmartPtr<CDBGameLoadout> loadout = GetDefaultLoadoutNode(profile);
  return loadout ? loadout->GetOutfit() : String();
}

bool Profile::IsLoadoutWeapon(CDB_profile* profile, const CDBNode* item, u32 slot) {
  const TSmartPtr<CDBGameLoadout> loadout = item ? GetDefaultLoadoutNode(profile) : TSmartPtr<CDBGameLoadout>();
  // Compares with the item's own node name, the same form SetLoadoutWeapon stores, not with a full
  // path.
  return loadout && loadout->GetWeapon(slot) == item->GetName();
}

bool Profile::IsLoadoutOutfit(CDB_profile* profile, const CDBNode* item) {
  const TSmartPtr<CDBGameLoadout> loadout = item ? GetDefaultLoadoutNode(profile) : TSmartPtr<CDBGameLoadout>();
  return loadout && loadout->GetOutfit() == item->GetName();
}

}  // namespace vost
