// The local game network's score queries: the board list, a board's best
// score, a page of a board, and the friends' scores on one board.

#include "online/LeaderboardReader.h"
#include "online/Leaderboards.h"
#include "platform/linux/LocalGameNetwork.h"

#include <algorithm>

namespace vost {

namespace {

/// The format the game registers its boards with: the value shown as it is.
/// A page of a board the game did not register shows its values so.
constexpr i32 kIntegerFormat = 4;
/// Every entry of a page carries this flag; the signed-in player's also
/// kLocalEntry.
constexpr u32 kPageEntry = 0x20;
// Combined with kPageEntry by bitwise or, so the signed-in player's row carries 0x21 and any other
// row 0x20.
constexpr u32 kLocalEntry = 0x01;

// Takes the network's own scope constants, so callers convert with getGKTimeScopeFromVostScope
// first. The week covers ages 0 to 6: a score aged 7 days counts only for all time. Any unknown
// scope falls to the narrowest choice, today.
bool IsInScope(u32 ageDays, i32 scope) {
  switch (scope) {
    case CLocalGameNetwork::kScopeAllTime:
      return true;
    case CLocalGameNetwork::kScopeWeek:
      return ageDays < 7;
    default:
      return ageDays == 0;
  }
}

/// Formats 0 and 1 show a value as a decimal with two places.
bool IsDecimalFormat(i32 format) { return format == 0 || format == 1; }

/// Adds one score to the page, in the board's format.
void AddToPage(SLeaderboardPage& page, const SNetworkScore& score, u32 rank, u32 flags, i32 format) {
  // The format goes to the page unchanged apart from its sign, so the reader of an entry can tell
  // how its value is to be shown.
  const auto uformat = static_cast<u32>(format);
  const char* player = score.m_sPlayerID.GetCStr();
  if (IsDecimalFormat(format)) {
    // Scores are stored as whole numbers, so the decimal formats count in hundredths: a stored
    // 1234 is shown as 12.34.
    page.AddRealScore(static_cast<float>(score.m_iValue) * 0.01f, rank, player, "", flags, uformat, score.m_uiContext);
  } else {
    page.AddScore(score.m_iValue, rank, player, "", flags, uformat, score.m_uiContext);
  }
}

// Fills the page's separate record of the signed-in player, which exists whether or not one of his
// rows is on the page. The value must be converted just as in AddToPage, or the same score would
// read differently in the two places.
void SetLocalEntry(SLeaderboardPage& page, const SNetworkScore& score, u32 rank, i32 format) {
  const auto uformat = static_cast<u32>(format);
  const char* player = score.m_sPlayerID.GetCStr();
  const u32 flags = kPageEntry | kLocalEntry;
  if (IsDecimalFormat(format)) {
    page.SetLocalRealScore(static_cast<float>(score.m_iValue) * 0.01f, rank, player, "", flags, uformat,
                           score.m_uiContext);
  } else {
    page.SetLocalScore(score.m_iValue, rank, player, "", flags, uformat, score.m_uiContext);
  }
}

}  // namespace

// Any number but 0 and 1 means today. Events and pages report the scope number the caller gave;
// only the ranking uses the converted one.
i32 CLocalGameNetwork::getGKTimeScopeFromVostScope(i32 scope) {
  switch (scope) {
    case 0:
      return kScopeAllTime;
    case 1:
      return kScopeWeek;
    default:
      return kScopeToday;
  }
}

// The rows point into m_aScores, so they hold only until that list changes; callers use them up at
// once and store none. Ranks start at 1 and count only the scores let through by board, scope and
// `includes`, so a friends' ranking has its own numbers.
std::vector<CLocalGameNetwork::SScoreRow> CLocalGameNetwork::RankScores(
    const String& board, i32 scope, const std::function<bool(const String&)>& includes, bool bestOnly) const {
  std::vector<const SNetworkScore*> picked;
  for (const SNetworkScore& score : m_aScores) {
    if (score.m_sBoard == board && IsInScope(score.m_uiAgeDays, scope) && includes(score.m_sPlayerID)) {
      picked.push_back(&score);
    }
  }
  // Highest value first. The stable sort keeps equal values in their stored order, and they do not
  // share a rank: 50, 50, 40 are ranked 1, 2, 3.
  std::stable_sort(picked.begin(), picked.end(),
                   [](const SNetworkScore* a, const SNetworkScore* b) { return a->m_iValue > b->m_iValue; });
  std::vector<SScoreRow> rows;
  std::unordered_set<std::string> seen;
  for (const SNetworkScore* score : picked) {
    // In this order a player's first score is his best, so later ones can be dropped. A dropped
    // score uses up no rank: A 90, A 80, B 70 gives A rank 1 and B rank 2.
    if (bestOnly && !seen.insert(score->m_sPlayerID.GetCStr()).second) continue;
    rows.push_back(SScoreRow{score, static_cast<u32>(rows.size() + 1)});
  }
  return rows;
}

bool CLocalGameNetwork::LoadLeaderboards() {
  if (!m_State.m_bAvailable || !m_State.m_bAuthenticated) return false;
  // The list would only be read and dropped: counting the request is all.
  ++m_uiLeaderboardListRequests;
  return true;
}

// The result comes through Event_BestScoreLoaded, which is raised on an error too. The error is
// settled when the request is made, while the scores are ranked when the queued call runs.
bool CLocalGameNetwork::GetBestScore(const String& board, i32 scope) {
  CountRequest(ENetworkOperation::kBest);
  const std::optional<i32> error = Failure(ENetworkOperation::kBest);
  Queue([this, board, scope, error] {
    Event_BestScoreLoaded event;
    event.m_iError = ConvertGKError(error);
    event.m_sLeaderboard = board;
    event.m_iTimeScope = scope;
    if (!error) {
      const auto everyone = [](const String&) { return true; };
      const std::vector<SScoreRow> rows = RankScores(board, getGKTimeScopeFromVostScope(scope), everyone, false);
      // With no score in scope the event keeps its default player and value.
      if (!rows.empty()) {
        event.m_sPlayerID.AssignWideFromUtf8(rows.front().m_pScore->m_sPlayerID.GetCStr());
        event.m_iValue = rows.front().m_pScore->m_iValue;
      }
      // The rows are best first, so the signed-in player's first is his best.
      const String& signedIn = m_State.m_sPlayerID;
      for (const SScoreRow& row : rows) {
        // An empty ID means nobody is signed in, so it must match no row; the local value then
        // stays at its default.
        if (signedIn.IsEmpty() || !(row.m_pScore->m_sPlayerID == signedIn)) continue;
        event.m_iLocalValue = row.m_pScore->m_iValue;
        break;
      }
    }
    pLeaderboards->RaiseBestScoreLoaded(event);
  });
  return true;
}

// Each BeginRequest here needs exactly one EndRequest. It comes from the error branch of the
// queued call, from DeliverPage, or from the end of this method when nothing was queued. A new
// early return must keep that balance.
bool CLocalGameNetwork::GetScores(const String& board, i32 number, i32 scope, i32 filter, i32 first, i32 size) {
  if (!m_State.m_bAvailable || !m_State.m_bAuthenticated) return false;
  if (size > kMaxPageSize) {
    Log("[LeaderboardsGC] WARNING: GetScores:fromLeaderboard:filter:pageStart:pageSize: pageSize is clamped to 100");
    size = kMaxPageSize;
  }
  // Positions count from 1. Raising 0 or a negative number to 1 keeps `start - 1` in DeliverPage
  // from wrapping round when it becomes a size_t.
  const i32 start = std::max(first, 1);
  // A negative size would turn into a huge unsigned one; as 0 it gives a page without rows.
  const i32 count = std::max(size, 0);
  CountRequest(ENetworkOperation::kScores);
  const std::optional<i32> error = Failure(ENetworkOperation::kScores);
  // Begun before queuing, so the request is already open however soon the queued call ends it.
  pLeaderboards->BeginRequest(CLeaderboards::kRequestList);
  const bool queued = Queue([this, board, number, scope, filter, first, start, count, error] {
    if (error) {
      pLeaderboards->EndRequest(CLeaderboards::kRequestList);
      return;
    }
    DeliverPage(board, number, scope, filter, first, start, count);
  });
  if (!queued) pLeaderboards->EndRequest(CLeaderboards::kRequestList);
  return queued;
}

// `requested` is the first position as the caller gave it and is only reported on the page;
// `start` is the same position raised to at least 1 and does the indexing. This method ends the
// request begun by GetScores on every path.
void CLocalGameNetwork::DeliverPage(const String& board, i32 number, i32 scope, i32 filter, i32 requested, i32 start,
                                    i32 size) {
  SLeaderboardDesc desc;
  desc.m_iNumber = number;
  desc.m_sName = board;
  desc.m_sText = "null";
  TSmartPtr<CLeaderboardReader> reader(new (std::nothrow) CLeaderboardReader(desc));
  SLeaderboardPage* page = new (std::nothrow) SLeaderboardPage;
  // Both allocations give null instead of throwing. Deleting a null page does nothing, so one
  // branch serves whichever of them failed.
  if (!reader || !page) {
    delete page;
    pLeaderboards->EndRequest(CLeaderboards::kRequestList);
    return;
  }
  page->m_uiPageSize = static_cast<u32>(size);
  page->m_uiStart = static_cast<u32>(requested);
  page->m_uiTimeScope = static_cast<u32>(scope);
  page->m_uiFilter = static_cast<u32>(filter);
  // From here on the reader holds the page and this method no longer deletes it. The rows are
  // still added through the raw pointer, before the event hands the reader out.
  reader->SetPage(page);

  const CLeaderboardInfo* info = pLeaderboards->GetLeaderboardInfo(board.GetCStr());
  const i32 format = info ? info->GetFormat() : kIntegerFormat;
  const auto everyone = [](const String&) { return true; };
  const std::unordered_set<std::string> players = FriendsAndLocal();
  const auto friends = [&players](const String& id) { return players.count(id.GetCStr()) != 0; };
  const i32 gkScope = getGKTimeScopeFromVostScope(scope);
  // Any filter other than all players narrows the ranking to the IDs in `players`. All of a
  // player's scores are kept, so he can fill several rows.
  const std::vector<SScoreRow> rows = filter == SLeaderboardPage::kFilterAllPlayers
                                          ? RankScores(board, gkScope, everyone, false)
                                          : RankScores(board, gkScope, friends, false);
  const String& signedIn = m_State.m_sPlayerID;
  bool localFlagged = false;
  // With start 11, size 10 and 14 rows, `end` is min(14, 20) = 14 and the indices 10 to 13 give
  // ranks 11 to 14. A start beyond the last row leaves the page empty.
  const size_t end = std::min(rows.size(), static_cast<size_t>(start - 1) + static_cast<size_t>(size));
  for (size_t i = static_cast<size_t>(start - 1); i < end; ++i) {
    const SNetworkScore& score = *rows[i].m_pScore;
    u32 flags = kPageEntry;
    // Several rows may belong to the signed-in player; only his first on this page is flagged.
    if (!localFlagged && !signedIn.IsEmpty() && score.m_sPlayerID == signedIn) {
      flags |= kLocalEntry;
      localFlagged = true;
    }
    AddToPage(*page, score, rows[i].m_uiRank, flags, format);
    // Names are passed on before the event is fired, so they are in place when the page is
    // announced.
    pLeaderboards->SetPlayerName(score.m_sPlayerID.GetCStr(), DisplayNameOf(score.m_sPlayerID));
  }
  // The signed-in player's own score on the board, on the page or not.
  const auto own = std::find_if(rows.begin(), rows.end(), [&](const SScoreRow& row) {
    return !signedIn.IsEmpty() && row.m_pScore->m_sPlayerID == signedIn;
  });
  // The search covers the whole ranking and finds his best row first: at rank 57 he is recorded
  // with 57 even on a page of ranks 1 to 10.
  if (own != rows.end()) {
    SetLocalEntry(*page, *own->m_pScore, own->m_uiRank, format);
    pLeaderboards->SetPlayerName(signedIn.GetCStr(), DisplayNameOf(signedIn));
  }

  Event_LeaderboardPageRead event;
  event.m_spReader = reader;
  pLeaderboards->GetPageReadEvent().Fire(event);
  pLeaderboards->EndRequest(CLeaderboards::kRequestList);
}

// With `filter` true the event lists the friends who have a score in scope, with false those who
// have none. The friends are copied when the request is made, so a later change to the friend list
// does not alter whom the event can name.
void CLocalGameNetwork::loadFriendsInLeaderboard(const String& board, i32 number, i32 scope, bool filter) {
  if (!m_State.m_bAvailable || !m_State.m_bAuthenticated) return;
  std::vector<SNetworkPlayer> snapshot;
  for (const CLeaderboardUser& user : m_FriendList.m_aFriends) {
    snapshot.push_back(SNetworkPlayer{user.m_strID, user.m_strDisplayName, user.m_strAlias, false});
  }
  CountRequest(ENetworkOperation::kFriendScores);
  const std::optional<i32> error = Failure(ENetworkOperation::kFriendScores);
  pLeaderboards->BeginRequest(CLeaderboards::kRequestList);
  const bool queued = Queue([this, board, number, scope, filter, error, snapshot = std::move(snapshot)] {
    // Ended before the outcome is looked at, so success and failure both close the request, and it
    // is closed by the time the event is raised.
    pLeaderboards->EndRequest(CLeaderboards::kRequestList);
    Event_LeaderboardFriendsFilter event;
    event.m_iError = ConvertGKError(error);
    event.m_bFilter = filter;
    event.m_sLeaderboard = board;
    event.m_iBoard = number;
    // On an error the event is still raised, with its code and no records.
    if (!error) {
      const std::unordered_set<std::string> players = FriendsAndLocal();
      const auto friends = [&players](const String& id) { return players.count(id.GetCStr()) != 0; };
      // Best scores only: each player has one row, and the rank written to a record is his place
      // among these players.
      std::vector<SScoreRow> rows = RankScores(board, getGKTimeScopeFromVostScope(scope), friends, true);
      if (rows.size() > static_cast<size_t>(kMaxPageSize)) rows.resize(kMaxPageSize);
      for (const SNetworkPlayer& entry : snapshot) {
        const auto row = std::find_if(rows.begin(), rows.end(),
                                      [&](const SScoreRow& r) { return r.m_pScore->m_sPlayerID == entry.m_sID; });
        const bool found = row != rows.end();
        // Keeps a friend when having a row agrees with `filter`. Only a friend with a row gets a
        // score below; the others go out as built from the snapshot.
        if (found != filter) continue;
        CLeaderboardUser record = MakeLeaderboardUserFromPlayer(entry, true, false);
        if (found) {
          const SNetworkScore& score = *row->m_pScore;
          record.m_uiGamerScore = static_cast<u64>(score.m_iValue);
          record.SetScore(score.m_iValue, row->m_uiRank, score.m_uiContext);
        }
        event.m_aRecords.Append(record);
      }
    }
    pLeaderboards->RaiseFriendsFilter(event);
  });
  if (!queued) pLeaderboards->EndRequest(CLeaderboards::kRequestList);
}

}  // namespace vost
