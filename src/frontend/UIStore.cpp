#include "frontend/UIStore.h"

#include "app/DBLookup.h"
#include "app/EngineGameApp.h"
#include "database/DBNode.h"
#include "frontend/LocValues.h"
#include "online/StoreDevice.h"

namespace vost {

CDBNodePtr UIStore::ShowPurchaseError(i32 error) {
  const char* name = "error_purchase_fail";
  if (error == kStorePurchaseNotAllowed) {
    name = "error_purchase_payment_no_allowed";
  } else if (error == kStorePurchaseCancelled) {
    name = "error_purchase_cancelled";
  }
  const CDBNodePtr popups = GetDBNode(CEngineGameApp::Get(), kPopupsPath);
  return popups ? popups.ResolveChild(name) : CDBNodePtr();
}

CDBNodePtr UIStore::ShowPurchaseComplete(u32 credits, const String& icon) {
  LocValues::SetInt("credits_iap", static_cast<i32>(credits));
  const CDBNodePtr popups = GetDBNode(CEngineGameApp::Get(), kPopupsPath);
  const CDBNodePtr popup = popups ? popups.ResolveChild("purchase_complete") : CDBNodePtr();
  if (popup) popup->SetString("icon", icon.GetCStr());
  return popup;
}

}  // namespace vost
