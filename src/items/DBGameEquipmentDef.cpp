#include "items/DBGameEquipmentDef.h"

#include "app/DBLookup.h"
#include "app/EngineGameApp.h"
#include "database/DBManager.h"
#include "database/DBURL.h"

#include <new>

namespace vost {

// Stored in reading order: the bytes 64 62 45 51.
VOST_DEFINE_RTTI(CDBGameEquipmentDef, "CDBGameEquipmentDef", CDBNode);
VOST_DEFINE_CLASS_RECORD(CDBGameEquipmentDef, "dbEQ", "game_equip_def");

CDBGameEquipmentDef::CDBGameEquipmentDef() {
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

void CDBGameEquipmentDef::Register(CDBManager& database) { database.RegisterClass(&ms_ClassRecord); }

CDBNodePtr CDBGameEquipmentDef::FindOutfit(const String& name) {
  if (name.IsEmpty()) return CDBNodePtr();
  return GetDBNode(CEngineGameApp::Get(), "/game.outfit").Resolve(CDBURL(name));
}

}  // namespace vost
