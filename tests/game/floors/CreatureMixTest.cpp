// The level generator's creature mix over a database built in the test: the
// tier blend at the difficulty indices where it turns, the actors' range
// weights and kinds, and the weighted choice within a kind.

#include "../gameworld/InstanceTestSupport.h"
#include "floors/LevelGenerator.h"

namespace vost::test {
namespace {

class CreatureMixTest : public ::testing::Test {
 protected:
  void SetUp() override {
    generator = CLevelGenerator::Create(app.GetDBManager());
    ASSERT_TRUE(generator);
  }
  /// A tier starting at `start` whose kind weights are `a` .. `nest` percent.
  void AddTier(const char* name, i32 start, float a, float b, float c, float d, float nest) {
    CDBNodePtr tier = app.Path((std::string("game.difficulty.type_weights.") + name).c_str());
    CDBNode::SetI32ByURL(tier, CDBURL("start_difficulty"), start);
    const float values[] = {a, b, c, d, nest};
    const char* keys[] = {"weight_a", "weight_b", "weight_c", "weight_d", "weight_nest"};
    for (int i = 0; i < 5; ++i) CDBNode::SetRealByURL(tier, CDBURL(keys[i]), values[i]);
  }
  CDBNodePtr AddActor(const char* name, i32 low, i32 high) {
    CDBNodePtr actor = app.Path((std::string("game.actor.") + name).c_str());
    CDBNode::SetI32ByURL(actor, CDBURL("min_difficulty"), low);
    CDBNode::SetI32ByURL(actor, CDBURL("max_difficulty"), high);
    return actor;
  }

  CInstanceTestApp app;
  TSmartPtr<CLevelGenerator> generator;
};

TEST_F(CreatureMixTest, TiersBlendWithATent) {
  AddTier("first", 0, 10, 20, 30, 40, 50);
  AddTier("second", 10, 60, 70, 80, 90, 100);
  // {d, share of the second tier}
  const struct {
    i32 d;
    float f;
  } cases[] = {{0, 0}, {5, 1}, {9, 0.2f}, {10, 0}, {40, 0}};
  for (const auto& c : cases) {
    generator->ChooseCreatureMixFor(c.d);
    for (i32 kind = 0; kind < CLevelGenerator::KindCount; ++kind) {
      const float first = 0.1f * static_cast<float>(kind + 1);
      EXPECT_NEAR(generator->GetKindWeight(kind), first + c.f * 0.5f, 1e-5f) << "d " << c.d << " kind " << kind;
    }
  }
  generator->ChooseCreatureMixFor(31);
  EXPECT_EQ(generator->GetCap(CLevelGenerator::KindB), 7);
  EXPECT_EQ(generator->GetCap(CLevelGenerator::KindC), 7);
  EXPECT_EQ(generator->GetCap(CLevelGenerator::KindD), 3);
  EXPECT_EQ(generator->GetCap(CLevelGenerator::KindNest), 1);
}

TEST_F(CreatureMixTest, WithoutTiersEveryWeightIsZero) {
  generator->ChooseCreatureMixFor(20);
  for (i32 kind = 0; kind < CLevelGenerator::KindCount; ++kind) EXPECT_EQ(generator->GetKindWeight(kind), 0.0f);
}

TEST_F(CreatureMixTest, ActorsWeighByTheirRangeAndName) {
  const CDBNodePtr a1 = AddActor("gorran_x_A_C", 0, 50);
  const CDBNodePtr a2 = AddActor("gorran_A2", 0, 100);
  AddActor("Gorran_A3", 0, 50);  // not the exact prefix
  AddActor("gorran_nest", 0, 50);
  AddActor("gorran_D", 0, 50);
  generator->ChooseCreatureMixFor(25);
  ASSERT_EQ(generator->GetActors(CLevelGenerator::KindA).GetCount(), 2u);
  EXPECT_EQ(generator->GetActors(CLevelGenerator::KindNest).GetCount(), 1u);
  EXPECT_EQ(generator->GetActors(CLevelGenerator::KindD).GetCount(), 1u);
  // Weights 1 and 0.5 before normalising.
  EXPECT_NEAR(generator->GetActors(CLevelGenerator::KindA)[0].m_fWeight, 2.0f / 3.0f, 1e-6f);
  EXPECT_NEAR(generator->GetActors(CLevelGenerator::KindA)[1].m_fWeight, 1.0f / 3.0f, 1e-6f);

  // At d = 0 both weigh 0, so the first is always chosen; at d = 50 only the
  // wider range still counts.
  generator->ChooseCreatureMixFor(0);
  const TArray<SWeightedActor>& none = generator->GetActors(CLevelGenerator::KindA);
  EXPECT_EQ(none[0].m_fWeight, 1.0f);
  EXPECT_EQ(none[1].m_fWeight, 0.0f);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(generator->PickActorOfKind(CLevelGenerator::KindA).GetNode(), a1.GetNode());
  generator->ChooseCreatureMixFor(50);
  EXPECT_EQ(generator->GetActors(CLevelGenerator::KindA)[1].m_fWeight, 1.0f);
  EXPECT_EQ(generator->PickActorOfKind(CLevelGenerator::KindA).GetNode(), a2.GetNode());
}

TEST_F(CreatureMixTest, PickActorOfKindDrawsOnceEvenForAnEmptyList) {
  generator->ChooseCreatureMixFor(0);
  generator->SetSeed(5);
  EXPECT_FALSE(generator->PickActorOfKind(CLevelGenerator::KindC));
  EXPECT_EQ(generator->GetRandomState(), 5u * 214013u + 2531011u);
}

}  // namespace
}  // namespace vost::test
