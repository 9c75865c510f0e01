#pragma once

// Access to the player's progress: the active profile under "/savegame"
// (made from the template "/defaults.profile" when missing), its reset, the
// settings applied to the sound and the locale, the statistics of the
// profile, of each chapter and of each floor, the lock rules of chapters and
// floors, the record of a floor's result and completion, the counters, the
// home stages with their versions and the achievement queue. Used all over
// the game; the node classes are progress/ProfileNodes.h, inventory and
// loadouts items/Inventory.h.
//
// "/savegame" holds "active_profile" (the active profile's name; missing:
// "current_profile"), "settings", the profiles "current_profile",
// "current_profile_1", ... and "achievement_queue". A profile holds
// "statistics", "chapter_stats" (one node per chapter, in chapter order),
// "floor_stats" (one per floor, "<chapter>_<floor>"), "home_list" and the
// inventory's children.
//
// Free functions; nothing here saves (the callers save through
// CApp::SaveGame). The lookups never answer null while there is a database:
// a profile without the node gets the shared fallback node of its class
// (under "static", never saved). Counters saturate at the 32-bit limits.
// Main thread only.

#include "database/DBNodePtr.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "progress/GameDefs.h"
#include "progress/ProfileNodes.h"

namespace vost {

class CDBChallenge;

/// The active profile: the child of "/savegame" "active_profile" names
/// (letter case ignored); a new one when that is no profile; the fallback
/// profile when none can be made.
TSmartPtr<CDB_profile> GetActiveProfile();
/// "/savegame.achievement_queue" ("node_greater"), made when missing.
CDBNodePtr GetAchievementQueue();

/// The child "statistics", or the fallback.
TSmartPtr<CDB_profile_stats> GetProfileStatistics(CDB_profile* profile);
/// The chapter's statistics, made when missing, or the fallback.
TSmartPtr<CDB_chapter_stats> GetChapterStats(CDB_profile* profile, const CDB_chapter_def* chapter);
/// The statistics of floor `floor` of the chapter, made when missing, or the
/// fallback.
TSmartPtr<CDB_floor_stats> GetFloorStats(CDB_profile* profile, const CDB_chapter_def* chapter, i32 floor);
/// The "chapter_stats" entry before the chapter's own (names compared
/// exactly); the fallback when the chapter's is the first or missing, or
/// the entry before it is of another class.
TSmartPtr<CDB_chapter_stats> GetPreviousChapterStats(CDB_profile* profile, const CDB_chapter_def* chapter);

/// One floor's outcome.
struct SFloorResult {
  static constexpr i32 kMaxRating = 3;

  i32 m_iScore = 0;
  /// Whole stars, 0 to kMaxRating.
  i32 m_iRating = 0;
};

namespace Profile {

/// A new profile, a copy of "/defaults.profile", under the first free name
/// of "current_profile", "current_profile_1", ...; made active. Without a
/// template nothing is made and "active_profile" becomes empty.
void Create();
/// Detaches the active profile from "/savegame" and makes a new one (which
/// normally takes the freed name).
void Reset();
/// Holds `challenge` weakly in `profile`.
void SetActiveChallenge(CDB_profile* profile, CDBChallenge* challenge);
/// The profile's challenge while it lives; null otherwise.
CDBChallenge* GetActiveChallenge(const CDB_profile* profile);

i32 GetChapterTotalScore(CDB_profile* profile, const CDB_chapter_def* chapter);
/// The floor's "best_score", never below 0.
i32 GetFloorBestScore(CDB_profile* profile, const CDB_chapter_def* chapter, i32 floor);
/// Whether the chapter is still closed; `needed` is the rating the previous
/// chapter's total still lacks ("required_rating" below 1: 0).
bool GetRatingNeeded(CDB_profile* profile, const CDB_chapter_def* chapter, i32& needed);
/// Holds what a save brought to its ranges before anything uses it: the
/// counters, scores and totals not negative, each floor's "best_rating" 0 to
/// SFloorResult::kMaxRating, "active_home_index" not negative,
/// "selected_chapter" inside the chapter list and "selected_floor" inside
/// that chapter's floors. Settings::Load runs it once the save is applied.
void HoldToRange(CDB_profile* profile);
/// Closed chapter, or more floors than "floors_completed" before it.
bool IsFloorLocked(CDB_profile* profile, const CDB_chapter_def* chapter, i32 floor);
/// Raises the best scores and the floor's best rating, adds a rating gain
/// to the chapter's and the profile's totals, reports a chapter it opens
/// ("SHAFT_UNLOCKED" and "/game.ui.intro_shaft2" or "intro_shaft3" queued
/// on the front end) and queues "/game.ui.max_rating_shaft" at the chapter's
/// full rating.
void RecordFloorResult(CDB_profile* profile, const CDB_chapter_def* chapter, i32 floor, const SFloorResult& result);
/// Counts a floor completed for the first time (false: completed before)
/// and moves the front end's selection on; the last floor of a chapter
/// counts the chapter, selects the next one and queues
/// "/game.ui.complete_shaft1", "2" or "3".
bool CompleteFloor(CDB_profile* profile, const CDB_chapter_def* chapter, i32 floor);

/// The profile's "home_list" ("node_greater"), made on the first call and
/// kept by the profile.
CDBNodePtr GetHomeList(CDB_profile* profile);
/// A name ending in a digit unchanged; otherwise the name and its home-list
/// entry's "version" as two digits (the entry made at 0 when missing).
String GetHomeStageName(CDB_profile* profile, const String& name);
/// Raises the version of the name's base in the home list to the name's
/// digits; with an index above "active_home_index" the name becomes the
/// active home (true).
bool RecordHome(CDB_profile* profile, const String& name, i32 index);

}  // namespace Profile

namespace Settings {

/// Applies "/savegame.settings": "sound" (master volume 1 or 0),
/// "sfx_volume", "music_volume", "language" (not forced), then raises the
/// controls-changed notice (notices/PlayNotices.h).
void Apply();
/// GetActiveProfile held to its ranges (Profile::HoldToRange), then Apply:
/// once at start-up, after the save loaded.
void Load();

}  // namespace Settings

namespace StatsNode {

/// True with `value` set to "best_rating" when that is at least 1; false
/// with `value` untouched otherwise.
bool GetPositiveValue(const CDB_floor_stats* stats, i32& value);

}  // namespace StatsNode

namespace Stats {

/// "credits" += amount; a negative amount is ignored.
void AddCredits(CDB_profile* profile, i32 amount);
/// amount <= "credits".
bool HasCredits(CDB_profile* profile, i32 amount);
/// Queues the objective banner, then "objectives_complete" += 1.
void AddObjectiveComplete(CDB_profile* profile);
void AddCreditPickup(CDB_profile* profile);
void AddWeaponPickup(CDB_profile* profile);

}  // namespace Stats

}  // namespace vost
