#pragma once

// CLocalGameNetwork: the network side of the desktop's game network, the
// counterpart of the service CLeaderboardsLocal, which owns it and talks to
// it by plain calls. It stands where the phone's platform would answer: the
// signed-in player, the friends, the boards' scores, the achievements, the
// challenges and the photos all come from a fixture (CGameNetworkFixture),
// and the fixture's scripted failures give the network error codes, which
// ConvertGKError turns into the engine's.
//
// Asynchrony as the platform has it: a request answers only whether it was
// started; its completion is queued with its result and runs when the
// service's Update calls DeliverCompletions, in the order queued.
// Completions queued while delivering wait for the next delivery, so no
// result ever reaches the engine inside the call that asked for it. Results
// reach the engine through the shared state (SLocalNetworkState), which the
// service reads once per step, and through the raise operations of the
// service given at creation.
//
// The desktop has no platform screens: the leaderboard and achievement
// screens, the challenge compose screens and the friend-request screen each
// write one line to the log; the first two are dismissed at the next
// delivery. Photos are generated from the player's ID, never read.
//
// SignIn, SignOut and NotifyChallenge stand in for what the platform would
// report on its own (a sign-in change, a challenge callback); the tests drive
// the network through them.
//
// Owns its fixture copy, its friend and challenge lists, the lookup tables,
// the scores reported since it was made (in memory only; the fixture file
// is never written) and the queued completions. Main thread only; nothing
// is locked.

#include "foundation/Array.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "online/LeaderboardEvents.h"
#include "online/LeaderboardRecords.h"
#include "platform/linux/GameNetworkFixture.h"
#include "platform/linux/LocalNetworkState.h"

#include <functional>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace vost {

class CLeaderboards;

class CLocalGameNetwork {
 public:
  /// Where the network's lines go (the platform's log by default).
  using LogFunction = std::function<void(const char* line)>;

  /// The board the friends list is loaded with until a load names another.
  static constexpr const char* kFriendsBoard = "chapter_123";
  /// At most this many scores on a page.
  static constexpr i32 kMaxPageSize = 100;
  /// At most this many recipients of a friend request.
  static constexpr u32 kMaxRecipients = 8;
  /// The side of a generated player photo.
  static constexpr u32 kPhotoSide = 64;
  // The network's time scopes.
  static constexpr i32 kScopeToday = 0;
  static constexpr i32 kScopeWeek = 1;
  static constexpr i32 kScopeAllTime = 2;

  /// `leaderboards` (not owned, not null) receives every result. The
  /// network signs no one in until InitGameCenter.
  CLocalGameNetwork(const CGameNetworkFixture& fixture, CLeaderboards* leaderboards);
  CLocalGameNetwork(const CLocalGameNetwork&) = delete;
  CLocalGameNetwork& operator=(const CLocalGameNetwork&) = delete;

  /// The engine error code of a network error code; 0 for none.
  static i32 ConvertGKError(std::optional<i32> error);

  // --- Sign-in, local player and screens --------------------------------------

  /// Nothing: the owner destroys the network right after.
  void Close() {}
  /// Installs the sign-in handler (when the network is available). The
  /// platform answers it at the next delivery: an error with a "signin"
  /// failure, else the fixture's first player signed in; the sign-in
  /// notification follows at the delivery after.
  void InitGameCenter();
  /// The platform's sign-in notification.
  void authenticationChanged();
  /// The application went to the background: signed out until the next
  /// sign-in report.
  void enteredBackground() { m_State.m_bAuthenticated = false; }
  /// The local player's row from the last friend-score load.
  CLeaderboardUser getLocalUser() const { return m_localUser; }
  bool ShowLeaderboardUI(const char* leaderboardID);
  bool ShowAchievementsUI();

  // --- Scores ---------------------------------------------------------------------

  /// Whether the board list may be asked for (available and signed in).
  bool LoadLeaderboards();
  /// 0 (all time) gives kScopeAllTime, 1 (week) kScopeWeek, anything else
  /// kScopeToday.
  static i32 getGKTimeScopeFromVostScope(i32 scope);
  /// The board's top score in `scope` and the signed-in player's own:
  /// Event_BestScoreLoaded follows; always true.
  bool GetBestScore(const String& board, i32 scope);
  /// A page of `board` (engine number `number`): everyone with filter 1,
  /// else friends only; at most kMaxPageSize scores from rank `first` (at
  /// least 1). Event_LeaderboardPageRead follows, unless the read fails.
  /// False when unavailable or signed out.
  bool GetScores(const String& board, i32 number, i32 scope, i32 filter, i32 first, i32 size);
  /// Event_LeaderboardFriendsFilter follows with the friends that have
  /// (`filter`) or have not a score on the board.
  void loadFriendsInLeaderboard(const String& board, i32 number, i32 scope, bool filter);

