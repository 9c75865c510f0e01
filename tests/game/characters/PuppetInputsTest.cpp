// The blend-tree inputs node: its record, its 101 parameters bound to the
// members in order with their defaults, values from the database text in
// the members, and clones.

#include "CharacterFixtures.h"
#include "characters/DBFXPuppetInputs.h"
#include "database/ObjectRegistry.h"

#include <bit>

namespace vost::test {
namespace {

using Inputs = CDBFXPuppet_BlendTreeInputs;

// The kind must be registered on the database before any node of it is made; the checks then go
// through KindCast, which answers null for a node of another kind.
TEST(PuppetInputsTest, TheKindIsRegisteredByNameAndTag) {
  RegisterEngineDBKinds();
  CDBManager database;
  RegisterGameKinds(database);
  // The lowest byte comes first in reading order: 0x64 'd', 0x62 'b', 0x50 'P', 0x42 'B'.
  EXPECT_EQ(Inputs::ms_ClassRecord.m_uTag, 0x4250'6264u);  // "dbPB" in reading order
  for (const char* name : {"puppet_input", "PUPPET_INPUT"}) {
    CDBNodePtr node = database.GetRoot().FindOrCreateChild(name, "made");
    EXPECT_NE(KindCast<Inputs>(node.Get()), nullptr) << name;
    // Both passes use the child name "made", so the node has to go before the second spelling can
    // create its own instead of finding the first.
    CDBNodePtr::RemoveFromParent(node);
  }
  TSmartPtr<CDBNode> allocated = Inputs().Allocate();
  EXPECT_NE(KindCast<Inputs>(allocated.Get()), nullptr);
  EXPECT_EQ(std::string(Inputs::ms_RTTI.m_pParent->m_pszName), "CDBNode");
}

// The layout is 5 tuning reals, then value, min, max and wrap for each channel: 5 + 4 x 24 = 101,
// so the last index, 100, is the 24th channel's wrap.
TEST(PuppetInputsTest, HoldsTheTuningRealsThenFourParametersAChannel) {
  Inputs node;
  ASSERT_EQ(node.Count(), 101u);
  const char* const tuning[] = {"slow_walk_t", "fast_walk_t", "run_t", "move_acceleration", "move_turn_choke"};
  const float values[] = {0.5f, 0.25f, 0.25f, 100.0f, 1.0f / 120.0f};
  for (u32 i = 0; i < 5; ++i) {
    EXPECT_STREQ(node.GetNameAt(i), tuning[i]);
    // The fallback of -1 matches no expected default, so a parameter that is not found fails here.
    EXPECT_EQ(node.GetReal(tuning[i], -1), values[i]) << tuning[i];
  }
  // Compares the bits, since the default must be exactly the single-precision value nearest 1/120.
  EXPECT_EQ(std::bit_cast<u32>(node.m_fMoveTurnChoke), 0x3C088889u);
  EXPECT_FLOAT_EQ(node.m_fMoveTurnChoke, 0.0083333338f);
  const char* const first[] = {"stance", "stance_min", "stance_max", "stance_wrap", "move_speed"};
  for (u32 i = 0; i < 5; ++i) EXPECT_STREQ(node.GetNameAt(5 + i), first[i]);
  EXPECT_STREQ(node.GetNameAt(100), "charge_progress_wrap");
  for (u32 c = 0; c < kChannelCount; ++c) {
    const std::string name = Inputs::kChannelNames[c];
    EXPECT_STREQ(node.GetNameAt(5 + 4 * c), name.c_str());
    EXPECT_EQ(node.GetReal((name + "_min").c_str(), -1), 0.0f) << name;
    EXPECT_EQ(node.GetReal((name + "_max").c_str(), -1), c == kChannelMelee ? 3.0f : 1.0f) << name;
    // The fallback is true, the opposite of the default, so a missing wrap parameter cannot pass.
    EXPECT_FALSE(node.GetBool((name + "_wrap").c_str(), true)) << name;
  }
  // The parameters are the members.
  node.SetReal("aim_yaw", 33.0f);
  node.SetBool("kill_yaw_wrap", true);
  EXPECT_EQ(node.GetChannel(kChannelAimYaw), 33.0f);
  EXPECT_TRUE(node.m_aChannels[kChannelKillYaw].m_bWrap);
  // Every channel's value parameter is its value, whichever side writes.
  for (u32 c = 0; c < kChannelCount; ++c) {
    const char* name = Inputs::kChannelNames[c];
    // Each channel gets its own number, so one bound to a neighbour's member shows. Channel 3
    // takes 3.5 and then -5, both outside its default 0 to 1: writes are not clamped to min and
    // max.
    node.SetChannel(static_cast<EPuppetChannel>(c), 0.5f + static_cast<float>(c));
    EXPECT_EQ(node.GetReal(name, -1), 0.5f + static_cast<float>(c)) << name;
    node.SetReal(name, -2.0f - static_cast<float>(c));
    EXPECT_EQ(node.GetChannel(static_cast<EPuppetChannel>(c)), -2.0f - static_cast<float>(c)) << name;
  }
}

class PuppetInputsText : public PuppetFixture {};

TEST_F(PuppetInputsText, TextValuesLandInTheMembersAndClonesAreIndependent) {
  CDBNodePtr source = m_App.Root().ResolveString("/puppets.boxman");
  Inputs* node = KindCast<Inputs>(source.Get());
  ASSERT_NE(node, nullptr);
  for (EPuppetChannel c : {kChannelAimYaw, kChannelMoveYaw, kChannelDeathYaw, kChannelKillYaw}) {
    EXPECT_EQ(node->m_aChannels[c].m_fMin, -180.0f) << c;
    EXPECT_EQ(node->m_aChannels[c].m_fMax, 180.0f) << c;
    EXPECT_TRUE(node->m_aChannels[c].m_bWrap) << c;
  }
  // The constructor's range is 0 to 1, so these limits can only come from the text.
  EXPECT_EQ(node->m_aChannels[kChannelAimPitch].m_fMin, -60.0f);
  EXPECT_EQ(node->m_aChannels[kChannelAimPitch].m_fMax, 60.0f);
  EXPECT_FALSE(node->m_aChannels[kChannelAimPitch].m_bWrap);
  EXPECT_EQ(node->m_aChannels[kChannelMelee].m_fMax, 3.0f);
  EXPECT_EQ(node->m_fSlowWalkT, 0.5f);

  // A node whose data turned the choke off keeps it off in its clones.
  node->SetReal("move_turn_choke", 0.0f);
  node->SetReal("aim_yaw", 12.0f);
  // Cloned after both writes, so the copy must carry the 0 and the 12, not the constructor's
  // 1/120.
  CDBNodePtr copy = source.Clone();
  Inputs* clone = KindCast<Inputs>(copy.Get());
  ASSERT_NE(clone, nullptr);
  EXPECT_NE(clone, node);
  EXPECT_EQ(clone->m_fMoveTurnChoke, 0.0f);
  EXPECT_EQ(clone->GetChannel(kChannelAimYaw), 12.0f);
  EXPECT_EQ(clone->m_aChannels[kChannelAimYaw].m_fMin, -180.0f);
  EXPECT_NE(copy.ResolveChild("ROOT").Get(), nullptr);
  // Written only now, so a member shared between the two would turn the source's 12 into 40.
  clone->SetChannel(kChannelAimYaw, 40.0f);
  EXPECT_EQ(node->GetChannel(kChannelAimYaw), 12.0f);
  EXPECT_EQ(clone->GetReal("aim_yaw", 0), 40.0f);
}

}  // namespace
}  // namespace vost::test
