#include "analytics/AnalyticsReporter.h"

#include "items/Inventory.h"
#include "platform/Platform.h"
#include "progress/CurrentGame.h"
#include "progress/Profile.h"

#include <new>

namespace vost {

namespace {

/// `prefix` followed by "_<chapter>_<floor>" of the current game.
String FloorEventName(const char* prefix) {
  const TSmartPtr<CDB_chapter_def> chapter = GetCurrentChapter();
  String name;
  name.Format("%s_%d_%d", prefix, chapter ? GetChapterIndex(chapter->GetName()) : -1, GetCurrentFloor());
  return name;
}

}  // namespace

CAnalyticsReporter* CAnalyticsReporter::Create() { return new (std::nothrow) CAnalyticsReporter(); }

void CAnalyticsReporter::ReportFloorStart() {
  const TSmartPtr<CDB_profile> profile = GetActiveProfile();
  TArray<CEventParam> params;
  AddParam(params, "weapon0", Profile::GetLoadoutWeapon(profile.Get(), 0));
  AddParam(params, "weapon1", Profile::GetLoadoutWeapon(profile.Get(), 1));
  AddParam(params, "armor", Profile::GetLoadoutOutfit(profile.Get()));
  Report(FloorEventName("FLOOR_START"), params);
  const TSmartPtr<CDB_floor_stats> stats = GetFloorStats(profile.Get(), GetCurrentChapter().Get(), GetCurrentFloor());
  if (!stats || stats->m_bStarted) return;
  stats->m_bStarted = true;
  Report(FloorEventName("PROGRESS"), params);
}

void CAnalyticsReporter::ReportFloorDeath(const String& action, i32 dead) {
  TArray<CEventParam> params;
  AddParam(params, "action", action);
  AddIntParam(params, "dead", dead);
  Report(FloorEventName("FLOOR_DEATH"), params);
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
