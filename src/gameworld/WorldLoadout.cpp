// The loadout command: one slot of the active profile's default loadout is
// pointed at an item's database path, so the next spawn of the player
// carries it, and a living local player is equipped with it at once. The
// console and the HUD's loadout selector call it; what it refuses is
// explained on the console.

#include "app/DBLookup.h"
#include "characters/GameCharacter.h"
#include "database/DBManager.h"
#include "database/DBParser.h"
#include "foundation/Log.h"
#include "foundation/Runtime.h"
#include "gameworld/GameWorld.h"
#include "gameworld/WorldSpawner.h"
#include "items/DBGameLoadout.h"
#include "items/Inventory.h"
#include "progress/Profile.h"
#include "services/GameServices.h"

namespace vost {

namespace {

enum class ELoadoutSlot { kOutfit, kHat, kWeapon0, kWeapon1, kGrenade0, kGrenade1 };

/// A slot the command handles: the group its item must be a child of (none:
/// any node that exists), the message for an item of another group, and
/// for weapons and grenades which carried item of the group it is.
struct SLoadoutSlot {
  const char* m_pszName;
  ELoadoutSlot m_eSlot;
  const char* m_pszGroup;
  const char* m_pszBadItem;
  i32 m_iRank;
};

constexpr SLoadoutSlot kSlots[] = {
    {"outfit", ELoadoutSlot::kOutfit, nullptr, "lo_set : Bad outfit '%s'.\r\n", 0},
    {"hat", ELoadoutSlot::kHat, "/game.hats", "lo_set : Bad hat '%s'.\r\n", 0},
    {"weapon0", ELoadoutSlot::kWeapon0, "game.weapon1h", "lo_set : Bad weapon1h '%s'.\r\n", 0},
    {"weapon1", ELoadoutSlot::kWeapon1, "game.weapon2h", "lo_set : Bad weapon2h '%s'.\r\n", 0},
    {"grenade0", ELoadoutSlot::kGrenade0, "game.grenade", "lo_set : Bad grenade '%s'.\r\n", 0},
    {"grenade1", ELoadoutSlot::kGrenade1, "game.grenade", "lo_set : Bad grenade '%s'.\r\n", 1},
};

const SLoadoutSlot* FindSlot(const String& name) {
  for (const SLoadoutSlot& slot : kSlots) {
    if (EqualsFoldedAscii(name.GetCStr(), slot.m_pszName)) return &slot;
  }
  return nullptr;
}

String& Field(CDBGameLoadout& loadout, ELoadoutSlot slot) {
  switch (slot) {
    case ELoadoutSlot::kOutfit:
      return loadout.m_sOutfit;
    case ELoadoutSlot::kHat:
      return loadout.m_sHat;
    case ELoadoutSlot::kWeapon0:
      return loadout.m_sWeapon0;
    case ELoadoutSlot::kWeapon1:
      return loadout.m_sWeapon1;
    case ELoadoutSlot::kGrenade0:
      return loadout.m_sGrenade0;
    case ELoadoutSlot::kGrenade1:
      break;
  }
  return loadout.m_sGrenade1;
}

/// One message on the console; `text` fills its "%s".
void Report(IGameServices* app, const char* message, const char* text = "") {
  CDBParser* parser = app ? app->GetParser() : nullptr;
  if (parser) static_cast<ILog*>(parser)->Log(message, text);
}

}  // namespace

void CWorldSpawner::Cmd_lo_set(const String& slotName, const String& path, bool overwrite, bool equipNow) {
  IGameServices* app = m_World.GetServices();
  const TSmartPtr<CDB_profile> profile = GetActiveProfile();
  const TSmartPtr<CDBGameLoadout> loadout = Profile::GetDefaultLoadoutNode(profile.Get());
  if (!loadout) {
    Report(app, "lo_set : Unable to access loadout.\r\n");
    return;
  }
  CDBManager* database = m_World.GetDatabase();
  String item(path);
  const CDBNodePtr node = database && !item.IsEmpty() ? database->GetRoot().ResolveString(item) : CDBNodePtr();
  if (!item.IsEmpty() && node.IsNull()) {
    Report(app, "lo_set : Warning: Invalid object '%s'. Removing any object from slot instead.\r\n", item.GetCStr());
    item = String();
  }

  const SLoadoutSlot* slot = FindSlot(slotName);
  if (!slot) {
    Report(app, "lo_set : Invalid slot '%s'.\r\n", slotName.GetCStr());
    return;
  }
  const CDBNodePtr group = slot->m_pszGroup ? GetDBNodeIn(database, slot->m_pszGroup) : CDBNodePtr();
  // An outfit cannot be taken off; every other slot may be emptied.
  const bool wrongItem = slot->m_pszGroup ? node.IsValid() && node.GetParent() != group : node.IsNull();
  if (wrongItem) {
    Report(app, slot->m_pszBadItem, item.GetCStr());
    return;
  }
  String& field = Field(*loadout, slot->m_eSlot);
  const bool keepsFilled = slot->m_eSlot != ELoadoutSlot::kOutfit && slot->m_eSlot != ELoadoutSlot::kHat;
  if (keepsFilled && !overwrite && !field.IsEmpty()) return;
  field = item;

  CGameCharacter* player = m_World.m_LocalPlayer.Get();
  if (!player || player->IsDead()) {
    Report(app, "lo_set : No local actor.\r\n");
    return;
  }
  switch (slot->m_eSlot) {
    case ELoadoutSlot::kOutfit:
      player->ApplyOutfitModel(node);
      break;
    case ELoadoutSlot::kHat:
      player->GetGear().RemoveEquipmentOfGroup(group, 0);
      if (node.IsValid()) player->GetGear().GiveEquipment(node);
      break;
    default:
      player->GetGear().ReplaceWeapon(node, group, slot->m_iRank, equipNow);
      break;
  }
}

}  // namespace vost
