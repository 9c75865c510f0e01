#include "items/DBGameWeaponDef.h"

#include "database/DBManager.h"

#include <new>

namespace vost {

// Stored in reading order: the bytes 64 62 57 50.
VOST_DEFINE_RTTI(CDBGameWeaponDef, "CDBGameWeaponDef", CDBGameEquipmentDef);
VOST_DEFINE_CLASS_RECORD(CDBGameWeaponDef, "dbWP", "game_weapon_def");

CDBGameWeaponDef::CDBGameWeaponDef() { SetString("type", "game_weapon"); }

TSmartPtr<CDBNode> CDBGameWeaponDef::Allocate() const {
  return TSmartPtr<CDBNode>(new (std::nothrow) CDBGameWeaponDef());
}

void CDBGameWeaponDef::Register(CDBManager& database) { database.RegisterClass(&ms_ClassRecord); }

}  // namespace vost
