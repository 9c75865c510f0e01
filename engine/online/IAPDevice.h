#pragma once

// CIAPDevice: the engine's in-app purchase device. Purchases are addressed by
// a numeric item id (item mode) or by a product identifier (offers mode, chosen
// by Init); results are announced through four events.
//
// This base is the device of a platform without a purchase service: it takes
// no purchase, owns nothing and raises nothing. The item and offer records,
// receipts and the granting rules join it with the platform's purchase device.
//
// Allocation: the sources' listener arrays. Main thread only; nothing locked.

#include "foundation/Array.h"
#include "foundation/Event.h"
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

class CIAPDevice {
 public:
  CIAPDevice() = default;
  CIAPDevice(const CIAPDevice&) = delete;
  CIAPDevice& operator=(const CIAPDevice&) = delete;
  /// The sources unlink their listeners.
  virtual ~CIAPDevice() = default;

  /// Chooses offers mode (purchases by product identifier) or item mode.
  virtual void Init(bool offersMode) { m_bOffersMode = offersMode; }
  /// Asks the platform whether the item is owned.
  virtual bool QueryItemOwned(u32 itemId);
  /// The product identifiers that item ids index, in id order.
  virtual void SetConsumables(const TArray<String>& productIds);
  /// Starts restoring earlier purchases; true when started.
  virtual bool Restore() { return false; }
  /// Starts buying the product; true when started.
  virtual bool PurchaseProduct(const String& productId);

  bool IsOffersMode() const { return m_bOffersMode; }

  TEventHandler<Event_IAP>& GetIAPEvent() { return m_IAPEvent; }
  TEventHandler<EventIAP_OffersRead>& GetOffersReadEvent() { return m_OffersReadEvent; }
  TEventHandler<EventIAP_ReceiptsRead>& GetReceiptsReadEvent() { return m_ReceiptsReadEvent; }
  TEventHandler<EventIAP_PurchaseCompleted>& GetPurchaseCompletedEvent() { return m_PurchaseCompletedEvent; }

 private:
  TEventHandler<Event_IAP> m_IAPEvent;
  TEventHandler<EventIAP_OffersRead> m_OffersReadEvent;
  TEventHandler<EventIAP_ReceiptsRead> m_ReceiptsReadEvent;
  TEventHandler<EventIAP_PurchaseCompleted> m_PurchaseCompletedEvent;
  bool m_bOffersMode = false;
};

}  // namespace vost
