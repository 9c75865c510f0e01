// The progress rules of a profile: which chapters and floors are open, the
// ranges of what a save brings, the record of a floor's result and of its
// completion, the home list, and the profile's own merge with its recount of
// the rating totals.

#include "analytics/AnalyticsReporter.h"
#include "database/DBNode.h"
#include "progress/AchievementManager.h"
#include "progress/ContentRange.h"
#include "progress/CurrentGame.h"
#include "progress/Profile.h"
#include "progress/ProgressData.h"
#include "services/GameServices.h"

#include <algorithm>

namespace vost {

namespace {

constexpr const char* kHomeListName = "home_list";
constexpr const char* kVersion = "version";

/// Queues the popup at `path` on the front end, argument 0.
void QueueMenuPopup(const char* path) {
  // Without game services the request is dropped and nothing is queued for later.
  if (IGameServices* app = IGameServices::Get()) app->ShowMenuPopup(ProgressData::GetNode(path), 0);
}

/// The sum of "best_rating" (or, with `scores`, "best_score") over floors 0
/// to "stage_count" - 1 of the chapter, each found or made.
i32 SumFloors(CDB_profile* profile, const CDB_chapter_def* chapter, bool scores) {
  // `chapter` is dereferenced unchecked, so callers test it for null first. A chapter with no
  // floors gives 0.
  i32 sum = 0;
  for (i32 floor = 0; floor < chapter->GetStageCount(); ++floor) {
    const TSmartPtr<CDB_floor_stats> stats = GetFloorStats(profile, chapter, floor);
    if (stats) sum = ProgressData::AddSaturating(sum, scores ? stats->m_iBestScore : stats->m_iBestRating);
  }
  return sum;
}

/// `name` split into its base and the value of its trailing digits (0
/// without any; held at the 32-bit limit).
String SplitVersion(const String& name, i32& version) {
  // Walks back over the trailing digits: "Home_A07" gives the base "Home_A" and version 7, while a
  // name made of digits alone gives an empty base.
  i32 length = name.GetLength();
  while (length > 0 && name[length - 1] >= '0' && name[length - 1] <= '9') --length;
  i64 value = 0;
  // The limit is applied at each digit, so the next multiplication by ten still fits in 64 bits
  // however long the run of digits is.
  for (i32 i = length; i < name.GetLength(); ++i) value = std::min<i64>(value * 10 + (name[i] - '0'), 0x7FFFFFFF);
  version = static_cast<i32>(value);
  return name.Mid(0, length);
}

constexpr i32 kMaxI32 = 0x7FFFFFFF;

/// `value`, the parameter `key` of `node` as a save brought it, held to
/// `low`..`high`; a value outside is named in the log.
void Hold(const CDBNode& node, const char* key, i32& value, i32 low, i32 high = kMaxI32) {
  bool reported = false;
  value = ClampContentValue(node, key, value, low, high, reported);
}

/// The profile statistics' counters not negative, and the selection inside
/// the chapter list and the selected chapter's floors.
void HoldStatistics(CDB_profile_stats& stats) {
  // The two selection values are left out of this table because their upper limits depend on the
  // chapters present.
  static constexpr struct {
    const char* m_pszKey;
    i32 CDB_profile_stats::*m_pValue;
  } kCounts[] = {
      {"gorran_kills", &CDB_profile_stats::m_iGorranKills},
      {"credits", &CDB_profile_stats::m_iCredits},
      {"best_score", &CDB_profile_stats::m_iBestScore},
      {"missions_complete", &CDB_profile_stats::m_iMissionsComplete},
      {"shafts_complete", &CDB_profile_stats::m_iShaftsComplete},
      {"objectives_complete", &CDB_profile_stats::m_iObjectivesComplete},
      {"credit_pickups", &CDB_profile_stats::m_iCreditPickups},
      {"weapon_pickups", &CDB_profile_stats::m_iWeaponPickups},
      {"rating_total", &CDB_profile_stats::m_iRatingTotal},
  };
  for (const auto& count : kCounts) Hold(stats, count.m_pszKey, stats.*count.m_pValue, 0);
  const i32 chapters = static_cast<i32>(std::min<u32>(GetChaptersNode().GetChildCount(), kMaxI32));
  // With no chapters the range becomes 0 to 0 instead of ending below its start. This must come
  // before the chapter lookup, which casts the held, non-negative index to unsigned.
  Hold(stats, "selected_chapter", stats.m_iSelectedChapter, 0, std::max(chapters - 1, 0));
  const TSmartPtr<CDB_chapter_def> chapter = GetChapterDefByIndex(static_cast<u32>(stats.m_iSelectedChapter));
  // Without a chapter definition one floor is assumed, which leaves 0 as the only selection. A
  // chapter of 5 floors allows 0 to 4.
  const i32 floors = chapter ? chapter->GetStageCount() : 1;
  Hold(stats, "selected_floor", stats.m_iSelectedFloor, 0, std::max(floors - 1, 0));
}

}  // namespace

// --- Lock rules ------------------------------------------------------------------------------

bool Profile::GetRatingNeeded(CDB_profile* profile, const CDB_chapter_def* chapter, i32& needed) {
  needed = 0;
  // A requirement below 1 asks for nothing, so the chapter is open whatever the earlier ratings
  // are.
  if (chapter && chapter->m_iRequiredRating >= 1) {
    const TSmartPtr<CDB_chapter_stats> previous = GetPreviousChapterStats(profile, chapter);
    const i64 total = previous ? previous->m_iRatingTotal : 0;
    // With 10 required and 7 earned in the previous chapter, 3 are still needed; with 12 earned
    // the difference of -2 becomes 0 and the chapter is open. The 64-bit subtraction cannot
    // overflow.
    needed = static_cast<i32>(std::clamp<i64>(chapter->m_iRequiredRating - total, 0, 0x7FFFFFFF));
  }
  return needed > 0;
}

bool Profile::IsFloorLocked(CDB_profile* profile, const CDB_chapter_def* chapter, i32 floor) {
  i32 needed = 0;
  // The rating requirement comes first: while it is unmet, all floors of the chapter are locked,
  // even those already completed.
  if (GetRatingNeeded(profile, chapter, needed)) return true;
  const TSmartPtr<CDB_chapter_stats> stats = GetChapterStats(profile, chapter);
  // Missing statistics count as locked. With 2 floors completed, floors 0, 1 and 2 are open and
  // floor 3 is locked.
  return !stats || stats->m_iFloorsCompleted < floor;
}

// --- Ranges ------------------------------------------------------------------------------------

void Profile::HoldToRange(CDB_profile* profile) {
  if (!profile) return;
  if (const TSmartPtr<CDB_profile_stats> stats = GetProfileStatistics(profile)) HoldStatistics(*stats);
  // Walks the stored children, not the chapter definitions, so records whose chapter has no
  // definition are held to range as well. Children of another class are passed over.
  const CDBNodePtr chapters = CDBNodePtr(profile).ResolveChild("chapter_stats");
  for (u32 i = 0; i < chapters.GetChildCount(); ++i) {
    if (const TSmartPtr<CDB_chapter_stats> c = ProgressData::As<CDB_chapter_stats>(chapters.GetChild(i))) {
      Hold(*c, "best_score", c->m_iBestScore, 0);
      Hold(*c, "total_score", c->m_iTotalScore, 0);
      Hold(*c, "floors_completed", c->m_iFloorsCompleted, 0);
      Hold(*c, "rating_total", c->m_iRatingTotal, 0);
    }
  }
  const CDBNodePtr floors = CDBNodePtr(profile).ResolveChild("floor_stats");
  for (u32 i = 0; i < floors.GetChildCount(); ++i) {
    if (const TSmartPtr<CDB_floor_stats> f = ProgressData::As<CDB_floor_stats>(floors.GetChild(i))) {
      Hold(*f, "best_score", f->m_iBestScore, 0);
      // The rating also has an upper limit, since too high a stored value would keep
      // RecordFloorResult from ever seeing a better result and would inflate the recounted totals.
      Hold(*f, "best_rating", f->m_iBestRating, 0, SFloorResult::kMaxRating);
    }
  }
  Hold(*profile, "active_home_index", profile->m_iActiveHomeIndex, 0);
}

// --- Floor records ---------------------------------------------------------------------------

void Profile::RecordFloorResult(CDB_profile* profile, const CDB_chapter_def* chapter, i32 floor,
                                const SFloorResult& result) {
  const TSmartPtr<CDB_chapter_stats> c = GetChapterStats(profile, chapter);
  const TSmartPtr<CDB_floor_stats> f = GetFloorStats(profile, chapter, floor);
  const TSmartPtr<CDB_profile_stats> s = GetProfileStatistics(profile);
  // All the records must be there before a score or rating is changed, so a result is never
  // recorded in only some of them.
  if (!chapter || !c || !f || !s) return;
  if (result.m_iScore > c->m_iBestScore) c->m_iBestScore = result.m_iScore;
  if (result.m_iScore > f->m_iBestScore) {
    // The new best has to be stored before the sum, which reads it back from the floor's node.
    // With floor bests of 100 and 200, a score of 150 on the first makes the chapter total 350.
    f->m_iBestScore = result.m_iScore;
    const i32 sum = SumFloors(profile, chapter, true);
    if (sum > c->m_iTotalScore) c->m_iTotalScore = sum;
  }
  s->m_iBestScore = std::max(s->m_iBestScore, c->m_iTotalScore);

  const i32 index = GetChapterIndex(chapter->GetName());
  if (result.m_iRating > f->m_iBestRating) {
    // Only the improvement is added to the totals, so replaying a floor does not count its stars
    // twice: going from 1 star to 3 adds 2.
    const i32 gain = result.m_iRating - f->m_iBestRating;
    f->m_iBestRating = result.m_iRating;
    const TSmartPtr<CDB_chapter_def> next =
        ProgressData::As<CDB_chapter_def>(GetChaptersNode().GetChild(static_cast<u32>(index + 1)));
    // The new total is kept apart from the old one so that the crossing can be seen. With 10
    // required, going from 8 to 11 opens the next chapter; a later gain from 11 does not announce
    // it again. The test on `index` keeps a negative index from taking chapter 0 for the next one.
    const i32 reached = ProgressData::AddSaturating(c->m_iRatingTotal, gain);
    // This gain opens the next chapter.
    if (index >= 0 && next && next->m_iRequiredRating > c->m_iRatingTotal && next->m_iRequiredRating <= reached) {
      IGameServices* app = IGameServices::Get();
      if (CAnalyticsReporter* analytics = app ? app->GetAnalytics() : nullptr) {
        analytics->ReportShaftUnlocked(index + 1);
      }
      QueueMenuPopup(index == 0 ? "/game.ui.intro_shaft2" : "/game.ui.intro_shaft3");
    }
    c->m_iRatingTotal = reached;
    s->m_iRatingTotal = ProgressData::AddSaturating(s->m_iRatingTotal, gain);
    // Three stars on each floor is the full rating, so a chapter of 5 floors needs 15. The check
    // sits inside the improvement branch, so a replay that gains nothing does not queue the popup.
    if (c->m_iRatingTotal >= 3 * static_cast<i64>(chapter->GetStageCount()))
      QueueMenuPopup("/game.ui.max_rating_shaft");
  }
  IGameServices* app = IGameServices::Get();
  if (CAchievementManager* achievements = app ? app->GetAchievements() : nullptr) {
    // Reported for each recorded result, improved or not: first this run's rating, then the
    // chapter's total after any gain.
    achievements->ReportStat("star_rating_a", result.m_iRating);
    static constexpr const char* kChapterKeys[] = {"star_rating_b", "star_rating_c", "star_rating_d"};
    // The bounds check protects the key table, as only the first three chapters have a key.
    if (index >= 0 && index < 3) achievements->ReportStat(kChapterKeys[index], c->m_iRatingTotal);
  }
}

bool Profile::CompleteFloor(CDB_profile* profile, const CDB_chapter_def* chapter, i32 floor) {
  const TSmartPtr<CDB_chapter_stats> c = GetChapterStats(profile, chapter);
  const TSmartPtr<CDB_profile_stats> s = GetProfileStatistics(profile);
  // Counts a floor once: with 2 floors completed, floors 0 and 1 return false and change nothing,
  // while floor 2 goes on.
  if (!chapter || !c || !s || floor < c->m_iFloorsCompleted) return false;
  const i32 n = chapter->GetStageCount();
  s->m_iMissionsComplete = ProgressData::AddSaturating(s->m_iMissionsComplete, 1);
  // The selection steps on from its own current value, not from `floor`, and stops at the
  // chapter's last floor.
  s->m_iSelectedFloor = std::min(std::max(ProgressData::AddSaturating(s->m_iSelectedFloor, 1), 0), n - 1);
  // The sum is made in 64 bits so that the largest floor number cannot overflow. In a chapter of 5
  // floors, floor 4 is the last.
  if (static_cast<i64>(floor) + 1 == n) {
    s->m_iShaftsComplete = ProgressData::AddSaturating(s->m_iShaftsComplete, 1);
    const i32 index = GetChapterIndex(chapter->GetName());
    const i32 count = static_cast<i32>(GetChaptersNode().GetChildCount());
    // Moving to the next chapter replaces the floor selected above with its first one. The final
    // chapter has no successor, so the selection stays there.
    if (index < count - 1) {
      s->m_iSelectedChapter = std::min(std::max(ProgressData::AddSaturating(s->m_iSelectedChapter, 1), 0), count - 1);
      s->m_iSelectedFloor = 0;
    }
    QueueMenuPopup(index == 0   ? "/game.ui.complete_shaft1"
                   : index == 1 ? "/game.ui.complete_shaft2"
                                : "/game.ui.complete_shaft3");
  }
  // Changed last, because the test at the top compares against the old count. From here on this
  // floor returns false, and IsFloorLocked lets the next one through once the rating requirement
  // is met.
  c->m_iFloorsCompleted = ProgressData::AddSaturating(floor, 1);
  return true;
}

// --- The home list ---------------------------------------------------------------------------

CDBNodePtr Profile::GetHomeList(CDB_profile* profile) {
  if (!profile) return CDBNodePtr();
  // If the child cannot be made the member stays null, and the next call tries again.
  if (!profile->m_spHomeList)
    profile->m_spHomeList = CDBNodePtr(profile).FindOrCreateChild("node_greater", kHomeListName);
  return profile->m_spHomeList;
}

String Profile::GetHomeStageName(CDB_profile* profile, const String& name) {
  const i32 length = name.GetLength();
  // A name that ends in a digit already carries its version and is returned unchanged, without
  // touching the home list.
  if (length > 0 && name[length - 1] >= '0' && name[length - 1] <= '9') return name;
  const CDBNodePtr list = GetHomeList(profile);
  CDBNodePtr entry = list.ResolveChild(name.GetCStr());
  if (!entry) {
    entry = list.FindOrCreateChild("node_greater", name.GetCStr());
    if (entry) entry->SetI32(kVersion, 0);
  }
  String result;
  // The version is padded to at least two digits: "Home_A" at version 3 gives "Home_A03", and a
  // home seen for the first time gives "Home_A00".
  result.Format("%s%02d", name.GetCStr(), entry ? entry->GetInt(kVersion, 0) : 0);
  return result;
}

bool Profile::RecordHome(CDB_profile* profile, const String& name, i32 index) {
  if (!profile) return false;
  i32 version = 0;
  const String base = SplitVersion(name, version);
  if (!base.IsEmpty()) {
    const CDBNodePtr entry = GetHomeList(profile).FindOrCreateChild("node_greater", base.GetCStr());
    // The stored version only rises: recording "Home_A02" after "Home_A05" leaves 5. This happens
    // before the index test, so the version is kept even when the active home does not change.
    if (entry) entry->SetI32(kVersion, std::max(entry->GetInt(kVersion, 0), version));
  }
  // An equal index is refused too. The result tells only whether the active home moved, not
  // whether a version was recorded.
  if (index <= profile->m_iActiveHomeIndex) return false;
  profile->m_iActiveHomeIndex = index;
  profile->m_sActiveHome = name;
  return true;
}

// --- The profile's merge ---------------------------------------------------------------------

u32 CDB_profile::Merge(CDBNode* other) {
  if (!other) return kMergeNothing;
  // Keeps a reference to `other` until the merge returns.
  const TSmartPtr<CDBNode> hold(other);
  if (const CDB_profile* profile = KindCast<CDB_profile>(other)) {
    // Index, home and loadout move together so that they describe the same copy; on a tie this
    // profile keeps its own.
    if (profile->m_iActiveHomeIndex > m_iActiveHomeIndex) {
      m_iActiveHomeIndex = profile->m_iActiveHomeIndex;
      m_sActiveHome = profile->m_sActiveHome;
      m_sActiveLoadout = profile->m_sActiveLoadout;
    }
  }
  // The children have to merge before the recount below, which reads the floors' merged bests.
  const u32 result = CopyFrom(other);

  const TSmartPtr<CDB_profile_stats> stats = GetProfileStatistics(this);
  if (stats) stats->m_iRatingTotal = 0;
  const CDBNodePtr chapters = GetChaptersNode();
  for (u32 i = 0; i < chapters.GetChildCount(); ++i) {
    const TSmartPtr<CDB_chapter_def> chapter = ProgressData::As<CDB_chapter_def>(chapters.GetChild(i));
    const TSmartPtr<CDB_chapter_stats> own = GetChapterStats(this, chapter.Get());
    if (!chapter || !own) continue;
    // Taking the greater of two totals is not enough. If one copy has floor ratings 3 and 1 and
    // the other 1 and 3, both totals are 4, but the merged floors hold 3 and 3, which makes 6.
    own->m_iRatingTotal = SumFloors(this, chapter.Get(), false);
    if (stats) stats->m_iRatingTotal = ProgressData::AddSaturating(stats->m_iRatingTotal, own->m_iRatingTotal);
    const i32 scores = SumFloors(this, chapter.Get(), true);
    if (scores > own->m_iTotalScore) own->m_iTotalScore = scores;
  }
  return result;
}

}  // namespace vost
