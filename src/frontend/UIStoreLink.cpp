/*
 * Gates the opening of a store page on the platform's store taking payments, and ties a page's
 * command listener to the database's table. Every step gives up quietly when the service it needs
 * is null.
 */
#include "frontend/UIStoreLink.h"

#include "database/DBManager.h"
#include "frontend/UIStore.h"
#include "online/StoreDevice.h"
#include "platform/Platform.h"
#include "services/GameServices.h"

namespace vost {

bool StorePaymentsAllowed(IGameServices& services) {
  CPlatform* platform = services.GetPlatform();
  CStoreDevice* store = platform ? platform->GetStoreDevice() : nullptr;
  return store && store->CanMakePayments();
}

// A null page is refused before the payment check. On false nothing has been shown, so the caller
// can take another course.
bool OpenStorePage(IGameServices& services, UIStore* store) {
  if (!store || !StorePaymentsAllowed(services)) return false;
  store->Show(true);
  return true;
}

bool RegisterOpenStore(IGameServices& services, CDBCommandListener& listener) {
  CDBManager* database = services.GetDBManager();
  return database && database->GetCommands().Register(kOpenStoreCommandId, kOpenStoreCommand, "", listener);
}

void UnregisterCommands(IGameServices& services, CDBCommandListener& listener) {
  // A destroyed listener would leave its commands listed, reaching nobody.
  if (CDBManager* database = services.GetDBManager()) database->GetCommands().RemoveOwner(listener);
}

}  // namespace vost
