// The current game, the chapter and stage lookups and the challenge start,
// over the progress tests' data: "chapter_1" (seed 1000) and "chapter_2"
// (seed 100, "required_rating" 3), both of three floors; the home stage "B"
// and the mission "mission_a".

#include "ProgressTestSupport.h"
#include "analytics/SocialNodes.h"
#include "database/DBManager.h"
#include "database/DBURL.h"
#include "scenegraph/SGGroup.h"

#include <functional>
#include <string>
#include <vector>

namespace vost::test {
namespace {

// Starts floors through the application, the console and challenges, then compares what each start
// left behind: the names under "/game.current" and the floor request. TakeStart joins both in one
// line and blanks the stage, so a start that was refused can be told from one that repeated the
// same request.
class CurrentGameTest : public ProgressTest {
 protected:
  String Current(const char* name) { return Node("/game.current")->GetString(name, String("<none>")); }
  u32 Seed() { return App().GetFloorRequest().m_uSeed; }
  /// The stage the last start recorded, with the request it made; the stage
  /// is cleared, so that the next start shows.
  std::string TakeStart() {
    // The request is not cleared. After a refused start the line therefore begins with a space and
    // repeats the former request, as in " chapter_2 floor 1 seed 101".
    const SFloorRequest& request = App().GetFloorRequest();
    const std::string line = std::string(Current("stage").GetCStr()) + " " + request.m_sChapter.GetCStr() + " floor " +
                             std::to_string(request.m_iFloor) + " seed " + std::to_string(request.m_uSeed);
    Node("/game.current")->SetString("stage", "");
    return line;
  }
};

// The seed is the chapter's base plus the floor: 1000 + 2 = 1002 for "chapter_1" and 100 + 1 = 101
// for "chapter_2".
TEST_F(CurrentGameTest, StartingAFloorRecordsItAndRequestsItWithItsSeed) {
  App().StartStage(Chapter(0).Get(), 2);
  EXPECT_EQ(Seed(), 1002u);
  EXPECT_EQ(GetCurrentFloor(), 2);
  EXPECT_EQ(Current("chapter"), String("chapter_1"));
  EXPECT_EQ(TakeStart(), "slabs_empty chapter_1 floor 2 seed 1002");

  App().StartStage(Chapter(1).Get(), 1);
  EXPECT_EQ(TakeStart(), "slabs_empty chapter_2 floor 1 seed 101");
  App().StartStage(nullptr, 2);
  EXPECT_EQ(TakeStart(), " chapter_2 floor 1 seed 101") << "no chapter: nothing starts";

  // The sum wraps as an unsigned 32-bit value.
  Chapter(1)->m_iBaseLevelSeed = 2147483647;
  // 2147483647 + 1 doesn't fit in an i32, where the overflow would be undefined, but 2147483648
  // fits in the request's u32.
  App().StartStage(Chapter(1).Get(), 1);
  EXPECT_EQ(Seed(), 2147483648u);
}

TEST_F(CurrentGameTest, TheConsolesStartRequestsTheCurrentFloorAsAStageStartDoes) {
  ASSERT_TRUE(SetCurrentChapter(String("chapter_1")));
  SetCurrentFloor(2);
  // This request differs from the current chapter and floor on purpose. The bare "start" must
  // leave it as it is, and "start slabs_random" must replace it with "chapter_1", floor 2 and seed
  // 1000 + 2.
  App().GetContext().m_FloorRequest = SFloorRequest{String("chapter_2"), 0, 5};
  App().ExecuteCommandLine(String("start"));
  EXPECT_EQ(TakeStart(), " chapter_2 floor 0 seed 5") << "no stage: the usage, nothing started";
  App().ExecuteCommandLine(String("start slabs_random"));
  EXPECT_EQ(TakeStart(), "slabs_random chapter_1 floor 2 seed 1002");

  App().StartStage(Chapter(1).Get(), 1);
  // Reading the line also blanks the stage, so the console's start below has to record it again to
  // match.
  const std::string started = TakeStart();
  App().ExecuteCommandLine(String("start slabs_empty"));
  EXPECT_EQ(TakeStart(), started) << "a script's start after a stage start asks for the same floor";
}

TEST_F(CurrentGameTest, AFloorOutsideItsChapterIsRefusedWhereverItComesFrom) {
  // A three-floor chapter's floor 99 (a console line, a challenge) was
  // generated, played and paid; 2147483647 overflowed on its way.
  const std::string kNotStarted = " chapter_1 floor 0 seed 1000";
  // The console's start takes its floor from the current game, so the floor has to be stored
  // before the command runs. It stays stored even when the start is refused.
  const auto fromTheConsole = [this](i32 floor) {
    ASSERT_TRUE(SetCurrentChapter(String("chapter_1")));
    SetCurrentFloor(floor);
    App().ExecuteCommandLine(String("start slabs_empty"));
  };
  // Each case pairs a way to start a floor with the one log line its refusal must write. The
  // floors of a three-floor chapter are 0 to 2.
  struct Case {
    const char* what;
    std::function<void()> start;
    const char* line;
  } const cases[] = {
      {"a stage start one floor past", [this] { App().StartStage(Chapter(0).Get(), 3); },
       "game: floor 3 of 'chapter_1' is none of its floors, 0 to 2: it is not started"},
      {"a stage start below the first", [this] { App().StartStage(Chapter(0).Get(), static_cast<u32>(-5)); },
       "game: floor -5 of 'chapter_1' is none of its floors, 0 to 2: it is not started"},
      {"the console at 99", [&] { fromTheConsole(99); },
       "game: floor 99 of 'chapter_1' is none of its floors, 0 to 2: it is not started"},
      {"the console at the top", [&] { fromTheConsole(2147483647); },
       "game: floor 2147483647 of 'chapter_1' is none of its floors, 0 to 2: it is not started"},
      {"a challenge's floor 5",
       [this] {
         TSmartPtr<CDBChallenge> challenge(new CDBChallenge());
         // The top byte is the floor and the next one the chapter, counted from 1: 0x05010000 is
         // floor 5 of "chapter_1".
         challenge->m_uStageContext = 0x05010000;
         SetChallenge(challenge.Get(), true);
         // The result is true although the floor is refused, so a caller can't tell from it that a
         // floor was started.
         EXPECT_TRUE(StartChallengeGame());
       },
       "game: floor 5 of 'chapter_1' is none of its floors, 0 to 2: it is not started"},
  };
  // A valid start first gives the request a known value, floor 0 with seed 1000. Each refusal is
  // then checked against it.
  App().StartStage(Chapter(0).Get(), 0);
  ASSERT_EQ(TakeStart(), "slabs_empty" + kNotStarted);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // No case asks for floor 1, so a refused start that still recorded its floor would show.
    SetCurrentFloor(1);
    m_World.platform->m_Log.clear();
    Journal().clear();
    c.start();
    EXPECT_EQ(TakeStart(), kNotStarted) << "nothing asked for";
    EXPECT_EQ(m_World.platform->m_Log, std::vector<std::string>{c.line});
    for (const std::string& line : Journal()) EXPECT_EQ(line.find("analytics"), std::string::npos) << line;
    // The console cases store their floor themselves through SetCurrentFloor, so the unchanged
    // floor 1 can be expected only of the others.
    if (std::string(c.what).find("console") == std::string::npos) {
      EXPECT_EQ(GetCurrentFloor(), 1) << "nothing recorded";
    }
  }
}

// A missing or unknown chapter gives a default definition under "static" and not null. Both
// lookups return the same object, so writing to it would change the default for each of them.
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
  // A refused name leaves the current game untouched: the chapter parameter has still not been
  // set.
  EXPECT_FALSE(SetCurrentChapter(String("chapter_9")));
  EXPECT_EQ(Current("chapter"), String("<none>"));
  EXPECT_TRUE(SetCurrentChapter(String("chapter_2")));
  EXPECT_EQ(GetCurrentChapter().Get(), Chapter(1).Get());

