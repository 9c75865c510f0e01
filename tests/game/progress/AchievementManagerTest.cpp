// The achievements manager against a recording game-network service: the
// definitions it hands over, the statistic checks, ReportStat, the queue
// step one report at a time, the award results, Init's restart of pending
// reports, and the queue's place in the save game.

#include "ProgressTestSupport.h"
#include "database/DBNodeKinds.h"
#include "frontend/UIGame.h"
#include "gameapp/GameKinds.h"
#include "gameworld/GameWorld.h"
#include "online/Leaderboards.h"
#include "progress/AchievementManager.h"

#include <algorithm>
#include <string>
#include <vector>

namespace vost::test {
namespace {

/// Notes each award sent and each achievements screen asked for; signed in
/// as the test says.
class CRecordingNetwork : public CLeaderboards {
 public:
  bool IsLoggedIn() override { return m_bSignedIn; }
  // Only the name is noted and no result comes back by itself. A test plays the service's answer
  // by calling OnAchievementAwarded when it wants one.
  void ReportAchievement(SAchievementInfo& entry) override { Note(std::string("award ") + entry.m_sName.GetCStr()); }
  bool ShowAchievementsUI() override {
    Note("achievements screen");
    return true;
  }
  // False by default, so a test can fill the queue first and choose the step at which reporting
  // starts.
  bool m_bSignedIn = false;
};

// Puts the recording network behind the application's achievements manager and lets a test drive
// the manager one step at a time. SetUp leaves Init to the test, because several tests need a
// definition, a statistic or queue entries in place before it.
class AchievementTest : public ProgressTest {
 protected:
  // The constructor runs before SetUp, so the network is already in place when ProgressTest::SetUp
  // runs.
  AchievementTest() { m_World.platform->m_pLeaderboards = &m_Network; }
  void SetUp() override {
    ProgressTest::SetUp();
    // A fatal failure in SetUp keeps the test body from running, so the tests use m_pManager
    // without checking it again.
    m_pManager = App().GetAchievements();
    ASSERT_NE(m_pManager, nullptr);
  }
  void Init() { m_pManager->Init(Node("/achievements")); }

  /// The queue's entries in order, "*" after a pending one.
  static std::vector<std::string> Queue() {
    std::vector<std::string> names;
    const CDBNodePtr queue = GetAchievementQueue();
    for (u32 i = 0; i < queue.GetChildCount(); ++i) {
      const CDBNodePtr entry = queue.GetChild(i);
      // An entry that has no "pending" parameter reads as not pending and gets no star.
      names.push_back(std::string(entry.GetName().GetCStr()) + (entry->GetBool("pending", false) ? "*" : ""));
    }
    return names;
  }
  // Empties the queue only. The manager still remembers the last value of the statistic, so the
  // next step is measured from there.
  static void ClearQueue() {
    const CDBNodePtr queue = GetAchievementQueue();
    while (queue.GetChildCount() != 0) queue.GetNode()->RemoveChildAt(0);
  }
  /// Sets "gorran_kills" to `kills` and runs one step.
  void Kills(i32 kills) {
    // The value is absolute and not an increment: Kills(101) after Kills(100) is a step of one.
    Stats()->m_iGorranKills = kills;
    m_pManager->Update(1.0f / 60);
  }

