// The active profile, its reset, the settings, the statistics lookups and
// the counters. The lock rules, the floor records and the home list are in
// ProfileProgress.cpp.

#include "progress/Profile.h"

#include "analytics/SocialNodes.h"
#include "database/DBNode.h"
#include "files/LocaleManager.h"
#include "notices/PlayNotices.h"
#include "notices/UINotifications.h"
#include "progress/ProgressData.h"
#include "services/GameServices.h"
#include "sound/SoundManager.h"

namespace vost {

namespace {

constexpr const char* kSaveGamePath = "/savegame";
constexpr const char* kSettingsPath = "/savegame.settings";
constexpr const char* kTemplatePath = "/defaults.profile";
constexpr const char* kActiveProfile = "active_profile";
// Serves twice: as the name looked for when "active_profile" is missing, and as the stem of the
// names Create tries.
constexpr const char* kFirstProfileName = "current_profile";
constexpr const char* kQueueName = "achievement_queue";

CDBNodePtr GetSaveGame() { return ProgressData::GetNode(kSaveGamePath); }

/// The child of "/savegame" that "active_profile" names, of any class.
CDBNodePtr FindActiveNode() {
  const CDBNodePtr savegame = GetSaveGame();
  CDBNode* node = savegame.GetNode();
  if (!node) return CDBNodePtr();
  // The default covers only a missing parameter. A name that matches no child gives a null result,
  // which GetActiveProfile answers by making a profile.
  const String name = node->GetString(kActiveProfile, String(kFirstProfileName));
  return CDBNodePtr(node->FindChildByName(name.GetCStr()));
}

/// The child `name` of the profile's container `container`, made with
/// `kindName` when missing, as a T; the fallback otherwise.
template <typename T>
TSmartPtr<T> FindOrMakeStats(CDB_profile* profile, const char* container, const String& name) {
  // Only the entry is made on demand, never the container: a profile without the list gets the
  // fallback, and what is written there does not reach the save.
  const CDBNodePtr list = CDBNodePtr(profile).ResolveChild(container);
  if (!list) return ProgressData::GetFallback<T>();
  return ProgressData::AsOrFallback<T>(list.FindOrCreateChild(T::ms_ClassRecord.m_pszKindName, name.GetCStr()));
}

/// The statistics counter that `member` picks, raised by one.
void Count(CDB_profile* profile, i32 CDB_profile_stats::*member) {
  // The pointer to member lets one function serve several counters. At 2147483647 a counter stays
  // where it is instead of wrapping to a negative number.
  const TSmartPtr<CDB_profile_stats> stats = GetProfileStatistics(profile);
  if (stats) stats.Get()->*member = ProgressData::AddSaturating(stats.Get()->*member, 1);
}

}  // namespace

// --- Profiles ------------------------------------------------------------------------------

TSmartPtr<CDB_profile> GetActiveProfile() {
  // This lookup can change the save: when no usable profile is found it runs Create, which adds a
  // child and rewrites "active_profile". It tries once and looks again, without looping, because
  // Create makes nothing when the template is unusable.
  if (TSmartPtr<CDB_profile> profile = ProgressData::As<CDB_profile>(FindActiveNode())) return profile;
  Profile::Create();
  if (TSmartPtr<CDB_profile> profile = ProgressData::As<CDB_profile>(FindActiveNode())) return profile;
  return ProgressData::GetFallback<CDB_profile>();
}

CDBNodePtr GetAchievementQueue() { return GetSaveGame().FindOrCreateChild("node_greater", kQueueName); }

void Profile::Create() {
  const CDBNodePtr savegame = GetSaveGame();
  CDBNode* node = savegame.GetNode();
  if (!node) return;
  String name(kFirstProfileName);
  // Any child that has the name counts as taken, whatever its class. With "current_profile" and
  // "current_profile_1" present, the loop tries both and stops at "current_profile_2".
  for (i32 i = 1; savegame.ResolveChild(name.GetCStr()); ++i) name.Format("%s_%d", kFirstProfileName, i);
  // A template that is no profile would be copied again at every lookup
  // and never be found: it counts as none.
  const CDBNodePtr copy = ProgressData::GetNode(kTemplatePath).Clone();
  if (!ProgressData::As<CDB_profile>(copy)) {
    node->SetString(kActiveProfile, "");
    return;
  }
  // The copy gets its free name before it is attached, so it never sits in the save under the
  // template's name. "active_profile" changes last, when the child it names is already there.
  copy.GetNode()->SetName(name.GetCStr());
  node->AttachChild(copy);
  node->SetString(kActiveProfile, name.GetCStr());
}

void Profile::Reset() {
  // Removal comes first so that the old name is free when Create searches. Pointers to the old
  // profile taken earlier still refer to the detached node, so callers must fetch the active
  // profile again.
  CDBNodePtr active = FindActiveNode();
  CDBNodePtr::RemoveFromParent(active);
  Create();
}

void Profile::SetActiveChallenge(CDB_profile* profile, CDBChallenge* challenge) {
  if (profile) profile->m_ActiveChallenge = challenge;
}

CDBChallenge* Profile::GetActiveChallenge(const CDB_profile* profile) {
  return profile ? profile->m_ActiveChallenge.Get() : nullptr;
}

// --- Statistics lookups ----------------------------------------------------------------------

TSmartPtr<CDB_profile_stats> GetProfileStatistics(CDB_profile* profile) {
  // Unlike the chapter and floor entries, a missing "statistics" child is not made here.
  return ProgressData::AsOrFallback<CDB_profile_stats>(CDBNodePtr(profile).ResolveChild("statistics"));
}

TSmartPtr<CDB_chapter_stats> GetChapterStats(CDB_profile* profile, const CDB_chapter_def* chapter) {
  if (!chapter) return ProgressData::GetFallback<CDB_chapter_stats>();
  return FindOrMakeStats<CDB_chapter_stats>(profile, "chapter_stats", chapter->GetName());
}

TSmartPtr<CDB_floor_stats> GetFloorStats(CDB_profile* profile, const CDB_chapter_def* chapter, i32 floor) {
  if (!chapter) return ProgressData::GetFallback<CDB_floor_stats>();
  String name;
  // Floor 4 of "chapter_1" has the entry "chapter_1_4". The number is not checked against the
  // chapter's floors, and a new number gets a new entry, so callers bring a floor that exists.
  name.Format("%s_%d", chapter->GetName().GetCStr(), floor);
  return FindOrMakeStats<CDB_floor_stats>(profile, "floor_stats", name);
}

TSmartPtr<CDB_chapter_stats> GetPreviousChapterStats(CDB_profile* profile, const CDB_chapter_def* chapter) {
  const CDBNodePtr list = CDBNodePtr(profile).ResolveChild("chapter_stats");
  // The predecessor comes from the order of the profile's own list, not from "/game.chapters": a
  // chapter found at index 2 gets entry 1. Nothing is made here, so the chapter's entry must
  // already exist. A null chapter ends the loop before its name is read.
  for (u32 i = 0; chapter && i < list.GetChildCount(); ++i) {
    if (list.GetChild(i).GetName() == chapter->GetName()) {
      return i == 0 ? ProgressData::GetFallback<CDB_chapter_stats>()
                    : ProgressData::AsOrFallback<CDB_chapter_stats>(list.GetChild(i - 1));
    }
  }
  return ProgressData::GetFallback<CDB_chapter_stats>();
}

i32 Profile::GetChapterTotalScore(CDB_profile* profile, const CDB_chapter_def* chapter) {
  // Reading a score goes through the lookup that makes entries, so even a query can add a node to
  // the profile. GetFloorBestScore does the same for floors.
  const TSmartPtr<CDB_chapter_stats> stats = GetChapterStats(profile, chapter);
  return stats ? stats->m_iTotalScore : 0;
}

i32 Profile::GetFloorBestScore(CDB_profile* profile, const CDB_chapter_def* chapter, i32 floor) {
  const TSmartPtr<CDB_floor_stats> stats = GetFloorStats(profile, chapter, floor);
  return stats && stats->m_iBestScore > 0 ? stats->m_iBestScore : 0;
}

bool StatsNode::GetPositiveValue(const CDB_floor_stats* stats, i32& value) {
  // A best rating of 0 means no star was earned, and the caller's value then stays as it was.
  if (!stats || stats->m_iBestRating < 1) return false;
  value = stats->m_iBestRating;
  return true;
}

// --- Settings --------------------------------------------------------------------------------

void Settings::Apply() {
  const CDBNodePtr node = ProgressData::GetNode(kSettingsPath);
  const CMetaData* settings = node.Get();
  // Without a settings node everything reads as off: no sound, both volumes 0 and no language
  // name.
  const bool sound = settings ? settings->GetBool("sound", false) : false;
  const float effects = settings ? settings->GetReal("sfx_volume", 0.0f) : 0.0f;
  const float music = settings ? settings->GetReal("music_volume", 0.0f) : 0.0f;
  const String language = settings ? settings->GetString("language", String::GetEmpty()) : String();
  IGameServices* app = IGameServices::Get();
  if (!app) return;
  if (CSoundManager* manager = app->GetSoundManager()) {
    // The sound switch works on the master volume alone, so the effects and music volumes keep
    // their own settings while the game is muted.
    manager->SetMasterVolume(sound ? 1.0f : 0.0f);
    manager->SetSfxVolume(effects);
    manager->SetMusicVolume(music);
  }
  // Runs even when there is no sound manager; only a missing application skips the language and
  // the notice.
  app->GetLocale().SetLanguage(language, false);
  PlayNotices::RaiseControlsChanged();
}

void Settings::Load() {
  // Nothing has read the profile yet: what the save held is held to its
  // ranges here, once, rather than at each use.
  Profile::HoldToRange(GetActiveProfile().Get());
  Apply();
}

// --- Counters --------------------------------------------------------------------------------

void Stats::AddCredits(CDB_profile* profile, i32 amount) {
  const TSmartPtr<CDB_profile_stats> stats = GetProfileStatistics(profile);
  // The sum stops at the 32-bit limit: 2147483600 plus 100 gives 2147483647.
  if (stats && amount >= 0) stats->m_iCredits = ProgressData::AddSaturating(stats->m_iCredits, amount);
}

bool Stats::HasCredits(CDB_profile* profile, i32 amount) {
  const TSmartPtr<CDB_profile_stats> stats = GetProfileStatistics(profile);
  // Only compares; no credits are taken off. An amount equal to the balance is enough.
  return stats && amount <= stats->m_iCredits;
}

void Stats::AddObjectiveComplete(CDB_profile* profile) {
  IGameServices* app = IGameServices::Get();
  // The banner needs the application and its notifications, but the count below goes up without
  // them.
  if (UINotifications* notifications = app ? app->GetNotifications() : nullptr) {
    notifications->Push(UINotifications::kObjectiveComplete, SNotificationData::GetEmpty());
  }
  Count(profile, &CDB_profile_stats::m_iObjectivesComplete);
}

void Stats::AddCreditPickup(CDB_profile* profile) { Count(profile, &CDB_profile_stats::m_iCreditPickups); }

void Stats::AddWeaponPickup(CDB_profile* profile) { Count(profile, &CDB_profile_stats::m_iWeaponPickups); }

}  // namespace vost
