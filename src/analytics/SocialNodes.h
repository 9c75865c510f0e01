#pragma once

// The social data nodes: what the game network tells about scores, friends
// and challenges, kept in the database so that the pages show it like any
// other data. A leaderboard row (CDBLeaderboardScore, "lb_score"), a friend
// (CDBFriend, "lb_friend") and a challenge (CDBChallenge, "lb_challenge": a
// score to beat on one floor of one chapter, which the profile holds weakly
// while it is played, Profile::SetActiveChallenge, and the stage start
// reads, StartChallengeGame). The social manager (social/Social.h) keeps
// them in its tree under "/game.social", whose names are here so that the
// readers below it find the local player's rank without the manager.
//
// The packed score context travels with every score the game posts or
// challenges with: bits 0 to 15 zero, 16 to 23 the chapter number, 24 to 31
// the floor (255 for none), 32 to 63 the level seed (1 for a challenge sent
// from the friend list). A chapter's board is named after its definition
// ("chapter_1"), a floor's board by the chapter's name, "_" and the floor.
//
// Database nodes: same ownership and thread rules as CDBNode (main thread).

#include "database/DBNode.h"
#include "database/DBNodePtr.h"
#include "foundation/ClassRecord.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

class CDBManager;
class CLeaderboardUser;
struct SLeaderboardScore;
struct VOSTChallenge;

/// The social manager's tree: "social" under "/game", holding the board
/// nodes under "lb", each with the signed-in player's "local_rank" and
/// "local_score".
inline constexpr const char* kSocialNodeName = "social";
inline constexpr const char* kSocialBoardsName = "lb";
inline constexpr const char* kSocialFriendsName = "friends";
inline constexpr const char* kSocialFriendsBoardName = "friends_lb";
inline constexpr const char* kSocialChallengesName = "challenges";
inline constexpr const char* kLocalRankParam = "local_rank";
inline constexpr const char* kLocalScoreParam = "local_score";

/// One row of a board page.
class CDBLeaderboardScore : public CDBNode {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// "displayname", "playerid", "rank", "score", "local_player",
  /// "userdata", in this order, bound to the fields.
  CDBLeaderboardScore();
  TSmartPtr<CDBNode> Allocate() const override;
  /// A new row under `parent` named "score0" (later ones a unique name made
  /// from it); null when none of this kind could be added.
  static TSmartPtr<CDBLeaderboardScore> AddTo(const CDBNodePtr& parent);

  StringW m_sDisplayName;
  u32 m_uRank = 0;
  i64 m_iScore = 0;
  StringW m_sPlayerId;
  /// The signed-in player's row.
  bool m_bLocalPlayer = false;
  /// The packed score context of the score.
  u64 m_uUserData = 0;
};

class CDBChallenge : public CDBNode {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// "displayname", "issued_by", "type", "state", "id", "date_issued",
  /// "score", "stage_context", in this order, bound to the fields.
  CDBChallenge();
  TSmartPtr<CDBNode> Allocate() const override;
  /// A new challenge under `parent` named "ch0" (later ones a unique name);
  /// null when none of this kind could be added.
  static TSmartPtr<CDBChallenge> AddTo(const CDBNodePtr& parent);

  /// The issuer's display name.
  StringW m_sDisplayName;
  /// 1 a score challenge, 2 an achievement challenge.
  i32 m_iType = 0;
  /// As the game network reports it.
  i32 m_iState = 0;
  i64 m_iId = 0;
  /// The score to beat.
  i64 m_iScore = 0;
  /// The packed score context of the challenged score.
  u64 m_uStageContext = 0;
  /// The issuer's player ID.
  StringW m_sIssuedBy;
  StringW m_sDateIssued;
};

class CDBFriend : public CDBNode {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// "displayname", "playerid", "bestScore" (-1), "rank", "userData", in
  /// this order, bound to the fields.
  CDBFriend();
  TSmartPtr<CDBNode> Allocate() const override;
  /// A new friend under `parent` named "fr0" (later ones a unique name);
  /// null when none of this kind could be added.
  static TSmartPtr<CDBFriend> AddTo(const CDBNodePtr& parent);

  StringW m_sDisplayName;
  StringW m_sPlayerId;
  /// -1 while no score is known.
  i64 m_iBestScore = -1;
  /// The packed score context of the best score.
  u64 m_uUserData = 0;
  u32 m_uRank = 0;
};

/// Hands the records of "lb_score", "lb_challenge" and "lb_friend" to
/// `database`'s registry, in this order.
void RegisterLeaderboardNodes(CDBManager& database);

/// A row under `parent` filled from a page's `entry`: its player text (a
/// player ID) as both "displayname" and "playerid", each byte widened as a
/// signed value; null when no row could be added.
TSmartPtr<CDBLeaderboardScore> AddLeaderboardScoreNode(const CDBNodePtr& parent, const SLeaderboardScore& entry);
/// A challenge under `parent` filled from `challenge`; "id" stays 0.
TSmartPtr<CDBChallenge> AddChallengeNode(const CDBNodePtr& parent, const VOSTChallenge& challenge);
/// A friend under `parent`; its score, rank and context only when the user's
/// record has a score.
TSmartPtr<CDBFriend> AddFriendNode(const CDBNodePtr& parent, const CLeaderboardUser& user);

/// The friend's rank, always; with a known best score (0 or more) also the
/// score and the chapter board it was made on, and true.
bool GetScoreContextInfo(const CDBFriend& friendNode, i64& score, u32& rank, String& chapterName);
/// The packed context of a score made with `high` (the level seed) on
/// `floor` of the chapter that `boardName` names: the number after its last
/// "_" (the whole name without one), read as TString::ToInt reads, of which
/// the low 8 bits count.
u64 MakeScoreContext(u32 high, u32 floor, const String& boardName);
/// "chapter_" and the chapter number of `context`.
String MakeChapterName(u64 context);
/// The floor number held by the low 32 bits of a context.
u32 GetScoreContextFloor(u32 lowBits);

}  // namespace vost
