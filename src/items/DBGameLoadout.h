#pragma once

// CDBGameLoadout ("game_loadout", "dbLO"): what a character goes into a
// floor with, each slot naming a definition by its node name: an outfit, a
// hat, a perk, two weapons, two grenades and two gadgets. A profile keeps
// its loadouts under "loadouts" (items/Inventory.h); the player's spawn
// takes the active one.
//
// Database nodes: same ownership and thread rules as CDBNode (main thread).

#include "database/DBNode.h"
#include "database/DBNodePtr.h"
#include "foundation/Array.h"
#include "foundation/ClassRecord.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

class CDBGameEquipmentDef;
class CDBManager;

/// One effect of an equipped definition, as the perk table takes it.
struct SEquipmentEffect {
  /// The modifier's name.
  String m_sType;
  float m_fAmount = 0.0f;
  /// Carried along; the loadout passes 0.
  i32 m_iLevel = 0;
};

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
  /// True when outfit, hat, perk and both weapons, grenades and gadgets
  /// are empty ("display_name" does not count).
  bool IsEmpty() const;

  /// Empties `out`, then appends the effects of the definitions the slots
  /// name in `database`, in the order weapon0, weapon1, grenade0, grenade1,
  /// hat, outfit; gadgets and the perk add nothing, nor does a slot naming
  /// nothing.
  static void CollectEffects(CDBManager* database, const CDBGameLoadout& loadout, TArray<SEquipmentEffect>& out);
  /// "effect0", "effect1", "effect2" of the definition, in this order; an
  /// entry ReadEffect refuses is reported.
  static void ReadEffects(TArray<SEquipmentEffect>& out, const CDBNodePtr& definition, i32 level);
  /// As ReadEffects; nothing for null.
  static void ReadEffectsOf(TArray<SEquipmentEffect>& out, CDBGameEquipmentDef* definition, i32 level);
  /// Appends {"type", "amount", level} unless the node is missing or its
  /// "type" empty (both count as read). False for an amount not above 0.
  static bool ReadEffect(TArray<SEquipmentEffect>& out, const CDBNodePtr& entry, i32 level);
  /// The path of an entry that was read but is not sound; nothing else.
  static String ReportBadEffect(const CDBNodePtr& entry);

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
