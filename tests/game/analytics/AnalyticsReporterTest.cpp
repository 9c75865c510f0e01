// The usage-event reporter: the floor events, made from the record their
// caller fills (the floor in the name, the loadout in the parameters,
// "PROGRESS" only for a first start), and every report's name and
// parameters, in the order of the reporter's table.

#include "analytics/AnalyticsReporter.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vost {
namespace {

/// Writes each event as "NAME key=value ...", current while it lives.
class CEventPlatform : public CPlatform {
 public:
  // SetInstance runs in the constructor because the reporter is given no platform of its own; each
  // test therefore declares the platform before the reporter and before any report.
  CEventPlatform() { SetInstance(this); }
  void LogAnalyticsEvent(const String& name, const TArray<CEventParam>& params) override {
    // Parameters are appended in the order they arrive, so the string comparisons below also pin
    // their order. An empty value still leaves its key, as in "weapon1= ".
    std::string line = name.GetCStr();
    for (const CEventParam& param : params)
      line += std::string(" ") + param.m_sKey.GetCStr() + "=" + param.m_sValue.GetCStr();
    m_Events.push_back(line);
  }
  std::vector<std::string> m_Events;
};

// The second weapon is left empty on purpose: an empty slot must still be reported under its key
// rather than dropped.
SFloorEvent Floor(i32 chapter, i32 floor) {
  SFloorEvent event;
  event.m_iChapter = chapter;
  event.m_iFloor = floor;
  event.m_sWeapon0 = "pistol";
  event.m_sWeapon1 = "";
  event.m_sArmor = "vest";
  return event;
}

// The flag passed to ReportFloorStart decides between one event and two: false logs FLOOR_START
// alone, true logs PROGRESS after it with the same floor and loadout. Chapter -1 and the count -3
// show that negative numbers keep their sign, both in a name and in a value.
TEST(AnalyticsReporter, TheFloorEventsNameTheFloorOfTheirRecord) {
  CEventPlatform platform;
  CAnalyticsReporter reporter;
  reporter.ReportFloorStart(Floor(2, 7), false);
  reporter.ReportFloorStart(Floor(-1, 0), true);
  reporter.ReportFloorDeath(Floor(0, 12), String("abort"), -3);
  EXPECT_EQ(platform.m_Events, (std::vector<std::string>{
                                   "FLOOR_START_2_7 weapon0=pistol weapon1= armor=vest",
                                   "FLOOR_START_-1_0 weapon0=pistol weapon1= armor=vest",
                                   "PROGRESS_-1_0 weapon0=pistol weapon1= armor=vest",
                                   "FLOOR_DEATH_0_12 action=abort dead=-3",
                               }));
}

// Each case pairs a deferred call with the one line it must log. The lambdas capture the reporter
// and the floor by reference, so both have to outlive the table. The rating 2.9 is expected as 2:
// it is cut to a whole number, not rounded.
TEST(AnalyticsReporter, EveryReportNamesItsEventAndParameters) {
  CEventPlatform platform;
  CAnalyticsReporter reporter;
  const SFloorEvent floor = Floor(1, 3);
  const std::vector<std::pair<std::function<void()>, std::string>> cases = {
      {[&] { reporter.ReportFloorStart(floor, false); }, "FLOOR_START_1_3 weapon0=pistol weapon1= armor=vest"},
      {[&] { reporter.ReportFloorComplete(floor, 2.9f); }, "FLOOR_COMPLETE_1_3 rating=2"},
      {[&] { reporter.ReportFloorDeath(floor, String("respawn"), 1); }, "FLOOR_DEATH_1_3 action=respawn dead=1"},
      {[&] { reporter.ReportInviteSent(); }, "INVITE_SENT"},
      {[&] { reporter.ReportChallengeSent(String("floor_end")); }, "CHALLENGE_SENT source=floor_end"},
      {[&] { reporter.ReportChallengeComplete(); }, "CHALLENGE_COMPLETE"},
      {[&] { reporter.ReportWeaponPageShown(); }, "WEAPON_PAGE_SHOWN"},
      {[&] { reporter.ReportWeaponBought(String("shotgun")); }, "WEAPON_BOUGHT weapon=shotgun"},
      {[&] { reporter.ReportArmorPageShown(); }, "ARMOR_PAGE_SHOWN"},
      {[&] { reporter.ReportArmorBought(String("vest")); }, "ARMOR_BOUGHT armor=vest"},
      {[&] { reporter.ReportIAPPageShown(); }, "IAP_PAGE_SHOWN"},
      {[&] { reporter.ReportIAPItemPressed(String("credits_1")); }, "IAP_ITEM_PRESSED item=credits_1"},
      {[&] { reporter.ReportIAPBought(String("credits_2")); }, "IAP_BOUGHT item=credits_2"},
      {[&] { reporter.ReportAchievement(String("first_kill")); }, "ACHIEVEMENT achievement=first_kill"},
      {[&] { reporter.ReportShaftUnlocked(-2); }, "SHAFT_UNLOCKED shaft=-2"},
      {[&] { reporter.ReportSocialPageShown(); }, "SOCIAL_PAGE_SHOWN"},
      {[&] { reporter.ReportRateGameShown(String("Not Now")); }, "RATE_GAME_SHOWN action=Not Now"},
      {[&] { reporter.ReportLevelSelectShown(); }, "LEVEL_SELECT_SHOWN"},
  };
  for (const auto& [report, expected] : cases) {
    // Without the clear, the events of earlier cases would stay in the list. Comparing the whole
    // list then also catches a report that logs an extra event.
    platform.m_Events.clear();
    report();
    EXPECT_EQ(platform.m_Events, std::vector<std::string>{expected});
  }
}

TEST(AnalyticsReporter, ParameterTextsAreNeverFormats) {
  CEventPlatform platform;
  CAnalyticsReporter reporter;
  // If this text were used as a printf format, its conversions would read arguments that were not
  // passed, and %n would write through one. Finding it unchanged in the event shows that it
  // travels as plain data.
  reporter.ReportIAPItemPressed(String("%s%n%d"));
  EXPECT_EQ(platform.m_Events, std::vector<std::string>{"IAP_ITEM_PRESSED item=%s%n%d"});
}

}  // namespace
}  // namespace vost
