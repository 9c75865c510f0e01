/*
 * Supplies three object definitions that differ from their base only in their class record, the
 * "type" they name and an "active" that starts true. Everything else, from the bound keys to the
 * placement answers, is inherited.
 */
#include "objects/DBGameStationDefs.h"

#include "database/DBManager.h"

#include <new>

namespace vost {

// Stored in reading order: the bytes 64 62 41 43, 64 62 4C 43 and
// 64 62 4D 53.
VOST_DEFINE_RTTI(CDBGameAmmoCacheDef, "CDBGameAmmoCacheDef", CDBGameObjectDef);
VOST_DEFINE_CLASS_RECORD(CDBGameAmmoCacheDef, "dbAC", "game_objammo_def");
VOST_DEFINE_RTTI(CDBGameLootChestDef, "CDBGameLootChestDef", CDBGameObjectDef);
VOST_DEFINE_CLASS_RECORD(CDBGameLootChestDef, "dbLC", "game_objloot_def");
VOST_DEFINE_RTTI(CDBGameMedStationDef, "CDBGameMedStationDef", CDBGameObjectDef);
VOST_DEFINE_CLASS_RECORD(CDBGameMedStationDef, "dbMS", "game_objmed_def");

CDBGameAmmoCacheDef::CDBGameAmmoCacheDef() {
  SetString("type", "game_objammo");
  // The base constructor has already bound this key with false; setting it here on the same member
  // makes true the default, which a node can still override.
  SetBool("active", true, &m_bActive);
}

TSmartPtr<CDBNode> CDBGameAmmoCacheDef::Allocate() const {
  // With the nothrow form a failed allocation yields an empty pointer, not an exception.
  return TSmartPtr<CDBNode>(new (std::nothrow) CDBGameAmmoCacheDef());
}

void CDBGameAmmoCacheDef::Register(CDBManager& database) { database.RegisterClass(&ms_ClassRecord); }

CDBGameLootChestDef::CDBGameLootChestDef() {
  SetString("type", "game_objloot");
  SetBool("active", true, &m_bActive);
}

TSmartPtr<CDBNode> CDBGameLootChestDef::Allocate() const {
  // Each class needs its own Allocate; the inherited one would create a plain CDBGameObjectDef.
  return TSmartPtr<CDBNode>(new (std::nothrow) CDBGameLootChestDef());
}

void CDBGameLootChestDef::Register(CDBManager& database) { database.RegisterClass(&ms_ClassRecord); }

CDBGameMedStationDef::CDBGameMedStationDef() {
  SetString("type", "game_objmed");
  SetBool("active", true, &m_bActive);
}

TSmartPtr<CDBNode> CDBGameMedStationDef::Allocate() const {
  return TSmartPtr<CDBNode>(new (std::nothrow) CDBGameMedStationDef());
}

void CDBGameMedStationDef::Register(CDBManager& database) { database.RegisterClass(&ms_ClassRecord); }

}  // namespace vost
