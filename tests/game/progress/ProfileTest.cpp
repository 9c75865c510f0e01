// The active profile and its reset, the lock rules, the floor records, the
// home list, the profile's merge, the settings and the ranges a save's values
// are held to, over the progress tests' data: two chapters of three floors,
// the second requiring a rating of 3.

#include "ProgressTestSupport.h"
#include "database/DBManager.h"
#include "notices/PlayNotices.h"
#include "sound/SoundManager.h"

namespace vost::test {
namespace {

// Runs the profile, statistics and settings code over the test database and reads the outcome from
// the nodes under "/savegame", the journal of popups and analytics, and the platform log. The
// helpers look up the active profile on each call, so the first such call in a test also creates
// it. They return live nodes: a test can write a field directly to set up a state, then run a rule
// and read the same node again. Chapter indexes count from 0 while node and popup names count from
// 1, so Chapter(0) is "chapter_1" and its completion popup is "complete_shaft1".
class ProfileTest : public ProgressTest {
 protected:
  CDBNodePtr SaveGame() { return Node("/savegame"); }
  TSmartPtr<CDB_chapter_stats> ChapterStats(u32 index) {
    return GetChapterStats(ActiveProfile().Get(), Chapter(index).Get());
  }
  // The template's "floor_stats" is empty, yet callers dereference the result at once. A floor
  // without a record still yields a node that can be written and read back.
  TSmartPtr<CDB_floor_stats> FloorStats(u32 chapter, i32 floor) {
    return GetFloorStats(ActiveProfile().Get(), Chapter(chapter).Get(), floor);
  }
  // Score comes before rating, both plain i32, so swapped arguments would still compile. What the
  // result caused is read from the stats and the journal.
  void Record(u32 chapter, i32 floor, i32 score, i32 rating) {
    Profile::RecordFloorResult(ActiveProfile().Get(), Chapter(chapter).Get(), floor, SFloorResult{score, rating});
  }
  bool Complete(u32 chapter, i32 floor) {
    return Profile::CompleteFloor(ActiveProfile().Get(), Chapter(chapter).Get(), floor);
  }
};

TEST_F(ProfileTest, TheFirstLookupMakesTheProfileFromTheTemplate) {
  // Must come before any ActiveProfile() call, since that call creates the child. It also shows
  // that start-up alone makes no profile.
  ASSERT_EQ(SaveGame().ResolveChild("current_profile"), CDBNodePtr());
  const TSmartPtr<CDB_profile> profile = ActiveProfile();
  EXPECT_EQ(CDBNodePtr(profile), SaveGame().ResolveChild("current_profile"));
  // The save refers to its active profile by child name, not by path.
  EXPECT_EQ(SaveGame()->GetString("active_profile", String()), String("current_profile"));
  EXPECT_TRUE(IsKindOf<CDB_profile_stats>(CDBNodePtr(profile).ResolveChild("statistics").Get()));
  EXPECT_EQ(ActiveProfile().Get(), profile.Get());
}

TEST_F(ProfileTest, ANewProfileTakesTheFirstFreeName) {
  ActiveProfile();
  // A plain node occupies the name, so the search has to skip any child in the way and not just
  // profiles: "current_profile" and "current_profile_1" are taken, which leaves
  // "current_profile_2".
  SaveGame().FindOrCreateChild("node", "current_profile_1");
  Profile::Create();
  EXPECT_EQ(SaveGame()->GetString("active_profile", String()), String("current_profile_2"));
  EXPECT_EQ(ActiveProfile()->GetName(), String("current_profile_2"));
}

TEST_F(ProfileTest, AResetGivesADefaultProfileOfTheSameName) {
  // Holding the pointer keeps the old profile alive through the reset. Without it a new profile
  // could reuse the address, and the comparison below would prove nothing.
  const TSmartPtr<CDB_profile> old = ActiveProfile();
  Stats()->m_iCredits = 40;
  Profile::Reset();
  const TSmartPtr<CDB_profile> fresh = ActiveProfile();
  EXPECT_NE(fresh.Get(), old.Get());
  EXPECT_EQ(fresh->GetName(), String("current_profile"));
  EXPECT_EQ(Stats()->m_iCredits, 0);
  // The old profile has no parent any more, which is how the new one can take over its name.
  EXPECT_EQ(CDBNodePtr(old).GetParent(), CDBNodePtr());
}

TEST_F(ProfileTest, WithoutATemplateTheFallbackProfileAnswers) {
  // Has to happen before the first lookup, because a profile already made would be found without
  // the template.
  Node("/defaults").DetachChild("profile");
  const TSmartPtr<CDB_profile> profile = ActiveProfile();
  ASSERT_TRUE(profile);
  EXPECT_EQ(CDBNodePtr(profile).GetParent().GetName(), String("static"));
  EXPECT_EQ(SaveGame()->GetString("active_profile", String("?")), String(""));
  // The one child is "settings" from the test data, so the fallback has added nothing to the save.
  EXPECT_EQ(SaveGame().GetChildCount(), 1u);
  // Its statistics are the fallback too: written, never saved.
  Stats::AddCredits(profile.Get(), 5);
  EXPECT_EQ(CDBNodePtr(Stats()).GetParent().GetName(), String("static"));
  EXPECT_EQ(ActiveProfile().Get(), profile.Get());
  EXPECT_EQ(SaveGame().GetChildCount(), 1u);
}

TEST_F(ProfileTest, ATemplateThatIsNoProfileIsNeverCopied) {
  // Copied, it would never be found as the active profile: every lookup
  // would add another copy to "/savegame" under the next free name, and
  // the save would grow with every frame that asks.
  Node("/defaults").DetachChild("profile");
  // The path resolves again, but to a plain node: the kind has to be checked, not just whether the
  // template exists.
  Node("/defaults").FindOrCreateChild("node", "profile");
  const u32 children = SaveGame().GetChildCount();
  // Three lookups, because a copy made on each miss shows up as growth only when the lookup is
  // repeated.
  for (u32 i = 0; i < 3; ++i) EXPECT_EQ(CDBNodePtr(ActiveProfile()).GetParent().GetName(), String("static"));
  EXPECT_EQ(SaveGame().GetChildCount(), children);
  EXPECT_EQ(SaveGame()->GetString("active_profile", String("?")), String(""));
}

TEST_F(ProfileTest, AChapterOpensAtThePreviousChaptersRating) {
  // Starts at -1 so that the 0 below proves the out parameter is written even when the function
  // returns false.
  i32 needed = -1;
  EXPECT_FALSE(Profile::GetRatingNeeded(ActiveProfile().Get(), Chapter(0).Get(), needed));
  EXPECT_EQ(needed, 0);
  EXPECT_FALSE(Profile::IsFloorLocked(ActiveProfile().Get(), Chapter(0).Get(), 0));

  // The rating is counted in the chapter before: 12 required less 9 earned leaves 3. With 13
  // earned the remainder is reported as 0, not as -1.
  Chapter(1)->m_iRequiredRating = 12;
  ChapterStats(0)->m_iRatingTotal = 9;
  EXPECT_TRUE(Profile::GetRatingNeeded(ActiveProfile().Get(), Chapter(1).Get(), needed));
  EXPECT_EQ(needed, 3);
  // Floor 0 needs no completed floor before it, so only the chapter's own requirement can lock it
  // here.
  EXPECT_TRUE(Profile::IsFloorLocked(ActiveProfile().Get(), Chapter(1).Get(), 0));
  ChapterStats(0)->m_iRatingTotal = 13;
  EXPECT_FALSE(Profile::GetRatingNeeded(ActiveProfile().Get(), Chapter(1).Get(), needed));
  EXPECT_EQ(needed, 0);
}

TEST_F(ProfileTest, FloorsOpenOneByOne) {
  ChapterStats(0)->m_iFloorsCompleted = 2;
  // A floor is locked when its index is above the number completed. With 2 completed, floors 0 and
  // 1 are done, 2 is the next to play and 3 is locked.
  for (i32 floor = 0; floor <= 3; ++floor) {
    EXPECT_EQ(Profile::IsFloorLocked(ActiveProfile().Get(), Chapter(0).Get(), floor), floor == 3) << floor;
  }
}

TEST_F(ProfileTest, OnlyAFirstCompletionCounts) {
  // A floor counts when its index is not below the completed count. Floor 4 lies below 7 and
  // changes nothing; floor 7 equals the count and raises it to 8. The count is not held to the
  // chapter's three floors here.
  ChapterStats(0)->m_iFloorsCompleted = 7;
  EXPECT_FALSE(Complete(0, 4));
  EXPECT_EQ(ChapterStats(0)->m_iFloorsCompleted, 7);
  EXPECT_EQ(Stats()->m_iMissionsComplete, 0);
  EXPECT_TRUE(Complete(0, 7));
  EXPECT_EQ(ChapterStats(0)->m_iFloorsCompleted, 8);
  EXPECT_EQ(Stats()->m_iMissionsComplete, 1);
  // The selection stays on the chapter's floors.
  EXPECT_EQ(Stats()->m_iSelectedFloor, 1);
}

TEST_F(ProfileTest, TheLastFloorCompletesTheChapter) {
  Stats()->m_iSelectedFloor = 2;
  // The completed count is still 0, so floor 2 counts although floors 0 and 1 were never
  // completed. Being the chapter's last floor, it moves the selection to the first floor of the
  // next chapter.
  EXPECT_TRUE(Complete(0, 2));
  EXPECT_EQ(Stats()->m_iShaftsComplete, 1);
  EXPECT_EQ(Stats()->m_iSelectedChapter, 1);
  EXPECT_EQ(Stats()->m_iSelectedFloor, 0);
  EXPECT_EQ(Journal(), std::vector<std::string>{"MENU queued popup complete_shaft1 0"});

  // The last chapter's last floor: nothing further to select.
  Journal().clear();
  // Set to 1 so that a change is visible: the selection ends on floor 2 of the same chapter
  // instead of moving to a chapter that does not exist.
  Stats()->m_iSelectedFloor = 1;
  EXPECT_TRUE(Complete(1, 2));
  EXPECT_EQ(Stats()->m_iShaftsComplete, 2);
  EXPECT_EQ(Stats()->m_iSelectedChapter, 1);
  EXPECT_EQ(Stats()->m_iSelectedFloor, 2);
  EXPECT_EQ(Journal(), std::vector<std::string>{"MENU queued popup complete_shaft2 0"});
}

TEST_F(ProfileTest, AResultRaisesOnlyWhatItBeats) {
  Record(0, 0, 400, 3);
  Record(0, 1, 300, 1);
  // The chapter's total adds up its floors' best scores, 400 + 300 = 700, while its best score is
  // the best single floor, 400. The profile's best score matches the chapter's total.
  EXPECT_EQ(ChapterStats(0)->m_iTotalScore, 700);
  EXPECT_EQ(ChapterStats(0)->m_iBestScore, 400);
  EXPECT_EQ(Stats()->m_iBestScore, 700);
  // Lowered on purpose. The next result beats nothing on its floor, yet the profile's best score
  // returns to 700, so it is worked out again from the totals even then.
  Stats()->m_iBestScore = 100;

  Record(0, 0, 200, 2);
  EXPECT_EQ(FloorStats(0, 0)->m_iBestScore, 400);
  EXPECT_EQ(FloorStats(0, 0)->m_iBestRating, 3);
  // The weaker rating of 2 neither replaces the 3 nor adds to it: 3 from floor 0 and 1 from floor
  // 1 give 4.
  EXPECT_EQ(ChapterStats(0)->m_iRatingTotal, 4);
  EXPECT_EQ(Stats()->m_iRatingTotal, 4);
  EXPECT_EQ(Stats()->m_iBestScore, 700);
  EXPECT_EQ(Profile::GetFloorBestScore(ActiveProfile().Get(), Chapter(0).Get(), 0), 400);
  // The getter answers 0 for a negative record, so callers never see the -5 that the node holds.
  FloorStats(0, 2)->m_iBestScore = -5;
  EXPECT_EQ(Profile::GetFloorBestScore(ActiveProfile().Get(), Chapter(0).Get(), 2), 0);
}

TEST_F(ProfileTest, AGainThatOpensTheNextChapterIsReported) {
  Record(0, 0, 10, 2);
  EXPECT_EQ(Journal(), std::vector<std::string>{});
  // Brings the chapter's total from 2 to 3, exactly what chapter_2 requires, so reaching the
  // requirement is enough. The analytics line names the opened chapter by its index, 1, and the
  // popup by its number, 2.
  Record(0, 1, 10, 1);
  EXPECT_EQ(Journal(),
            (std::vector<std::string>{"analytics SHAFT_UNLOCKED shaft=1", "MENU queued popup intro_shaft2 0"}));
  EXPECT_EQ(ChapterStats(0)->m_iRatingTotal, 3);
  // Past the requirement nothing is reported again.
  Journal().clear();
  // Raises the total from 3 to 4. The report belongs to the result that crosses the requirement,
  // and this total had already met it.
  Record(0, 1, 10, 2);
  EXPECT_EQ(Journal(), std::vector<std::string>{});
}

TEST_F(ProfileTest, AChapterOutsideTheListOpensNoneAfterIt) {
  // Its index is -1, so "the chapter after it" would be the first one, which
  // no other chapter's rating opens: reported and shown as opened, it would
  // stay closed all the same.
  Chapter(0)->m_iRequiredRating = 2;
  // Made beside "/game/chapters" instead of in it, so the definition is of the right kind but has
  // no place in the list.
  const CDBNodePtr outside = Node("/game").FindOrCreateChild("chapter_def", "elsewhere");
  KindCast<CDB_chapter_def>(outside.Get())->m_iStageCount = 3;
  // The rating of 2 equals what the first chapter was just made to require. A step from index -1
  // to 0 would therefore count as a crossing and fill the journal.
  Profile::RecordFloorResult(ActiveProfile().Get(), KindCast<CDB_chapter_def>(outside.Get()), 0, SFloorResult{10, 2});
  EXPECT_EQ(FloorStats(0, 0)->m_iBestRating, 0);
  EXPECT_EQ(Journal(), std::vector<std::string>{});
  i32 needed = 0;
  EXPECT_TRUE(Profile::GetRatingNeeded(ActiveProfile().Get(), Chapter(0).Get(), needed));
}

TEST_F(ProfileTest, TheChaptersFullRatingShowsItsPopup) {
  // chapter_2 is still closed at this point, as chapter_1 has no rating. Recording a result does
  // not check the lock.
  Record(1, 0, 10, 3);
  Record(1, 1, 10, 3);
  Journal().clear();
  // The third floor takes the total from 6 to 9, which is 3 for each of three floors. No chapter
  // follows, so the popup is the only entry.
  Record(1, 2, 10, 3);
  EXPECT_EQ(ChapterStats(1)->m_iRatingTotal, 9);
  EXPECT_EQ(Journal(), std::vector<std::string>{"MENU queued popup max_rating_shaft 0"});
}

TEST_F(ProfileTest, TheHomeListKeepsEachHomesVersion) {
  CDB_profile* profile = ActiveProfile().Get();
  // A name that already carries a version comes back as it is and leaves the list empty. A bare
  // name such as "B" gets an entry, starting at version 0 and written with two digits.
  EXPECT_EQ(Profile::GetHomeStageName(profile, String("B12")), String("B12"));
  EXPECT_EQ(Profile::GetHomeList(profile).GetChildCount(), 0u);
  EXPECT_EQ(Profile::GetHomeStageName(profile, String("B")), String("B00"));
  ASSERT_TRUE(Profile::GetHomeList(profile).ResolveChild("B").IsValid());
  EXPECT_TRUE(IsKindOf<CDBGreaterNode>(Profile::GetHomeList(profile).Get()));

  // The name splits into home "B" and version 4. The version is stored although the call returns
  // false: the result tells only whether the active home changed, and index 0 does not move it.
  EXPECT_FALSE(Profile::RecordHome(profile, String("B04"), 0));
  EXPECT_EQ(Profile::GetHomeStageName(profile, String("B")), String("B04"));
  // Version 2 is below the stored 4, so the list keeps 4.
  EXPECT_FALSE(Profile::RecordHome(profile, String("B02"), 0));
  EXPECT_EQ(Profile::GetHomeStageName(profile, String("B")), String("B04"));
  EXPECT_EQ(profile->m_sActiveHome, String(CDB_profile::kDefaultHome));

  // Index 2 is further on, so this home becomes the active one under the name as given, "C7". The
  // list formats its own version, hence "C07" below.
  EXPECT_TRUE(Profile::RecordHome(profile, String("C7"), 2));
  EXPECT_EQ(profile->m_sActiveHome, String("C7"));
  EXPECT_EQ(profile->m_iActiveHomeIndex, 2);
  EXPECT_EQ(Profile::GetHomeStageName(profile, String("C")), String("C07"));
}

/// A copy of the active profile as another device would hold it.
TSmartPtr<CDB_profile> CopyOf(const TSmartPtr<CDB_profile>& profile) {
  // The clone includes the child nodes, so statistics and floor records are separate from the
  // original's. It is not attached to "/savegame", so ActiveProfile() still finds the original.
  return TSmartPtr<CDB_profile>(KindCast<CDB_profile>(profile->Clone().Get()));
}

TEST_F(ProfileTest, AMergeTakesTheHomeOnlyFromAProfileFurtherOn) {
  const TSmartPtr<CDB_profile> mine = ActiveProfile();
  mine->m_iActiveHomeIndex = 2;
  mine->m_sActiveHome = "B02";
  mine->m_sActiveLoadout = "alt";
  const TSmartPtr<CDB_profile> other = CopyOf(mine);
  other->m_sActiveHome = "B09";
  other->m_sActiveLoadout = "other";
  other->m_sDisplayName = "Them";
  // Both indexes are 2, and a tie keeps this profile's home and loadout. The merge still counts as
  // done.
  EXPECT_EQ(mine->Merge(other.Get()), CDBNode::kMergeDone);
  EXPECT_EQ(mine->m_sActiveHome, String("B02"));
  EXPECT_EQ(mine->m_sActiveLoadout, String("alt"));

  // One step ahead is enough: home, loadout and index now come over together. The display name
  // stays this profile's own in both merges.
  other->m_iActiveHomeIndex = 3;
  EXPECT_EQ(mine->Merge(other.Get()), CDBNode::kMergeDone);
  EXPECT_EQ(mine->m_sActiveHome, String("B09"));
  EXPECT_EQ(mine->m_sActiveLoadout, String("other"));
  EXPECT_EQ(mine->m_iActiveHomeIndex, 3);
  EXPECT_EQ(mine->m_sDisplayName, String(""));
  EXPECT_EQ(mine->Merge(nullptr), CDBNode::kMergeNothing);
}

TEST_F(ProfileTest, AMergeRecountsTheRatingsFromTheFloors) {
  const TSmartPtr<CDB_profile> mine = ActiveProfile();
  FloorStats(0, 0)->m_iBestRating = 3;
  FloorStats(0, 1)->m_iBestScore = 500;
  // 50 and 80 match no floor record, and the copy below inherits them. Neither side's stored total
  // is right, so only a recount can give the expected values.
  ChapterStats(0)->m_iRatingTotal = 50;
  Stats()->m_iRatingTotal = 80;
  const TSmartPtr<CDB_profile> other = CopyOf(mine);
  // Floor records are named after the chapter's node and the floor's index, so this is floor 1 of
  // chapter_2, known only to the copy.
  CDBNodePtr(other)
      .ResolveChild("floor_stats")
      .FindOrCreateChild("gr_FloorStats", "chapter_2_1")
      ->SetI32("best_rating", 2);
  // Weaker than the 3 held here, so the merge has to keep 3. The totals become 3 and 2, and 5 for
  // the profile.
  CDBNodePtr(other).ResolveChild("floor_stats").ResolveChild("chapter_1_0")->SetI32("best_rating", 1);

  mine->Merge(other.Get());
  EXPECT_EQ(ChapterStats(0)->m_iRatingTotal, 3);
  EXPECT_EQ(ChapterStats(1)->m_iRatingTotal, 2);
  EXPECT_EQ(Stats()->m_iRatingTotal, 5);
  EXPECT_EQ(ChapterStats(0)->m_iTotalScore, 500);

  // Without chapters there is nothing to add up.
  Node("/game").DetachChild("chapters");
  mine->Merge(CopyOf(mine).Get());
  EXPECT_EQ(Stats()->m_iRatingTotal, 0);
}

TEST_F(ProfileTest, TheSettingsReachTheSoundTheLocaleAndTheControls) {
  CSoundManager* sound = App().GetSoundManager();
  ASSERT_NE(sound, nullptr);
  // A value that differs from both 0 and 1, so the results below must come from the settings and
  // not from what was there before.
  sound->SetMasterVolume(0.7f);
  m_World.platform->m_Log.clear();
  Settings::Load();
  EXPECT_EQ(sound->GetMasterVolume(), 0.0f);
  EXPECT_EQ(sound->GetSfxVolume(), 0.25f);
  EXPECT_EQ(sound->GetMusicVolume(), 0.5f);
  EXPECT_EQ(App().GetContext().m_Locale.GetCurrentLanguageName(), String("fr"));
  // No screen has registered the controls' command yet: the line is not
  // run, so the parser has nothing to complain of.
  EXPECT_TRUE(m_World.platform->m_Log.empty()) << m_World.platform->m_Log[0];
  // The first lookup of the profile happens inside Settings::Load, so loading the settings also
  // creates it.
  EXPECT_TRUE(SaveGame().ResolveChild("current_profile").IsValid());

  // Writing the node alone is not enough; Apply carries it to the sound. The switch sets the
  // master volume to 1 or 0 and does not bring back the earlier 0.7.
  Node("/savegame.settings")->SetBool("sound", true);
  Settings::Apply();
  EXPECT_EQ(sound->GetMasterVolume(), 1.0f);
}

TEST_F(ProfileTest, AppliedSettingsTellTheControlsOnce) {
  struct SHeard {
    void OnChanged(const PlayNotices::SControlsChanged&, CContext*) { ++m_uCount; }
    u32 m_uCount = 0;
  } heard;
  // Declared after heard and therefore destroyed before it, so the pointer bound here stays valid
  // for the listener's whole life.
  TEventListener<PlayNotices::SControlsChanged> listener;
  listener.Bind(&heard, &SHeard::OnChanged);
  PlayNotices::ControlsChanged().Connect(listener);
  Settings::Apply();
  EXPECT_EQ(heard.m_uCount, 1u);
  // Load applies the settings too, and must do so with a single notice.
  Settings::Load();
  EXPECT_EQ(heard.m_uCount, 2u);
}

TEST_F(ProfileTest, WhatASaveBroughtIsHeldToItsRangesWhenTheSettingsLoad) {
  // selected_floor 2147483647 stopped the sanitised game at the main menu's
  // "Floor N of M" (signed overflow); a credit count of -2147483648 was
  // shown as it was, and a floor's rating far below 0 overflowed the gain
  // of its next result.
  constexpr i32 kMin = -2147483647 - 1;
  constexpr i32 kMax = 2147483647;
  struct Case {
    const char* what;
    i32 chapter, floor, credits, rating;
    i32 heldChapter, heldFloor, heldCredits, heldRating;
    // Counts the lines for chapter, floor, credits and rating. The credits value is also written
    // to the kill count and the chapter's rating total, so a negative one adds two more: "past the
    // ends" logs 4 + 2 = 6.
    size_t lines;
  } cases[] = {
      {"in range", 1, 2, 40, 3, 1, 2, 40, 3, 0},
      {"past the ends", kMax, kMax, kMin, kMax, 1, 2, 0, 3, 4},
      {"below the starts", kMin, kMin, -1, kMin, 0, 0, 0, 0, 4},
      // The selection is of no chapter: the first stands in.
      {"no chapter", -1, 1, 0, 0, 0, 1, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Stats()->m_iSelectedChapter = c.chapter;
    Stats()->m_iSelectedFloor = c.floor;
    Stats()->m_iCredits = c.credits;
    Stats()->m_iGorranKills = c.credits;
    FloorStats(0, 1)->m_iBestRating = c.rating;
    ChapterStats(0)->m_iRatingTotal = c.credits;
    // Cleared after the lookups and writes above, so that only lines from this load are counted.
    m_World.platform->m_Log.clear();
    Settings::Load();
    EXPECT_EQ(Stats()->m_iSelectedChapter, c.heldChapter);
    EXPECT_EQ(Stats()->m_iSelectedFloor, c.heldFloor);
    EXPECT_EQ(Stats()->m_iCredits, c.heldCredits);
    EXPECT_EQ(Stats()->m_iGorranKills, c.heldCredits);
    EXPECT_EQ(FloorStats(0, 1)->m_iBestRating, c.heldRating);
    EXPECT_EQ(ChapterStats(0)->m_iRatingTotal, c.heldCredits);
    // Each value held is named once, with its node.
    EXPECT_EQ(m_World.platform->m_Log.size(), c.lines + (c.credits < 0 ? 2 : 0));
  }
  // The log still holds the last case's only line, so "no chapter" has to remain the last row of
  // the table.
  ASSERT_EQ(m_World.platform->m_Log.size(), 1u);
  EXPECT_EQ(m_World.platform->m_Log[0],
            "game: /savegame.current_profile.statistics: selected_chapter -1 is outside 0 to 1; 0 is used");
}

TEST_F(ProfileTest, CountersAddUpAndQueueTheObjectiveBanner) {
  CDB_profile* profile = ActiveProfile().Get();
  Stats::AddCredits(profile, 30);
  // A negative amount is ignored, so the balance stays at 30; this call cannot be used to spend.
  Stats::AddCredits(profile, -10);
  EXPECT_EQ(Stats()->m_iCredits, 30);
  EXPECT_TRUE(Stats::HasCredits(profile, 30));
  EXPECT_FALSE(Stats::HasCredits(profile, 31));
  // 30 plus the largest i32 would overflow; the balance stops at the maximum instead.
  Stats::AddCredits(profile, 0x7FFFFFFF);
  EXPECT_EQ(Stats()->m_iCredits, 0x7FFFFFFF);

  Stats::AddCreditPickup(profile);
  Stats::AddWeaponPickup(profile);
  Stats::AddWeaponPickup(profile);
  Stats::AddObjectiveComplete(profile);
  EXPECT_EQ(Stats()->m_iCreditPickups, 1);
  EXPECT_EQ(Stats()->m_iWeaponPickups, 2);
  EXPECT_EQ(Stats()->m_iObjectivesComplete, 1);
  // The three pickups above queue nothing, so the one entry comes from the objective.
  ASSERT_EQ(App().GetNotifications()->GetCount(), 1u);
  EXPECT_EQ(App().GetNotifications()->GetFront()->m_iKind, UINotifications::kObjectiveComplete);

  // Unlike GetRatingNeeded, this call leaves the out parameter alone when it returns false. For a
  // floor record the value it reads is the best rating.
  i32 value = -1;
  EXPECT_FALSE(StatsNode::GetPositiveValue(FloorStats(0, 0).Get(), value));
  EXPECT_EQ(value, -1);
  FloorStats(0, 0)->m_iBestRating = 2;
  EXPECT_TRUE(StatsNode::GetPositiveValue(FloorStats(0, 0).Get(), value));
  EXPECT_EQ(value, 2);
}

TEST_F(ProfileTest, TheAchievementQueueIsMadeOnce) {
  // The test data has no queue in "/savegame": the first call makes it there, and the second must
  // find that same node.
  const CDBNodePtr queue = GetAchievementQueue();
  ASSERT_TRUE(queue.IsValid());
  EXPECT_TRUE(IsKindOf<CDBGreaterNode>(queue.Get()));
  EXPECT_EQ(queue.GetParent(), SaveGame());
  EXPECT_EQ(GetAchievementQueue(), queue);
}

}  // namespace
}  // namespace vost::test
