/*
 * Plays a payment queue against a local catalogue. Purchases, restores and product requests append
 * an SPending to m_aQueue, and Update later takes the whole queue and answers each entry, so
 * callers get no result from inside their own call. Payments pass through HandleTransaction, which
 * picks the purchased, failed or restored path; each path then reports by the current mode.
 * m_aBought links the two halves: completed purchases fill it and AnswerRestore reads it.
 */
#include "platform/linux/IAPDeviceLocal.h"

#include "platform/linux/PlatformDisplay.h"

#include <algorithm>

namespace vost {

CIAPDeviceLocal::CIAPDeviceLocal(const CStoreCatalogue& catalogue, PermissionFunction permission)
    : m_Catalogue(catalogue),
      m_uiFailingRequests(catalogue.GetFailingRequests()),
      m_Permission(std::move(permission)) {}

// Each call queues a fresh products request, not just the first. In item mode the consumables must
// be set beforehand, since an empty list queues nothing.
void CIAPDeviceLocal::Init(bool offersMode) {
  CIAPDevice::Init(offersMode);
  m_bStarted = true;
  if (!offersMode) {
    RequestProducts(m_aConsumables);
    return;
  }
  const TArray<String>& names = GetOfferProductIds();
  std::vector<String> ids;
  for (u32 i = 0; i < names.GetCount(); ++i) ids.push_back(names[i]);
  RequestProducts(ids);
}

// An unknown id is queued with the id itself and skips the permission check. With three
// consumables, id 3 finds no product and ends in OnItemFailed(3), not in kNoItem.
void CIAPDeviceLocal::Purchase(u32 itemId) {
  const String* productId = FindProductId(itemId);
  if (!productId) {
    SPending unknown;
    unknown.m_eKind = EPending::kNoProduct;
    unknown.m_uiItemId = itemId;
    m_aQueue.push_back(std::move(unknown));
    return;
  }
  QueuePayment(*productId);
}

// Queued payments hold the product identifier, not its index. Replacing the list before they are
// answered therefore changes the item id they report, or makes it kNoItem if the product is gone.
void CIAPDeviceLocal::SetConsumables(const TArray<String>& productIds) {
  m_aConsumables.clear();
  for (u32 i = 0; i < productIds.GetCount(); ++i) m_aConsumables.push_back(productIds[i]);
}

bool CIAPDeviceLocal::Restore() {
  if (!m_bStarted) return false;
  if (m_bRestoring) return true;
  m_bRestoring = true;
  SPending restore;
  restore.m_eKind = EPending::kRestore;
  m_aQueue.push_back(std::move(restore));
  return true;
}

bool CIAPDeviceLocal::PurchaseProduct(const String& productId) {
  if (!IsProductOwned(productId)) QueuePayment(productId);
  return true;
}

// The pointer refers into m_aConsumables, so it lasts only until SetConsumables changes the list.
const String* CIAPDeviceLocal::FindProductId(u32 itemId) const {
  return itemId < m_aConsumables.size() ? &m_aConsumables[itemId] : nullptr;
}

u32 CIAPDeviceLocal::FindItemId(const String& productId) const {
  const auto found = std::find(m_aConsumables.begin(), m_aConsumables.end(), productId);
  // The list comes from a TArray, so every index fits below kNoItem.
  return found == m_aConsumables.end() ? kNoItem : static_cast<u32>(found - m_aConsumables.begin());
}

void CIAPDeviceLocal::Update() {
  // The payment queue has no one to report to until the first Init.
  if (!m_bStarted) return;
  // What a listener queues while this runs waits for the next update.
  std::vector<SPending> due;
  // The loop's references point into this local vector, so a listener that appends to m_aQueue
  // cannot invalidate them.
  due.swap(m_aQueue);
  for (const SPending& pending : due) {
    switch (pending.m_eKind) {
      case EPending::kProducts:
        AnswerProducts(pending);
        break;
      case EPending::kPayment:
        if (const SStoreProduct* product = m_Catalogue.FindProduct(pending.m_sProductId)) {
          HandleTransaction(pending.m_sProductId, product->GetEndState(), product->GetErrorCode());
        } else {
          HandleTransaction(pending.m_sProductId, kStoreStateFailed, kStoreCodeNotAvailable);
        }
        break;
      case EPending::kRefused:
        HandleTransaction(pending.m_sProductId, kStoreStateFailed, kStoreCodeNotAllowed);
        break;
      case EPending::kNoProduct:
        OnItemFailed(pending.m_uiItemId);
        break;
      case EPending::kRestore:
        AnswerRestore();
        break;
    }
  }
}

void CIAPDeviceLocal::RequestProducts(const std::vector<String>& ids) {
  if (ids.empty()) return;
  SPending request;
  request.m_eKind = EPending::kProducts;
  request.m_aIds = ids;
  // A failure is used up when the request is queued, not when it is answered. With a count of 1
  // the first request that names a product fails and the second succeeds; an empty one has already
  // returned and uses up nothing.
  if (m_uiFailingRequests > 0) {
    --m_uiFailingRequests;
    request.m_bFails = true;
  }
  m_aQueue.push_back(std::move(request));
}

// Permission is asked here, once per payment. A change before the next Update does not alter an
// entry already queued.
void CIAPDeviceLocal::QueuePayment(const String& productId) {
  const bool allowed = m_Permission && m_Permission();
  SPending payment;
  payment.m_eKind = allowed ? EPending::kPayment : EPending::kRefused;
  payment.m_sProductId = productId;
  m_aQueue.push_back(std::move(payment));
}

void CIAPDeviceLocal::AnswerProducts(const SPending& request) {
  if (request.m_bFails) {
    if (IsOffersMode()) {
      Alert("In-App Store unavailable", "The In-App Store is currently unavailable, please try again later.");
    }
    return;
  }
  // The mode is read at answer time, so a request queued in item mode is answered as offers if the
  // mode has changed since.
  if (!IsOffersMode()) return;
  for (const SStoreProduct& product : m_Catalogue.GetProducts()) {
    // Walking the catalogue rather than the request means an identifier asked for twice does not
    // add its offer twice, and one the catalogue lacks is passed over silently.
    if (std::find(request.m_aIds.begin(), request.m_aIds.end(), product.m_sId) == request.m_aIds.end()) continue;
    AddOfferText(product.m_sId.GetCStr(), product.m_sTitle.GetCStr(), product.m_sDescription.GetCStr(),
                 product.m_sPriceText.GetCStr());
  }
  EventIAP_OffersRead event;
  event.m_iResult = kIAPResultDone;
  GetOffersReadEvent().Fire(event);
}

void CIAPDeviceLocal::HandleTransaction(const String& productId, u32 state, u32 code) {
  switch (state) {
    case kStoreStatePurchased:
      CompleteTransaction(productId);
      break;
    case kStoreStateFailed:
      FailedTransaction(productId, code);
      break;
    case kStoreStateRestored:
      RestoreTransaction(productId);
      break;
    default:
      break;
  }
}

void CIAPDeviceLocal::AnswerRestore() {
  // The restore ends here even when it finds nothing, so that the next one
  // can start.
  m_bRestoring = false;
  // A listener may buy while the restore is answered; this one restores
  // what was bought before.
  const std::vector<String> bought = m_aBought;
  // With nothing bought this raises no event, and the end of the restore shows only in
  // IsRestoring.
  for (const String& productId : bought) RestoreTransaction(productId);
}

// A product is remembered before its result is reported, and only once, so a later restore does
// not repeat it.
void CIAPDeviceLocal::CompleteTransaction(const String& productId) {
  if (std::find(m_aBought.begin(), m_aBought.end(), productId) == m_aBought.end()) m_aBought.push_back(productId);
  if (IsOffersMode()) {
    RecordReceipt(productId, String(), true, nullptr, true);
  } else {
    OnItemPurchased(FindItemId(productId));
  }
}

// Reached from AnswerRestore and from a payment whose product ends as restored. The latter is not
// added to m_aBought, so it does not by itself make a later Restore report the product.
void CIAPDeviceLocal::RestoreTransaction(const String& productId) {
  m_bRestoring = false;
  if (IsOffersMode()) {
    RecordReceipt(productId, String(), true, nullptr, true);
  } else {
    OnItemRestored(FindItemId(productId));
  }
}

// Offers mode reports every failure alike and drops the code. Item mode separates them: code 2
// goes to OnItemCancelled, while a refusal or an unavailable product goes to OnItemFailed.
void CIAPDeviceLocal::FailedTransaction(const String& productId, u32 code) {
  if (IsOffersMode()) {
    EventIAP_PurchaseCompleted event;
    event.m_iResult = kIAPResultFailed;
    event.m_sProductId = productId;
    GetPurchaseCompletedEvent().Fire(event);
  } else if (code == kCodeCancelled) {
    OnItemCancelled(FindItemId(productId));
  } else {
    OnItemFailed(FindItemId(productId));
  }
}

void CIAPDeviceLocal::Alert(const char* title, const char* message) const {
  if (m_Alert) {
    m_Alert(title, message);
  } else {
    Platform::ShowAlert(title, message);
  }
}

}  // namespace vost
