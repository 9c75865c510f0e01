#include "frontend/UIStoreLink.h"

#include "online/StoreDevice.h"
#include "platform/Platform.h"
#include "services/GameServices.h"

namespace vost {

bool StorePaymentsAllowed() {
  IGameServices* app = IGameServices::Get();
  CPlatform* platform = app ? app->GetPlatform() : nullptr;
  CStoreDevice* store = platform ? platform->GetStoreDevice() : nullptr;
  return store && store->CanMakePayments();
}

}  // namespace vost
