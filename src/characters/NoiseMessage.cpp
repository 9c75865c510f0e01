/*
 * Defines the type information and class record of WMsg_Noise and offers the call that inserts
 * this record in the database's "worldmsg" registry, doing nothing when that registry is not
 * found.
 */
#include "characters/NoiseMessage.h"

#include "database/DBFactory.h"
#include "database/DBManager.h"
#include "database/ObjectRegistry.h"

namespace vost {

VOST_DEFINE_RTTI(WMsg_Noise, "WMsg_Noise", CWorldMsg);
// Most significant first, as the engine's world-message tags.
::vost::CClassRecord WMsg_Noise::ms_ClassRecord = {
    &TClassCreators<WMsg_Noise>::kTable, 0, 0, FourCCMsbFirst("wNOI"), "WMsg_Noise", 0};

void RegisterNoiseMessages(CDBManager& database) {
  if (CObjectRegistry* registry = CDBFactory::GetRegistry(database, "worldmsg")) {
    registry->Insert(&WMsg_Noise::ms_ClassRecord);
  }
}

}  // namespace vost
