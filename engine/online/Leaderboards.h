#pragma once

// CLeaderboards: the engine's game-network service (boards and scores, the
// local player, friends, player photos, achievements, challenges). Game code
// talks only to this class; a platform back end derives from it and
// overrides the operations it supports.
//
// The base works on its own, as the service of a platform without a game
// network: the player counts as logged in but is never online, requests
// answer false (ChallengeWithScore true) and start nothing. What every back
// end shares lives here: the board registry with each board's queue of
// unconfirmed scores and the rules for posting, the twenty event sources,
// the achievement collection and the list of unconfirmed awards, and the
// table of player display names.
//
// Owns its board records, the collection and the list; allocates them, the
// maps' entry stores and the sources' listener arrays. Results reach the game
// as events on the main thread: the raise operations fire with a null
// context, OnScorePosted and OnAchievementAwarded with the platform's engine
// context (IOnlineHost). Nothing is locked; Lock and Unlock are hooks for a
// back end that fills the name table from another thread.

#include "foundation/Array.h"
#include "foundation/Event.h"
#include "foundation/Map.h"
#include "foundation/Object.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "online/Achievements.h"
#include "online/LeaderboardEvents.h"
#include "online/LeaderboardRecords.h"

namespace vost {

/// What the application hands Init once its start-up is done.
struct SLeaderboardsInit {
  /// Keep the unconfirmed awards and scores when another player signs in.
  bool m_bKeepPending = false;
};

class CLeaderboards : public IObject {
  VOST_DECLARE_RTTI()
 public:
  /// Request kind of the back end's list and score requests; IsBusy tests it
  /// with kBusyListRequests.
  static constexpr i32 kRequestList = 2;
  static constexpr i32 kBusyListRequests = 1 << 1;
  /// OnScorePosted takes this error as a success, too.
  static constexpr i32 kErrorAlreadyPosted = 26;

  CLeaderboards();
  CLeaderboards(const CLeaderboards&) = delete;
  CLeaderboards& operator=(const CLeaderboards&) = delete;
  /// Frees the board records, the collection and the list; the sources
  /// unlink their listeners.
  ~CLeaderboards() override;

  // --- Back-end operations, with the defaults of a platform without a
  // game network ----------------------------------------------------------

