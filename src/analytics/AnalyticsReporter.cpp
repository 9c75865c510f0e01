#include "analytics/AnalyticsReporter.h"

#include "platform/Platform.h"

#include <new>

namespace vost {

namespace {

/// `prefix` followed by "_<chapter>_<floor>" of `floor`.
String FloorEventName(const char* prefix, const SFloorEvent& floor) {
  String name;
  name.Format("%s_%d_%d", prefix, floor.m_iChapter, floor.m_iFloor);
  return name;
}

}  // namespace

CAnalyticsReporter* CAnalyticsReporter::Create() { return new (std::nothrow) CAnalyticsReporter(); }

void CAnalyticsReporter::ReportFloorStart(const SFloorEvent& floor, bool firstStart) {
  TArray<CEventParam> params;
  AddParam(params, "weapon0", floor.m_sWeapon0);
  AddParam(params, "weapon1", floor.m_sWeapon1);
  AddParam(params, "armor", floor.m_sArmor);
  Report(FloorEventName("FLOOR_START", floor), params);
  if (firstStart) Report(FloorEventName("PROGRESS", floor), params);
}

void CAnalyticsReporter::ReportFloorDeath(const SFloorEvent& floor, const String& action, i32 dead) {
  TArray<CEventParam> params;
  AddParam(params, "action", action);
  AddIntParam(params, "dead", dead);
  Report(FloorEventName("FLOOR_DEATH", floor), params);
}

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

void CAnalyticsReporter::ReportAchievement(const String& achievement) {
  TArray<CEventParam> params;
  AddParam(params, "achievement", achievement);
  Report(String(kAchievement), params);
}

void CAnalyticsReporter::ReportRateGameShown(const String& action) {
  TArray<CEventParam> params;
  AddParam(params, "action", action);
  Report(String(kRateGameShown), params);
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
