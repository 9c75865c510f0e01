#pragma once

// CSocial: the social manager, between the game-network service
// (CLeaderboards, the platform's) and the screens. It mirrors what the
// service delivers into the database under "/game.social", where the pages
// read it as the social node kinds (analytics/SocialNodes.h):
//
//   social        "lb": a board node per board name, holding the rows read
//                 ("lb_score") and the signed-in player's "local_rank" and
//                 "local_score"; "friends": one "lb_friend" per friend;
//                 "friends_lb": empty; "challenges": one "lb_challenge" per
//                 received challenge.
//
// and turns the screens' social actions into service requests: a page of a
// board, the friends and challenge lists, the scores of a finished floor,
// challenges and invitations (each reported as a usage event when the
// service took it), best scores through the photo cache.
//
// "friends" and "challenges" are replaced whole by each successful list
// event and kept after a failed one; a first page (first rank 0, or 1 as
// the game network counts) replaces a board's rows and later pages add to
// them. The nodes are not saved.
//
// The application makes one in its initialisation over "/game" and keeps it
// in its context, which releases it; its listeners stay on the service's
// sources until then. Counted; main thread only.

#include "database/DBNodePtr.h"
#include "foundation/Event.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "online/LeaderboardEvents.h"

namespace vost {

class CDBFriend;
class CDB_chapter_def;
class CLeaderboards;

class CSocial : public CRefObject {
 public:
  /// Asked for with every page request.
  static constexpr i32 kPageSize = 30;
  /// The score format the chapter boards are registered with.
  static constexpr i32 kChapterBoardFormat = 4;

  /// A manager over `parent`'s child "social" (made when missing, its
  /// children "lb", "friends", "friends_lb", "challenges" in this order):
  /// the friends and challenges are emptied and so are the rows of
  /// "lb.chapter_1"; every chapter board of "/game.chapters" is registered
  /// with the service, numbered in list order; the listeners join the
  /// service's sources. Null when it cannot be allocated.
  static TSmartPtr<CSocial> Create(const CDBNodePtr& parent);

  /// Per tick; nothing to do.
  virtual void Update(float step);
  /// Asks for the first page (30 scores, all time) of `board` with
  /// `filter`; false when not online or the service refused.
  virtual bool RequestLeaderboard(const String& board, i32 filter);
  /// The friends list follows as an event; 0.
  virtual i32 RefreshFriends();
  /// The challenge list follows as an event; 0.
  virtual i32 RefreshChallenges();
  virtual CDBNodePtr GetFriendsLeaderboardNode() const { return m_pFriendsLeaderboardNode; }
  virtual CDBNodePtr GetFriendsNode() const { return m_pFriendsNode; }
  /// The board node of `board` under "lb", made when missing.
  virtual CDBNodePtr GetLeaderboardNode(const String& board) const;
  virtual CDBNodePtr GetChallengesNode() const { return m_pChallengesNode; }
  /// Invites a friend without a best score ("chapter_1", score 0, context
  /// 0); reports "INVITE_SENT" when the service took it.
  virtual bool InviteFriend(const CDBFriend& friendNode);
  /// Challenges a friend with the active profile's best score on `board`;
  /// reports "CHALLENGE_SENT" from "friend_list" when the service took it.
  virtual bool ChallengeFriend(const CDBFriend& friendNode, const String& board);
  /// Challenges a friend with a floor's score; reports "CHALLENGE_SENT"
  /// from "floor_end" when the service took it.
  virtual bool ChallengeFriendWithScore(const CDBFriend& friendNode, const String& board, i64 score, u32 floor,
                                        u32 seed);
  /// The signed-in player's rank and score on `board` as the pages read so
  /// far told them (0 and 0 when never); true with a rank. Makes the board
  /// node when missing.
  virtual bool GetLocalRankAndScore(const String& board, u32& rank, i64& score);
  virtual bool GetLocalRankAndScore(const CDB_chapter_def& chapter, u32& rank, i64& score);
  /// The local player's own best score on the chapter's board this week or
  /// ever, through the photo cache; false while it is being fetched and when
  /// he has none there. A posted score drops what the cache holds.
  virtual bool GetWeeklyBestScore(const CDB_chapter_def& chapter, i64& score);
  virtual bool GetAllTimeBestScore(const CDB_chapter_def& chapter, i64& score);
  /// Posts a finished floor's score to its floor board and the chapter's
  /// score to the chapter board, with the context of `seed` and `floor`;
  /// the friends list is reloaded after the next posted score when the
  /// chapter score beats the local player's. False, posting nothing, when
  /// not online; else the floor board's answer.
  virtual bool PostScores(i64 floorScore, i64 chapterScore, const CDB_chapter_def& chapter, u32 floor, u32 seed);
  /// Whether list or score requests are outstanding.
  virtual bool IsLoading();
  /// Asks the service with no request kind, so always false.
  virtual bool IsBusy();

 protected:
  CSocial() = default;
  CSocial(const CSocial&) = delete;
  CSocial& operator=(const CSocial&) = delete;
  /// The listeners leave their sources, then the node references go.
  ~CSocial() override;

 private:
  bool Init(const CDBNodePtr& parent);
  void OnPageRead(const Event_LeaderboardPageRead& event, CContext* context);
  void OnFriendsLoaded(const Event_FriendsListLoaded& event, CContext* context);
  void OnChallengesLoaded(const Event_ChallengeListLoaded& event, CContext* context);
  void OnChallengeNotification(const Event_ChallengeNotification& event, CContext* context);
  void OnScorePosted(const Event_LeaderboardScorePosted& event, CContext* context);
  bool SendChallenge(const CDBFriend& friendNode, const String& board, i64 score, u64 context, const char* source);

  CDBNodePtr m_pSocialNode;
  CDBNodePtr m_pLeaderboardsNode;
  CDBNodePtr m_pFriendsNode;
  CDBNodePtr m_pFriendsLeaderboardNode;
  CDBNodePtr m_pChallengesNode;
  TEventListener<Event_LeaderboardPageRead> m_PageReadListener;
  TEventListener<Event_FriendsListLoaded> m_FriendsListener;
  TEventListener<Event_ChallengeListLoaded> m_ChallengesListener;
  TEventListener<Event_ChallengeNotification> m_ChallengeNotificationListener;
  TEventListener<Event_LeaderboardScorePosted> m_ScorePostedListener;
  /// Set when a posted chapter score beat the local player's known score.
  bool m_bRefreshFriendsOnPost = false;
};

}  // namespace vost
