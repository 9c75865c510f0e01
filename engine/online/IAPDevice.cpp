/*
 * Records what a store reports and tells listeners within the same call. Item results go out
 * through RaiseItem; offers and receipts sit in arrays searched by identifier. Records change
 * before the event fires, so a listener that asks back sees the new state. Item flags and receipts
 * are separate: SetItemOwned touches no receipt, and RecordReceipt sets no item flag.
 */
#include "online/IAPDevice.h"

namespace vost {

void CIAPDevice::RaiseItem(u32 itemId, u32 kind) {
  Event_IAP event;
  event.m_uiItemId = itemId;
  event.m_uiKind = kind;
  m_IAPEvent.Fire(event);
}

void CIAPDevice::OnItemPurchased(u32 itemId) {
  SetItemOwned(itemId, true);
  RaiseItem(itemId, Event_IAP::kPurchased);
}

void CIAPDevice::OnItemRestored(u32 itemId) { RaiseItem(itemId, Event_IAP::kRestored); }

void CIAPDevice::OnItemFailed(u32 itemId) { RaiseItem(itemId, Event_IAP::kFailed); }

void CIAPDevice::OnItemCancelled(u32 itemId) { RaiseItem(itemId, Event_IAP::kCancelled); }

bool CIAPDevice::QueryItemOwned(u32) { return false; }

void CIAPDevice::SetConsumables(const TArray<String>&) {}

void CIAPDevice::RefreshOwnership() {
  // The loop walks the names while SetItemOwned changes only the flags, so the walk is
  // undisturbed. Items without a product name keep their flag. With the base QueryItemOwned, a
  // named item that was bought goes back to not owned here.
  for (const auto& entry : m_ProductNames) SetItemOwned(entry.m_key, QueryItemOwned(entry.m_key));
  RaiseItem(Event_IAP::kAllItems, Event_IAP::kRefreshed);
}

void CIAPDevice::AddOffer(const SOfferData& offer, bool notify) {
  InsertOffer(offer);
  if (!notify) return;
  EventIAP_OffersRead event;
  event.m_iResult = kIAPResultDone;
  m_OffersReadEvent.Fire(event);
}

bool CIAPDevice::PurchaseProduct(const String&) { return false; }

bool CIAPDevice::SetItemOwned(u32 itemId, bool owned) {
  bool held = false;
  // Insert keeps a value already present, so a changed flag needs the old entry removed first:
  // held true and owned false removes the entry, then inserts false.
  if (m_OwnedItems.Find(itemId, held)) {
    if (held == owned) return true;
    // The entry freed here is the one the insertion takes back, so it
    // cannot fail.
    m_OwnedItems.Remove(itemId, held);
  }
  return m_OwnedItems.Insert(itemId, owned);
}

bool CIAPDevice::IsItemOwned(u32 itemId) const { return m_OwnedItems.Find(itemId, false); }

bool CIAPDevice::SetProductName(u32 itemId, const String& productId) {
  return m_ProductNames.Insert(itemId, productId);
}

bool CIAPDevice::InsertOffer(const SOfferData& offer) {
  // A duplicate is a success that keeps the first texts: the same identifier with a new price
  // leaves the old price held.
  for (const SOfferData& held : m_aOffers) {
    if (held.m_sId == offer.m_sId) return true;
  }
  return m_aOffers.Append(offer) != nullptr;
}

bool CIAPDevice::AddOfferText(const char* productId, const char* title, const char* description, const char* price) {
  SOfferData offer;
  offer.m_sId = productId;
  offer.m_sTitle.AssignWideFromUtf8(title);
  offer.m_sDescription.AssignWideFromUtf8(description);
  offer.m_sPrice.AssignWideFromUtf8(price);
  return InsertOffer(offer);
}

void CIAPDevice::RecordReceipt(const String& productId, const String& data, bool owned, SReceiptData* out,
                               bool notify) {
  // This search keeps one receipt per product, which lets IsProductOwned stop at its first match.
  // The data of a repeat is dropped too.
  for (SReceiptData& held : m_aReceipts) {
    if (held.m_sProductId == productId) {
      held.m_bOwned = owned;
      return;
    }
  }
  SReceiptData receipt;
  receipt.m_sProductId = productId;
  receipt.m_sData = data;
  receipt.m_bOwned = owned;
  if (out) *out = receipt;
  m_aReceipts.Append(receipt);
  if (!notify) return;
  EventIAP_PurchaseCompleted event;
  event.m_iResult = kIAPResultDone;
  event.m_sProductId = productId;
  event.m_sData = data;
  event.m_bOwned = owned;
  m_PurchaseCompletedEvent.Fire(event);
}

bool CIAPDevice::IsProductOwned(const String& productId) const {
  for (const SReceiptData& held : m_aReceipts) {
    if (held.m_sProductId == productId) return held.m_bOwned;
  }
  return false;
}

}  // namespace vost
