/*
 * Builds the parameters that an item definition starts with and hands the class record to a
 * database's registry.
 */
#include "items/DBGameItemDef.h"

#include "database/DBManager.h"

#include <new>

namespace vost {

// Stored in reading order: the bytes 64 62 49 54.
VOST_DEFINE_RTTI(CDBGameItemDef, "CDBGameItemDef", IDBGameDef);
VOST_DEFINE_CLASS_RECORD(CDBGameItemDef, "dbIT", "game_item_def");

CDBGameItemDef::CDBGameItemDef() {
  SetString("type", "game_item");
  SetString("fx_pickup", kDefaultPickupFx);
  SetI32("stars", 0, &m_iStars);
}

// A failed allocation gives a null pointer instead of an exception, so the result needs testing.
TSmartPtr<CDBNode> CDBGameItemDef::Allocate() const { return TSmartPtr<CDBNode>(new (std::nothrow) CDBGameItemDef()); }

void CDBGameItemDef::Register(CDBManager& database) { database.RegisterClass(&ms_ClassRecord); }

}  // namespace vost
