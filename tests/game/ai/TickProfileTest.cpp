// The tick profile's timing points: an installed profile gets one call of
// each phase per character tick of an awake AI, no phase outlasts the whole
// tick, and with none installed nothing is counted.

#include "AIUpdateFixtures.h"
#include "characters/TickProfile.h"

#include <gtest/gtest.h>

namespace vost::test {
namespace {

class TickProfileTest : public AIUpdateFixture {
 protected:
  // An awake character near the focus point is on the world's frame list,
  // which lets go of it before the characters go.
  ~TickProfileTest() override {
    STickProfile::Install(nullptr);
    m_World->m_aInteractionCandidates.Clear();
  }
};

TEST_F(TickProfileTest, CountsEachPhaseOfAnAwakeCharactersTickOnlyWhileInstalled) {
  CSetupCharacter& c = Guard();
  c.Update(kFrame);

  STickProfile profile;
  STickProfile::Install(&profile);
  for (int i = 0; i < 3; ++i) c.Update(kFrame);
  STickProfile::Install(nullptr);
  ASSERT_EQ(c.m_bDormant, 0);
  for (u32 phase : {kTickWhole, kTickSenses, kTickBrain, kTickTasks}) EXPECT_EQ(profile.m_auCalls[phase], 3u) << phase;
  EXPECT_LE(profile.m_auTime[kTickSenses] + profile.m_auTime[kTickBrain] + profile.m_auTime[kTickTasks],
            profile.m_auTime[kTickWhole]);
  EXPECT_GT(profile.m_auTime[kTickWhole], 0u);

  // Uninstalled: the same ticks add nothing.
  const STickProfile before = profile;
  c.Update(kFrame);
  c.GetAI()->Update(kFrame);
  for (u32 phase : {kTickWhole, kTickSenses, kTickBrain, kTickTasks}) {
    EXPECT_EQ(profile.m_auCalls[phase], before.m_auCalls[phase]) << phase;
    EXPECT_EQ(profile.m_auTime[phase], before.m_auTime[phase]) << phase;
  }
}

TEST_F(TickProfileTest, ADormantCharactersTickCountsOnlyAsAWholeTick) {
  CSetupCharacter& c = Guard({200, 0, 0});
  STickProfile profile;
  STickProfile::Install(&profile);
  c.Update(kFrame);
  STickProfile::Install(nullptr);
  ASSERT_EQ(c.m_bDormant, 1);
  EXPECT_EQ(profile.m_auCalls[kTickWhole], 1u);
  for (u32 phase : {kTickSenses, kTickBrain, kTickTasks}) EXPECT_EQ(profile.m_auCalls[phase], 0u) << phase;
}

}  // namespace
}  // namespace vost::test