  // --- Friends and photos -----------------------------------------------------------

  /// Loads the friends, with their scores on `board` unless it is empty;
  /// Event_FriendsListLoaded follows. True when a load was started or one is
  /// under way; false when no player is signed in.
  bool loadFriends(const String& board);
  /// 0 until a friend list was delivered, and during a reload.
  u32 getNumFriends() const;
  /// Null past the end, and until a friend list was delivered. Valid until
  /// the next friend load.
  CLeaderboardUser* getFriend(u32 index);
  bool isFriend(const String& playerID) const { return dictFriendsLUT.count(playerID.GetCStr()) != 0; }
  /// Event_LeaderboardUserPhoto follows, unless a load for the player is
  /// under way.
  void loadPhotoForPlayerID(const String& playerID);
  /// The player's load status before the call; with `setIfNot` a player not
  /// loading is marked as loading.
  bool isLoadingPhotoForPlayer(const String& playerID, bool setIfNot);
  void setPhotoLoadingStatus(bool loading, const String& playerID);

  // --- Achievements ------------------------------------------------------------------

  /// The earned states, then Event_AchievementsRead, then the descriptions
  /// at the next delivery. Always true.
  bool LoadAchievements();
  /// Asks for the descriptions and ignores them. Always true.
  bool loadAchievementMetadata();

  // --- Challenges and invitations ------------------------------------------------------

  /// The compose screen for a score challenge (logged), once the players are
  /// looked up; nothing when none of the IDs is a player.
  void challengePlayers(const TArray<String>& playerIDs, const String& message, const String& board, i64 value,
                        u64 context);
  /// The same for an achievement challenge.
  void challengePlayers(const TArray<String>& playerIDs, const String& message, const String& achievementID);
  /// Event_ChallengeListLoaded follows, unless a load is under way.
  void loadReceivedChallenges();
  /// The friend-request screen (logged); false when no player is signed in.
  bool inviteFriends(const TArray<String>& recipients, const String& message, bool asEmail);

  // --- The platform's own reports, which the desktop makes on request ------------------

  /// Signs a fixture player in (another player: a switch); the sign-in
  /// notification is delivered next. False for an ID no fixture player has.
  bool SignIn(const String& playerID);
  /// Signs the player out; the notification is delivered next.
  void SignOut();
  /// A challenge callback of `type` (Event_ChallengeNotification's kinds, 1
  /// to 4) about `challenge`; `friendID` is the friend who issued
  /// (kCompleted) or completed (kIssuedCompleted) it. Delivered next as
  /// Event_ChallengeNotification. False for another type, or while no
  /// player is signed in (the network calls no listener then).
  bool NotifyChallenge(i32 type, const SNetworkChallenge& challenge, const String& friendID);

  // --- The service's side -----------------------------------------------------------------

  /// Runs the completions queued before the call, in order.
  void DeliverCompletions();
  SLocalNetworkState& GetState() { return m_State; }
  const SLocalNetworkState& GetState() const { return m_State; }
  /// The player signed in on the platform; null when none.
  const SNetworkPlayer* GetLocalPlayer() const { return m_pLocalPlayer; }
  bool IsFriendsListLoaded() const { return bFriendsListLoaded; }
  const String& GetFriendsBoard() const { return strLastLeaderboardUsedWhenUpdatingFriends; }
  /// Reports a score of the signed-in player; `completion` runs at the
  /// next delivery with the network error (none on success), after a
  /// successful report is kept as the player's score of today. False when
  /// nothing could be queued.
  bool reportScore(const String& board, i64 value, u64 context, std::function<void(std::optional<i32>)> completion);
  /// Reports an earned achievement; `completion` as for reportScore.
  bool reportAchievement(const String& platformID, std::function<void(std::optional<i32>)> completion);
  /// Null for the platform's log.
  void SetLog(LogFunction log) { m_Log = std::move(log); }
  void Log(const char* line) const;
  /// How often the network was asked for `operation`'s data.
  u32 GetRequestCount(ENetworkOperation operation) const;
  u32 GetLeaderboardListRequests() const { return m_uiLeaderboardListRequests; }

  /// The local player's or a friend's record, as the platform gives it.
  static CLeaderboardUser MakeLeaderboardUserFromPlayer(const SNetworkPlayer& player, bool isFriend, bool isLocal);
  /// Whether `a` comes before `b`: a higher score first.
  static bool CompareFriendScores(const CLeaderboardUser& a, const CLeaderboardUser& b);
  /// The generated photo of `playerID`: kPhotoSide square RGBA8888, the
  /// colour from the FNV-1a hash of the ID, a lighter disc in the middle.
  static TSmartPtr<CImage> MakePhoto(const String& playerID);
  /// UTF-8 text as 16-bit units.
  static StringW ToWide(const String& utf8) {
    StringW wide;
    wide.AssignWideFromUtf8(utf8.GetCStr());
    return wide;
  }

