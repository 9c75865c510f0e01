// The social page in the real front end: "fe_social" shows it, and a
// received challenge played from its challenges page starts that
// challenge's chapter and floor after the doors close, while one naming a
// floor the chapter does not have starts nothing.

#include "StatesTestSupport.h"
#include "analytics/SocialNodes.h"
#include "frontend/UIContext.h"
#include "frontend/UIElevator.h"
#include "frontend/UIFrontend.h"
#include "frontend/UISocial.h"
#include "frontend/UISocialList.h"
#include "items/DBGameLoadout.h"
#include "items/Inventory.h"
#include "progress/CurrentGame.h"
#include "progress/Profile.h"
#include "social/Social.h"
#include "states/AppStateMenu.h"

namespace vost::test {
namespace {

class CDoneElevator : public UIElevator {
 public:
  bool IsTransitionDone() override { return true; }
};

class MenuSocialTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CAppStateFactories::Set("MENU", &CAppStateMenu::Create);
    SAppWorld::UseServices();
    world.StartOn(1024.0f, 768.0f);
    ASSERT_TRUE(world.RunToMenu());
    world.app->GetContext().m_spElevator = new CDoneElevator();
    world.Tick();
    SetActiveLoadout("rifle", "shotgun", "vest");
  }

  UIFrontend& Frontend() { return *static_cast<CAppStateMenu*>(world.app->GetStates().Find("MENU"))->GetFrontend(); }
  /// Plays a pending challenge of `context` from the social page.
  bool Play(u64 context) {
    TSmartPtr<CDBChallenge> challenge = CDBChallenge::AddTo(world.app->GetSocial()->GetChallengesNode());
    challenge->m_iType = 1;
    challenge->m_iState = 1;
    challenge->m_uStageContext = context;
    UISocial* social = Frontend().GetSocialPage();
    UISocialList* page = social->GetPage(static_cast<u32>(social->GetChallengesIndex()));
    UIChallengeItem item;
    item.m_pNode = challenge.Get();
    // The root's operations, as its input records carry them.
    SUIInputContext input;
    input.m_pOperations = &Frontend();
    return item.Activate(*page, input);
  }

  SStatesWorld world;
};

TEST_F(MenuSocialTest, TheCommandShowsTheSocialPage) {
  ASSERT_NE(Frontend().GetSocialPage(), nullptr);
  EXPECT_FALSE(Frontend().GetSocialPage()->IsShown());
  world.app->ExecuteCommandLine(String("fe_social"));
  EXPECT_TRUE(Frontend().GetSocialPage()->IsShown());
}

TEST_F(MenuSocialTest, AReceivedChallengeStartsItsOwnFloor) {
  EXPECT_TRUE(Play(0x0000000001010000ull));
  EXPECT_TRUE(IsChallengeGame());
  world.Tick();
  EXPECT_EQ(NameOf(world.app->GetStates().GetPending()), "LOAD") << "after the doors";
  const CDBNodePtr current = world.Node("/game.current");
  EXPECT_STREQ(current->GetString("chapter", String::GetEmpty()).GetCStr(), "chapter_1");
  EXPECT_EQ(current->GetInt("floor", -1), 1);
  const SFloorRequest& request = world.app->GetFloorRequest();
  EXPECT_EQ(request.m_sChapter, String("chapter_1"));
  EXPECT_EQ(request.m_iFloor, 1);
  EXPECT_EQ(request.m_uSeed, 1001u);
}

TEST_F(MenuSocialTest, AFloorTheChapterLacksStartsNothing) {
  for (u64 context : {0x00000000C8010000ull, 0x0000000001090000ull}) {
    SetChallenge(nullptr, false);
    EXPECT_FALSE(Play(context));
    EXPECT_FALSE(IsChallengeGame());
    world.Tick();
    world.Tick();
    EXPECT_EQ(world.app->GetStates().GetPending(), nullptr);
  }
}

}  // namespace
}  // namespace vost::test
