/*
 * Describes a piece of equipment as a database node and finds such nodes in the hat, outfit,
 * gadget and perk lists. The node itself holds texts, slot and cost; its figures sit in a separate
 * node named by "def", which GetStatsDef looks up and keeps. The highest health and speed seen are
 * shared by the whole class: ResetStatMaxima clears them and UpdateStatMaxima then raises them
 * list by list.
 */
#include "items/DBGameEquipmentDef.h"

#include "app/DBLookup.h"
#include "database/DBManager.h"
#include "database/DBURL.h"
#include "files/LocString.h"

#include <new>

namespace vost {

// Stored in reading order: the bytes 64 62 45 51.
VOST_DEFINE_RTTI(CDBGameEquipmentDef, "CDBGameEquipmentDef", CDBGameItemDef);
VOST_DEFINE_CLASS_RECORD(CDBGameEquipmentDef, "dbEQ", "game_equip_def");

// Running maxima over the lists passed to UpdateStatMaxima since the last reset. They start at 0,
// so a negative figure never shows in them.
float CDBGameEquipmentDef::ms_fHighestMaxHealth = 0.0f;
float CDBGameEquipmentDef::ms_fHighestMovementSpeed = 0.0f;

namespace {

CDBNodePtr DatabaseRoot(CDBManager* database) { return database ? database->GetRoot() : CDBNodePtr(); }

}  // namespace

CDBGameEquipmentDef::CDBGameEquipmentDef() {
  // Given without a field to bind, unlike the strings below, so the type is held in the node
  // alone.
  SetString("type", "game_equip");
  SetString("display", "", &m_sDisplay);
  SetString("description", "", &m_sDescription);
  SetString("def", "", &m_sDef);
  SetString("slot", "", &m_sSlot);
  SetString("mesh_attach", "weapon", &m_sMeshAttach);
  SetI32("cost", 0, &m_iCost);
}

TSmartPtr<CDBNode> CDBGameEquipmentDef::Allocate() const {
  return TSmartPtr<CDBNode>(new (std::nothrow) CDBGameEquipmentDef());
}

void CDBGameEquipmentDef::Touch() {
  CDBGameItemDef::Touch();
  // Drops the kept stats node, so the next GetStatsDef resolves "def" again and follows a changed
  // value.
  m_StatsDef.Reset();
}

void CDBGameEquipmentDef::Register(CDBManager& database) { database.RegisterClass(&ms_ClassRecord); }

StringW CDBGameEquipmentDef::GetDisplayName() const { return CLocString(m_sDisplay).ToString(); }

StringW CDBGameEquipmentDef::GetDescription() const { return CLocString(m_sDescription).ToString(); }

CDBNodePtr CDBGameEquipmentDef::GetStatsDef() {
  // Looked up on first need and then reused. A lookup that finds nothing leaves the pointer null,
  // so the next call tries again.
  if (m_StatsDef.IsNull() && !m_sDef.IsEmpty()) m_StatsDef = GetDBNodeIn(GetDatabase(), m_sDef.GetCStr());
  return m_StatsDef;
}

float CDBGameEquipmentDef::GetMaxHealth() {
  const CDBNodePtr stats = GetStatsDef();
  // Gives 0 both when there is no stats node and when the node lacks the key, so callers cannot
  // tell the two apart.
  return stats.IsValid() ? stats->GetReal("max_health", 0.0f) : 0.0f;
}

float CDBGameEquipmentDef::GetMovementSpeed() {
  const CDBNodePtr stats = GetStatsDef();
  return stats.IsValid() ? stats->GetReal("movement_speed", 0.0f) : 0.0f;
}

IObject* CDBGameEquipmentDef::GetIcon() { return CDBNodePtr(this).GetBoxObject("icon", nullptr); }

void CDBGameEquipmentDef::ResetStatMaxima() {
  ms_fHighestMaxHealth = 0.0f;
  ms_fHighestMovementSpeed = 0.0f;
}

// Raises the maxima and never lowers them: if one list reaches 12 and the next only 8, 12 stays.
// Measuring a fresh set of lists therefore needs ResetStatMaxima first.
void CDBGameEquipmentDef::UpdateStatMaxima(const CDBNodePtr& list) {
  TArray<CDBGameEquipmentDef*> defs;
  CollectDefs(defs, list);
  for (CDBGameEquipmentDef* def : defs) {
    if (def->GetMaxHealth() > ms_fHighestMaxHealth) ms_fHighestMaxHealth = def->GetMaxHealth();
    if (def->GetMovementSpeed() > ms_fHighestMovementSpeed) ms_fHighestMovementSpeed = def->GetMovementSpeed();
  }
}

CDBNodePtr CDBGameEquipmentDef::GetHatList(CDBManager* database) {
  return DatabaseRoot(database).ResolveString("/game.hats");
}
CDBNodePtr CDBGameEquipmentDef::GetOutfitList(CDBManager* database) {
  return DatabaseRoot(database).ResolveString("/game.outfit");
}
CDBNodePtr CDBGameEquipmentDef::GetGadgetList(CDBManager* database) {
  return DatabaseRoot(database).ResolveString("/game.gadgets");
}
CDBNodePtr CDBGameEquipmentDef::GetPerkList(CDBManager* database) {
  return DatabaseRoot(database).ResolveString("/game.perk");
}

// Resolves the list from the root, then the name as a URL relative to that list. An empty name
// gives null before any URL is built from it.
CDBNodePtr CDBGameEquipmentDef::FindIn(CDBManager* database, const char* list, const String& name) {
  const CDBNodePtr root = DatabaseRoot(database);
  const CDBNodePtr node = root.IsValid() ? root.ResolveString(list) : CDBNodePtr();
  if (node.IsNull() || name.IsEmpty()) return CDBNodePtr();
  const CDBURL url(name);
  return node.Resolve(url);
}

CDBNodePtr CDBGameEquipmentDef::FindHat(CDBManager* database, const String& name) {
  return FindIn(database, "/game.hats", name);
}
CDBNodePtr CDBGameEquipmentDef::FindOutfit(CDBManager* database, const String& name) {
  return FindIn(database, "/game.outfit", name);
}
CDBNodePtr CDBGameEquipmentDef::FindGadget(CDBManager* database, const String& name) {
  return FindIn(database, "/game.gadgets", name);
}
CDBNodePtr CDBGameEquipmentDef::FindPerk(CDBManager* database, const String& name) {
  return FindIn(database, "/game.perk", name);
}

CDBGameEquipmentDef* CDBGameEquipmentDef::FindHatDef(CDBManager* database, const String& name) {
  // Null when the name is not found, and also when the node found is not an equipment definition.
  return KindCast<CDBGameEquipmentDef>(FindHat(database, name).Get());
}

CDBGameEquipmentDef* CDBGameEquipmentDef::FindOutfitDef(CDBManager* database, const String& name) {
  return KindCast<CDBGameEquipmentDef>(FindOutfit(database, name).Get());
}

// Appends without clearing, so several lists can be gathered into one array. The pointers are
// plain and hold no reference: they are good only while the nodes themselves live.
void CDBGameEquipmentDef::CollectDefs(TArray<CDBGameEquipmentDef*>& out, const CDBNodePtr& list) {
  const u32 count = list.GetChildCount();
  for (u32 i = 0; i < count; ++i) {
    if (CDBGameEquipmentDef* def = KindCast<CDBGameEquipmentDef>(list.GetChild(i).Get())) out.Append(def);
  }
}

void CDBGameEquipmentDef::GetAllOutfits(CDBManager* database, TArray<CDBGameEquipmentDef*>& out) {
  CollectDefs(out, GetOutfitList(database));
}

}  // namespace vost
