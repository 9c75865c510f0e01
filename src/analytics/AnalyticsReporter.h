#pragma once

// CAnalyticsReporter: the one place that knows the names and parameters of
// the game's usage events. Each report builds an event name and its
// parameter list (in the order added) and hands both to the platform
// (CPlatform::LogAnalyticsEvent) in one call; what the analytics client does
// with them is the platform's business. The reports join this class with the
// screens and commands that make them.
//
// No state of its own. The application makes one at its construction
// (Create) and deletes it at its end. Allocates the event's name and
// parameter list for the call only. Main thread only.

#include "foundation/Array.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "platform/EventParam.h"

namespace vost {

class CAnalyticsReporter {
 public:
  static constexpr const char* kIAPBought = "IAP_BOUGHT";

  /// A new reporter; null when it cannot be made.
  static CAnalyticsReporter* Create();

  CAnalyticsReporter() = default;
  virtual ~CAnalyticsReporter() = default;
  CAnalyticsReporter(const CAnalyticsReporter&) = delete;
  CAnalyticsReporter& operator=(const CAnalyticsReporter&) = delete;

  /// "IAP_BOUGHT" with "item": a purchase of credits completed.
  virtual void ReportIAPBought(const String& item);

  /// Appends {key, value}.
  static void AddParam(TArray<CEventParam>& params, const char* key, const String& value);

 protected:
  /// Hands the event to the platform; nothing without one.
  static void Report(const String& name, const TArray<CEventParam>& params);
};

}  // namespace vost
