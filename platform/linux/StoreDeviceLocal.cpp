/*
 * Plays the store's part from the catalogue's records, with every answer delayed. RequestOffers
 * and BeginPurchase only queue an entry; Update later turns it into offers, a purchase event or a
 * waiting payment. A products request or an accepted payment raises m_uiBusy when queued and must
 * meet exactly one EndBusy when handled, while a refused payment does neither. Offers point back
 * to the device that made them, and their Purchase comes in through BeginPurchase.
 */
#include "platform/linux/StoreDeviceLocal.h"

#include "platform/linux/PlatformSystem.h"

#include <algorithm>
#include <cmath>

namespace vost {

namespace {

/// Shared by every local store device, as the platform's permission cache is.
u32 s_uiPermissionCalls = 0;

StringW Widen(const String& utf8) {
  StringW wide;
  wide.AssignWideFromUtf8(utf8.GetCStr());
  return wide;
}

}  // namespace

// --- The offer -----------------------------------------------------------------------------

CStoreOfferLocal::CStoreOfferLocal(CStoreDeviceLocal* store, const SStoreProduct& product)
    : m_Product(product), m_pStore(store), m_sPrice(Widen(product.m_sPriceText)) {}

// Widened anew at each call, unlike the price text, which the constructor converts once.
StringW CStoreOfferLocal::GetTitle() { return Widen(m_Product.m_sTitle); }

StringW CStoreOfferLocal::GetDescription() { return Widen(m_Product.m_sDescription); }

// True means only that the payment was queued; how it ends is known after a later Update. Without
// a store nothing is queued.
bool CStoreOfferLocal::Purchase() { return m_pStore && m_pStore->BeginPurchase(m_Product); }

// --- The device ----------------------------------------------------------------------------

CStoreDeviceLocal::CStoreDeviceLocal(const CStoreCatalogue& catalogue, PermissionFunction permission, IClock* clock)
    : m_Catalogue(catalogue),
      m_uiFailingRequests(catalogue.GetFailingRequests()),
      m_Permission(std::move(permission)),
      m_pClock(clock),
      m_bCanMakePayments(m_Permission && m_Permission()) {}

// Offers are reference counted, so one held elsewhere can outlive the device; its Purchase would
// then call through a dangling m_pStore.
CStoreDeviceLocal::~CStoreDeviceLocal() {
  const COfferContainer& offers = GetOffers();
  for (u32 i = 0; i < offers.GetCount(); ++i) {
    // Only this device appends, and only local offers.
    if (IStoreOffer* offer = offers.GetAt(i)) static_cast<CStoreOfferLocal*>(offer)->Detach();
  }
}

// Counts the calls since CanMakePayments last asked for the permission, not all calls ever made.
u32 CStoreDeviceLocal::GetPermissionCalls() { return s_uiPermissionCalls; }

// An empty list queues nothing and leaves the device as busy as it was.
void CStoreDeviceLocal::RequestOffers(const TArray<String>& productIds) {
  if (productIds.GetCount() == 0) return;
  SPending request;
  request.m_eKind = EPending::kProducts;
  for (u32 i = 0; i < productIds.GetCount(); ++i) request.m_aIds.push_back(productIds[i]);
  // The failure is settled when the request is made, not when it is answered: with a count of 2,
  // the first two requests fail and the third is answered.
  if (m_uiFailingRequests > 0) {
    --m_uiFailingRequests;
    request.m_bFails = true;
  }
  m_aQueue.push_back(std::move(request));
  ++m_uiBusy;
}

// Answers from a cached value and asks again only when the count passes the limit: were it 3,
// three calls would use the cache and the fourth would ask and restart at 0. Calls on another
// device advance the same count, but the fresh answer is kept only by the device that asked.
bool CStoreDeviceLocal::CanMakePayments() {
  if (++s_uiPermissionCalls > kPermissionCallsPerRead) {
    s_uiPermissionCalls = 0;
    m_bCanMakePayments = m_Permission && m_Permission();
  }
  return m_bCanMakePayments;
}

// True once HandleTransaction has set the payment aside; one still in the queue does not count.
bool CStoreDeviceLocal::IsPaymentWaiting(const String& productId) {
  return std::find(m_aWaiting.begin(), m_aWaiting.end(), productId) != m_aWaiting.end();
}

// The fraction of the current second, in [0, 1): 12.75 s gives 0.75. Without a clock it stays at
// 0.
float CStoreDeviceLocal::GetBusyPhase() {
  if (!m_pClock) return 0.0f;
  const double seconds = m_pClock->GetSeconds();
  const float phase = static_cast<float>(seconds - std::floor(seconds));
  // A value just below a whole second can round up to 1 in single precision.
  return phase < 1.0f ? phase : 0.0f;
}

// Asks for the permission directly, not through the cache of CanMakePayments. A refusal is queued
// as well, so listeners hear of it from Update like any other failure.
bool CStoreDeviceLocal::BeginPurchase(const SStoreProduct& product) {
  SPending payment;
  payment.m_Product = product;
  if (!(m_Permission && m_Permission())) {
    payment.m_eKind = EPending::kRefused;
    m_aQueue.push_back(std::move(payment));
    return false;
  }
  payment.m_eKind = EPending::kPayment;
  m_aQueue.push_back(std::move(payment));
  ++m_uiBusy;
  return true;
}

void CStoreDeviceLocal::Update() {
  // What a listener queues while this runs waits for the next update.
  std::vector<SPending> due;
  // A listener's push_back could move the elements of a vector being walked, so the entries are
  // taken out of m_aQueue first.
  due.swap(m_aQueue);
  for (const SPending& pending : due) {
    switch (pending.m_eKind) {
      case EPending::kProducts:
        AnswerProducts(pending);
        break;
      case EPending::kPayment:
        HandleTransaction(pending.m_Product);
        break;
      case EPending::kRefused:
        // No EndBusy here, since BeginPurchase did not raise m_uiBusy for a refusal.
        PurchaseFailed(pending.m_Product.m_sId, kStoreCodeNotAllowed);
        break;
    }
  }
}

// The busy count is released before the failure test, so a failing request frees the device too;
// it adds no offer and fires no purchase event.
void CStoreDeviceLocal::AnswerProducts(const SPending& request) {
  EndBusy();
  if (request.m_bFails) return;
  std::vector<const SStoreProduct*> found;
  // Walking the catalogue instead of the ids drops unknown ids silently and yields one match for
  // an id asked for twice.
  for (const SStoreProduct& product : m_Catalogue.GetProducts()) {
    if (std::find(request.m_aIds.begin(), request.m_aIds.end(), product.m_sId) != request.m_aIds.end()) {
      found.push_back(&product);
    }
  }
  // Equal prices keep the file's order: 4.99, 0.99, 4.99 becomes 0.99, then the first 4.99, then
  // the second. Only this answer is sorted, not the offers already held.
  std::stable_sort(found.begin(), found.end(),
                   [](const SStoreProduct* a, const SStoreProduct* b) { return a->m_dPrice < b->m_dPrice; });
  for (const SStoreProduct* product : found) {
    CStoreOfferLocal* offer = new (std::nothrow) CStoreOfferLocal(this, *product);
    // Append takes the first counted reference and raises the revision; an
    // offer it cannot hold is dropped.
    if (offer && !GetOffers().Append(offer)) Log("<STORE> Out of memory for an offer");
  }
}

// Every branch calls EndBusy once, and before the event fires, so a listener no longer finds this
// payment counted as busy.
void CStoreDeviceLocal::HandleTransaction(const SStoreProduct& product) {
  const u32 state = product.GetEndState();
  switch (state) {
    case kStoreStatePurchased:
      EndBusy();
      PurchaseSucceeded(product.m_sId);
      break;
    case kStoreStateFailed:
      EndBusy();
      // "fail 3" passes on 3, while "state 2" also lands here and passes on 0.
      PurchaseFailed(product.m_sId, product.GetErrorCode());
      break;
    case kStoreStatePurchasing:
    case kStoreStateRestored:
    case kStoreStateDeferred:
      // The store holds it: the device is free for the other offers.
      EndBusy();
      // No event is fired for a payment set aside; IsPaymentWaiting is how a caller learns of it.
      m_aWaiting.push_back(product.m_sId);
      break;
    default: {
      // A state no queue reports would leave the payment, and the store
      // page over it, waiting for good: it ends as a failure.
      String line;
      line.Format("<STORE> Unexpected transaction state %u", state);
      Log(line.GetCStr());
      EndBusy();
      PurchaseFailed(product.m_sId, kStoreCodeUnknown);
      break;
    }
  }
}

void CStoreDeviceLocal::PurchaseSucceeded(const String& productId) {
  Event_StorePurchaseCompleted event;
  event.m_uiResult = kStorePurchaseCompleted;
  event.m_spOffer = GetOffers().FindOffer(productId);
  GetPurchaseCompletedEvent().Fire(event, nullptr);
}

void CStoreDeviceLocal::PurchaseFailed(const String& productId, u32 errorCode) {
  Event_StorePurchaseCompleted event;
  // Codes 0 to 5 become results 1 to 6, so a refusal's 4 is reported as 5. The catalogue allows
  // codes up to 1000, and those above 5 share the unknown error.
  event.m_uiResult = errorCode <= 5 ? errorCode + 1 : kStorePurchaseUnknownError;
  event.m_spOffer = GetOffers().FindOffer(productId);
  GetPurchaseCompletedEvent().Fire(event, nullptr);
}

void CStoreDeviceLocal::Log(const char* line) const {
  if (m_Log) {
    m_Log(line);
  } else {
    Platform::Log(line);
  }
}

}  // namespace vost
