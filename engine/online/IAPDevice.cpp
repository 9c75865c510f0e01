#include "online/IAPDevice.h"

namespace vost {

bool CIAPDevice::QueryItemOwned(u32) { return false; }

void CIAPDevice::SetConsumables(const TArray<String>&) {}

bool CIAPDevice::PurchaseProduct(const String&) { return false; }

}  // namespace vost
