/*
 * Turns game happenings into named events with text parameters and passes them to the platform.
 * Methods with several or numeric parameters build a list themselves, while the others use the
 * short forms of Report; both ways end in the Report that takes a String and a list, the only
 * place that touches the platform. Nothing is kept between calls, so reports may come in any
 * order.
 */
#include "analytics/AnalyticsReporter.h"

#include "platform/Platform.h"

#include <new>

namespace vost {

namespace {

/// `prefix` followed by "_<chapter>_<floor>" of `floor`.
String FloorEventName(const char* prefix, const SFloorEvent& floor) {
  // Chapter 2, floor 5 with the prefix "FLOOR_START" gives "FLOOR_START_2_5"; with no chapter (-1)
  // it gives "FLOOR_START_-1_5".
  String name;
  name.Format("%s_%d_%d", prefix, floor.m_iChapter, floor.m_iFloor);
  return name;
}

}  // namespace

// The non-throwing new turns a failed allocation into null, so the caller must check the result
// before using it.
CAnalyticsReporter* CAnalyticsReporter::Create() { return new (std::nothrow) CAnalyticsReporter(); }

void CAnalyticsReporter::ReportFloorStart(const SFloorEvent& floor, bool firstStart) {
  TArray<CEventParam> params;
  // Values are added without a test for emptiness, so an empty slot still sends its key and the
  // event keeps its three parameters.
  AddParam(params, "weapon0", floor.m_sWeapon0);
  AddParam(params, "weapon1", floor.m_sWeapon1);
  AddParam(params, "armor", floor.m_sArmor);
  Report(FloorEventName("FLOOR_START", floor), params);
  // Sent in addition to the start event and after it, from the same list, so a first start yields
  // two events.
  if (firstStart) Report(FloorEventName("PROGRESS", floor), params);
}

void CAnalyticsReporter::ReportFloorComplete(const SFloorEvent& floor, float rating) {
  TArray<CEventParam> params;
  // A rating of 2.5 is sent as "2"; the fraction is dropped, not rounded.
  AddIntParam(params, "rating", static_cast<i32>(rating));
  Report(FloorEventName("FLOOR_COMPLETE", floor), params);
}

void CAnalyticsReporter::ReportFloorDeath(const SFloorEvent& floor, const String& action, i32 dead) {
  TArray<CEventParam> params;
  AddParam(params, "action", action);
  AddIntParam(params, "dead", dead);
  Report(FloorEventName("FLOOR_DEATH", floor), params);
}

void CAnalyticsReporter::ReportInviteSent() { Report(kInviteSent); }

void CAnalyticsReporter::ReportChallengeSent(const String& source) { Report(kChallengeSent, "source", source); }

void CAnalyticsReporter::ReportChallengeComplete() { Report(kChallengeComplete); }

void CAnalyticsReporter::ReportWeaponPageShown() { Report(kWeaponPageShown); }

void CAnalyticsReporter::ReportWeaponBought(const String& weapon) { Report(kWeaponBought, "weapon", weapon); }

void CAnalyticsReporter::ReportArmorPageShown() { Report(kArmorPageShown); }

void CAnalyticsReporter::ReportArmorBought(const String& armor) { Report(kArmorBought, "armor", armor); }

void CAnalyticsReporter::ReportIAPPageShown() { Report(kIAPPageShown); }

void CAnalyticsReporter::ReportIAPItemPressed(const String& item) { Report(kIAPItemPressed, "item", item); }

void CAnalyticsReporter::ReportIAPBought(const String& item) { Report(kIAPBought, "item", item); }

void CAnalyticsReporter::ReportAchievement(const String& achievement) {
  Report(kAchievement, "achievement", achievement);
}

void CAnalyticsReporter::ReportShaftUnlocked(i32 shaft) {
  TArray<CEventParam> params;
  AddIntParam(params, "shaft", shaft);
  // The name is made a String here to reach the form of Report that takes a list, since the short
  // form with a parameter takes only text values.
  Report(String(kShaftUnlocked), params);
}

void CAnalyticsReporter::ReportSocialPageShown() { Report(kSocialPageShown); }

void CAnalyticsReporter::ReportRateGameShown(const String& action) { Report(kRateGameShown, "action", action); }

void CAnalyticsReporter::ReportLevelSelectShown() { Report(kLevelSelectShown); }

// Appends without looking for the key, so adding one twice leaves both entries in the list.
void CAnalyticsReporter::AddParam(TArray<CEventParam>& params, const char* key, const String& value) {
  params.Append(CEventParam{String(key), value});
}

void CAnalyticsReporter::AddIntParam(TArray<CEventParam>& params, const char* key, i32 value) {
  String text;
  // Numbers travel as text like every other value: -3 becomes "-3".
  text.AppendInt(value, false);
  AddParam(params, key, text);
}

void CAnalyticsReporter::Report(const String& name, const TArray<CEventParam>& params) {
  // The platform is looked up for each event, so none needs to exist when the reporter is made; an
  // event reported without one is dropped, not held for later.
  if (CPlatform* platform = CPlatform::Get()) platform->LogAnalyticsEvent(name, params);
}

void CAnalyticsReporter::Report(const char* name) { Report(String(name), TArray<CEventParam>()); }

void CAnalyticsReporter::Report(const char* name, const char* key, const String& value) {
  TArray<CEventParam> params;
  AddParam(params, key, value);
  Report(String(name), params);
}

}  // namespace vost
