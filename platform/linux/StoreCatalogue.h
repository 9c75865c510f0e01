#pragma once

// CStoreCatalogue: what stands for the platform's store on the desktop, read
// from a text file (the setting SLinuxSettings::m_sStoreCatalogue;
// data/linux/store_catalogue.txt is one): the products the store sells and
// how each payment ends, and the products requests that fail.
//
// The file: UTF-8 text, one record a line, fields separated by tabs, "#"
// starting a comment line, empty lines ignored:
//   product  id, title, description, price text, price value, outcome
//   request  fail
// The outcome is "ok" (the payment goes through), "fail" and the payment
// error code, or "state" and the transaction state the payment stays in.
// Each "request fail" line makes one products request fail, in turn.
//
// Reading is bounded, since the file is outside input: at most kMaxBytes and
// kMaxLines, fields of at most kMaxFieldBytes, valid UTF-8, a non-empty
// product id, price values finite and within [0, kMaxPrice], error codes and
// states within [0, kMaxCode]. The first line that breaks a rule stops the
// reading with "<file>:<line>: <what>", and nothing of the file is kept.
//
// A plain value; allocates its records as it reads. Any thread.

#include "foundation/String.h"
#include "foundation/Types.h"

#include <vector>

namespace vost {

/// States of a transaction in the platform's payment queue.
enum EStoreTransactionState : u32 {
  kStoreStatePurchasing = 0,
  kStoreStatePurchased = 1,
  kStoreStateFailed = 2,
  kStoreStateRestored = 3,
  kStoreStateDeferred = 4,
};

/// Payment error codes that the stand-ins raise themselves.
constexpr u32 kStoreCodeUnknown = 0;
constexpr u32 kStoreCodeNotAllowed = 4;
constexpr u32 kStoreCodeNotAvailable = 5;

/// How the payment of a product ends.
enum class EStoreOutcome : u32 {
  kOk,     // purchased
  kFail,   // failed with m_uiCode
  kState,  // the transaction reports state m_uiCode
};

struct SStoreProduct {
  String m_sId;
  /// UTF-8.
  String m_sTitle;
  String m_sDescription;
  /// As the store formats it, currency included.
  String m_sPriceText;
  /// What the products are sorted by.
  double m_dPrice = 0.0;
  EStoreOutcome m_eOutcome = EStoreOutcome::kOk;
  /// The payment error code (kFail) or the transaction state (kState).
  u32 m_uiCode = 0;

  /// The transaction state a payment for the product ends in.
  u32 GetEndState() const;
  /// The error code of a payment that fails (0 for "state 2").
  u32 GetErrorCode() const { return m_eOutcome == EStoreOutcome::kFail ? m_uiCode : 0; }
};

class CStoreCatalogue {
 public:
  static constexpr u32 kMaxBytes = 64 * 1024;
  static constexpr u32 kMaxLines = 200;
  static constexpr u32 kMaxFieldBytes = 255;
  static constexpr double kMaxPrice = 1e6;
  static constexpr u32 kMaxCode = 1000;

  /// Replaces the records by those of `size` bytes of `text`; `name` names
  /// the file in the error. False, with every record kept as it was and
  /// "<name>:<line>: <what>" in `error`, at the first line that breaks a rule.
  bool Read(const char* text, size_t size, const char* name, String& error);
  /// Read of the file at `path`; "<path>: cannot be read" when it cannot be
  /// opened.
  bool Load(const char* path, String& error);

  /// In the file's order.
  const std::vector<SStoreProduct>& GetProducts() const { return m_aProducts; }
  /// The first product whose id equals `id` exactly; null when none does.
  const SStoreProduct* FindProduct(const String& id) const;
  /// How many products requests fail before one answers.
  u32 GetFailingRequests() const { return m_uiFailingRequests; }

 private:
  std::vector<SStoreProduct> m_aProducts;
  u32 m_uiFailingRequests = 0;
};

}  // namespace vost
