/*
 * Supplies three more object definitions that start active and name their own world object kind.
 * Two of them add nothing else, while the nest also binds three spawn keys to members of its own.
 * Each class enters its record through its own Register.
 */
#include "objects/DBSetPieceDefs.h"

#include "database/DBManager.h"

#include <new>

namespace vost {

// Stored in reading order: the bytes 64 62 41 4C, 64 62 4D 4E and
// 64 62 53 48.
VOST_DEFINE_RTTI(CDBGameAlarmDef, "CDBGameAlarmDef", CDBGameObjectDef);
VOST_DEFINE_CLASS_RECORD(CDBGameAlarmDef, "dbAL", "game_objalarm_def");
VOST_DEFINE_RTTI(CDBGorranNestDef, "CDBGorranNestDef", CDBGameObjectDef);
VOST_DEFINE_CLASS_RECORD(CDBGorranNestDef, "dbMN", "gorran_nest_def");
VOST_DEFINE_RTTI(CDBGameShipDef, "CDBGameShipDef", CDBGameObjectDef);
VOST_DEFINE_CLASS_RECORD(CDBGameShipDef, "dbSH", "game_objship_def");

CDBGameAlarmDef::CDBGameAlarmDef() {
  SetString("type", "game_objalarm");
  // Runs after the base constructor has set false, so true is what stands unless a node says
  // otherwise.
  SetBool("active", true, &m_bActive);
}

TSmartPtr<CDBNode> CDBGameAlarmDef::Allocate() const {
  return TSmartPtr<CDBNode>(new (std::nothrow) CDBGameAlarmDef());
}

void CDBGameAlarmDef::Register(CDBManager& database) { database.RegisterClass(&ms_ClassRecord); }

CDBGorranNestDef::CDBGorranNestDef() {
  SetString("type", "gorran_nest");
  SetBool("active", true, &m_bActive);
  // The count and delay defaults are also the member initialisers in the header, so both places
  // must agree. The type's default is given only here.
  SetI32("spawn_count", -1, &m_iSpawnCount);
  SetReal("spawn_delay", 1.0f, &m_fSpawnDelay);
  SetString("spawn_type", "gorran_A1", &m_sSpawnType);
}

TSmartPtr<CDBNode> CDBGorranNestDef::Allocate() const {
  return TSmartPtr<CDBNode>(new (std::nothrow) CDBGorranNestDef());
}

void CDBGorranNestDef::Register(CDBManager& database) { database.RegisterClass(&ms_ClassRecord); }

CDBGameShipDef::CDBGameShipDef() {
  SetString("type", "game_objship");
  SetBool("active", true, &m_bActive);
}

TSmartPtr<CDBNode> CDBGameShipDef::Allocate() const { return TSmartPtr<CDBNode>(new (std::nothrow) CDBGameShipDef()); }

void CDBGameShipDef::Register(CDBManager& database) { database.RegisterClass(&ms_ClassRecord); }

}  // namespace vost
