// The instance tests' application: its database is the game's whatever ran
// before it in the process, and its paths are made of named nodes.

#include "InstanceTestSupport.h"
#include "app/DBLookup.h"

namespace vost::test {
namespace {

// Run after a test that had filled the engine's kind slots, the fixture's
// "plate" step used to become an unnamed node of the engine's "plate" kind,
// and the absolute URL found nothing; run alone, it passed.
TEST(InstanceTestAppTest, PathStepsNamedLikeAKindAreFoundByURLInEveryOrder) {
  CInstanceTestApp app;
  EXPECT_TRUE(app.m_Database.CreateNode("plate", false));  // the engine's kinds are there
  const CDBNodePtr plate = app.Path("game.armour.plate");
  ASSERT_TRUE(plate.IsValid());
  EXPECT_STREQ(plate->GetName().GetCStr(), "plate");
  EXPECT_EQ(GetDBNode(&app, "/game.armour.plate"), plate);
  EXPECT_EQ(app.Path("game.armour.plate"), plate);  // found again, not added
  EXPECT_EQ(app.Path("game.armour")->GetChildCount(), 1u);
}

}  // namespace
}  // namespace vost::test
