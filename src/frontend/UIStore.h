#pragma once

// UIStore: the store page, which sells packs of credits through the
// platform's store. It holds the choice of the popup that tells the result
// of a purchase, which the application's purchase handler shows
// (CApp::OnPurchaseResult); it draws no page.
//
// The popups are the children of "/game.ui.store.popups". Main thread only.

#include "database/DBNodePtr.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

class UIStore {
 public:
  static constexpr const char* kPopupsPath = "/game.ui.store.popups";

  /// The error popup of a purchase that failed with `error` (the store's
  /// EStorePurchaseResult): 5 "error_purchase_payment_no_allowed", 3
  /// "error_purchase_cancelled", any other "error_purchase_fail"; null when
  /// the database has no such node.
  static CDBNodePtr ShowPurchaseError(i32 error);
  /// The popup "purchase_complete", prepared for a purchase of `credits`:
  /// the text value "credits_iap" set to them and the popup's "icon" to
  /// `icon`. Null (with the value set) when the popup does not exist.
  static CDBNodePtr ShowPurchaseComplete(u32 credits, const String& icon);
};

}  // namespace vost
