// The usage-event reporter's floor events, made from the record their
// caller fills: the floor in the name, the loadout in the parameters, and
// "PROGRESS" only for a first start. (The other reports are checked where
// the screens and commands make them.)

#include "analytics/AnalyticsReporter.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vost {
namespace {

/// Writes each event as "NAME key=value ...", current while it lives.
class CEventPlatform : public CPlatform {
 public:
  CEventPlatform() { SetInstance(this); }
  void LogAnalyticsEvent(const String& name, const TArray<CEventParam>& params) override {
    std::string line = name.GetCStr();
    for (const CEventParam& param : params)
      line += std::string(" ") + param.m_sKey.GetCStr() + "=" + param.m_sValue.GetCStr();
    m_Events.push_back(line);
  }
  std::vector<std::string> m_Events;
};

SFloorEvent Floor(i32 chapter, i32 floor) {
  SFloorEvent event;
  event.m_iChapter = chapter;
  event.m_iFloor = floor;
  event.m_sWeapon0 = "pistol";
  event.m_sWeapon1 = "";
  event.m_sArmor = "vest";
  return event;
}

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

}  // namespace
}  // namespace vost
