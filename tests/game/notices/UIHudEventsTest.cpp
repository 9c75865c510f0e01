// The HUD's process-wide event records: the two weapon-highlight slots
// (which name takes which slot, which glow restarts) and the kill-bonus
// flash, all fading with the HUD's update.

#include "notices/UIHudEvents.h"

#include <gtest/gtest.h>

namespace vost::test {
namespace {

// The records are static and outlive each test, so they are reset on both sides: before, against
// what others left, and after, for those that follow.
class UIHudEventsTest : public ::testing::Test {
 protected:
  void SetUp() override { Clear(); }
  void TearDown() override { Clear(); }
  static void Clear() {
    UIHudEvents::ClearWeaponHighlights();
    // Clearing the highlights leaves the kill-bonus flash alone. The flash loses 1 per second, so
    // a step of a full second takes it from its peak of 1 to 0.
    UIHudEvents::Update(1.0f);
  }
  static float Glow(const char* name) { return UIHudEvents::GetWeaponHighlight(String(name)); }
};

TEST_F(UIHudEventsTest, ThirdNameChangesNothingAndAHeldNameRestartsOnlyItsGlow) {
  UIHudEvents::OnWeaponUpgraded(String("carbine"));
  UIHudEvents::OnWeaponUpgraded(String("shotgun"));
  // A glow loses 4 per second: 0.125 s takes it from 1 to 0.5, and 0.25 s would end it.
  UIHudEvents::Update(0.125f);
  EXPECT_FLOAT_EQ(Glow("carbine"), 0.5f);
  EXPECT_FLOAT_EQ(Glow("shotgun"), 0.5f);

  UIHudEvents::OnWeaponUpgraded(String("laser"));
  EXPECT_EQ(Glow("laser"), 0.0f) << "both slots hold other names";
  EXPECT_FLOAT_EQ(Glow("carbine"), 0.5f);
  EXPECT_FLOAT_EQ(Glow("shotgun"), 0.5f);

  UIHudEvents::OnWeaponUpgraded(String("shotgun"));
  EXPECT_FLOAT_EQ(Glow("shotgun"), 1.0f);
  EXPECT_FLOAT_EQ(Glow("carbine"), 0.5f) << "the other slot's glow is left";
  // A prefix of a held name must not find that name's slot.
  EXPECT_EQ(Glow("shotgu"), 0.0f) << "names compare whole";

  UIHudEvents::ClearWeaponHighlights();
  UIHudEvents::OnWeaponUpgraded(String("laser"));
  EXPECT_FLOAT_EQ(Glow("laser"), 1.0f) << "emptied slots take new names";
}

TEST_F(UIHudEventsTest, KillBonusFlashesAndFadesByTheStep) {
  UIHudEvents::OnKillBonus(250);
  EXPECT_EQ(UIHudEvents::GetKillBonusFlash(), 1.0f);
  EXPECT_EQ(UIHudEvents::GetKillBonusValue(), 250);
  UIHudEvents::Update(0.25f);
  EXPECT_FLOAT_EQ(UIHudEvents::GetKillBonusFlash(), 0.75f);
  // 0.75 - 5 would be -4.25, so the fade has to stop at 0.
  UIHudEvents::Update(5.0f);
  EXPECT_EQ(UIHudEvents::GetKillBonusFlash(), 0.0f) << "never below 0";
  EXPECT_EQ(UIHudEvents::GetKillBonusValue(), 250) << "the value stays";
}

}  // namespace
}  // namespace vost::test
