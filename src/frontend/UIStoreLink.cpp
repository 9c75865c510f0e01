#include "frontend/UIStoreLink.h"

#include "database/DBManager.h"
#include "frontend/UIStore.h"
#include "online/StoreDevice.h"
#include "platform/Platform.h"
#include "services/GameServices.h"

namespace vost {

namespace {

CDBManager* Database() {
  IGameServices* app = IGameServices::Get();
  return app ? app->GetDBManager() : nullptr;
}

}  // namespace

bool StorePaymentsAllowed() {
  IGameServices* app = IGameServices::Get();
  CPlatform* platform = app ? app->GetPlatform() : nullptr;
  CStoreDevice* store = platform ? platform->GetStoreDevice() : nullptr;
  return store && store->CanMakePayments();
}

bool OpenStorePage(UIStore* store) {
  if (!store || !StorePaymentsAllowed()) return false;
  store->Show(true);
  return true;
}

bool RegisterOpenStore(CDBCommandListener& listener) {
  CDBManager* database = Database();
  return database && database->GetCommands().Register(kOpenStoreCommandId, kOpenStoreCommand, "", listener);
}

void UnregisterCommands(CDBCommandListener& listener) {
  // A destroyed listener would leave its commands listed, reaching nobody.
  if (CDBManager* database = Database()) database->GetCommands().RemoveOwner(listener);
}

}  // namespace vost
