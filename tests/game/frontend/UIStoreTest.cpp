// The store's result popups: the error popup by error code, and the
// purchase-complete popup prepared with the credits and the icon.

#include "../gameapp/AppTestSupport.h"
#include "frontend/LocValues.h"
#include "frontend/UIStore.h"

namespace vost::test {
namespace {

TEST(UIStoreTest, EachErrorHasItsPopup) {
  SAppWorld world;
  world.Make().LoadDatabase(nullptr);
  struct Case {
    i32 error;
    const char* popup;
  };
  // Codes 5 and 3 each have a popup of their own; 1, 2, 4 and 6 share the general failure popup,
  // so a code moved out of that group fails its own row here.
  const Case cases[] = {{5, "error_purchase_payment_no_allowed"},
                        {3, "error_purchase_cancelled"},
                        {1, "error_purchase_fail"},
                        {2, "error_purchase_fail"},
                        {4, "error_purchase_fail"},
                        {6, "error_purchase_fail"}};
  for (const Case& c : cases) {
    // A mismatch doesn't stop the loop, so the streamed code tells which row failed.
    EXPECT_STREQ(UIStore::ShowPurchaseError(*world.app, c.error).GetName().GetCStr(), c.popup) << c.error;
  }
}

TEST(UIStoreTest, ThePurchaseCompletePopupShowsTheCreditsAndTheIcon) {
  SAppWorld world;
  world.Make().LoadDatabase(nullptr);
  const CDBNodePtr popup = UIStore::ShowPurchaseComplete(*world.app, 2500, String("ICON_LARGE"));
  // Stops the test on an invalid node, since the icon check below reads through it.
  ASSERT_TRUE(popup.IsValid());
  EXPECT_EQ(popup.GetName(), String("purchase_complete"));
  EXPECT_EQ(popup->GetString("icon", String()), String("ICON_LARGE"));
  // The amount is read from the application's LocValues node, not from the popup, which holds the
  // icon: 2500 passed in must come back as credits_iap.
  EXPECT_EQ(LocValues::GetNode(world.app)->GetInt("credits_iap", 0), 2500);
}

}  // namespace
}  // namespace vost::test
