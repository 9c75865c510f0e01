#pragma once

// The store page tests' offer: a product of the test's naming, titled
// "Pack" (unless the test names it) at "$0.99", that counts its purchases.

#include "online/StoreDevice.h"

#include <string>

namespace vost::test {

class CTestOffer : public IStoreOffer {
 public:
  explicit CTestOffer(const char* id) : m_sId(id) {}
  StringW GetTitle() override { return StringW(m_sTitle.c_str()); }
  StringW GetDescription() override { return StringW(); }
  StringW GetPrice() override { return StringW(m_sPrice.c_str()); }
  String GetProductId() override { return m_sId; }
  bool Purchase() override {
    ++m_uiPurchases;
    return true;
  }
  String m_sId;
  std::u16string m_sTitle = u"Pack";
  std::u16string m_sPrice = u"$0.99";
  u32 m_uiPurchases = 0;
};

}  // namespace vost::test
