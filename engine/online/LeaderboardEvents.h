#pragma once

// The twenty events through which game-network results reach the game, one
// source each on CLeaderboards, in its order. Every payload begins with
// `m_iError`: 0 for success, else the engine error code of the failure.
// Events whose payload the service leaves to their senders, and those that
// nothing raises, carry the error alone.

#include "foundation/Array.h"
#include "foundation/Rect.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "online/LeaderboardReader.h"
#include "online/LeaderboardRecords.h"

namespace vost {

/// A player photo. It belongs to the render library, above this one: code
/// that builds or destroys a photo event includes its header.
class CImage;

struct SLeaderboardEvent {
  i32 m_iError = 0;
};

/// A score report completed.
struct Event_LeaderboardScorePosted : SLeaderboardEvent {
  SLeaderboardDesc m_Desc;
  /// CLeaderboardInfo::kNoRank when the back end gave none.
  u32 m_uiRank = CLeaderboardInfo::kNoRank;
};

struct Event_LeaderboardUserLogin : SLeaderboardEvent {};
struct Event_LeaderboardUserLogout : SLeaderboardEvent {};
struct Event_LeaderboardUserRegistered : SLeaderboardEvent {};

/// A page was read. The event holds the reader for the delivery; a listener
/// that wants the page afterwards keeps its own reference.
struct Event_LeaderboardPageRead : SLeaderboardEvent {
  TSmartPtr<CLeaderboardReader> m_spReader;
};

struct Event_AchievementsRead : SLeaderboardEvent {};

/// An achievement report completed.
struct Event_AchievementAwarded : SLeaderboardEvent {
  String m_sName;
};

struct Event_LeaderboardPasswordReset : SLeaderboardEvent {};
struct Event_BlobDownloaded : SLeaderboardEvent {};
struct Event_UserProfileRead : SLeaderboardEvent {};
struct Event_LeaderboardError : SLeaderboardEvent {};
struct Event_XUID : SLeaderboardEvent {};
struct Event_LeaderboardDeviceLogin : SLeaderboardEvent {};
struct Event_Competitions : SLeaderboardEvent {};

struct Event_FriendsListLoaded : SLeaderboardEvent {
  TArray<CLeaderboardUser> m_aFriends;
};

struct Event_ChallengeListLoaded : SLeaderboardEvent {
  TArray<VOSTChallenge> m_aChallenges;
};

struct Event_ChallengeNotification : SLeaderboardEvent {
  // Kinds.
  static constexpr i32 kChosenToPlay = 1;
  static constexpr i32 kReceived = 2;
  static constexpr i32 kCompleted = 3;
  /// A challenge the local player issued was completed by a friend.
  static constexpr i32 kIssuedCompleted = 4;

  VOSTChallenge m_Challenge;
  i32 m_iKind = 0;
  StringW m_sPlayerID;
  /// Filled for kCompleted and kIssuedCompleted.
  StringW m_sFriendID;
};

struct Event_LeaderboardUserPhoto : SLeaderboardEvent {
  /// Null when the player has no photo.
  TSmartPtr<CImage> m_spImage;
  StringW m_sPlayerID;
  /// The part of the image that holds the photo.
  Rect m_TexRect{0.0f, 0.0f, 1.0f, 1.0f};
};

struct Event_LeaderboardFriendsFilter : SLeaderboardEvent {
  TArray<CLeaderboardUser> m_aRecords;
  bool m_bFilter = false;
  String m_sLeaderboard;
  i32 m_iBoard = 0;
};

/// A board's top score in one time scope, with its holder, and the signed-in
/// player's own score in the same scope, which the network answers with it.
struct Event_BestScoreLoaded : SLeaderboardEvent {
  StringW m_sPlayerID;
  /// -1 when there is no score.
  i64 m_iValue = -1;
  String m_sLeaderboard;
  i32 m_iTimeScope = 0;
  /// The signed-in player's best in the scope; -1 when there is none.
  i64 m_iLocalValue = -1;
};

}  // namespace vost