  /// Appended to a text key by the localiser; the suffixed text is used when
  /// the locale table has it.
  virtual String GetTextKeySuffix() { return String(); }
  /// Signed out: the player ID empties. Signed in: the ID is taken (null is
  /// empty) and both re-post flags are set.
  virtual void SetLoggedIn(bool signedIn, const char* playerID);
  /// Null is empty.
  virtual void SetPlayerID(const char* playerID) { m_sPlayerID = playerID; }
  /// Once, when the application's start-up state ends.
  virtual void Init(const SLeaderboardsInit& init) { m_bKeepPending = init.m_bKeepPending; }
  /// Per fixed step, from the platform's frame.
  virtual void Update(float step);
  /// `boardName` may be null (every board).
  virtual bool ShowLeaderboardUI(const char* boardName);
  virtual bool ShowAchievementsUI() { return false; }
  virtual bool IsLoggedIn() { return true; }
  virtual bool SignIn(const String& name, const String& password);
  virtual bool SignOut() { return false; }
  /// Asked before any online action.
  virtual bool IsOnline() { return false; }
  /// Fills the local player's record; false when there is no one to ask.
  virtual bool UpdateLocalUser(CLeaderboardUser& user);
  virtual const String& GetUserName() { return m_sUserName; }
  virtual const StringW& GetUserNameW() { return m_sUserNameW; }
  virtual StringW GetPlayerID() { return StringW(); }
  /// Starts loading the top score and the local player's own;
  /// Event_BestScoreLoaded follows.
  virtual bool GetBestScore(const SLeaderboardDesc& board, i32 timeScope);
  /// Called before each page request.
  virtual void BeforeScoreRequest() {}
  /// Starts reading a page; Event_LeaderboardPageRead follows.
  virtual bool GetScores(const SLeaderboardDesc& board, i32 timeScope, i32 filter, i32 pageStart, i32 pageSize);
  /// Starts loading a photo; Event_LeaderboardUserPhoto follows.
  virtual bool LoadPhoto(const StringW& playerID);
  virtual bool LoadPhoto(const CLeaderboardUser& user);
  /// The friends that have (`withScore`) or have not a score on the page.
  virtual TArray<CLeaderboardUser> GetFriendsInBoard(const SLeaderboardPage& page, bool withScore);
  /// Event_ChallengeListLoaded follows.
  virtual void LoadChallenges() {}
  /// Whether requests of the kinds in `kindMask` are outstanding.
  virtual bool IsBusy(i32 kindMask);
  virtual void EndRequest(i32 kind);
  virtual void BeginRequest(i32 kind);
  virtual void RaiseUserLogin(const Event_LeaderboardUserLogin& event) { m_UserLoginEvent.Fire(event); }
  virtual void RaiseUserLogout(const Event_LeaderboardUserLogout& event) { m_UserLogoutEvent.Fire(event); }
  virtual void RaiseUserProfileRead(const Event_UserProfileRead& event) { m_UserProfileReadEvent.Fire(event); }
  virtual void RaiseXUID(const Event_XUID& event) { m_XUIDEvent.Fire(event); }
  /// Whether the platform's game network can be used at all.
  virtual bool IsAvailable() { return false; }
  virtual bool IsAuthenticated() { return false; }
  virtual void RaiseAchievementsRead(i32 error);
  virtual void RaiseFriendsListLoaded(const Event_FriendsListLoaded& event) { m_FriendsListLoadedEvent.Fire(event); }
  virtual void RaiseChallengeListLoaded(const Event_ChallengeListLoaded& event) {
    m_ChallengeListLoadedEvent.Fire(event);
  }
  virtual void RaiseChallengeNotification(const Event_ChallengeNotification& event) {
    m_ChallengeNotificationEvent.Fire(event);
  }
  virtual void RaiseUserPhoto(const Event_LeaderboardUserPhoto& event) { m_UserPhotoEvent.Fire(event); }
  virtual void RaiseFriendsFilter(const Event_LeaderboardFriendsFilter& event) { m_FriendsFilterEvent.Fire(event); }
  virtual void RaiseBestScoreLoaded(const Event_BestScoreLoaded& event) { m_BestScoreLoadedEvent.Fire(event); }
  virtual bool IsFriendsListLoaded() { return false; }
  virtual u32 GetNumFriends() { return 0; }
  /// Null past the last friend.
  virtual CLeaderboardUser* GetFriend(u32 index);
  /// Event_FriendsListLoaded follows.
  virtual void LoadFriends(const SLeaderboardDesc& board);
  /// Event_LeaderboardFriendsFilter follows.
  virtual void LoadFriendsInBoard(const SLeaderboardDesc& board, i32 timeScope, bool filter);
  virtual bool ChallengeWithScore(const StringW& playerID, const String& boardName, i64 score, u64 context,
                                  const StringW& message);
  virtual void ChallengePlayersWithScore(const TArray<String>& playerIDs, const String& message,
                                         const String& boardName, i64 score, u64 context);
  virtual void ChallengePlayersWithAchievement(const TArray<String>& playerIDs, const String& message,
                                               const String& achievementID);
  virtual bool InviteFriends(const TArray<String>& playerIDs, const String& message, bool asEmail);
  /// Bracket GetWideString.
  virtual void Lock() {}
  virtual void Unlock() {}
  /// Sends an award to the network; the back end answers with
  /// OnAchievementAwarded.
  virtual void ReportAchievement(SAchievementInfo& entry);
  /// Sends a score to the network; the back end answers with OnScorePosted.
  virtual bool ReportScore(const SLeaderboardDesc& board, const SLeaderboardScore& score);
  /// Whether PostScore keeps each board's unconfirmed scores.
  virtual bool UsesScoreQueue() { return true; }

  // --- Boards and scores -------------------------------------------------