  CRecordingNetwork m_Network;
  CAchievementManager* m_pManager = nullptr;
};

// An id is the group's name followed by the requirement's, as in "gorrans_killedk100". One
// definition is added with a title of its own before Init, so that overwriting it would show. The
// count of 10 includes it, and a second copy would make 11.
TEST_F(AchievementTest, EachDefinitionGoesToTheServiceUnderItsJoinedIdUnlessKnown) {
  SAchievementDef known;
  known.m_sTitle = StringW(u"mine");
  ASSERT_TRUE(m_Network.AddAchievementDef("gorrans_killedk6", known));
  Init();

  const CAchievementCollection* all = m_Network.GetAchievements();
  ASSERT_NE(all, nullptr);
  const SAchievementInfo* k100 = all->Find("gorrans_killedk100");
  ASSERT_NE(k100, nullptr);
  EXPECT_EQ(k100->m_uiPoints, 20u);
  EXPECT_TRUE(k100->m_sTitle == StringW(u"Exterminator"));
  EXPECT_TRUE(k100->m_sDescription == StringW(u"Kill 100 Gorrans."));
  EXPECT_EQ(k100->m_iXblID, 0);
  EXPECT_NE(all->Find("more_gorrans_killeddeepk200"), nullptr);
  EXPECT_NE(all->Find("vendingv0"), nullptr);
  // Known already: left as the service had it.
  EXPECT_TRUE(all->Find("gorrans_killedk6")->m_sTitle == StringW(u"mine"));
  EXPECT_EQ(all->GetCount(), 10u);
}

// The statistic is 99 before Init, so the requirement of 6 counts as passed and the step to 100
// reaches only "gorrans_killedk100". The step from 100 to 101 passes nothing and adds nothing.
TEST_F(AchievementTest, AStatisticQueuesTheRequirementsItHasJustReached) {
  Stats()->m_iGorranKills = 99;
  Init();
  Kills(100);
  EXPECT_EQ(Queue(), std::vector<std::string>{"gorrans_killedk100"});
  Kills(101);
  EXPECT_EQ(Queue(), std::vector<std::string>{"gorrans_killedk100"});

  // A jump queues every requirement passed, in each matching group, once.
  ClearQueue();
  // The fall to 5 moves the remembered value below the lowest requirement, and whatever this step
  // queued is cleared. The jump from 5 to 250 then passes 6, 100, 200 and 250.
  Kills(5);
  ClearQueue();
  Kills(250);
  std::vector<std::string> queued = Queue();
  // Sorted because the order across groups is not part of the check. As text "k250" comes before
  // "k6".
  std::sort(queued.begin(), queued.end());
  EXPECT_EQ(queued, (std::vector<std::string>{"gorrans_killedk100", "gorrans_killedk250", "gorrans_killedk6",
                                              "more_gorrans_killeddeepk200"}));

  // Nothing for 0 or below.
  ClearQueue();
  // The first 0 is a fall from 250, and the last one is a rise from -3. Neither direction may
  // queue anything.
  for (i32 kills : {0, -3, 0}) Kills(kills);
  EXPECT_TRUE(Queue().empty());
}

// Unlike the check in Update, ReportStat compares with no earlier value: 3 queues both "vendingv0"
// and "vendingv3", and the same call again adds no duplicate. A value of 0 queues nothing, not
// even "vendingv0".
TEST_F(AchievementTest, ReportStatQueuesEveryRequirementUpToTheValue) {
  Init();
  m_pManager->ReportStat("vending", 3);
  EXPECT_EQ(Queue(), (std::vector<std::string>{"vendingv0", "vendingv3"}));
  m_pManager->ReportStat("vending", 3);
  EXPECT_EQ(Queue().size(), 2u);
  ClearQueue();
  m_pManager->ReportStat("vending", 0);
  m_pManager->ReportStat("vending", -1);
  EXPECT_TRUE(Queue().empty());
}

// Follows two entries from Give to their results. A signed-in step sends the first entry that is
// not pending and marks it, so the second step moves on to "best_scores100" and the third finds
// nothing left to send.
TEST_F(AchievementTest, TheQueueReportsOneEntryPerSignedInStep) {
  Init();
  m_pManager->Give(String("gorrans_killedk100"));
  m_pManager->Give(String("best_scores100"));
  m_pManager->Update(0.1f);
  EXPECT_TRUE(Journal().empty()) << "signed out, nothing is reported";

  m_Network.m_bSignedIn = true;
  m_pManager->Update(0.1f);
  EXPECT_EQ(Journal(), std::vector<std::string>{"award gorrans_killedk100"});
  EXPECT_EQ(Queue(), (std::vector<std::string>{"gorrans_killedk100*", "best_scores100"}));
  m_pManager->Update(0.1f);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"award gorrans_killedk100", "award best_scores100"}));
  m_pManager->Update(0.1f);
  EXPECT_EQ(Journal().size(), 2u);

  // A failure makes the entry wait for a later step; a success reports the
  // achievement and removes the entry.
  Journal().clear();
  // Any code but 0 stands for a failure here. The entry stays and only loses its pending mark; it
  // is not sent again at once, since sending belongs to Update.
  m_Network.OnAchievementAwarded(5, "best_scores100");
  EXPECT_EQ(Queue(), (std::vector<std::string>{"gorrans_killedk100*", "best_scores100"}));
  m_Network.OnAchievementAwarded(0, "gorrans_killedk100");
  EXPECT_EQ(Queue(), std::vector<std::string>{"best_scores100"});
  EXPECT_EQ(Journal(), std::vector<std::string>{"analytics ACHIEVEMENT achievement=gorrans_killedk100"});
  // Awarded now: asked again, the service declines and the entry goes.
  m_pManager->Give(String("gorrans_killedk100"));
  // Two steps are needed because "best_scores100" is ahead in the queue again. The first step
  // sends it and marks it pending; the second takes "gorrans_killedk100", which leaves without a
  // new award.
  m_pManager->Update(0.1f);
  m_pManager->Update(0.1f);
  EXPECT_EQ(Queue(), std::vector<std::string>{"best_scores100*"});
}

