// The local game network's challenges (issuing, the received list, the four
// notifications) and friend invitations.

#include "online/Leaderboards.h"
#include "platform/linux/LocalGameNetwork.h"

#include <algorithm>

namespace vost {

// Turns challenge requests into queued completions that later log a line or raise an event with
// the engine; only an invitation is logged within the call. The received list and the
// notifications share ToVostChallenge, which sets the issuer's ID but no names. For the list,
// DeliverChallenges then copies the names from m_FriendList, so an earlier friend load decides
// which issuers are named. Loading the list holds a flag and an open request on the service, and
// both must be released whether the completion runs or cannot be queued.
std::string CLocalGameNetwork::JoinIDs(const TArray<String>& playerIDs, u32 count) {
  std::string joined;
  for (u32 i = 0; i < count && i < playerIDs.GetCount(); ++i) {
    if (i) joined += ", ";
    joined += playerIDs[i].GetCStr();
  }
  return joined;
}

void CLocalGameNetwork::challengePlayers(const TArray<String>& playerIDs, const String& message, const String& board,
                                         i64 value, u64 context) {
  String what;
  // The casts match %lld and %llu whatever types i64 and u64 stand for.
  what.Format("a score of %lld (context %llu) on %s", static_cast<long long>(value),
              static_cast<unsigned long long>(context), board.GetCStr());
  ShowComposeScreen(playerIDs, message, what);
}

void CLocalGameNetwork::challengePlayers(const TArray<String>& playerIDs, const String& message,
                                         const String& achievementID) {
  String what;
  what.Format("the achievement %s", achievementID.GetCStr());
  ShowComposeScreen(playerIDs, message, what);
}

void CLocalGameNetwork::ShowComposeScreen(const TArray<String>& playerIDs, const String& message, const String& what) {
  // The players are looked up first: the screen opens only for those found,
  // and not at all when none is.
  Queue([this, playerIDs, message, what] {
    // Works on copies captured by value, since the caller's arguments may be gone by the delivery.
    TArray<String> found;
    for (const String& id : playerIDs) {
      // Order and duplicates are kept: p1, x, p1 with x unknown gives "p1, p1".
      if (IsKnownPlayer(id)) found.Append(id);
    }
    if (found.IsEmpty()) return;
    String line;
    line.Format("game network: challenge screen (not shown on this platform): %s to %s: %s", what.GetCStr(),
                JoinIDs(found, found.GetCount()).c_str(), message.GetCStr());
    Log(line.GetCStr());
  });
}

void CLocalGameNetwork::loadReceivedChallenges() {
  // One event answers all calls made while a load is under way, and BeginRequest stays paired with
  // a single EndRequest.
  if (bChallengeListIsLoading) return;
  bChallengeListIsLoading = true;
  pLeaderboards->BeginRequest(CLeaderboards::kRequestList);
  CountRequest(ENetworkOperation::kChallenges);
  // The scripted failure is read when the request is made and travels with the completion.
  const std::optional<i32> error = Failure(ENetworkOperation::kChallenges);
  const bool queued = Queue([this, error] { DeliverChallenges(error); });
  // With no completion to come, the flag would block every later load and the service's request
  // would stay open.
  if (!queued) {
    bChallengeListIsLoading = false;
    pLeaderboards->EndRequest(CLeaderboards::kRequestList);
  }
}

void CLocalGameNetwork::DeliverChallenges(std::optional<i32> error) {
  bChallengeListIsLoading = false;
  pLeaderboards->EndRequest(CLeaderboards::kRequestList);
  TArray<VOSTChallenge>& challenges = m_ChallengeList.m_aChallenges;
  // Emptied on failure too, so an error arrives with no challenges from an earlier load.
  challenges.Clear();
  m_ChallengeList.m_iError = ConvertGKError(error);
  if (!error) {
    const std::vector<SNetworkChallenge>& received = m_Fixture.GetChallenges();
    challenges.Reserve(static_cast<u32>(received.size()));
    for (const SNetworkChallenge& challenge : received) challenges.Append(ToVostChallenge(challenge));
  }
  // The network's challenges name only their issuer: the names come from
  // the friend list.
  const TArray<CLeaderboardUser>& friends = m_FriendList.m_aFriends;
  for (VOSTChallenge& challenge : challenges) {
    // Searches the friend list as it stands, loaded or not; an issuer absent from it leaves the
    // names as ToVostChallenge made them.
    const auto issuer = std::find_if(friends.begin(), friends.end(),
                                     [&](const CLeaderboardUser& f) { return f.m_wstrID == challenge.m_sIssuerID; });
    if (issuer == friends.end()) continue;
    challenge.m_sIssuerAlias = issuer->m_wstrAlias;
    challenge.m_sIssuerDisplayName = issuer->m_wstrDisplayName;
  }
  pLeaderboards->RaiseChallengeListLoaded(m_ChallengeList);
}

VOSTChallenge CLocalGameNetwork::ToVostChallenge(const SNetworkChallenge& challenge) const {
  VOSTChallenge record;
  // Pending (1), completed (2) and declined (3) are kept; other states
  // leave the field alone. The network records no completion date.
  if (challenge.m_iState >= 1 && challenge.m_iState <= 3) record.m_iState = challenge.m_iState;
  record.m_sIssuerID = ToWide(challenge.m_sIssuerID);
  // The player signed in at the time of conversion; with none, the receiver is left unset.
  if (m_pLocalPlayer) record.m_sReceiverID = ToWide(m_pLocalPlayer->m_sID);
  record.m_sIssueDate = ToWide(challenge.m_sIssueDate);
  record.m_iType = VOSTChallenge::kTypeScore;
  record.m_uiContext = challenge.m_uiContext;
  record.m_iValue = challenge.m_iValue;
  return record;
}

bool CLocalGameNetwork::NotifyChallenge(i32 type, const SNetworkChallenge& challenge, const String& friendID) {
  // The range test relies on the four kinds being consecutive: 0 and 5 are refused before anything
  // is queued.
  if (type < Event_ChallengeNotification::kChosenToPlay || type > Event_ChallengeNotification::kIssuedCompleted) {
    return false;
  }
  if (!m_bListenerRegistered) return false;
  return Queue([this, type, challenge, friendID] {
    Event_ChallengeNotification event;
    event.m_Challenge = ToVostChallenge(challenge);
    event.m_iKind = type;
    // Read at delivery, not when NotifyChallenge was called, so a sign-out in between leaves the
    // ID unset.
    if (m_pLocalPlayer) event.m_sPlayerID = ToWide(m_pLocalPlayer->m_sID);
    if (type == Event_ChallengeNotification::kCompleted || type == Event_ChallengeNotification::kIssuedCompleted) {
      event.m_sFriendID = ToWide(friendID);
    }
    pLeaderboards->RaiseChallengeNotification(event);
  });
}

bool CLocalGameNetwork::inviteFriends(const TArray<String>& recipients, const String& message, bool asEmail) {
  if (!m_pLocalPlayer) return false;
  String line;
  // Recipients are listed as given, without the lookup challenges make; asEmail changes only the
  // word before them.
  line.Format("game network: friend request screen (not shown on this platform): %s %s: %s",
              asEmail ? "addresses" : "players", JoinIDs(recipients, recipients.GetCount()).c_str(), message.GetCStr());
  Log(line.GetCStr());
  return true;
}

}  // namespace vost
