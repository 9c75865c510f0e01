#pragma once

// What a profile owns and carries: the inventory (one entry per owned item,
// named by the item's key, with its "upgrade" level and, for weapons, its
// "kills"), the new-unlock flags (one bool per item group, true while the
// group holds an unlock the player has not looked at), purchases with
// credits, and the named loadouts ("game_loadout") with the active one.
// Used by the store and loadout screens, the console commands, the player's
// spawn and the purchase confirmation.
//
// An item's key is its name after the last '.' ("/game.weapon1h.pistol":
// "pistol"), else the whole name; a definition's key is its node name.
// Item definitions are any definition nodes; their "cost" is read by key.
// The loadout writers change the loadout "active_loadout" names (empty:
// "default"), the readers read the loadout "default" whatever it says, and
// answer the empty name and false when the profile has none.
//
// Free functions over the profile's children "inventory",
// "new_unlock_flags" and "loadouts", which the profile template supplies; a
// profile without them owns nothing and changes nothing. Main thread only.

#include "database/DBNodePtr.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "items/DBGameLoadout.h"
#include "progress/ProfileNodes.h"

namespace vost {

class IGameServices;

namespace Profile {

/// The inventory key of an item name or URL.
String GetInventoryKey(const String& item);

/// False for no item; else HasItemByName with the definition's node name.
bool HasItem(CDB_profile* profile, const CDBNode* item);
/// HasItemByName with the node's name; `flag` changes nothing.
bool HasItemNode(CDB_profile* profile, const CDBNodePtr& item, bool flag);
/// "inventory" has an entry named by the item's key (letter case ignored);
/// `flag` changes nothing.
bool HasItemByName(CDB_profile* profile, const String& item, bool flag);
/// Unless owned: makes the item's entry with "upgrade" 0, sets the new-unlock
/// flag of the definition the text names as a URL from the root (none when
/// it names none), and saves the game through `services` (no save without).
void UnlockItem(IGameServices* services, CDB_profile* profile, const String& item);
/// "new_unlock_flags" parameter named after the definition's parent set.
void SetNewUnlockFlag(CDB_profile* profile, const CDBNodePtr& item);
void ClearNewUnlockFlag(CDB_profile* profile, const String& group);
/// Buys an item not owned whose "cost" the credits cover: the credits fall
/// by the cost, the definition's highlight becomes 1, its group's flag is
/// set, the item is unlocked (which saves), "MENU_buy" plays and the
/// purchase is reported ("WEAPON_BOUGHT" for a weapon, else
/// "ARMOR_BOUGHT"), all through `services` (none of the three without).
/// False, changing nothing, otherwise.
bool Purchase(IGameServices* services, CDB_profile* profile, CDBNode* item);

/// The entry's "upgrade" as a real (the entry named exactly by `item`, no
/// key rule); 0 without one or when it holds no real.
float GetUpgradeLevel(CDB_profile* profile, const String& item);
/// Sets the entry's "upgrade"; nothing without an entry.
void SetUpgradeLevel(CDB_profile* profile, const String& item, float level);
/// The entry's "kills"; 0 without one.
i32 GetWeaponKills(CDB_profile* profile, const String& weapon);
/// One more kill; nothing without an entry.
void AddWeaponKill(CDB_profile* profile, const String& weapon);

/// The child of "loadouts" of that name when it is a loadout.
TSmartPtr<CDBGameLoadout> FindLoadout(CDB_profile* profile, const String& name);
/// FindLoadout, else a new "game_loadout" of that name; null when no
/// loadout results.
TSmartPtr<CDBGameLoadout> GetLoadout(CDB_profile* profile, const String& name);
/// "active_loadout" set to "default" when empty, then GetLoadout of it.
TSmartPtr<CDBGameLoadout> GetActiveLoadout(CDB_profile* profile);
/// The loadout "default"; never made.
TSmartPtr<CDBGameLoadout> GetDefaultLoadoutNode(CDB_profile* profile);
/// In the active loadout: "weapon0" (slot 0) or "weapon1" (any other slot)
/// becomes the item's node name. False without an item or a loadout.
bool SetLoadoutWeapon(CDB_profile* profile, const CDBNode* item, u32 slot);
/// In the active loadout: "outfit" becomes the item's node name.
bool SetLoadoutOutfit(CDB_profile* profile, const CDBNode* item);
/// "weapon0" or "weapon1" of the loadout "default".
String GetLoadoutWeapon(CDB_profile* profile, u32 slot);
String GetLoadoutOutfit(CDB_profile* profile);
/// That slot of "default" equals the item's node name exactly (case counts).
bool IsLoadoutWeapon(CDB_profile* profile, const CDBNode* item, u32 slot);
bool IsLoadoutOutfit(CDB_profile* profile, const CDBNode* item);

}  // namespace Profile

namespace Stats {

/// False for no item; else the item's "cost" is within the credits.
bool CanAfford(CDB_profile* profile, const CDBNode* item);

}  // namespace Stats

}  // namespace vost