// Dropping the unknown id uses up the step: "best_scores100" behind it is still neither pending
// nor reported.
TEST_F(AchievementTest, AnIdTheServiceDoesNotKnowLeavesOnTheFirstSignedInStep) {
  Init();
  m_Network.m_bSignedIn = true;
  m_pManager->Give(String("no_such"));
  m_pManager->Give(String("best_scores100"));
  m_pManager->Update(0.1f);
  EXPECT_EQ(Queue(), std::vector<std::string>{"best_scores100"});
  EXPECT_TRUE(Journal().empty());
}

TEST_F(AchievementTest, InitClearsPendingOnEveryEntry) {
  m_pManager->Give(String("a"));
  m_pManager->Give(String("b"));
  // The marks are set by hand before Init. The queue step passes over a pending entry, so a mark
  // that outlived its request would hold the entry back.
  for (u32 i = 0; i < 2; ++i) GetAchievementQueue().GetChild(i)->SetBool("pending", true);
  Init();
  EXPECT_EQ(Queue(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(AchievementTest, GiveAchievementWithoutANameQueuesNothing) {
  Init();
  App().ExecuteCommandLine(String("give_achievement"));
  EXPECT_TRUE(Queue().empty());
  App().ExecuteCommandLine(String("give_achievement best_scores100"));
  EXPECT_EQ(Queue(), std::vector<std::string>{"best_scores100"});
  App().ExecuteCommandLine(String("show_achievement"));
  EXPECT_EQ(Journal(), std::vector<std::string>{"achievements screen"});
  // A UI root's operation shows the same screen as the command.
  TSmartPtr<UIGame> root(new UIGame(&App(), new CGameWorld(App())));
  root->ShowAchievements();
  EXPECT_EQ(Journal(), (std::vector<std::string>{"achievements screen", "achievements screen"}));
}

// The network is signed in, an entry is waiting and 300 kills are beyond the requirements of 6 to
// 250, so only the missing Init can hold the step back. Give itself works without Init.
TEST_F(AchievementTest, BeforeInitUpdateNeitherChecksNorReports) {
  m_Network.m_bSignedIn = true;
  m_pManager->Give(String("best_scores100"));
  Kills(300);
  EXPECT_EQ(Queue(), std::vector<std::string>{"best_scores100"});
  EXPECT_TRUE(Journal().empty());
}

TEST_F(AchievementTest, TheQueueIsSavedWithTheSaveGame) {
  ASSERT_FALSE(App().StartSaveLoad());
  App().ResolveSave();
  m_pManager->Give(String("best_scores100"));
  EXPECT_EQ(GetAchievementQueue().GetNode()->GetClassRecord(), &CDBGreaterNode::ms_ClassRecord);
  App().SaveGame();

  // A second database with a save object of its own reads the file, so the entry found below can't
  // come from the application's live nodes.
  TSmartPtr<CDBManager> db(new CDBManager());
  RegisterGameKinds(*db);
  TSmartPtr<CAppSave> save(new CAppSave(db.Get()));
  // The key has to be set before LoadLocal, and it comes from the same platform the application
  // saved on.
  save->SetIntegrityKey(m_World.platform->GetDeviceUniqueId());
  ASSERT_EQ(save->LoadLocal(), 0u);
  save->Resolve();
  const CDBNodePtr queue = db->GetRoot().ResolveString(String("/savegame.achievement_queue"));
  ASSERT_TRUE(queue.IsValid());
  ASSERT_EQ(queue.GetChildCount(), 1u);
  EXPECT_STREQ(queue.GetChild(0).GetName().GetCStr(), "best_scores100");
}

}  // namespace
}  // namespace vost::test
