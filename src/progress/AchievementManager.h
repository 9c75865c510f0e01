#pragma once

// CAchievementManager: turns the player's statistics into achievements and
// delivers them to the platform's game network (CLeaderboards). The
// definitions live under "/achievements": a node without children is one
// achievement, whose id is the names from the root's child down to it joined
// without separator ("gorrans_killed" then "k100" gives "gorrans_killedk100").
// Init hands them to the service; Update watches five profile statistics
// against a snapshot of the previous step, queues the achievements whose
// "requirement" a statistic has just reached, and reports the queue to the
// service one entry per step while a player is signed in. Other parts report
// further statistics through ReportStat.
//
// The queue is "/savegame.achievement_queue" ("node_greater"): one child per
// awarded id with the bool "pending" while a report is outstanding. It is
// saved with the profile, so nothing is lost while no one is signed in; Init
// clears "pending" so that reports outstanding at the last stop go again.
//
// The application makes one at its construction and deletes it at its end;
// the award listener disconnects then. Owns its snapshot node and holds the
// definitions root counted. Main thread only: the service raises its award
// results there.

#include "database/DBNodePtr.h"
#include "foundation/Event.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "online/LeaderboardEvents.h"
#include "progress/ProfileNodes.h"

namespace vost {

class CLeaderboards;

class CAchievementManager {
 public:
  /// A statistic key and the profile statistic it watches.
  struct SWatchedStat {
    const char* m_pszKey;
    i32 CDB_profile_stats::*m_pValue;
  };
  /// The watched statistics, in the order of the check.
  static const SWatchedStat kWatched[5];

  /// A manager without definitions or listener; null when memory runs out.
  static CAchievementManager* Create();

  CAchievementManager();
  CAchievementManager(const CAchievementManager&) = delete;
  CAchievementManager& operator=(const CAchievementManager&) = delete;
  /// Disconnects the award listener.
  virtual ~CAchievementManager();

  /// Keeps `definitions`, listens for the service's award results, hands
  /// the service every definition it does not know yet, takes the active
  /// profile's statistics as the snapshot and clears "pending" on the queue.
  virtual void Init(const CDBNodePtr& definitions);
  /// The statistic check, then the queue step; nothing before Init gave a
  /// definitions root.
  virtual void Update(float step);
  /// Queues every definition of the groups whose name contains `key` with a
  /// requirement up to `value`; nothing for a value of 0 or less.
  virtual void ReportStat(const char* key, i32 value);
  /// Adds the queue entry `id` (found or made); nothing for an empty id.
  virtual void Give(const String& id);
  /// Asks the service to show its achievements screen.
  virtual void ShowUI();

  const CDBNodePtr& GetDefinitions() const { return m_spDefinitions; }
  /// The statistics as of the last check.
  const CDB_profile_stats* GetSnapshot() const { return m_spSnapshot.Get(); }

 private:
  /// The platform's game-network service; null without a platform.
  static CLeaderboards* GetService();
  void LoadDefinitions(CLeaderboards& service, const CDBNodePtr& node, const String& prefix);
  void CheckStat(const char* key, i32 now, i32 before);
  void TestRequirements(const CDBNodePtr& node, const String& id, i32 now, i32 before);
  void StepQueue();
  void CopySnapshot();
  void OnAwarded(const Event_AchievementAwarded& event, CContext* context);

  TEventListener<Event_AchievementAwarded> m_AwardListener;
  CDBNodePtr m_spDefinitions;
  TSmartPtr<CDB_profile_stats> m_spSnapshot;
};

}  // namespace vost
