// The current game, the chapter and stage lookups and the challenge start,
// over the progress tests' data: "chapter_1" (seed 1000) and "chapter_2"
// (seed 100, "required_rating" 3), both of three floors; the home stage "B"
// and the mission "mission_a".

#include "ProgressTestSupport.h"
#include "analytics/SocialNodes.h"
#include "database/DBManager.h"
#include "database/DBURL.h"
#include "scenegraph/SGGroup.h"

namespace vost::test {
namespace {

class CurrentGameTest : public ProgressTest {
 protected:
  String Current(const char* name) { return Node("/game.current")->GetString(name, String("<none>")); }
  u32 Seed() { return Node("/game.current")->GetUI32("level_seed", 0); }
};

/// Notes every "start" line with the seed and floor it finds.
struct SStartOwner {
  explicit SStartOwner(CDBManager& db) {
    m_Listener.Bind(this, &SStartOwner::OnCommand);
    db.GetCommands().Register(0, "start", "", m_Listener);
  }
  void OnCommand(const CDBCommandCall& call, CContext*) {
    std::string line = "start";
    for (u32 i = 1; i < call.m_pTokens->GetCount(); ++i) line += std::string(" ") + (*call.m_pTokens)[i].text.GetCStr();
    const CDBNodePtr current = GetCurrentGameNode();
    line += " seed " + std::to_string(current->GetUI32("level_seed", 0)) + " floor " +
            std::to_string(current->GetInt("floor", -1));
    Note(line);
  }
  CDBCommandListener m_Listener;
};

/// The notes of the start lines; the game's own "start" reports its
/// analytics beside them.
std::vector<std::string> StartNotes() {
  std::vector<std::string> notes;
  for (const std::string& line : Journal()) {
    if (line.rfind("start ", 0) == 0) notes.push_back(line);
  }
  return notes;
}

TEST_F(CurrentGameTest, StartingAFloorRecordsItAndItsSeedThenRunsTheStartLine) {
  SStartOwner owner(*App().GetDBManager());
  App().StartStage(Chapter(0).Get(), 7);
  EXPECT_EQ(Seed(), 1007u);
  EXPECT_EQ(GetCurrentFloor(), 7);
  EXPECT_EQ(Current("chapter"), String("chapter_1"));

  Journal().clear();
  App().StartStage(Chapter(1).Get(), 3);
  EXPECT_EQ(StartNotes(), std::vector<std::string>{"start slabs_empty seed 103 floor 3"});

  // The sum wraps as an unsigned 32-bit value.
  Chapter(1)->m_iBaseLevelSeed = 2147483647;
  App().StartStage(Chapter(1).Get(), 1);
  EXPECT_EQ(Seed(), 2147483648u);
}

TEST_F(CurrentGameTest, WithoutAChapterTheDefaultChapterIsCurrent) {
  const TSmartPtr<CDB_chapter_def> chapter = GetCurrentChapter();
  ASSERT_TRUE(chapter);
  EXPECT_EQ(chapter->m_iStageCount, 20);
  EXPECT_EQ(chapter->m_iBaseLevelSeed, 0);
  EXPECT_EQ(CDBNodePtr(chapter).GetParent().GetName(), String("static"));
  EXPECT_EQ(chapter.Get(), GetChapterDef(String("chapter_9")).Get());
}

TEST_F(CurrentGameTest, AChapterShowsItsTextsAndHasNoModelWithoutOne) {
  // No string table holds the key: it shows as itself.
  EXPECT_EQ(Chapter(0)->GetDisplayName(), StringW(u"ch_one"));
  EXPECT_EQ(Chapter(0)->GetModel(), TSmartPtr<CSGGroup>());
}

TEST_F(CurrentGameTest, ChaptersAreFoundByNameInAnyCase) {
  EXPECT_FALSE(SetCurrentChapter(String("chapter_9")));
  EXPECT_EQ(Current("chapter"), String("<none>"));
  EXPECT_TRUE(SetCurrentChapter(String("chapter_2")));
  EXPECT_EQ(GetCurrentChapter().Get(), Chapter(1).Get());

  EXPECT_EQ(GetChapterIndex(String("CHAPTER_2")), 1);
  EXPECT_EQ(GetChapterIndex(String("chapter_9")), -1);
  EXPECT_EQ(GetChapterIndex(String("..")), -1);
  EXPECT_TRUE(IsChapter(String("Chapter_1")));
  EXPECT_FALSE(IsChapter(String("..")));
}

TEST_F(CurrentGameTest, TheSelectedChapterChangesOnlyToAnotherIndex) {
  EXPECT_FALSE(SetSelectedChapter(String("chapter_1")));
  EXPECT_TRUE(SetSelectedChapter(String("chapter_2")));
  EXPECT_EQ(GetSelectedChapterDef().Get(), Chapter(1).Get());
  EXPECT_TRUE(SetSelectedChapter(String("nothing")));
  EXPECT_EQ(Stats()->m_iSelectedChapter, -1);
  EXPECT_EQ(GetSelectedChapterDef()->GetName(), String("chapter_def"));
}

TEST_F(CurrentGameTest, AHomeStageIsRecordedWithTheProfilesVersion) {
  Profile::GetHomeList(ActiveProfile().Get()).FindOrCreateChild("node_greater", "B")->SetI32("version", 3);
  struct Case {
    const char* name;
    bool known;
    const char* recorded;
  };
  const Case cases[] = {{"B", true, "B03"},
                        {"B12", true, "B12"},
                        {"b7", true, "b7"},
                        {"mission_a", true, "mission_a"},
                        {"mission_a2", false, "mission_a"},
                        {"nowhere", false, "mission_a"}};
  for (const Case& c : cases) {
    EXPECT_EQ(SetCurrentStage(String(c.name)), c.known) << c.name;
    EXPECT_EQ(Current("stage"), String(c.recorded)) << c.name;
  }
  EXPECT_EQ(GetCurrentStageDef()->GetName(), String("mission_a"));
  ASSERT_TRUE(SetCurrentStage(String("b7")));
  EXPECT_EQ(GetCurrentStageDef()->GetName(), String("B"));
}

TEST_F(CurrentGameTest, TheRunResetTakesTheStagesLoadoutAndEmptiesTemp) {
  Node("/game.current")->SetI32("difficulty", 4);
  ResetCurrentGame();
  EXPECT_EQ(Current("loadout"), String(""));
  EXPECT_EQ(Node("/game.current")->GetInt("difficulty", -1), 0);
  EXPECT_EQ(GetCurrentGameTempNode().GetChildCount(), 0u);

  ASSERT_TRUE(SetCurrentStage(String("mission_a")));
  ResetCurrentGame();
  EXPECT_EQ(Current("loadout"), String("heavy"));
}

TEST_F(CurrentGameTest, AStageReadWithoutRewardsHasNone) {
  const TSmartPtr<CDB_stage_def> home = GetStageDef(String("B"));
  const TSmartPtr<CDB_stage_def> mission = GetStageDef(String("mission_a"));
  for (i32 i = 0; i < CDB_stage_def::kRewardCount; ++i) {
    EXPECT_EQ(home->m_aiRewardGrade[i], -1);
    EXPECT_EQ(home->m_asRewardUrl[i], String(""));
  }
  EXPECT_EQ(home->m_iNextHomeIndex, 1);
  EXPECT_EQ(mission->m_aiRewardGrade[1], 2);
  EXPECT_TRUE(mission->m_bIsMission);
}

TEST_F(CurrentGameTest, AChallengeStartsTheFloorItNames) {
  SStartOwner owner(*App().GetDBManager());
  Node("/game.ui")->SetBool("is_challenge", true);
  EXPECT_FALSE(IsChallengeGame());
  EXPECT_FALSE(StartChallengeGame());

  TSmartPtr<CDBChallenge> challenge(new CDBChallenge());
  challenge->m_uStageContext = 0x05020000;
  SetChallenge(challenge.Get(), true);
  EXPECT_TRUE(IsChallengeGame());
  Journal().clear();
  EXPECT_TRUE(StartChallengeGame());
  EXPECT_EQ(StartNotes(), std::vector<std::string>{"start slabs_empty seed 105 floor 5"});
  EXPECT_EQ(Current("chapter"), String("chapter_2"));

  SetChallengeGame(false);
  EXPECT_FALSE(IsChallengeGame());
  // The profile holds the challenge weakly.
  SetChallengeGame(true);
  challenge.Reset();
  EXPECT_EQ(GetActiveChallenge(), nullptr);
  EXPECT_FALSE(IsChallengeGame());
}

TEST_F(CurrentGameTest, NoSocialManagerGivesNoRank) {
  i32 rank = 7;
  i64 score = 9;
  EXPECT_FALSE(GetChapterLocalRank(Chapter(0).Get(), rank, score));
  EXPECT_EQ(rank, 0);
  EXPECT_EQ(score, 0);
}

}  // namespace
}  // namespace vost::test