  /// Registers a board. False for a name already registered (the first
  /// record stays, nothing else changes) and when the record cannot be
  /// stored; otherwise whether the board number was new.
  bool AddLeaderboard(const SLeaderboardDesc& desc, i32 format, i32 second);
  /// Null for an unregistered name; null is looked up as the empty name.
  CLeaderboardInfo* GetLeaderboardInfo(const char* name) const;
  u32 GetLeaderboardCount() const { return m_aBoards.GetCount(); }
  /// False when no board has that name, else GetScores of its record.
  bool GetScoresByName(const char* name, i32 timeScope, i32 filter, i32 pageStart, i32 pageSize);
  /// The game's way to submit a score: refuses one outside the limits, and
  /// with the queue in use one for an unregistered board or one that does
  /// not beat the board's queue; else queues it and answers ReportScore.
  bool PostScore(const SLeaderboardDesc& board, const SLeaderboardScore& score);
  /// A report completed: unqueues the confirmed score, keeps the rank (not
  /// kNoRank) and raises Event_LeaderboardScorePosted, except for boards of
  /// the unqueued format.
  void OnScorePosted(const SLeaderboardDesc& board, i64 value, i32 error, u32 rank);
  /// Inclusive bounds; 0 and 0 mean no limit.
  void SetScoreLimits(i64 minimum, i64 maximum);
  void SetRealScoreLimits(float minimum, float maximum);

  // --- Players -----------------------------------------------------------

  /// Stores the UTF-8 display name for the ID unless the ID has one.
  void SetPlayerName(const char* playerID, const char* displayNameUtf8);
  /// False, with `displayName` untouched, for an ID without a name.
  bool GetWideString(const String& playerID, StringW& displayName);
  /// The signed-in player's ID as the back end gave it; empty when none.
  const String& GetSignedInPlayerID() const { return m_sPlayerID; }
  bool IsAchievementRepostPending() const { return m_bRepostAchievements; }
  bool IsScoreRepostPending() const { return m_bRepostScores; }
  bool KeepsPending() const { return m_bKeepPending; }
  bool IsCompletionBannerHidden() const { return m_bHideCompletionBanner; }

  // --- Achievements ------------------------------------------------------

  /// False when the name is defined already (or without a collection).
  bool AddAchievementDef(const char* name, const SAchievementDef& def);
  bool HasAchievement(const char* name) const { return m_pAchievements && m_pAchievements->Has(name); }
  bool SetAchievementDescription(const char* name, const SAchievementDef& def);
  /// Marks an achievement earned or (false) awardable again.
  bool SetAchievementState(const char* name, bool earned);
  /// Starts an award: false for an unknown or already awarded achievement.
  /// The entry is marked awarded only when the report succeeds.
  bool AwardAchievement(const char* name);
  /// A report completed: on success the award is confirmed; either way
  /// Event_AchievementAwarded is raised.
  void OnAchievementAwarded(i32 error, const char* name);
  /// Null only when it could not be allocated.
  CAchievementCollection* GetAchievements() const { return m_pAchievements; }
  CAchievementCache* GetUnconfirmedAwards() const { return m_pUnconfirmed; }

  // --- Event sources -----------------------------------------------------

