#pragma once

// CIAPDevice: the engine's in-app purchase device. It keeps what a platform
// store reported (offers with their localised texts, receipts of recorded
// purchases, an owned flag per numeric item id) and announces every change
// through four events. Purchases are addressed by a numeric item id (item
// mode) or by a product identifier (offers mode, chosen by Init).
//
// This base works without a platform store: Purchase grants the item at once
// and the platform queries answer false. A platform's purchase device
// derives from it. Nothing here wires a purchase to the player's input.
//
// Allocation: the maps' entry stores, the offer and receipt arrays, the
// sources' listener arrays. Offers, receipts and owned flags live in memory
// only. Main thread only; nothing locked. Events are fired inside the
// operation that causes them, with no context.

#include "foundation/Array.h"
#include "foundation/Event.h"
#include "foundation/Map.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

/// An item changed: purchased, restored, failed, cancelled, or (kind 0 with
/// kAllItems) every item's ownership was refreshed.
struct Event_IAP {
  static constexpr u32 kAllItems = 0xFFFFFFFFu;
  static constexpr u32 kRefreshed = 0;
  static constexpr u32 kPurchased = 1;
  static constexpr u32 kRestored = 2;
  static constexpr u32 kFailed = 3;
  static constexpr u32 kCancelled = 4;

  u32 m_uiItemId = 0;
  u32 m_uiKind = kRefreshed;
};

/// Results of the offer and purchase events.
enum EIAPResult : i32 {
  kIAPResultFailed = 3,
  kIAPResultDone = 5,
};

struct EventIAP_OffersRead {
  i32 m_iResult = 0;
};

/// Nothing raises it.
struct EventIAP_ReceiptsRead {};

struct EventIAP_PurchaseCompleted {
  i32 m_iResult = 0;
  u32 m_uiFiller0 = 0;
  String m_sProductId;
  String m_sData;
  bool m_bOwned = false;
  u8 m_auiFiller1[7] = {};
};

/// One offer of the store.
struct SOfferData {
  String m_sId;
  StringW m_sTitle;
  /// Formatted, currency symbol included.
  StringW m_sPrice;
  StringW m_sDescription;
};

/// One recorded purchase.
struct SReceiptData {
  String m_sProductId;
  String m_sData;
  bool m_bOwned = false;
};

class CIAPDevice {
 public:
  CIAPDevice() = default;
  CIAPDevice(const CIAPDevice&) = delete;
  CIAPDevice& operator=(const CIAPDevice&) = delete;
  /// Releases the records; the sources unlink their listeners.
  virtual ~CIAPDevice() = default;

  /// Chooses offers mode (purchases by product identifier) or item mode.
  virtual void Init(bool offersMode) { m_bOffersMode = offersMode; }
  /// Marks the item owned, then raises Event_IAP {item, kPurchased}.
  virtual void OnItemPurchased(u32 itemId);
  /// Raises {item, kRestored}; the owned flag is left alone.
  virtual void OnItemRestored(u32 itemId);
  virtual void OnItemFailed(u32 itemId);
  virtual void OnItemCancelled(u32 itemId);
  /// Starts buying the item. The base grants it at once (OnItemPurchased).
  virtual void Purchase(u32 itemId) { OnItemPurchased(itemId); }
  /// Asks the platform whether the item is owned; the base answers false.
  virtual bool QueryItemOwned(u32 itemId);
  /// The product identifiers that item ids index, in id order.
  virtual void SetConsumables(const TArray<String>& productIds);
  /// Sets every named item's owned flag from QueryItemOwned, then raises
  /// {kAllItems, kRefreshed}, also when no item is named.
  virtual void RefreshOwnership();
  /// Starts restoring earlier purchases; true when started.
  virtual bool Restore() { return false; }
  /// Inserts the offer, then with `notify` raises EventIAP_OffersRead
  /// {kIAPResultDone}, also when the offer was present already.
  virtual void AddOffer(const SOfferData& offer, bool notify);
  /// Starts buying the product; true when started.
  virtual bool PurchaseProduct(const String& productId);

  bool IsOffersMode() const { return m_bOffersMode; }

  /// Sets the owned flag, adding the item when missing. False when it cannot
  /// be stored.
  bool SetItemOwned(u32 itemId, bool owned);
  /// False for an item never marked.
  bool IsItemOwned(u32 itemId) const;
  /// Names the store product of an item, for RefreshOwnership; an item named
  /// already keeps its name.
  bool SetProductName(u32 itemId, const String& productId);

  /// Appends a copy unless an offer with the same identifier (exact, letter
  /// case counts) is held. Raises nothing. False when it cannot be stored.
  bool InsertOffer(const SOfferData& offer);
  /// InsertOffer of an offer made from UTF-8 texts (null is empty).
  bool AddOfferText(const char* productId, const char* title, const char* description, const char* price);
  const TArray<SOfferData>& GetOffers() const { return m_aOffers; }

  /// A product already recorded only has its owned flag updated: no event,
  /// `out` untouched. A new receipt is copied to `out` when given and
  /// appended, and with `notify` EventIAP_PurchaseCompleted
  /// {kIAPResultDone, product, data, owned} is raised.
  void RecordReceipt(const String& productId, const String& data, bool owned, SReceiptData* out, bool notify);
  /// The owned flag of the product's receipt; false without one.
  bool IsProductOwned(const String& productId) const;
  const TArray<SReceiptData>& GetReceipts() const { return m_aReceipts; }

  /// The product identifiers offers mode asks the store for; the owner
  /// fills them.
  TArray<String>& GetOfferProductIds() { return m_aOfferProductIds; }

  TEventHandler<Event_IAP>& GetIAPEvent() { return m_IAPEvent; }
  TEventHandler<EventIAP_OffersRead>& GetOffersReadEvent() { return m_OffersReadEvent; }
  TEventHandler<EventIAP_ReceiptsRead>& GetReceiptsReadEvent() { return m_ReceiptsReadEvent; }
  TEventHandler<EventIAP_PurchaseCompleted>& GetPurchaseCompletedEvent() { return m_PurchaseCompletedEvent; }

 protected:
  void RaiseItem(u32 itemId, u32 kind);

 private:
  TEventHandler<Event_IAP> m_IAPEvent;
  TEventHandler<EventIAP_OffersRead> m_OffersReadEvent;
  TEventHandler<EventIAP_ReceiptsRead> m_ReceiptsReadEvent;
  TEventHandler<EventIAP_PurchaseCompleted> m_PurchaseCompletedEvent;
  TMap<u32, String> m_ProductNames;
  TMap<u32, bool> m_OwnedItems;
  bool m_bOffersMode = false;
  TArray<SOfferData> m_aOffers;
  TArray<SReceiptData> m_aReceipts;
  TArray<String> m_aOfferProductIds;
};

}  // namespace vost
