#pragma once

// CDBGameLoadout ("game_loadout", "dbLO"): what a character goes into a
// floor with, each slot naming a definition by its node name: an outfit, a
// hat, a perk, two weapons, two grenades and two gadgets. A profile keeps
// its loadouts under "loadouts" (progress/Inventory.h); the player's spawn
// takes the active one.
//
// Database nodes: same ownership and thread rules as CDBNode (main thread).

#include "database/DBNode.h"
#include "foundation/ClassRecord.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

class CDBManager;

class CDBGameLoadout : public CDBNode {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// "display_name" ("<default>"), "outfit", "hat", "perk", "weapon0",
  /// "weapon1", "grenade0", "grenade1", "gadget0", "gadget1", in this order,
  /// bound to the fields.
  CDBGameLoadout();
  TSmartPtr<CDBNode> Allocate() const override;

  /// Hands the record to `database`'s registry.
  static void Register(CDBManager& database);

  /// "weapon1" for a non-zero slot, else "weapon0".
  const String& GetWeapon(u32 slot) const { return slot != 0 ? m_sWeapon1 : m_sWeapon0; }
  /// Sets the member GetWeapon reads.
  void SetWeapon(const String& name, u32 slot) { (slot != 0 ? m_sWeapon1 : m_sWeapon0) = name; }
  const String& GetOutfit() const { return m_sOutfit; }
  /// True when outfit, hat and both weapons, grenades and gadgets are
  /// empty (the perk and "display_name" do not count).
  bool IsEmpty() const;

  String m_sDisplayName;
  String m_sOutfit;
  String m_sHat;
  String m_sPerk;
  String m_sWeapon0;
  String m_sWeapon1;
  String m_sGrenade0;
  String m_sGrenade1;
  String m_sGadget0;
  String m_sGadget1;
};

}  // namespace vost
