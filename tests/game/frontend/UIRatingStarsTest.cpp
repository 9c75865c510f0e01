// The rating screen's stars over sgbuild's star scene ("rating_star.sg",
// copied into the states' test data): the clips each star registers, the
// state changes and the clip that a finished one runs on into, the losses
// of whatever a star shows, and the reset.

#include "../states/StatesTestSupport.h"
#include "draw2d/UIAtlas.h"
#include "frontend/FXAtlas.h"
#include "frontend/UIRating.h"
#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGCamera.h"

#include <string>

namespace vost::test {
namespace {

class UIRatingStarsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.StartOn(1024.0f, 768.0f);
    ASSERT_TRUE(world.RunToMenu());
  }
  void TearDown() override {
    UIAtlas_Clear();
    FXAtlas_Clear();
  }
  /// A screen over "/game.ui.rating", which names the star scene.
  TSmartPtr<UIRating> Rating() {
    const CDBNodePtr rating = world.Node("/game.ui").GetOrAddChild("rating");
    rating.FindOrCreateChild("res", "nuke")->SetString("url", "file:ui/rating_star.sg");
    rating.GetOrAddChild("anim_events");
    return UIRating::Create();
  }
  /// Runs the screen for `seconds` in frames of 1/60 s.
  static void Run(UIRating& rating, float seconds) {
    for (float t = 0.0f; t < seconds; t += 1.0f / 60.0f) rating.Update(1.0f / 60.0f);
  }
  static std::string Playing(const UIRating& rating, u32 star) { return rating.GetPlayingClip(star).GetCStr(); }

  SStatesWorld world;
};

TEST_F(UIRatingStarsTest, EachStarRegistersTheNineClipsInOrderAndStartsActive) {
  const TSmartPtr<UIRating> rating = Rating();
  ASSERT_TRUE(rating);
  const char* const names[] = {"Anim_Inactive",   "Anim_Active",     "Anim_Filled",
                               "Anim_Lost",       "Anim_FilledLoop", "Anim_LostLoop",
                               "Anim_LostFilled", "Anim_LostActive", "Anim_LostInactive"};
  for (u32 i = 0; i < UIRating::kStarCount; ++i) {
    const UIRating::SStar& star = rating->GetStar(i);
    ASSERT_TRUE(star.m_spScene && star.m_spCamera && star.m_pAnimation) << i;
    ASSERT_EQ(star.m_aEvents.GetCount(), 9u);
    for (u32 e = 0; e < 9; ++e) EXPECT_EQ(star.m_aEvents[e].m_sName, names[e]);
    EXPECT_FLOAT_EQ(star.m_spCamera->m_fNear, 0.1f);
    EXPECT_FLOAT_EQ(star.m_spCamera->m_fFar, 50.0f);
    EXPECT_EQ(Playing(*rating, i), "Anim_Active");
  }
  EXPECT_NE(rating->GetStar(0).m_spScene, rating->GetStar(1).m_spScene) << "each star its own copy";
}

TEST_F(UIRatingStarsTest, AFilledStarRunsOnIntoItsLoopAndALossShowsTheFilledLoss) {
  const TSmartPtr<UIRating> rating = Rating();
  ASSERT_TRUE(rating && rating->GetStar(1).m_pAnimation);
  rating->Fill(1);
  EXPECT_EQ(Playing(*rating, 1), "Anim_Filled");
  EXPECT_EQ(Playing(*rating, 0), "Anim_Active") << "the other stars stay";
  Run(*rating, 0.6f);
  EXPECT_EQ(Playing(*rating, 1), "Anim_FilledLoop");
  rating->MarkLost(1, true);
  EXPECT_EQ(Playing(*rating, 1), "Anim_LostFilled");
  rating->MarkLost(1, true);
  EXPECT_EQ(Playing(*rating, 1), "Anim_LostFilled") << "a star showing a loss stays";
  rating->Fill(3);
  rating->Reset();
  for (u32 i = 0; i < UIRating::kStarCount; ++i) EXPECT_EQ(Playing(*rating, i), "Anim_Active");
}

TEST_F(UIRatingStarsTest, AnActiveStarLostShowsTheActiveLoss) {
  const TSmartPtr<UIRating> rating = Rating();
  ASSERT_TRUE(rating && rating->GetStar(2).m_pAnimation);
  rating->MarkLost(2, true);
  EXPECT_EQ(Playing(*rating, 2), "Anim_LostActive");
}

}  // namespace
}  // namespace vost::test
