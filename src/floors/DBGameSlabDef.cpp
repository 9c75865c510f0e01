/*
 * Gives a slab definition node its keys and their defaults, creates further nodes of the class for
 * callers that hold only a base pointer, and hands the class record to a database's registry.
 */
#include "floors/DBGameSlabDef.h"

#include "database/DBManager.h"

#include <new>

namespace vost {

// Stored in reading order: the bytes 64 62 53 4C.
VOST_DEFINE_RTTI(CDBGameSlabDef, "CDBGameSlabDef", CDBGameObjectDef);
VOST_DEFINE_CLASS_RECORD(CDBGameSlabDef, "dbSL", "game_slab_def");

CDBGameSlabDef::CDBGameSlabDef() {
  SetString("type", "game_slab");
  SetBool("active_vis", true, &m_bActiveVis);
  SetString("slab_type", "", &m_sSlabType);
  SetString("slab_special", "", &m_sSlabSpecial);
  SetString("description", "", &m_sDescription);
  SetI32("first_shaft", 0, &m_iFirstShaft);
  SetI32("last_shaft", 2, &m_iLastShaft);
  SetBool("final_floor_only", false, &m_bFinalFloorOnly);
}

// The nothrow form turns a failed allocation into a null pointer, not an exception.
TSmartPtr<CDBNode> CDBGameSlabDef::Allocate() const { return TSmartPtr<CDBNode>(new (std::nothrow) CDBGameSlabDef()); }

void CDBGameSlabDef::Register(CDBManager& database) { database.RegisterClass(&ms_ClassRecord); }

}  // namespace vost
