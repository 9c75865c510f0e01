#pragma once

// CDBGameEquipmentDef ("game_equip_def", "dbEQ"): the definition of
// something a player buys and equips (armour, hats, gadgets, perks and,
// through CDBGameWeaponDef, weapons), an item definition with the texts the
// menus show, the price in credits, the loadout slot, the attachment point
// on the wearer's model and the stats definition. The definitions are the
// children of the four lists "/game.hats", "/game.outfit", "/game.gadgets"
// and "/game.perk" (and of the weapon groups), which it looks names up in.
// Used by the store and loadout screens and the profile's purchases
// (items/Inventory.h), which read its values by key.
//
// The stats definition ("def", a path from the database root, with the
// reals "max_health" and "movement_speed") is resolved on first use and
// cached until the node changes (Touch); a path that resolves to nothing is
// tried again at the next use. The highest "max_health" and
// "movement_speed" over a list (UpdateStatMaxima) are process-wide, 0 at
// start, and only ever rise. Besides its parameters it keeps a run-time
// highlight value that is never stored: 0 at construction, 1 when the item
// is bought; the store and loadout screens animate it.
//
// Database nodes: same ownership and thread rules as CDBNode (main thread).

#include "database/DBNodePtr.h"
#include "foundation/Array.h"
#include "foundation/ClassRecord.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "items/DBGameItemDef.h"

namespace vost {

class CDBManager;
class IObject;

class CDBGameEquipmentDef : public CDBGameItemDef {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// The item definition's parameters, then "type" ("game_equip", no
  /// member), "display", "description", "def", "slot", "mesh_attach"
  /// ("weapon"), "cost", in this order.
  CDBGameEquipmentDef();
  TSmartPtr<CDBNode> Allocate() const override;
  /// Raises the change counter and empties the stats cache.
  void Touch() override;

  /// Hands the record to `database`'s registry.
  static void Register(CDBManager& database);

  /// The localised "display" and "description" texts, as they read now.
  StringW GetDisplayName() const;
  StringW GetDescription() const;
  i32 GetCost() const { return m_iCost; }
  /// The stats definition "def" names, cached; null when it names nothing.
  CDBNodePtr GetStatsDef();
  /// The stats definition's "max_health" and "movement_speed"; 0 when
  /// missing.
  float GetMaxHealth();
  float GetMovementSpeed();
  /// The "icon" child's loaded object, or null.
  IObject* GetIcon();

  /// Raises the highest values to those of each equipment definition among
  /// the list's children.
  static void UpdateStatMaxima(const CDBNodePtr& list);
  /// Both maxima back to 0 (tests measure bars against their own lists).
  static void ResetStatMaxima();
  static float GetHighestMaxHealth() { return ms_fHighestMaxHealth; }
  static float GetHighestMovementSpeed() { return ms_fHighestMovementSpeed; }

  /// The four lists of `database`; null without one.
  static CDBNodePtr GetHatList(CDBManager* database);
  static CDBNodePtr GetOutfitList(CDBManager* database);
  static CDBNodePtr GetGadgetList(CDBManager* database);
  static CDBNodePtr GetPerkList(CDBManager* database);
  /// The node the name, read as a URL, names below the list; null for none.
  static CDBNodePtr FindHat(CDBManager* database, const String& name);
  static CDBNodePtr FindOutfit(CDBManager* database, const String& name);
  static CDBNodePtr FindGadget(CDBManager* database, const String& name);
  static CDBNodePtr FindPerk(CDBManager* database, const String& name);
  /// As FindHat and FindOutfit, but only an equipment definition.
  static CDBGameEquipmentDef* FindHatDef(CDBManager* database, const String& name);
  static CDBGameEquipmentDef* FindOutfitDef(CDBManager* database, const String& name);
  /// Appends the list's equipment definitions in child order.
  static void CollectDefs(TArray<CDBGameEquipmentDef*>& out, const CDBNodePtr& list);
  static void GetAllOutfits(CDBManager* database, TArray<CDBGameEquipmentDef*>& out);

  /// The localisation key of the name shown in menus.
  String m_sDisplay;
  String m_sDescription;
  /// The loadout slot the equipment fills.
  String m_sSlot;
  /// The object of the wearer's model it is attached to.
  String m_sMeshAttach;
  /// The price in credits.
  i32 m_iCost = 0;
  /// The URL, from the database root, of the stats definition.
  String m_sDef;
  /// Run-time only: set to 1 by a purchase.
  float m_fHighlight = 0.0f;

 private:
  static CDBNodePtr FindIn(CDBManager* database, const char* list, const String& name);

  CDBNodePtr m_StatsDef;
  static float ms_fHighestMaxHealth;
  static float ms_fHighestMovementSpeed;
};

}  // namespace vost
