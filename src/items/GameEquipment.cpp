#include "items/GameEquipment.h"

#include "database/DBFactory.h"
#include "database/ObjectRegistry.h"
#include "effects/DBGameFX.h"

namespace vost {

VOST_DEFINE_RTTI(CGameEquipment, "CGameEquipment", CGameItem);
// Stored in reading order: the bytes 67 6D 45 51.
VOST_DEFINE_CLASS_RECORD(CGameEquipment, "gmEQ", "game_equip");

CGameEquipment::~CGameEquipment() = default;

void CGameEquipment::Register(CDBManager& database) {
  if (CObjectRegistry* registry = CDBFactory::GetRegistry(database, "worldobject")) {
    registry->Insert(&ms_ClassRecord);
  }
}

}  // namespace vost
