#include "analytics/AnalyticsReporter.h"

#include "platform/Platform.h"

#include <new>

namespace vost {

CAnalyticsReporter* CAnalyticsReporter::Create() { return new (std::nothrow) CAnalyticsReporter(); }

void CAnalyticsReporter::ReportWeaponBought(const String& weapon) {
  TArray<CEventParam> params;
  AddParam(params, "weapon", weapon);
  Report(String(kWeaponBought), params);
}

void CAnalyticsReporter::ReportArmorBought(const String& armor) {
  TArray<CEventParam> params;
  AddParam(params, "armor", armor);
  Report(String(kArmorBought), params);
}

void CAnalyticsReporter::ReportIAPBought(const String& item) {
  TArray<CEventParam> params;
  AddParam(params, "item", item);
  Report(String(kIAPBought), params);
}

void CAnalyticsReporter::ReportShaftUnlocked(i32 shaft) {
  TArray<CEventParam> params;
  AddIntParam(params, "shaft", shaft);
  Report(String(kShaftUnlocked), params);
}

void CAnalyticsReporter::AddParam(TArray<CEventParam>& params, const char* key, const String& value) {
  params.Append(CEventParam{String(key), value});
}

void CAnalyticsReporter::AddIntParam(TArray<CEventParam>& params, const char* key, i32 value) {
  String text;
  text.AppendInt(value, false);
  AddParam(params, key, text);
}

void CAnalyticsReporter::Report(const String& name, const TArray<CEventParam>& params) {
  if (CPlatform* platform = CPlatform::Get()) platform->LogAnalyticsEvent(name, params);
}

}  // namespace vost
