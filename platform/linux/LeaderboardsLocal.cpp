/*
 * Turns the service's calls into requests on the owned local network, mostly by forwarding
 * arguments after converting player IDs and messages between wide and UTF-8 text. Results do not
 * come back through return values: Update delivers the network's completions, and the report
 * callbacks raise their events on the owner. The network and this class share one state record,
 * whose login and load flags Update consumes. Reports, and the refresh of the local user, need the
 * network to be both available and authenticated.
 */
#include "platform/linux/LeaderboardsLocal.h"

#include <algorithm>
#include <cmath>

namespace vost {

VOST_DEFINE_RTTI(CLeaderboardsLocal, "CLeaderboardsLocal", CLeaderboards);

namespace {

/// 2^31: no reported value reaches it.
constexpr float kReportLimit = 2147483648.0f;

String Utf8(const StringW& wide) {
  String text;
  text.AssignUtf8FromWide(wide);
  return text;
}

}  // namespace

// The network is handed m_pOwner, so that member must stay declared before m_Network in the class;
// members initialise in declaration order, and swapping them would pass on an unset pointer.
CLeaderboardsLocal::CLeaderboardsLocal(const CGameNetworkFixture& fixture, CLeaderboards* owner)
    : m_pOwner(owner ? owner : this), m_Network(fixture, m_pOwner) {
  // A fixture was read: the network is there.
  m_Network.GetState().m_bAvailable = true;
}

CLeaderboardsLocal::~CLeaderboardsLocal() { m_Network.Close(); }

void CLeaderboardsLocal::Init(const SLeaderboardsInit& init) {
  CLeaderboards::Init(init);
  m_Network.InitGameCenter();
}

void CLeaderboardsLocal::Update(float step) {
  // Runs before the flags are read, so a sign-in change or pending load raised by a completion is
  // handled in this same step.
  m_Network.DeliverCompletions();
  SLocalNetworkState& state = m_Network.GetState();
  if (state.m_bLoginChanged) {
    // A sign-out leaves no ID: the service keeps its last player.
    if (!state.m_sPlayerID.IsEmpty()) {
      SetLoggedIn(state.m_bAuthenticated && state.m_bAvailable,
                  state.m_bAuthenticated ? state.m_sPlayerID.GetCStr() : nullptr);
    }
    state.m_bLoginChanged = false;
  }
  if (state.m_bLoadAchievementsPending && !m_bAchievementsLoaded) {
    if (state.m_bAvailable) m_bAchievementsLoaded = m_Network.LoadAchievements();
    // Cleared whether or not a load started, so another attempt needs the flag raised again.
    state.m_bLoadAchievementsPending = false;
  }
  if (state.m_bLoadLeaderboardsPending && !m_bLeaderboardsLoaded) {
    if (state.m_bAvailable) m_bLeaderboardsLoaded = m_Network.LoadLeaderboards();
    state.m_bLoadLeaderboardsPending = false;
  }
  // Only the achievements hold back the base's update; a board list that has not loaded does not.
  if (!m_bAchievementsLoaded) return;
  CLeaderboards::Update(step);
}

bool CLeaderboardsLocal::ShowLeaderboardUI(const char* boardName) { return m_Network.ShowLeaderboardUI(boardName); }

bool CLeaderboardsLocal::IsLoggedIn() {
  const SLocalNetworkState& state = m_Network.GetState();
  return state.m_bAvailable && state.m_bAuthenticated;
}

bool CLeaderboardsLocal::UpdateLocalUser(CLeaderboardUser& user) {
  if (!IsOnline()) return false;
  static const SNetworkPlayer kNobody;
  const SNetworkPlayer* local = m_Network.GetLocalPlayer();
  const SNetworkPlayer& player = local ? *local : kNobody;
  user.SetFlag(CLeaderboardUser::kFlagValid, local != nullptr);
  user.SetFlag(CLeaderboardUser::kFlagSignedIn, local != nullptr);
  user.SetDisplayName(CLocalGameNetwork::ToWide(player.m_sDisplayName));
  user.SetAlias(CLocalGameNetwork::ToWide(player.m_sAlias));
  user.SetFlag(CLeaderboardUser::kFlagUnderAge, player.m_bUnderage);
  user.SetFlag(CLeaderboardUser::kFlagDetailsRead, true);
  user.SetID(CLocalGameNetwork::ToWide(player.m_sID));
  const CLeaderboardUser copy = m_Network.getLocalUser();
  // Without a score on the network's user, the score already held by `user` stays as it was.
  if (copy.HasFlag(CLeaderboardUser::kFlagScoreSet))
    user.SetScore(copy.m_score.score, copy.m_score.rank, copy.m_score.userData);
  return true;
}

// The alias is kept in a member so that the returned reference outlives the call; the next call
// overwrites it.
const String& CLeaderboardsLocal::GetUserName() {
  const SNetworkPlayer* local = m_Network.GetLocalPlayer();
  m_sAlias = local ? local->m_sAlias : String();
  return m_sAlias;
}

StringW CLeaderboardsLocal::GetPlayerID() {
  const SNetworkPlayer* local = m_Network.GetLocalPlayer();
  return local ? CLocalGameNetwork::ToWide(local->m_sID) : StringW();
}

bool CLeaderboardsLocal::GetBestScore(const SLeaderboardDesc& board, i32 timeScope) {
  if (board.m_sName.IsEmpty()) return false;
  m_Network.GetBestScore(board.m_sName, timeScope);
  // True means the request was passed on, not that a score was found.
  return true;
}

bool CLeaderboardsLocal::GetScores(const SLeaderboardDesc& board, i32 timeScope, i32 filter, i32 pageStart,
                                   i32 pageSize) {
  return m_Network.GetScores(board.m_sName, board.m_iNumber, timeScope, filter, pageStart, pageSize);
}

bool CLeaderboardsLocal::LoadPhoto(const StringW& playerID) {
  if (playerID.IsEmpty()) return false;
  m_Network.loadPhotoForPlayerID(Utf8(playerID));
  return true;
}

TArray<CLeaderboardUser> CLeaderboardsLocal::GetFriendsInBoard(const SLeaderboardPage& page, bool withScore) {
  TArray<CLeaderboardUser> chosen;
  const u32 count = GetNumFriends();
  for (u32 i = 0; i < count; ++i) {
    const CLeaderboardUser* user = GetFriend(i);
    if (!user) continue;
    const SLeaderboardScore* score = nullptr;
    for (const SLeaderboardScore& entry : page.m_aScores) {
      if (entry.m_sPlayer == user->m_strID) {
        score = &entry;
        break;
      }
    }
    // Keeps friends whose presence on the page matches `withScore`. With friends A, B and C and a
    // page listing only B, true yields B with its score from the page, false yields A and C.
    if ((score != nullptr) != withScore) continue;
    // The score goes into the copy, so the network's own friend record is unchanged.
    CLeaderboardUser* copy = chosen.Append(*user);
    if (copy && score) copy->SetScore(score->m_iValue, score->m_uiRank, score->m_uiContext);
  }
  return chosen;
}

bool CLeaderboardsLocal::IsBusy(i32 kindMask) { return (kindMask & kBusyListRequests) != 0 && m_iRequestCount >= 1; }

void CLeaderboardsLocal::EndRequest(i32 kind) {
  // The floor matters: at -1, the next BeginRequest would bring the count to 0 and IsBusy would
  // miss an outstanding request.
  if (kind == kRequestList && m_iRequestCount > 0) --m_iRequestCount;
}

void CLeaderboardsLocal::BeginRequest(i32 kind) {
  if (kind == kRequestList) ++m_iRequestCount;
}

void CLeaderboardsLocal::RaiseAchievementsRead(i32 error) {
  // Set before the base raises its event, so handlers already see the achievements as loaded. An
  // error leaves an earlier success standing.
  if (error == 0) m_bAchievementsLoaded = true;
  CLeaderboards::RaiseAchievementsRead(error);
}

void CLeaderboardsLocal::LoadFriendsInBoard(const SLeaderboardDesc& board, i32 timeScope, bool filter) {
  m_Network.loadFriendsInLeaderboard(board.m_sName, board.m_iNumber, timeScope, filter);
}

bool CLeaderboardsLocal::ChallengeWithScore(const StringW& playerID, const String& boardName, i64 score, u64 context,
                                            const StringW& message) {
  if (playerID.IsEmpty() || boardName.IsEmpty()) return false;
  TArray<String> players;
  players.Append(Utf8(playerID));
  m_Network.challengePlayers(players, Utf8(message), boardName, score, context);
  return true;
}

void CLeaderboardsLocal::ChallengePlayersWithScore(const TArray<String>& playerIDs, const String& message,
                                                   const String& boardName, i64 score, u64 context) {
  m_Network.challengePlayers(playerIDs, message, boardName, score, context);
}

void CLeaderboardsLocal::ChallengePlayersWithAchievement(const TArray<String>& playerIDs, const String& message,
                                                         const String& achievementID) {
  m_Network.challengePlayers(playerIDs, message, achievementID);
}

bool CLeaderboardsLocal::InviteFriends(const TArray<String>& playerIDs, const String& message, bool asEmail) {
  // IDs beyond the limit are dropped without notice, so the result speaks only for those passed
  // on.
  const u32 count = std::min(playerIDs.GetCount(), CLocalGameNetwork::kMaxRecipients);
  TArray<String> recipients;
  for (u32 i = 0; i < count; ++i) recipients.Append(playerIDs[i]);
  return m_Network.inviteFriends(recipients, message, asEmail);
}

bool CLeaderboardsLocal::CanReport() {
  const SLocalNetworkState& state = m_Network.GetState();
  return state.m_bAvailable && state.m_bAuthenticated;
}

void CLeaderboardsLocal::ReportAchievement(SAchievementInfo& entry) {
  if (!CanReport()) return;
  // The completion runs in a later Update, so it captures a copy of the name rather than a
  // reference to `entry`. The owner must still exist then.
  m_Network.reportAchievement(entry.m_sPlatformID, [owner = m_pOwner, name = entry.m_sName](std::optional<i32> error) {
    owner->OnAchievementAwarded(CLocalGameNetwork::ConvertGKError(error), name.GetCStr());
  });
}

bool CLeaderboardsLocal::ReportScore(const SLeaderboardDesc& board, const SLeaderboardScore& score) {
  if (!CanReport()) return false;
  i64 value = score.m_iValue;
  if (score.IsReal()) {
    const float product = score.m_fRealValue * 100.0f;
    // Outside int's range the conversion would be undefined.
    if (std::isnan(product) || std::fabs(product) >= kReportLimit) return false;
    // For example, 1.239 becomes 123.9 and is reported as 123, and -1.239 as -123. A score that is
    // not real skips this and keeps its full 64-bit value.
    value = static_cast<i32>(product);
  }
  // A copy for the completion, since `board` may be gone by then. It carries just the number, the
  // name and a fixed text, and the event gets the converted value that was sent, without a rank.
  SLeaderboardDesc desc;
  desc.m_iNumber = board.m_iNumber;
  desc.m_sName = board.m_sName;
  desc.m_sText = "null";
  return m_Network.reportScore(
      board.m_sName, value, score.m_uiContext, [owner = m_pOwner, desc, value](std::optional<i32> error) {
        owner->OnScorePosted(desc, value, CLocalGameNetwork::ConvertGKError(error), CLeaderboardInfo::kNoRank);
      });
}

}  // namespace vost