  EXPECT_EQ(GetChapterIndex(String("CHAPTER_2")), 1);
  EXPECT_EQ(GetChapterIndex(String("chapter_9")), -1);
  // The text ".." must not reach another node through the lookup; it is no chapter's name and
  // gives -1.
  EXPECT_EQ(GetChapterIndex(String("..")), -1);
  EXPECT_TRUE(IsChapter(String("Chapter_1")));
  EXPECT_FALSE(IsChapter(String("..")));
}

// The result says whether the index changed, not whether the name was found. "chapter_1" is index
// 0, which is selected already, so it gives false; an unknown name changes the index to -1 and
// gives true, and the definition is then the default one.
TEST_F(CurrentGameTest, TheSelectedChapterChangesOnlyToAnotherIndex) {
  EXPECT_FALSE(SetSelectedChapter(String("chapter_1")));
  EXPECT_TRUE(SetSelectedChapter(String("chapter_2")));
  EXPECT_EQ(GetSelectedChapterDef().Get(), Chapter(1).Get());
  EXPECT_TRUE(SetSelectedChapter(String("nothing")));
  EXPECT_EQ(Stats()->m_iSelectedChapter, -1);
  EXPECT_EQ(GetSelectedChapterDef()->GetName(), String("chapter_def"));
}

