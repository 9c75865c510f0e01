/*
 * Implements the door and bridge definition nodes: their constructors set the defaults, and
 * Register hands each class's own record to the database. The bridge inherits CreateMeshInstance
 * from the door but overrides Allocate, since the door's version would make a door node.
 */
#include "objects/DBGameDoorDef.h"

#include "database/DBManager.h"
#include "scenegraph/SGSpatial.h"

#include <new>

namespace vost {

// Stored in reading order: the bytes 64 62 44 4F and 64 62 42 52.
VOST_DEFINE_RTTI(CDBGameDoorDef, "CDBGameDoorDef", CDBGameObjectDef);
VOST_DEFINE_CLASS_RECORD(CDBGameDoorDef, "dbDO", "game_objdoor_def");
VOST_DEFINE_RTTI(CDBGameBridgeDef, "CDBGameBridgeDef", CDBGameDoorDef);
VOST_DEFINE_CLASS_RECORD(CDBGameBridgeDef, "dbBR", "game_objbridge_def");

CDBGameDoorDef::CDBGameDoorDef() {
  SetString("type", "game_objdoor");
  SetBool("active", true, &m_bActive);
}

// Gives a null pointer when memory runs out, as nothrow new does not throw.
TSmartPtr<CDBNode> CDBGameDoorDef::Allocate() const { return TSmartPtr<CDBNode>(new (std::nothrow) CDBGameDoorDef()); }

void CDBGameDoorDef::Register(CDBManager& database) { database.RegisterClass(&ms_ClassRecord); }

TSmartPtr<CSGObject> CDBGameDoorDef::CreateMeshInstance() {
  return TSmartPtr<CSGObject>(new (std::nothrow) CSGSpatial());
}

CDBGameBridgeDef::CDBGameBridgeDef() {
  // The door's constructor has already run and set "type" to "game_objdoor"; this gives the bridge
  // its own type.
  SetString("type", "game_objbridge");
  SetBool("active", true, &m_bActive);
}

TSmartPtr<CDBNode> CDBGameBridgeDef::Allocate() const {
  return TSmartPtr<CDBNode>(new (std::nothrow) CDBGameBridgeDef());
}

void CDBGameBridgeDef::Register(CDBManager& database) { database.RegisterClass(&ms_ClassRecord); }

}  // namespace vost
