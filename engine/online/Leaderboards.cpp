/*
 * Keeps the state that back ends share and turns their answers into events. A score goes through
 * PostScore, which applies the limits and the board's queue and then calls the virtual
 * ReportScore; the back end answers later through OnScorePosted. Awards take the same route from
 * AwardAchievement over ReportAchievement to OnAchievementAwarded. Both answers update the stored
 * state first and fire their event last, so listeners see the new state. Boards must be registered
 * before scores are posted to them while the queue is in use.
 */
#include "online/Leaderboards.h"

#include "online/OnlineHost.h"

#include <new>

namespace vost {

VOST_DEFINE_RTTI(CLeaderboards, "CLeaderboards", IObject);

namespace {

constexpr u32 kReservedEntries = 256;

// Null without an online host; the events then fire with a null context.
CContext* HostContext() {
  IOnlineHost* host = IOnlineHost::Get();
  return host ? host->GetEngineContext() : nullptr;
}

}  // namespace

// Either allocation may fail and leave a null pointer, so the methods below test m_pAchievements
// and m_pUnconfirmed before each use.
CLeaderboards::CLeaderboards()
    : m_pAchievements(new (std::nothrow) CAchievementCollection),
      m_pUnconfirmed(new (std::nothrow) CAchievementCache),
      m_sUserName("Player"),
      m_sUserNameW(u"Player") {
  // Failing here only means the maps grow on first use instead.
  m_BoardsByName.Reserve(kReservedEntries);
  m_BoardsByNumber.Reserve(kReservedEntries);
  m_PlayerNames.Reserve(kReservedEntries);
}

CLeaderboards::~CLeaderboards() {
  // The two board maps hold the same pointers without owning them, so the records are freed
  // through this array alone.
  for (CLeaderboardInfo* board : m_aBoards) delete board;
  delete m_pUnconfirmed;
  delete m_pAchievements;
}

// --- Back-end defaults ----------------------------------------------------------

void CLeaderboards::SetLoggedIn(bool signedIn, const char* playerID) {
  // Signing out leaves the two re-post flags as they are.
  if (!signedIn) {
    m_sPlayerID.Clear();
    return;
  }
  m_sPlayerID = playerID;
  // Each sign-in raises both flags, even when the ID is the same as before.
  m_bRepostAchievements = true;
  m_bRepostScores = true;
}

void CLeaderboards::Update(float) {}

bool CLeaderboards::ShowLeaderboardUI(const char*) { return false; }

bool CLeaderboards::SignIn(const String&, const String&) { return false; }

bool CLeaderboards::UpdateLocalUser(CLeaderboardUser&) { return false; }

bool CLeaderboards::GetBestScore(const SLeaderboardDesc&, i32) { return false; }

// GetScoresByName and CLeaderboardReader end up here unless a back end overrides it; no page event
// follows.
bool CLeaderboards::GetScores(const SLeaderboardDesc&, i32, i32, i32, i32) { return false; }

bool CLeaderboards::LoadPhoto(const StringW&) { return false; }

bool CLeaderboards::LoadPhoto(const CLeaderboardUser&) { return false; }

TArray<CLeaderboardUser> CLeaderboards::GetFriendsInBoard(const SLeaderboardPage&, bool) {
  return TArray<CLeaderboardUser>();
}

bool CLeaderboards::IsBusy(i32) { return false; }

void CLeaderboards::EndRequest(i32) {}

void CLeaderboards::BeginRequest(i32) {}

void CLeaderboards::RaiseAchievementsRead(i32 error) {
  Event_AchievementsRead event;
  event.m_iError = error;
  m_AchievementsReadEvent.Fire(event);
}

CLeaderboardUser* CLeaderboards::GetFriend(u32) { return nullptr; }

void CLeaderboards::LoadFriends(const SLeaderboardDesc&) {}

void CLeaderboards::LoadFriendsInBoard(const SLeaderboardDesc&, i32, bool) {}

bool CLeaderboards::ChallengeWithScore(const StringW&, const String&, i64, u64, const StringW&) { return true; }

void CLeaderboards::ChallengePlayersWithScore(const TArray<String>&, const String&, const String&, i64, u64) {}

void CLeaderboards::ChallengePlayersWithAchievement(const TArray<String>&, const String&, const String&) {}

bool CLeaderboards::InviteFriends(const TArray<String>&, const String&, bool) { return false; }

// With this default nothing answers an award, so its name stays in the unconfirmed list and the
// entry stays unawarded.
void CLeaderboards::ReportAchievement(SAchievementInfo&) {}

// Makes PostScore answer false even for a score it has just queued; the score stays in the queue.
bool CLeaderboards::ReportScore(const SLeaderboardDesc&, const SLeaderboardScore&) { return false; }

// --- Boards and scores ------------------------------------------------------------

bool CLeaderboards::AddLeaderboard(const SLeaderboardDesc& desc, i32 format, i32 second) {
  if (GetLeaderboardInfo(desc.m_sName.GetCStr())) return false;
  CLeaderboardInfo* board = new (std::nothrow) CLeaderboardInfo(desc, format, second);
  if (!board) return false;
  // Until m_aBoards takes the record nothing owns it, so each failure from here to the append
  // undoes the earlier steps and deletes it.
  if (!m_BoardsByName.Insert(desc.m_sName, board)) {
    delete board;
    return false;
  }
  if (!m_aBoards.Append(board)) {
    m_BoardsByName.Remove(desc.m_sName, board);
    delete board;
    return false;
  }
  // A false here does not undo the registration. If "daily" has number 3 and "weekly" is added
  // with 3 as well, the answer is false, yet "weekly" is found by name.
  return m_BoardsByNumber.Insert(desc.m_iNumber, board);
}

// The pointer stays valid for the life of the service, as registered records are freed only in the
// destructor.
CLeaderboardInfo* CLeaderboards::GetLeaderboardInfo(const char* name) const {
  return m_BoardsByName.Find(String(name), nullptr);
}

bool CLeaderboards::GetScoresByName(const char* name, i32 timeScope, i32 filter, i32 pageStart, i32 pageSize) {
  const CLeaderboardInfo* board = GetLeaderboardInfo(name);
  return board && GetScores(board->GetDesc(), timeScope, filter, pageStart, pageSize);
}

void CLeaderboards::SetScoreLimits(i64 minimum, i64 maximum) {
  m_iMinScore = minimum;
  m_iMaxScore = maximum;
}

void CLeaderboards::SetRealScoreLimits(float minimum, float maximum) {
  m_fMinRealScore = minimum;
  m_fMaxRealScore = maximum;
}

// The score's flag picks which pair of limits applies; the other pair is ignored.
bool CLeaderboards::IsWithinLimits(const SLeaderboardScore& score) const {
  if (score.IsReal()) {
    if (m_fMinRealScore == 0.0f && m_fMaxRealScore == 0.0f) return true;
    return score.m_fRealValue >= m_fMinRealScore && score.m_fRealValue <= m_fMaxRealScore;
  }
  // Only two zeros switch the check off. Limits of 0 and 1000 are in force: -1 is refused, 0 and
  // 1000 pass. A minimum above the maximum refuses every integer score.
  if (m_iMinScore == 0 && m_iMaxScore == 0) return true;
  return score.m_iValue >= m_iMinScore && score.m_iValue <= m_iMaxScore;
}

bool CLeaderboards::PostScore(const SLeaderboardDesc& board, const SLeaderboardScore& score) {
  // Comes first so that a score out of range leaves the queue untouched.
  if (!IsWithinLimits(score)) return false;
  if (UsesScoreQueue()) {
    CLeaderboardInfo* info = GetLeaderboardInfo(board.m_sName.GetCStr());
    if (!info) return false;
    if (info->GetFormat() != CLeaderboardInfo::kFormatUnqueued) {
      // Must run before the removal, so that a refused score drops nothing. With 100 queued, 120
      // replaces it and is reported; a 110 posted while 120 is still queued is refused and never
      // reaches ReportScore.
      if (!info->ScoreBeatsQueue(score)) return false;
      info->RemoveWorseScores(score);
      // A score that cannot be queued is still reported; only its re-post
      // after a failed report is lost.
      info->AppendScore(score);
    }
  }
  // Called after queueing, so a back end that answers from inside ReportScore finds the queue up
  // to date. A false from it does not take the score out again.
  return ReportScore(board, score);
}

void CLeaderboards::OnScorePosted(const SLeaderboardDesc& board, i64 value, i32 error, u32 rank) {
  CLeaderboardInfo* info = GetLeaderboardInfo(board.m_sName.GetCStr());
  // For these boards the rank is not stored either, and a failure is not announced.
  if (info && info->GetFormat() == CLeaderboardInfo::kFormatUnqueued) return;
  // After any other error the score stays queued.
  if (info && (error == 0 || error == kErrorAlreadyPosted) && UsesScoreQueue()) {
    SLeaderboardScore confirmed;
    confirmed.m_iValue = value;
    info->RemoveScore(confirmed);
  }
  // Stored whatever the error is; kNoRank keeps the rank of an earlier report.
  if (info && rank != CLeaderboardInfo::kNoRank) info->SetLastRank(rank);

  // Reached for an unregistered board too, whose report is announced without any state being kept.
  Event_LeaderboardScorePosted event;
  event.m_iError = error;
  event.m_Desc = board;
  event.m_uiRank = rank;
  m_ScorePostedEvent.Fire(event, HostContext());
}

// --- Players ----------------------------------------------------------------------

void CLeaderboards::SetPlayerName(const char* playerID, const char* displayNameUtf8) {
  if (!playerID || !displayNameUtf8) return;
  const String id(playerID);
  StringW name;
  // The first name stored for an ID wins, and later calls change nothing. Here the name only
  // receives the lookup's result.
  if (m_PlayerNames.Find(id, name)) return;
  name.AssignWideFromUtf8(displayNameUtf8);
  m_PlayerNames.Insert(id, name);
}

bool CLeaderboards::GetWideString(const String& playerID, StringW& displayName) {
  // SetPlayerName does not call Lock itself, so a back end that fills the table from another
  // thread has to hold its own lock around that call.
  Lock();
  const bool found = m_PlayerNames.Find(playerID, displayName);
  Unlock();
  return found;
}

// --- Achievements -----------------------------------------------------------------

bool CLeaderboards::AddAchievementDef(const char* name, const SAchievementDef& def) {
  return m_pAchievements && m_pAchievements->Add(name, def);
}

bool CLeaderboards::SetAchievementDescription(const char* name, const SAchievementDef& def) {
  return m_pAchievements && m_pAchievements->SetDescription(name, def);
}

// Changes the collection alone: the unconfirmed list is not touched and no event is raised.
bool CLeaderboards::SetAchievementState(const char* name, bool earned) {
  return m_pAchievements && m_pAchievements->SetAwarded(name, earned);
}

bool CLeaderboards::AwardAchievement(const char* name) {
  SAchievementInfo* entry = m_pAchievements ? m_pAchievements->Find(name) : nullptr;
  if (!entry || entry->m_bAwarded) return false;
  // Listed before the report, so that an answer given from inside ReportAchievement finds the name
  // to remove. m_bAwarded stays false until then, so a second call before the answer reports
  // again.
  if (m_pUnconfirmed) m_pUnconfirmed->Add(name);
  ReportAchievement(*entry);
  return true;
}

void CLeaderboards::OnAchievementAwarded(i32 error, const char* name) {
  // On failure the name stays in the unconfirmed list and the entry can still be awarded; the
  // event carries the error.
  if (error == 0) {
    if (m_pUnconfirmed) m_pUnconfirmed->Remove(name);
    if (m_pAchievements) m_pAchievements->SetAwarded(name, true);
  }
  Event_AchievementAwarded event;
  event.m_iError = error;
  event.m_sName = name;
  m_AchievementAwardedEvent.Fire(event, HostContext());
}

}  // namespace vost
