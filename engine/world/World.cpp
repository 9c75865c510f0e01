#include "world/World.h"

#include "app/EngineServices.h"

namespace vost {

bool CWorld::InitHook() { return true; }

void CWorld::RegisterStartupHook() { CEngineServices::SetWorldInitHook(&CWorld::InitHook); }

}  // namespace vost
