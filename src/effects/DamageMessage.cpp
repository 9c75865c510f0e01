#include "effects/DamageMessage.h"

#include "database/DBFactory.h"
#include "database/DBManager.h"
#include "database/ObjectRegistry.h"

namespace vost {

VOST_DEFINE_RTTI(WMsg_Damage, "WMsg_Damage", CWorldMsg);
// Most significant first, as the engine's world-message tags; no kind name.
::vost::CClassRecord WMsg_Damage::ms_ClassRecord = {
    &TClassCreators<WMsg_Damage>::kTable, 0, 0, FourCCMsbFirst("wDMG"), nullptr, 0};

void WMsg_Damage::Register(CDBManager* database) {
  if (!database) return;
  if (CObjectRegistry* registry = CDBFactory::GetRegistry(*database, "worldmsg")) {
    registry->Insert(&ms_ClassRecord);
  }
}

}  // namespace vost
