// The input device base and the key-repeat record: the stick scaling, the
// timed entries, and a held direction's press, first repeat, repeats and
// release.

#include "platform/InputDevice.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vost;

namespace {

/// A controller whose stick stands where the test puts it, and whose timed
/// entries the test starts.
class CStickDevice : public CInputDevice {
 public:
  bool ReadStickRaw(u32, i32& x, i32& y, i32& z, u32) override {
    x = m_aiRaw[0], y = m_aiRaw[1], z = m_aiRaw[2];
    return m_bPresent;
  }
  bool EndTimedEntry(u32 id) override {
    m_aEnded.push_back(id);
    return true;
  }
  void Start(float seconds, u32 id) { m_aTimedEntries.Append(STimedEntry{seconds, id}); }

  i32 m_aiRaw[3] = {};
  bool m_bPresent = true;
  std::vector<u32> m_aEnded;
};

}  // namespace

TEST(InputDevice, StickReadingsAreScaledAndClamped) {
  CStickDevice device;
  device.m_aiRaw[0] = 32767;
  device.m_aiRaw[1] = -32767;
  device.m_aiRaw[2] = -40000;
  float x = 9, y = 9, z = 9;
  ASSERT_TRUE(device.ReadStick(0, x, y, z, 0));
  EXPECT_EQ(x, 1.0f);
  EXPECT_EQ(y, -1.0f);
  EXPECT_EQ(z, -1.0f) << "beyond the range is held at -1";
  Vec2 axis;
  ASSERT_TRUE(device.ReadAxis(axis, 0));
  EXPECT_EQ(axis.x, 1.0f);

  device.m_bPresent = false;
  EXPECT_FALSE(device.ReadStick(0, x, y, z, 0));
  EXPECT_EQ(x, 0.0f);
  EXPECT_EQ(y, 0.0f);
  EXPECT_EQ(z, 0.0f);

  CInputDevice base;
  EXPECT_FALSE(base.ReadStick(0, x, y, z, 0));
  EXPECT_FALSE(base.IsButtonDown(0, kKeyA));
  Vec3 acceleration{1, 2, 3};
  EXPECT_FALSE(base.ReadAccelerometer(acceleration));
  EXPECT_EQ(acceleration.x, 0.0f);
}

TEST(InputDevice, TimedEntriesEndWhenTheyRunOut) {
  CStickDevice device;
  device.Start(0.25f, 1);
  device.Start(0.125f, 2);
  device.Start(1.0f, 3);
  device.Tick(0.125f);
  EXPECT_EQ(device.m_aEnded, (std::vector<u32>{2})) << "0 or below ends the entry";
  device.Tick(0.125f);
  EXPECT_EQ(device.m_aEnded, (std::vector<u32>{2, 1}));
  device.Tick(0.75f);
  EXPECT_EQ(device.m_aEnded, (std::vector<u32>{2, 1, 3}));
  device.Tick(1.0f);
  EXPECT_EQ(device.m_aEnded.size(), 3u);
}

TEST(KeyRepeat, AHeldKeyPressesRepeatsAndReleases) {
  SKeyRepeat record;
  record.m_uiCode = kKeyLeft;
  record.m_uiStick = 1;
  const float step = 1.0f / 60.0f;
  // Steps (from 0) at which the record reports, while held for 1.0 s.
  std::vector<int> presses;
  Event_Key event;
  record.SetDown(true);
  for (int i = 0; i < 60; ++i) {
    if (i > 0) record.SetDown(true);  // still held: nothing changes
    if (record.Update(event, step)) {
      presses.push_back(i);
      EXPECT_EQ(event.m_uiCode, kKeyLeft);
      EXPECT_EQ(event.m_uiFlags, Event_Key::kFlagDown | Event_Key::kFlagStick);
      EXPECT_EQ(event.m_uiSource, Event_Key::kSourceGameController);
    }
  }
  // The press at once; the first repeat once 42 steps (0.7 s) have added up,
  // then one every 6 steps (0.1 s), the remainder carried over.
  EXPECT_EQ(presses, (std::vector<int>{0, 42, 48, 54}));

  record.SetDown(false);
  ASSERT_TRUE(record.Update(event, step));
  EXPECT_EQ(event.m_uiFlags, Event_Key::kFlagStick) << "the release: not down, from the stick";
  EXPECT_FALSE(record.Update(event, step));
  EXPECT_EQ(record.m_uiFlags, 0);
}
