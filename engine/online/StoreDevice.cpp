#include "online/StoreDevice.h"

namespace vost {

TSmartPtr<IStoreOffer> COfferContainer::FindOffer(const String& productId) const {
  // By index, holding each offer: GetProductId is an override that may add
  // offers, and the array may move.
  for (u32 i = 0; i < m_aOffers.GetCount(); ++i) {
    TSmartPtr<IStoreOffer> offer = m_aOffers[i];
    if (offer && offer->GetProductId() == productId) return offer;
  }
  return nullptr;
}

void CStoreDevice::RequestOffers(const TArray<String>&) {}

}  // namespace vost