  TEventHandler<Event_LeaderboardScorePosted>& GetScorePostedEvent() { return m_ScorePostedEvent; }
  TEventHandler<Event_LeaderboardUserLogin>& GetUserLoginEvent() { return m_UserLoginEvent; }
  TEventHandler<Event_LeaderboardUserLogout>& GetUserLogoutEvent() { return m_UserLogoutEvent; }
  TEventHandler<Event_LeaderboardUserRegistered>& GetUserRegisteredEvent() { return m_UserRegisteredEvent; }
  TEventHandler<Event_LeaderboardPageRead>& GetPageReadEvent() { return m_PageReadEvent; }
  TEventHandler<Event_AchievementsRead>& GetAchievementsReadEvent() { return m_AchievementsReadEvent; }
  TEventHandler<Event_AchievementAwarded>& GetAchievementAwardedEvent() { return m_AchievementAwardedEvent; }
  TEventHandler<Event_LeaderboardPasswordReset>& GetPasswordResetEvent() { return m_PasswordResetEvent; }
  TEventHandler<Event_BlobDownloaded>& GetBlobDownloadedEvent() { return m_BlobDownloadedEvent; }
  TEventHandler<Event_UserProfileRead>& GetUserProfileReadEvent() { return m_UserProfileReadEvent; }
  TEventHandler<Event_LeaderboardError>& GetErrorEvent() { return m_ErrorEvent; }
  TEventHandler<Event_XUID>& GetXUIDEvent() { return m_XUIDEvent; }
  TEventHandler<Event_LeaderboardDeviceLogin>& GetDeviceLoginEvent() { return m_DeviceLoginEvent; }
  TEventHandler<Event_Competitions>& GetCompetitionsEvent() { return m_CompetitionsEvent; }
  TEventHandler<Event_FriendsListLoaded>& GetFriendsListLoadedEvent() { return m_FriendsListLoadedEvent; }
  TEventHandler<Event_ChallengeListLoaded>& GetChallengeListLoadedEvent() { return m_ChallengeListLoadedEvent; }
  TEventHandler<Event_ChallengeNotification>& GetChallengeNotificationEvent() { return m_ChallengeNotificationEvent; }
  TEventHandler<Event_LeaderboardUserPhoto>& GetUserPhotoEvent() { return m_UserPhotoEvent; }
  TEventHandler<Event_LeaderboardFriendsFilter>& GetFriendsFilterEvent() { return m_FriendsFilterEvent; }
  TEventHandler<Event_BestScoreLoaded>& GetBestScoreLoadedEvent() { return m_BestScoreLoadedEvent; }

 private:
  bool IsWithinLimits(const SLeaderboardScore& score) const;

  TEventHandler<Event_LeaderboardScorePosted> m_ScorePostedEvent;
  TEventHandler<Event_LeaderboardUserLogin> m_UserLoginEvent;
  TEventHandler<Event_LeaderboardUserLogout> m_UserLogoutEvent;
  TEventHandler<Event_LeaderboardUserRegistered> m_UserRegisteredEvent;
  TEventHandler<Event_LeaderboardPageRead> m_PageReadEvent;
  TEventHandler<Event_AchievementsRead> m_AchievementsReadEvent;
  TEventHandler<Event_AchievementAwarded> m_AchievementAwardedEvent;
  TEventHandler<Event_LeaderboardPasswordReset> m_PasswordResetEvent;
  TEventHandler<Event_BlobDownloaded> m_BlobDownloadedEvent;
  TEventHandler<Event_UserProfileRead> m_UserProfileReadEvent;
  TEventHandler<Event_LeaderboardError> m_ErrorEvent;
  TEventHandler<Event_XUID> m_XUIDEvent;
  TEventHandler<Event_LeaderboardDeviceLogin> m_DeviceLoginEvent;
  TEventHandler<Event_Competitions> m_CompetitionsEvent;
  TEventHandler<Event_FriendsListLoaded> m_FriendsListLoadedEvent;
  TEventHandler<Event_ChallengeListLoaded> m_ChallengeListLoadedEvent;
  TEventHandler<Event_ChallengeNotification> m_ChallengeNotificationEvent;
  TEventHandler<Event_LeaderboardUserPhoto> m_UserPhotoEvent;
  TEventHandler<Event_LeaderboardFriendsFilter> m_FriendsFilterEvent;
  TEventHandler<Event_BestScoreLoaded> m_BestScoreLoadedEvent;

  TMap<String, CLeaderboardInfo*, TStdHashString<6>> m_BoardsByName;
  TMap<i32, CLeaderboardInfo*, TStdHash<8, i32>> m_BoardsByNumber;
  /// Registration order; owns the records.
  TArray<CLeaderboardInfo*> m_aBoards;
  TMap<String, StringW, TStdHash<8, String>> m_PlayerNames;
  CAchievementCollection* m_pAchievements = nullptr;
  CAchievementCache* m_pUnconfirmed = nullptr;
  bool m_bRepostAchievements = false;
  bool m_bRepostScores = false;
  String m_sPlayerID;
  bool m_bKeepPending = false;
  i64 m_iMinScore = 0;
  i64 m_iMaxScore = 0;
  float m_fMinRealScore = 0.0f;
  float m_fMaxRealScore = 0.0f;
  bool m_bHideCompletionBanner = false;
  String m_sUserName;
  StringW m_sUserNameW;
};

}  // namespace vost
