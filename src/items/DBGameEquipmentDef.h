#pragma once

// CDBGameEquipmentDef ("game_equip_def", "dbEQ"): the definition of
// something a player buys and equips (armour, hats, gadgets, perks and,
// through CDBGameWeaponDef, weapons): the texts the menus show, the price in
// credits, the loadout slot, the attachment point on the wearer's model and
// the stats definition. The definitions are the children of "/game.hats",
// "/game.outfit", "/game.gadgets" and "/game.perk" (and of the weapon
// groups). Used by the store and loadout screens and the profile's
// purchases (progress/Inventory.h), which read its values by key.
//
// Besides its parameters it keeps a run-time highlight value that is never
// stored: 0 at construction, 1 when the item is bought; the store and
// loadout screens animate it.
//
// Database nodes: same ownership and thread rules as CDBNode (main thread).

#include "database/DBNode.h"
#include "database/DBNodePtr.h"
#include "foundation/ClassRecord.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

class CDBManager;

class CDBGameEquipmentDef : public CDBNode {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// "type" ("game_equip", no member), "display", "description", "def",
  /// "slot", "mesh_attach" ("weapon"), "cost", in this order.
  CDBGameEquipmentDef();
  TSmartPtr<CDBNode> Allocate() const override;

  /// Hands the record to `database`'s registry.
  static void Register(CDBManager& database);

  /// The node the name (a URL, so "a.b" reaches below a child) names under
  /// "/game.outfit"; null when nothing is there.
  static CDBNodePtr FindOutfit(const String& name);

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
};

}  // namespace vost
