/*
 * Builds typed database nodes for leaderboard rows, challenges and friends out of the game
 * network's records, and packs and unpacks the score context they carry. The constructors bind
 * named parameters to plain fields, so the fill functions below only assign members. Nodes are
 * made through their parent by kind name, which relies on RegisterLeaderboardNodes having handed
 * over the class records. When no node could be made, the null pointer is passed straight back to
 * the caller.
 */
#include "analytics/SocialNodes.h"

#include "database/DBManager.h"
#include "online/LeaderboardRecords.h"

#include <new>

namespace vost {

namespace {

/// A new child of `Node`'s kind under `parent`, or null when the database
/// made none of that kind (the kind unknown, or no parent).
template <typename Node>
TSmartPtr<Node> AddNodeOfKind(const CDBNodePtr& parent, const char* childName) {
  if (!parent) return TSmartPtr<Node>();
  const CDBNodePtr child = parent.AddIndexedChild(Node::ms_ClassRecord.m_pszKindName, String(childName));
  // The database chose the class from the kind name, so this cast checks that the child really is
  // a Node before its fields are touched.
  return TSmartPtr<Node>(KindCast<Node>(child.GetNode()));
}

}  // namespace

// The tags are stored in reading order: "bLBS" is the bytes 62 4C 42 53.
VOST_DEFINE_RTTI(CDBLeaderboardScore, "CDBLeaderboardScore", CDBNode);
VOST_DEFINE_CLASS_RECORD(CDBLeaderboardScore, "bLBS", "lb_score");
VOST_DEFINE_RTTI(CDBChallenge, "CDBChallenge", CDBNode);
VOST_DEFINE_CLASS_RECORD(CDBChallenge, "bLBC", "lb_challenge");
VOST_DEFINE_RTTI(CDBFriend, "CDBFriend", CDBNode);
VOST_DEFINE_CLASS_RECORD(CDBFriend, "bLBF", "lb_friend");

CDBLeaderboardScore::CDBLeaderboardScore() {
  SetStringW("displayname", u"", &m_sDisplayName);
  SetStringW("playerid", u"", &m_sPlayerId);
  SetUI32("rank", 0, &m_uRank);
  SetI64("score", 0, &m_iScore);
  SetBool("local_player", false, &m_bLocalPlayer);
  SetUI64("userdata", 0, &m_uUserData);
}

// A failed allocation gives a null pointer rather than an exception.
TSmartPtr<CDBNode> CDBLeaderboardScore::Allocate() const {
  return TSmartPtr<CDBNode>(new (std::nothrow) CDBLeaderboardScore());
}

TSmartPtr<CDBLeaderboardScore> CDBLeaderboardScore::AddTo(const CDBNodePtr& parent) {
  return AddNodeOfKind<CDBLeaderboardScore>(parent, "score0");
}

CDBChallenge::CDBChallenge() {
  SetStringW("displayname", u"", &m_sDisplayName);
  SetStringW("issued_by", u"", &m_sIssuedBy);
  SetI32("type", 0, &m_iType);
  SetI32("state", 0, &m_iState);
  SetI64("id", 0, &m_iId);
  SetStringW("date_issued", u"", &m_sDateIssued);
  SetI64("score", 0, &m_iScore);
  SetUI64("stage_context", 0, &m_uStageContext);
}

TSmartPtr<CDBNode> CDBChallenge::Allocate() const { return TSmartPtr<CDBNode>(new (std::nothrow) CDBChallenge()); }

TSmartPtr<CDBChallenge> CDBChallenge::AddTo(const CDBNodePtr& parent) {
  return AddNodeOfKind<CDBChallenge>(parent, "ch0");
}

CDBFriend::CDBFriend() {
  SetStringW("displayname", u"", &m_sDisplayName);
  SetStringW("playerid", u"", &m_sPlayerId);
  // -1 rather than 0, because 0 is a valid score: GetScoreContextInfo takes a negative value as no
  // score.
  SetI64("bestScore", -1, &m_iBestScore);
  SetUI32("rank", 0, &m_uRank);
  // "userData" here, "userdata" on a score row: the pages read both names.
  SetUI64("userData", 0, &m_uUserData);
}

TSmartPtr<CDBNode> CDBFriend::Allocate() const { return TSmartPtr<CDBNode>(new (std::nothrow) CDBFriend()); }

TSmartPtr<CDBFriend> CDBFriend::AddTo(const CDBNodePtr& parent) { return AddNodeOfKind<CDBFriend>(parent, "fr0"); }

void RegisterLeaderboardNodes(CDBManager& database) {
  database.RegisterClass(&CDBLeaderboardScore::ms_ClassRecord);
  database.RegisterClass(&CDBChallenge::ms_ClassRecord);
  database.RegisterClass(&CDBFriend::ms_ClassRecord);
}

TSmartPtr<CDBLeaderboardScore> AddLeaderboardScoreNode(const CDBNodePtr& parent, const SLeaderboardScore& entry) {
  TSmartPtr<CDBLeaderboardScore> row = CDBLeaderboardScore::AddTo(parent);
  if (!row) return row;
  // The rows come from game-network IDs: widened byte by byte, as the
  // friend rows' names are shown instead.
  const StringW player(entry.m_sPlayer.GetCStr(), entry.m_sPlayer.GetLength());
  row->m_sDisplayName = player;
  row->m_sPlayerId = player;
  row->m_uRank = entry.m_uiRank;
  row->m_iScore = entry.m_iValue;
  // Only this bit of the flags is kept; the others are dropped.
  row->m_bLocalPlayer = (entry.m_uiFlags & SLeaderboardScore::kFlagLocalPlayer) != 0;
  row->m_uUserData = entry.m_uiContext;
  return row;
}

TSmartPtr<CDBChallenge> AddChallengeNode(const CDBNodePtr& parent, const VOSTChallenge& challenge) {
  TSmartPtr<CDBChallenge> node = CDBChallenge::AddTo(parent);
  if (!node) return node;
  node->m_iType = challenge.m_iType;
  node->m_iState = challenge.m_iState;
  node->m_sDisplayName = challenge.m_sIssuerDisplayName;
  node->m_sDateIssued = challenge.m_sIssueDate;
  node->m_sIssuedBy = challenge.m_sIssuerID;
  node->m_iScore = challenge.m_iValue;
  node->m_uStageContext = challenge.m_uiContext;
  return node;
}

TSmartPtr<CDBFriend> AddFriendNode(const CDBNodePtr& parent, const CLeaderboardUser& user) {
  TSmartPtr<CDBFriend> node = CDBFriend::AddTo(parent);
  if (!node) return node;
  node->m_sDisplayName = user.m_wstrDisplayName;
  node->m_sPlayerId = user.m_wstrID;
  // Without the flag the constructor's -1, 0 and 0 stay, and GetScoreContextInfo then returns
  // false for this friend.
  if (user.HasFlag(CLeaderboardUser::kFlagScoreSet))
    user.GetScore(node->m_iBestScore, node->m_uRank, node->m_uUserData);
  return node;
}

bool GetScoreContextInfo(const CDBFriend& friendNode, i64& score, u32& rank, String& chapterName) {
  // Written before the test, so the rank is set even on false; `score` and `chapterName` then keep
  // the caller's values.
  rank = friendNode.m_uRank;
  if (friendNode.m_iBestScore < 0) return false;
  score = friendNode.m_iBestScore;
  chapterName = MakeChapterName(friendNode.m_uUserData);
  return true;
}

// With high 1, floor 255 and "chapter_3" the result is 0x1FF030000. Pass the chapter's board, not
// a floor's: "chapter_1_5" would pack 5 as the chapter.
u64 MakeScoreContext(u32 high, u32 floor, const String& boardName) {
  i32 numberStart = 0;
  // Backwards, so the last "_" wins; an empty name skips the loop and leaves an empty number text.
  for (i32 i = boardName.GetLength() - 1; i >= 0; --i) {
    if (boardName[i] == '_') {
      numberStart = i + 1;
      break;
    }
  }
  const String number = boardName.Mid(numberStart, boardName.GetLength() - numberStart);
  // The mask keeps the chapter inside its 8 bits: 259 becomes 3, and -1 becomes 255.
  const u64 chapter = static_cast<u32>(number.ToInt()) & 0xFFu;
  // `high` is widened before the shift, as a 32-bit value can't be shifted by 32. Unmasked, a
  // floor of 256 would spill into bit 32, the lowest bit of `high`.
  return static_cast<u64>(high) << 32 | static_cast<u64>(floor & 0xFFu) << 24 | chapter << 16;
}

// Undoes the chapter part of MakeScoreContext: 0x1FF030000 shifted and masked leaves 3, so
// "chapter_3".
String MakeChapterName(u64 context) {
  String name("chapter_");
  name.AppendInt(static_cast<i64>(context >> 16 & 0xFFu), false);
  return name;
}

// 0xFF030000 gives 255.
u32 GetScoreContextFloor(u32 lowBits) { return lowBits >> 24 & 0xFFu; }

}  // namespace vost
