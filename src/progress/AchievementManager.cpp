/*
 * Compares the profile's statistics with a snapshot, queues the ids of achievements just reached
 * and feeds the queue to the game network. Update checks first, then renews the snapshot, then
 * takes one queue step, so an id reached in a step can be reported in the same one. Give adds
 * entries; a refused report or a successful award removes them. The queue lives in the database
 * and not in the manager, while the snapshot is the manager's own and is filled again by Init.
 */
#include "progress/AchievementManager.h"

#include "analytics/AnalyticsReporter.h"
#include "database/DBNode.h"
#include "online/Leaderboards.h"
#include "platform/Platform.h"
#include "progress/Profile.h"
#include "services/GameServices.h"

#include <cstring>
#include <new>

namespace vost {

namespace {

constexpr const char* kPending = "pending";
constexpr const char* kQueueKind = "node_greater";

/// The text parameter `name` of `node` as a wide string.
StringW ReadWide(const CDBNode& node, const char* name) {
  StringW wide;
  wide.AssignWideFromUtf8(node.GetString(name, String::GetEmpty()).GetCStr());
  return wide;
}

}  // namespace

// The keys are searched for inside the names of the top definition groups, so renaming either side
// cuts a statistic off from its achievements. A field added here must be copied in CopySnapshot
// too; otherwise its old value never moves and a requirement once reached tests as newly reached
// at every step.
const CAchievementManager::SWatchedStat CAchievementManager::kWatched[5] = {
    {"gorrans_killed", &CDB_profile_stats::m_iGorranKills},
    {"best_score", &CDB_profile_stats::m_iBestScore},
    {"mission_complete", &CDB_profile_stats::m_iMissionsComplete},
    {"shaft_complete", &CDB_profile_stats::m_iShaftsComplete},
    {"objective_complete", &CDB_profile_stats::m_iObjectivesComplete},
};

CAchievementManager* CAchievementManager::Create() {
  CAchievementManager* manager = new (std::nothrow) CAchievementManager();
  // The constructor cannot return a failed allocation of the snapshot, so it is tested here and
  // the manager is given up.
  if (manager && !manager->m_spSnapshot) {
    delete manager;
    return nullptr;
  }
  return manager;
}

CAchievementManager::CAchievementManager() : m_spSnapshot(new (std::nothrow) CDB_profile_stats()) {
  m_AwardListener.Bind(this, &CAchievementManager::OnAwarded);
}

// The listener calls into this object; left connected, a later award result would reach a deleted
// manager.
CAchievementManager::~CAchievementManager() { m_AwardListener.DisconnectAll(); }

CLeaderboards* CAchievementManager::GetService() {
  IGameServices* app = IGameServices::Get();
  CPlatform* platform = app ? app->GetPlatform() : nullptr;
  return platform ? platform->GetLeaderboards() : nullptr;
}

// --- Start-up ------------------------------------------------------------------------------

void CAchievementManager::Init(const CDBNodePtr& definitions) {
  m_spDefinitions = definitions;
  CLeaderboards* service = GetService();
  if (service) {
    service->GetAchievementAwardedEvent().Connect(m_AwardListener);
    // The prefix starts empty, which keeps the root's own name out of the ids.
    if (definitions) LoadDefinitions(*service, definitions, String());
  }
  // What the profile already holds becomes the baseline: with 120 kills saved, the first Update
  // does not queue a requirement of 100 again.
  CopySnapshot();
  const CDBNodePtr queue = GetAchievementQueue();
  for (u32 i = 0; i < queue.GetChildCount(); ++i) {
    if (const CDBNodePtr entry = queue.GetChild(i)) entry->SetBool(kPending, false);
  }
}

// Walks down to the nodes without children, which alone become records; the nodes above them give
// only their names. TestRequirements joins names in the same way, and the two must agree, or the
// queued ids would be unknown to the service.
void CAchievementManager::LoadDefinitions(CLeaderboards& service, const CDBNodePtr& node, const String& prefix) {
  const u32 count = node.GetChildCount();
  if (count != 0) {
    for (u32 i = 0; i < count; ++i) {
      const CDBNodePtr child = node.GetChild(i);
      if (!child) continue;
      String id;
      id.Format("%s%s", prefix.GetCStr(), child.GetName().GetCStr());
      LoadDefinitions(service, child, id);
    }
    return;
  }
  if (service.HasAchievement(prefix.GetCStr())) return;
  const CDBNode& def = *node.GetNode();
  SAchievementDef record;
  record.m_uiPoints = def.GetUI32("points", 0);
  record.m_bSecret = def.GetBool("secret", false);
  record.m_sTitle = ReadWide(def, "title");
  record.m_sDescription = ReadWide(def, "desc");
  record.m_sHowTo = ReadWide(def, "howto");
  record.m_iXblID = def.GetInt("xbl_id", 0);
  record.m_sAndroidID = def.GetString("android_id", String::GetEmpty());
  service.AddAchievementDef(prefix.GetCStr(), record);
}

// --- Every step ----------------------------------------------------------------------------

void CAchievementManager::Update(float) {
  if (!m_spDefinitions) return;
  const TSmartPtr<CDB_profile_stats> stats = GetProfileStatistics(GetActiveProfile().Get());
  if (stats && m_spSnapshot) {
    for (const SWatchedStat& watched : kWatched) {
      CheckStat(watched.m_pszKey, stats.Get()->*watched.m_pValue, m_spSnapshot.Get()->*watched.m_pValue);
    }
  }
  // Must follow the checks: copied earlier, the old and new values would be equal and nothing
  // would count as reached.
  CopySnapshot();
  StepQueue();
}

void CAchievementManager::ReportStat(const char* key, i32 value) {
  // A previous value of -1 lies below every requirement from 0 up, so 50 queues requirements of 10
  // and 50 but not 100. Repeated reports test them all again.
  if (value > 0) CheckStat(key, value, -1);
}

void CAchievementManager::CheckStat(const char* key, i32 now, i32 before) {
  if (now <= 0 || now == before || !m_spDefinitions || !key) return;
  for (u32 i = 0; i < m_spDefinitions.GetChildCount(); ++i) {
    const CDBNodePtr group = m_spDefinitions.GetChild(i);
    // Group names carry the key ("gorrans_killed"), letter case as it is.
    if (group && std::strstr(group.GetName().GetCStr(), key)) TestRequirements(group, group.GetName(), now, before);
  }
}

void CAchievementManager::TestRequirements(const CDBNodePtr& node, const String& id, i32 now, i32 before) {
  const u32 count = node.GetChildCount();
  if (count == 0) {
    const i32 requirement = node->GetInt("requirement", 0);
    // Counts only in the step that crosses the requirement: for 100, going from 95 to 105 gives
    // the id, and from 105 to 110 does not. A falling statistic can never meet both halves.
    if (before < requirement && requirement <= now) Give(id);
    return;
  }
  for (u32 i = 0; i < count; ++i) {
    const CDBNodePtr child = node.GetChild(i);
    if (!child) continue;
    String childId;
    childId.Format("%s%s", id.GetCStr(), child.GetName().GetCStr());
    TestRequirements(child, childId, now, before);
  }
}

void CAchievementManager::Give(const String& id) {
  if (id.IsEmpty()) return;
  GetAchievementQueue().FindOrCreateChild(kQueueKind, id.GetCStr());
}

void CAchievementManager::StepQueue() {
  CLeaderboards* service = GetService();
  // Entries wait in the queue while no one is signed in.
  if (!service || !service->IsLoggedIn()) return;
  const CDBNodePtr queue = GetAchievementQueue();
  for (u32 i = 0; i < queue.GetChildCount(); ++i) {
    CDBNodePtr entry = queue.GetChild(i);
    // Entries awaiting their result are passed over, so they do not hold up those behind them.
    if (!entry || entry->GetBool(kPending, false)) continue;
    // At most one report is started per step.
    if (service->AwardAchievement(entry.GetName().GetCStr())) {
      entry->SetBool(kPending, true);
    } else {
      // A report refused at once is dropped, unlike one that fails later through OnAwarded, whose
      // entry stays.
      CDBNodePtr::RemoveFromParent(entry);
    }
    // Leaving here also ends the walk before the removal above can shift the remaining children
    // under the index.
    return;
  }
}

void CAchievementManager::CopySnapshot() {
  const TSmartPtr<CDB_profile_stats> stats = GetProfileStatistics(GetActiveProfile().Get());
  CDB_profile_stats* snapshot = m_spSnapshot.Get();
  if (!stats || !snapshot) return;
  const CDB_profile_stats& from = *stats;
  // Copied field by field into a separate node; holding the live node instead would make every
  // comparison find equal values.
  snapshot->m_iGorranKills = from.m_iGorranKills;
  snapshot->m_iCredits = from.m_iCredits;
  snapshot->m_iBestScore = from.m_iBestScore;
  snapshot->m_iMissionsComplete = from.m_iMissionsComplete;
  snapshot->m_iShaftsComplete = from.m_iShaftsComplete;
  snapshot->m_iObjectivesComplete = from.m_iObjectivesComplete;
  snapshot->m_iCreditPickups = from.m_iCreditPickups;
  snapshot->m_iWeaponPickups = from.m_iWeaponPickups;
  snapshot->m_iSelectedFloor = from.m_iSelectedFloor;
  snapshot->m_iSelectedChapter = from.m_iSelectedChapter;
  snapshot->m_iRatingTotal = from.m_iRatingTotal;
}

void CAchievementManager::ShowUI() {
  if (CLeaderboards* service = GetService()) service->ShowAchievementsUI();
}

// --- Award results -------------------------------------------------------------------------

void CAchievementManager::OnAwarded(const Event_AchievementAwarded& event, CContext*) {
  // An award may arrive for an id that is not queued, so the entry can be null; a success is still
  // passed to the analytics.
  CDBNodePtr entry = GetAchievementQueue().ResolveChild(event.m_sName.GetCStr());
  if (event.m_iError != 0) {
    // With the mark cleared, StepQueue picks the entry up again in a later step.
    if (entry) entry->SetBool(kPending, false);
    return;
  }
  IGameServices* app = IGameServices::Get();
  if (CAnalyticsReporter* analytics = app ? app->GetAnalytics() : nullptr) analytics->ReportAchievement(event.m_sName);
  if (entry) CDBNodePtr::RemoveFromParent(entry);
}

}  // namespace vost
