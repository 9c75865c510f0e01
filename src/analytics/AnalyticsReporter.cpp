#include "analytics/AnalyticsReporter.h"

#include "platform/Platform.h"

#include <new>

namespace vost {

CAnalyticsReporter* CAnalyticsReporter::Create() { return new (std::nothrow) CAnalyticsReporter(); }

void CAnalyticsReporter::ReportIAPBought(const String& item) {
  TArray<CEventParam> params;
  AddParam(params, "item", item);
  Report(String(kIAPBought), params);
}

void CAnalyticsReporter::AddParam(TArray<CEventParam>& params, const char* key, const String& value) {
  params.Append(CEventParam{String(key), value});
}

void CAnalyticsReporter::Report(const String& name, const TArray<CEventParam>& params) {
  if (CPlatform* platform = CPlatform::Get()) platform->LogAnalyticsEvent(name, params);
}

}  // namespace vost
