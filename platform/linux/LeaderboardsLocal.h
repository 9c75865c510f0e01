#pragma once

// CLeaderboardsLocal: the game-network service (CLeaderboards) on the
// desktop's local game network. It is the engine's half of a pair: it turns
// the service's operations into calls on the network it owns
// (CLocalGameNetwork, over a fixture), reports scores and achievements
// itself, and once per fixed step (Update, from the platform's frame)
// delivers the network's completions and passes on what the network has
// signalled through the shared state: a sign-in change, the first loads of
// the achievements and the board list. Results reach the game as the
// service's events, raised on the owner given at construction.
//
// The platform makes one when the start-up configuration asks for online
// services and a fixture is named and reads; it is then available. Each
// load is started once per process, at the first sign-in.
//
// Owns the network. Main thread only.

#include "foundation/String.h"
#include "foundation/Types.h"
#include "online/Leaderboards.h"
#include "platform/linux/GameNetworkFixture.h"
#include "platform/linux/LocalGameNetwork.h"

namespace vost {

class CLeaderboardsLocal : public CLeaderboards {
  VOST_DECLARE_RTTI()
 public:
  /// `owner` (not owned) raises the events and takes the report
  /// completions; null: this service.
  explicit CLeaderboardsLocal(const CGameNetworkFixture& fixture, CLeaderboards* owner = nullptr);
  /// Closes the network.
  ~CLeaderboardsLocal() override;

  /// The base's, then the network's sign-in.
  void Init(const SLeaderboardsInit& init) override;
  /// Delivers the network's completions, then passes on a sign-in change and
  /// starts the pending loads; the base's Update once the achievements are
  /// loaded.
  void Update(float step) override;
  bool ShowLeaderboardUI(const char* boardName) override;
  bool ShowAchievementsUI() override { return m_Network.ShowAchievementsUI(); }
  /// Available and signed in.
  bool IsLoggedIn() override;
  bool IsOnline() override { return IsLoggedIn(); }
  bool UpdateLocalUser(CLeaderboardUser& user) override;
  /// The local player's alias, asked afresh (empty when none is signed in).
  const String& GetUserName() override;
  StringW GetPlayerID() override;
  /// False for a board without a name.
  bool GetBestScore(const SLeaderboardDesc& board, i32 timeScope) override;
  bool GetScores(const SLeaderboardDesc& board, i32 timeScope, i32 filter, i32 pageStart, i32 pageSize) override;
  /// False for an empty ID.
  bool LoadPhoto(const StringW& playerID) override;
  bool LoadPhoto(const CLeaderboardUser& user) override { return LoadPhoto(user.m_wstrID); }
  TArray<CLeaderboardUser> GetFriendsInBoard(const SLeaderboardPage& page, bool withScore) override;
  void LoadChallenges() override { m_Network.loadReceivedChallenges(); }
  /// kBusyListRequests: a list or score request is outstanding.
  bool IsBusy(i32 kindMask) override;
  /// Kind kRequestList counts; never below 0.
  void EndRequest(i32 kind) override;
  void BeginRequest(i32 kind) override;
  bool IsAvailable() override { return m_Network.GetState().m_bAvailable; }
  bool IsAuthenticated() override { return m_Network.GetState().m_bAuthenticated; }
  /// Error 0 marks the achievements loaded.
  void RaiseAchievementsRead(i32 error) override;
  bool IsFriendsListLoaded() override { return m_Network.IsFriendsListLoaded(); }
  u32 GetNumFriends() override { return m_Network.getNumFriends(); }
  CLeaderboardUser* GetFriend(u32 index) override { return m_Network.getFriend(index); }
  void LoadFriends(const SLeaderboardDesc& board) override { m_Network.loadFriends(board.m_sName); }
  void LoadFriendsInBoard(const SLeaderboardDesc& board, i32 timeScope, bool filter) override;
  /// False, sending nothing, for an empty player ID or board name.
  bool ChallengeWithScore(const StringW& playerID, const String& boardName, i64 score, u64 context,
                          const StringW& message) override;
  void ChallengePlayersWithScore(const TArray<String>& playerIDs, const String& message, const String& boardName,
                                 i64 score, u64 context) override;
  void ChallengePlayersWithAchievement(const TArray<String>& playerIDs, const String& message,
                                       const String& achievementID) override;
  /// The first CLocalGameNetwork::kMaxRecipients IDs.
  bool InviteFriends(const TArray<String>& playerIDs, const String& message, bool asEmail) override;
  /// Nothing while signed out; else OnAchievementAwarded on the owner at a
  /// later Update.
  void ReportAchievement(SAchievementInfo& entry) override;
  /// A real value is reported as its single-precision product with 100, cut
  /// toward zero. False, reporting nothing, while signed out, for a product
  /// that is NaN or of magnitude 2^31 or more, and when nothing could be
  /// queued. Else OnScorePosted on the owner at a later Update.
  bool ReportScore(const SLeaderboardDesc& board, const SLeaderboardScore& score) override;
  bool UsesScoreQueue() override { return false; }

  CLocalGameNetwork& GetNetwork() { return m_Network; }
  bool AreAchievementsLoaded() const { return m_bAchievementsLoaded; }
  bool AreLeaderboardsLoaded() const { return m_bLeaderboardsLoaded; }
  i32 GetRequestCount() const { return m_iRequestCount; }

 private:
  bool CanReport();

  bool m_bAchievementsLoaded = false;
  bool m_bLeaderboardsLoaded = false;
  CLeaderboards* m_pOwner;
  String m_sAlias;
  /// Outstanding requests of kind kRequestList.
  i32 m_iRequestCount = 0;
  CLocalGameNetwork m_Network;
};

}  // namespace vost