// The main menu shows "Floor <selected + 1> of <count>" and starts the
// selected floor: a console line may store any number there.
TEST_F(CurrentGameTest, TheSelectedFloorIsHeldToTheSelectedChaptersFloors) {
  // The address is taken from the live statistics node, so the console line below writes to the
  // very object that Stats() reads.
  const std::string stats = CDBURL(CDBNodePtr(Stats().Get())).ToString().GetCStr();
  const struct {
    const char* value;
    i32 held;
  } cases[] = {{"2147483647", 2}, {"-2147483648", 0}, {"3", 2}, {"1", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    m_World.platform->m_Log.clear();
    const std::string line = "set " + stats + ".selected_floor = " + c.value;
    App().ExecuteCommandLine(String(line.c_str()));
    // The command must log nothing itself, or the count at the end of the loop would not be that
    // of GetSelectedFloor alone.
    ASSERT_TRUE(m_World.platform->m_Log.empty()) << m_World.platform->m_Log[0];
    EXPECT_EQ(GetSelectedFloor(), c.held);
    EXPECT_EQ(Stats()->m_iSelectedFloor, c.held) << "the held value is kept";
    // The first read stored the held value, so this one finds it in range and adds no second
    // message.
    EXPECT_EQ(GetSelectedFloor(), c.held);
    // Named once, as a save's value out of range is.
    EXPECT_EQ(m_World.platform->m_Log.size(), std::string(c.value) == "1" ? 0u : 1u);
  }
  m_World.platform->m_Log.clear();
  Stats()->m_iSelectedFloor = 2147483647;
  // Called for its side effect: reading the floor is what corrects the stored value and logs the
  // message.
  GetSelectedFloor();
  ASSERT_EQ(m_World.platform->m_Log.size(), 1u);
  EXPECT_EQ(m_World.platform->m_Log[0], "game: " + stats + ": selected_floor 2147483647 is outside 0 to 2; 2 is used");
}

TEST_F(CurrentGameTest, AHomeStageIsRecordedWithTheProfilesVersion) {
  // Version 3 is what a bare "B" takes below, written with two digits as "B03".
  Profile::GetHomeList(ActiveProfile().Get()).FindOrCreateChild("node_greater", "B")->SetI32("version", 3);
  struct Case {
    const char* name;
    bool known;
    const char* recorded;
  };
  // The order matters, since a refused name leaves the former stage: the last two cases expect the
  // "mission_a" of the case before them. A home name with a number is recorded as given, so "b7"
  // is not padded. A mission takes no number, which is why "mission_a2" is unknown.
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
  // The definition is found without the version number and in any case, so "b7" leads to "B".
  ASSERT_TRUE(SetCurrentStage(String("b7")));
  EXPECT_EQ(GetCurrentStageDef()->GetName(), String("B"));
}

TEST_F(CurrentGameTest, TheRunResetTakesTheStagesLoadoutAndEmptiesTemp) {
  Node("/game.current")->SetI32("difficulty", 4);
  ResetCurrentGame();
  EXPECT_EQ(Current("loadout"), String(""));
  // The fallback of -1 makes sure that the 0 was really stored and that the parameter was not just
  // removed.
  EXPECT_EQ(Node("/game.current")->GetInt("difficulty", -1), 0);
  EXPECT_EQ(GetCurrentGameTempNode().GetChildCount(), 0u);

  ASSERT_TRUE(SetCurrentStage(String("mission_a")));
  ResetCurrentGame();
  EXPECT_EQ(Current("loadout"), String("heavy"));
}

TEST_F(CurrentGameTest, AStageReadWithoutRewardsHasNone) {
  const TSmartPtr<CDB_stage_def> home = GetStageDef(String("B"));
  const TSmartPtr<CDB_stage_def> mission = GetStageDef(String("mission_a"));
  // A slot without a reward has grade -1, so a reader has to test for that before using the grade.
  for (i32 i = 0; i < CDB_stage_def::kRewardCount; ++i) {
    EXPECT_EQ(home->m_aiRewardGrade[i], -1);
    EXPECT_EQ(home->m_asRewardUrl[i], String(""));
  }
  EXPECT_EQ(home->m_iNextHomeIndex, 1);
  EXPECT_EQ(mission->m_aiRewardGrade[1], 2);
  EXPECT_TRUE(mission->m_bIsMission);
}

TEST_F(CurrentGameTest, AChallengeStartsTheFloorItNames) {
  // The flag alone is not enough: without an active challenge there is no challenge game and
  // nothing to start.
  Node("/game.ui")->SetBool("is_challenge", true);
  EXPECT_FALSE(IsChallengeGame());
  EXPECT_FALSE(StartChallengeGame());

  TSmartPtr<CDBChallenge> challenge(new CDBChallenge());
  // Floor 2 of "chapter_2" in the same layout of floor byte and chapter byte, so the seed is 100 +
  // 2 = 102.
  challenge->m_uStageContext = 0x02020000;
  SetChallenge(challenge.Get(), true);
  EXPECT_TRUE(IsChallengeGame());
  EXPECT_TRUE(StartChallengeGame());
  EXPECT_EQ(TakeStart(), "slabs_empty chapter_2 floor 2 seed 102");
  EXPECT_EQ(Current("chapter"), String("chapter_2"));

  SetChallengeGame(false);
  EXPECT_FALSE(IsChallengeGame());
  // The profile holds the challenge weakly.
  SetChallengeGame(true);
  // This drops the test's own reference. The flag is still set, so the game stops being a
  // challenge only because the challenge is gone.
  challenge.Reset();
  EXPECT_EQ(GetActiveChallenge(), nullptr);
  EXPECT_FALSE(IsChallengeGame());
}

TEST_F(CurrentGameTest, NoSocialManagerGivesNoRank) {
  // The odd starting values show that a failed lookup writes both results as 0 and doesn't leave
  // them as they were.
  i32 rank = 7;
  i64 score = 9;
  EXPECT_FALSE(GetChapterLocalRank(Chapter(0).Get(), rank, score));
  EXPECT_EQ(rank, 0);
  EXPECT_EQ(score, 0);
}

}  // namespace
}  // namespace vost::test
