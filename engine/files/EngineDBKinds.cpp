/*
 * Puts a callback in the kind registry's Resources slot; the node classes reach a database only
 * when that callback runs.
 */
#include "files/EngineDBKinds.h"

#include "database/DBKindRegistry.h"
#include "files/DBResource.h"
#include "files/DBSample.h"

namespace vost {

void RegisterResourceKinds(CDBManager& database) {
  RegisterDBResource(database);
  RegisterDBSample(database);
}

void RegisterEngineDBKinds() { CDBKindRegistry::Set(EDBKindSlot::Resources, &RegisterResourceKinds); }

}  // namespace vost