 private:
  struct SScoreRow {
    const SNetworkScore* m_pScore;
    u32 m_uiRank;
  };

  /// Queues a completion; false when it cannot be stored.
  template <typename F>
  bool Queue(F&& completion) {
    try {
      m_aQueue.emplace_back(std::forward<F>(completion));
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  void CountRequest(ENetworkOperation operation);
  std::optional<i32> Failure(ENetworkOperation operation) const { return m_Fixture.GetFailure(operation); }

  /// The sign-in handler's call: `error` a network error, else the platform's
  /// local player as it is now.
  void OnAuthenticate(std::optional<i32> error);
  void RegisterListener() { m_bListenerRegistered = true; }
  void gameCenterViewControllerDidFinish();
  /// Shows a screen (logged) as ShowLeaderboardUI describes; `showing` is
  /// the screen's own flag.
  bool ShowScreen(bool& showing, const char* line);

  /// A fixture player or friend; null for anyone else.
  const SNetworkPlayer* FindPlayer(const String& playerID) const;
  /// Whether the fixture names the player anywhere.
  bool IsKnownPlayer(const String& playerID) const;
  /// The IDs of the friends and of the signed-in player: a friends-only
  /// request's players.
  std::unordered_set<std::string> FriendsAndLocal() const;
  /// The scores of `board` within `scope` of the players `includes` takes,
  /// best first (equal values in the order stored), ranked from 1; with
  /// `bestOnly` each player's best alone.
  std::vector<SScoreRow> RankScores(const String& board, i32 scope, const std::function<bool(const String&)>& includes,
                                    bool bestOnly) const;
  /// The player's name for SetPlayerName; null when the fixture has none.
  const char* DisplayNameOf(const String& playerID) const;
  /// A completed score report: the player's best on the board, today, and
  /// on every board the fixture combines it into.
  void KeepReportedScore(const String& board, const String& playerID, i64 value, u64 context);
  /// The player's best of today on `board`: `value` when higher.
  void KeepScore(const String& board, const String& playerID, i64 value, u64 context);
  /// The page of `size` ranks from `start` (1 or more); the page holds the
  /// first rank `requested` as it was asked for.
  void DeliverPage(const String& board, i32 number, i32 scope, i32 filter, i32 requested, i32 start, i32 size);
  /// `players` null: none came back.
  void handleReceivedFriendPlayers(const std::vector<SNetworkPlayer>* players, const String& board);
  /// The friend-score request's completion; `lookup` maps the request's
  /// players to their rows and becomes dictFriendsLUT.
  void DeliverFriendScores(const String& board, std::optional<i32> error, std::unordered_map<std::string, u32>& lookup);
  void DeliverPhoto(const String& playerID);
  void DeliverChallenges(std::optional<i32> error);
  /// Logs the compose screen of a challenge on `what`, after looking the
  /// players up.
  void ShowComposeScreen(const TArray<String>& playerIDs, const String& message, const String& what);
  /// The engine's record of a fixture challenge, as the platform converts it
  /// (the issuer's ID only, no names).
  VOSTChallenge ToVostChallenge(const SNetworkChallenge& challenge) const;
  /// "a, b, c" of the first `count` IDs.
  static std::string JoinIDs(const TArray<String>& playerIDs, u32 count);

  CLeaderboardUser m_localUser;
  CLeaderboards* pLeaderboards;
  Event_FriendsListLoaded m_FriendList;
  Event_ChallengeListLoaded m_ChallengeList;
  bool bFriendsListLoaded = false;
  bool bFriendsListIsLoading = false;
  bool bChallengeListIsLoading = false;
  /// Player ID to whether its photo is loading (an absent ID is not).
  std::map<std::string, bool> dictIsLoadingPhoto;
  String strLastLeaderboardUsedWhenUpdatingFriends;
  /// Player ID to its index in the friend list.
  std::unordered_map<std::string, u32> dictFriendsLUT;

  CGameNetworkFixture m_Fixture;
  std::vector<SNetworkScore> m_aScores;
  SLocalNetworkState m_State;
  const SNetworkPlayer* m_pLocalPlayer = nullptr;
  bool m_bListenerRegistered = false;
  bool m_bShowingLeaderboardUI = false;
  bool m_bShowingAchievementsUI = false;
  std::vector<std::function<void()>> m_aQueue;
  LogFunction m_Log;
  u32 m_aRequestCounts[static_cast<u32>(ENetworkOperation::kCount)] = {};
  u32 m_uiLeaderboardListRequests = 0;
};

}  // namespace vost
