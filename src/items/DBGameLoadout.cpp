/*
 * Turns the names held in a loadout's slots into a flat list of equipment effects. CollectEffects
 * looks each name up in the database and passes the definition through ReadEffectsOf and
 * ReadEffects to ReadEffect, which appends one entry at a time to the caller's array. Nothing is
 * cached, so a later call sees changed slots and definitions.
 */
#include "items/DBGameLoadout.h"

#include "database/DBManager.h"
#include "database/DBURL.h"
#include "items/DBGameEquipmentDef.h"
#include "items/DBGameWeaponDef.h"

#include <new>

namespace vost {

// Stored in reading order: the bytes 64 62 4C 4F.
VOST_DEFINE_RTTI(CDBGameLoadout, "CDBGameLoadout", CDBNode);
VOST_DEFINE_CLASS_RECORD(CDBGameLoadout, "dbLO", "game_loadout");

CDBGameLoadout::CDBGameLoadout() {
  SetString("display_name", "<default>", &m_sDisplayName);
  SetString("outfit", "", &m_sOutfit);
  SetString("hat", "", &m_sHat);
  SetString("perk", "", &m_sPerk);
  SetString("weapon0", "", &m_sWeapon0);
  SetString("weapon1", "", &m_sWeapon1);
  SetString("grenade0", "", &m_sGrenade0);
  SetString("grenade1", "", &m_sGrenade1);
  SetString("gadget0", "", &m_sGadget0);
  SetString("gadget1", "", &m_sGadget1);
}

TSmartPtr<CDBNode> CDBGameLoadout::Allocate() const { return TSmartPtr<CDBNode>(new (std::nothrow) CDBGameLoadout()); }

bool CDBGameLoadout::IsEmpty() const {
  // A slot added to the class has to be added to this list too, or a loadout filling only that
  // slot would count as empty.
  for (const String* slot : {&m_sOutfit, &m_sHat, &m_sPerk, &m_sWeapon0, &m_sWeapon1, &m_sGrenade0, &m_sGrenade1,
                             &m_sGadget0, &m_sGadget1}) {
    if (!slot->IsEmpty()) return false;
  }
  return true;
}

void CDBGameLoadout::CollectEffects(CDBManager* database, const CDBGameLoadout& loadout,
                                    TArray<SEquipmentEffect>& out) {
  out.Clear();
  // Grenades go through the weapon look-up, which also searches the grenade group. The same weapon
  // in both slots adds its effects twice.
  for (const String* weapon : {&loadout.m_sWeapon0, &loadout.m_sWeapon1, &loadout.m_sGrenade0, &loadout.m_sGrenade1}) {
    ReadEffectsOf(out, CDBGameWeaponDef::Find(database, *weapon), 0);
  }
  ReadEffectsOf(out, CDBGameEquipmentDef::FindHatDef(database, loadout.m_sHat), 0);
  ReadEffectsOf(out, CDBGameEquipmentDef::FindOutfitDef(database, loadout.m_sOutfit), 0);
}

void CDBGameLoadout::ReadEffects(TArray<SEquipmentEffect>& out, const CDBNodePtr& definition, i32 level) {
  if (definition.IsNull()) return;
  for (const char* name : {"effect0", "effect1", "effect2"}) {
    const CDBNodePtr entry = definition.ResolveChild(name);
    // A refused entry is reported but does not end the loop, so the remaining effects are still
    // read.
    if (!ReadEffect(out, entry, level)) ReportBadEffect(entry);
  }
}

void CDBGameLoadout::ReadEffectsOf(TArray<SEquipmentEffect>& out, CDBGameEquipmentDef* definition, i32 level) {
  if (definition) ReadEffects(out, CDBNodePtr(definition), level);
}

bool CDBGameLoadout::ReadEffect(TArray<SEquipmentEffect>& out, const CDBNodePtr& entry, i32 level) {
  if (entry.IsNull()) return true;
  const String& type = CDBNode::GetStringByURL(entry, CDBURL("type"), String::GetEmpty());
  if (type.IsEmpty()) return true;
  const float amount = CDBNode::GetRealByURL(entry, CDBURL("amount"), 0.0f);
  // The entry is appended before its amount is judged: an amount of -0.5 ends up in the list and
  // also returns false.
  out.Append(SEquipmentEffect{type, amount, level});
  return amount > 0.0f;
}

String CDBGameLoadout::ReportBadEffect(const CDBNodePtr& entry) { return CDBURL(entry).ToString(); }

void CDBGameLoadout::Register(CDBManager& database) { database.RegisterClass(&ms_ClassRecord); }

}  // namespace vost
