// The local game network: creation, the error table, sign-in, the screens,
// the completion queue, the report operations and achievements. Scores,
// friends and challenges are in LocalNetwork*.cpp.

#include "platform/linux/LocalGameNetwork.h"

#include "online/Leaderboards.h"
#include "platform/linux/PlatformSystem.h"

#include <algorithm>

namespace vost {

namespace {

/// Engine error codes of the network codes 3 to 26; any other code gives
/// kOtherError.
constexpr i32 kFirstMappedCode = 3;
// Indexed by the network code minus kFirstMappedCode, so the entries must stay in code order
// without gaps. Code 9, for example, reads index 6 and gives 14.
constexpr i32 kErrorCodes[] = {
    3,               // 3 communications failure
    7,               // 4 user denied
    13,              // 5 invalid credentials
    12,              // 6 not authenticated
    11,              // 7 authentication in progress
    2,               // 8 invalid player
    14,              // 9 score not set
    10,              // 10 parental controls blocked
    2,               // 11 player status too long
    5,               // 12 player status invalid
    2,               // 13 match request invalid
    6,               // 14 underage
    2,               // 15 game unrecognised
    9,               // 16 not supported
    8,               // 17 invalid parameter
    3,               // 18 unexpected connection
    15,              // 19 challenge invalid
    2,  2, 2, 2, 2,  // 20 to 24 turn-based match errors
    16,              // 25 invitations disabled
    4,               // 26 player photo failure
};
constexpr i32 kOtherError = 2;

}  // namespace

// The scores get a list of their own because KeepScore changes it as reports arrive, while the
// fixture is taken as const.
CLocalGameNetwork::CLocalGameNetwork(const CGameNetworkFixture& fixture, CLeaderboards* leaderboards)
    : pLeaderboards(leaderboards),
      strLastLeaderboardUsedWhenUpdatingFriends(kFriendsBoard),
      m_Fixture(fixture),
      m_aScores(fixture.GetScores()) {}

// No error gives 0, which no entry of the table uses, so 0 can stand for success.
i32 CLocalGameNetwork::ConvertGKError(std::optional<i32> error) {
  if (!error) return 0;
  // In 64 bits: a fixture's code may be any i32, the lowest among them.
  const i64 index = static_cast<i64>(*error) - kFirstMappedCode;
  // Code 2 gives index -1 and code 27 gives index 24, one past the last of the 24 entries; both
  // become kOtherError.
  if (index < 0 || index >= static_cast<i64>(std::size(kErrorCodes))) return kOtherError;
  return kErrorCodes[index];
}

// --- Sign-in -------------------------------------------------------------------------

void CLocalGameNetwork::InitGameCenter() {
  if (!m_State.m_bAvailable) return;
  CountRequest(ENetworkOperation::kSignIn);
  // The failure is decided when the request is made and carried into the completion, so the
  // outcome does not depend on when the queue is delivered.
  const std::optional<i32> error = Failure(ENetworkOperation::kSignIn);
  Queue([this, error] {
    const std::vector<SNetworkPlayer>& players = m_Fixture.GetPlayers();
    // The first player of the fixture is the one signed in. The pointer leads into the fixture's
    // own list, so that list must not change while it is held.
    if (!error && !players.empty()) m_pLocalPlayer = &players.front();
    OnAuthenticate(error);
    // The platform reports a sign-in through its notification as well.
    if (!error && m_pLocalPlayer) Queue([this] { authenticationChanged(); });
  });
}

// Handles the answer to the sign-in request. An error drops the authenticated flag but leaves the
// player pointer and the stored ID as they were. Success marks both loads as pending and starts
// loading friends for the last board used.
void CLocalGameNetwork::OnAuthenticate(std::optional<i32> error) {
  if (error) {
    m_State.m_bAuthenticated = false;
    return;
  }
  if (!m_pLocalPlayer) {
    // A fixture without a player leaves the player to sign in on the
    // platform's own screen, which the desktop does not have.
    Log("game network: sign-in screen (not shown on this platform)");
    return;
  }
  m_State.m_bAuthenticated = true;
  m_State.m_bLoadAchievementsPending = true;
  m_State.m_bLoadLeaderboardsPending = true;
  // Stored before the notification queued by InitGameCenter runs, so authenticationChanged finds
  // the same ID and does not report a change of player to the leaderboards.
  m_State.m_sPlayerID = m_pLocalPlayer->m_sID;
  RegisterListener();
  loadFriends(strLastLeaderboardUsedWhenUpdatingFriends);
}

// Brings the state into line with m_pLocalPlayer, which the caller sets first; null means signed
// out. m_bLoginChanged is lowered on entry and raised as the last step of both paths, after the
// rest of the state is settled.
void CLocalGameNetwork::authenticationChanged() {
  m_State.m_bLoginChanged = false;
  if (!m_pLocalPlayer) {
    m_bListenerRegistered = false;
    m_State.m_bAuthenticated = false;
    // Emptying the ID makes the next sign-in look like a first one, so it fills the ID without
    // calling SetPlayerID on the leaderboards.
    m_State.m_sPlayerID.Clear();
    m_State.m_bLoginChanged = true;
    return;
  }
  m_State.m_bAuthenticated = true;
  m_State.m_bLoadAchievementsPending = true;
  m_State.m_bLoadLeaderboardsPending = true;
  RegisterListener();
  loadFriends(strLastLeaderboardUsedWhenUpdatingFriends);
  const String& id = m_pLocalPlayer->m_sID;
  // Going from player A through a sign-out to B takes this branch; going from A directly to B
  // takes the next one, which also tells the leaderboards.
  if (m_State.m_sPlayerID.IsEmpty()) {
    m_State.m_sPlayerID = id;
  } else if (!(m_State.m_sPlayerID == id)) {
    // Another player signed in without a sign-out in between.
    m_State.m_sPlayerID = id;
    pLeaderboards->SetPlayerID(id.GetCStr());
  }
  m_State.m_bLoginChanged = true;
}

// Looks through the fixture's players but not its friends, and gives false for an unknown ID. True
// means the change is queued: the player switches when completions are next delivered.
bool CLocalGameNetwork::SignIn(const String& playerID) {
  const std::vector<SNetworkPlayer>& players = m_Fixture.GetPlayers();
  const auto player =
      std::find_if(players.begin(), players.end(), [&](const SNetworkPlayer& p) { return p.m_sID == playerID; });
  if (player == players.end()) return false;
  return Queue([this, signedIn = &*player] {
    m_pLocalPlayer = signedIn;
    authenticationChanged();
  });
}

// Queued like a sign-in, so completions already waiting still run with the old player in place.
void CLocalGameNetwork::SignOut() {
  Queue([this] {
    m_pLocalPlayer = nullptr;
    authenticationChanged();
  });
}

// --- Screens -------------------------------------------------------------------------

bool CLocalGameNetwork::ShowLeaderboardUI(const char* leaderboardID) {
  String line;
  line.Format("game network: leaderboard screen (not shown on this platform): %s",
              leaderboardID ? leaderboardID : "every board");
  return ShowScreen(m_bShowingLeaderboardUI, line.GetCStr());
}

bool CLocalGameNetwork::ShowAchievementsUI() {
  return ShowScreen(m_bShowingAchievementsUI, "game network: achievements screen (not shown on this platform)");
}

// Stands in for a screen by raising its flag, writing a line and queueing its own dismissal, so
// the flag falls at the next delivery. The showing argument refers to one of the two flags tested
// below.
bool CLocalGameNetwork::ShowScreen(bool& showing, const char* line) {
  if (!m_State.m_bAvailable || !m_State.m_bAuthenticated) return false;
  // One screen at a time: while either flag is up, a second request is answered true without
  // another log line or another dismissal.
  if (m_bShowingLeaderboardUI || m_bShowingAchievementsUI) return true;
  // The screen that cannot be made is not shown.
  if (!Queue([this] { gameCenterViewControllerDidFinish(); })) return false;
  showing = true;
  Log(line);
  return true;
}

// Clears both flags, since the queued dismissal does not say which screen it belongs to.
void CLocalGameNetwork::gameCenterViewControllerDidFinish() {
  m_bShowingLeaderboardUI = false;
  m_bShowingAchievementsUI = false;
}

// --- Completions and the log -----------------------------------------------------------

void CLocalGameNetwork::DeliverCompletions() {
  // Taking the whole queue first lets completions queue more work without disturbing the loop.
  // What they add lands in the emptied m_aQueue and waits for the next call, so a sign-in followed
  // by its notification takes two deliveries.
  std::vector<std::function<void()>> due;
  due.swap(m_aQueue);
  for (std::function<void()>& completion : due) completion();
}

void CLocalGameNetwork::Log(const char* line) const {
  if (m_Log) {
    m_Log(line);
  } else {
    Platform::Log(line);
  }
}

void CLocalGameNetwork::CountRequest(ENetworkOperation operation) {
  const auto index = static_cast<u32>(operation);
  // An operation outside the array is not counted, and GetRequestCount answers 0 for it.
  if (index < std::size(m_aRequestCounts)) ++m_aRequestCounts[index];
}

u32 CLocalGameNetwork::GetRequestCount(ENetworkOperation operation) const {
  const auto index = static_cast<u32>(operation);
  return index < std::size(m_aRequestCounts) ? m_aRequestCounts[index] : 0;
}

// --- Reports ------------------------------------------------------------------------------

bool CLocalGameNetwork::reportScore(const String& board, i64 value, u64 context,
                                    std::function<void(std::optional<i32>)> completion) {
  CountRequest(ENetworkOperation::kReport);
  const std::optional<i32> error = Failure(ENetworkOperation::kReport);
  // The player's ID is copied at the time of the report, so a score still goes to the player who
  // earned it when a sign-out or another sign-in is delivered first.
  return Queue([this, board, player = m_State.m_sPlayerID, value, context, error, completion = std::move(completion)] {
    if (!error) KeepReportedScore(board, player, value, context);
    // The completion gets the network's own code, not the engine code that ConvertGKError gives;
    // an empty function is allowed.
    if (completion) completion(error);
  });
}

// Keeps nothing of the achievement: it counts under the same operation as score reports, shares
// their failure setting and passes the outcome on.
bool CLocalGameNetwork::reportAchievement(const String&, std::function<void(std::optional<i32>)> completion) {
  CountRequest(ENetworkOperation::kReport);
  const std::optional<i32> error = Failure(ENetworkOperation::kReport);
  return Queue([error, completion = std::move(completion)] {
    if (completion) completion(error);
  });
}

void CLocalGameNetwork::KeepReportedScore(const String& board, const String& playerID, i64 value, u64 context) {
  // A report made while nobody is signed in carries an empty ID. It is dropped here, though its
  // completion still hears of success.
  if (playerID.IsEmpty()) return;
  KeepScore(board, playerID, value, context);
  // A board of several keeps what is reported to each of them, as the
  // friends list's board does for the chapters' boards.
  for (const SNetworkCombine& combine : m_Fixture.GetCombines()) {
    // Leaves out a combined board that lists itself, as the score was just kept there. The spread
    // goes one level: a board combining the combined board gets nothing from this report.
    if (combine.m_sMember == board && !(combine.m_sBoard == board)) {
      KeepScore(combine.m_sBoard, playerID, value, context);
    }
  }
}

// Keeps one best score per board and player among the entries of age 0; older entries are left
// alone. With 500 held, a report of 400 changes nothing and one of 700 replaces both value and
// context.
void CLocalGameNetwork::KeepScore(const String& board, const String& playerID, i64 value, u64 context) {
  for (SNetworkScore& score : m_aScores) {
    if (score.m_uiAgeDays == 0 && score.m_sBoard == board && score.m_sPlayerID == playerID) {
      // An equal value keeps the earlier context, because the comparison is strict.
      if (value > score.m_iValue) {
        score.m_iValue = value;
        score.m_uiContext = context;
      }
      return;
    }
  }
  m_aScores.push_back(SNetworkScore{board, playerID, value, context, 0});
}

// --- Achievements --------------------------------------------------------------------------

bool CLocalGameNetwork::LoadAchievements() {
  CountRequest(ENetworkOperation::kAchievements);
  const std::optional<i32> error = Failure(ENetworkOperation::kAchievements);
  Queue([this, error] {
    if (!error) {
      // The states are set before RaiseAchievementsRead, so whoever reacts to it finds them in
      // place. After an error they stay as they were, and the call still goes out with the
      // converted code.
      for (const SNetworkAchievement& achievement : m_Fixture.GetAchievements()) {
        // Partial progress is reported as not achieved: 99.5 percent gives false.
        pLeaderboards->SetAchievementState(achievement.m_sName.GetCStr(), achievement.m_dPercent >= 100.0);
      }
    }
    pLeaderboards->RaiseAchievementsRead(ConvertGKError(error));
    // The descriptions are asked for after the states, failed or not.
    Queue([this] {
      // Runs one delivery after the states, because it is queued from inside their completion.
      for (const SNetworkDescription& description : m_Fixture.GetDescriptions()) {
        SAchievementDef def;
        def.m_uiPoints = description.m_uiPoints;
        def.m_bSecret = description.m_bHidden;
        def.m_sTitle.AssignWideFromUtf8(description.m_sTitle.GetCStr());
        def.m_sDescription.AssignWideFromUtf8(description.m_sAchievedText.GetCStr());
        def.m_sHowTo.AssignWideFromUtf8(description.m_sUnachievedText.GetCStr());
        pLeaderboards->SetAchievementDescription(description.m_sName.GetCStr(), def);
      }
    });
  });
  return true;
}

// Has nothing to start, since LoadAchievements queues the descriptions itself.
bool CLocalGameNetwork::loadAchievementMetadata() { return true; }

// --- Players --------------------------------------------------------------------------------

const SNetworkPlayer* CLocalGameNetwork::FindPlayer(const String& playerID) const {
  // Players are searched before friends, so an ID found in both lists gives the player's entry.
  // The result points into the fixture and is not the caller's to free.
  for (const std::vector<SNetworkPlayer>* list : {&m_Fixture.GetPlayers(), &m_Fixture.GetFriends()}) {
    for (const SNetworkPlayer& player : *list) {
      if (player.m_sID == playerID) return &player;
    }
  }
  return nullptr;
}

// Wider than FindPlayer: an ID also counts as known when it appears just in a score, as the issuer
// of a challenge or among the photos. The empty ID is refused first, so an entry with a blank ID
// cannot match it.
bool CLocalGameNetwork::IsKnownPlayer(const String& playerID) const {
  if (playerID.IsEmpty()) return false;
  if (FindPlayer(playerID)) return true;
  const auto named = [&](const auto& list, auto member) {
    return std::any_of(list.begin(), list.end(), [&](const auto& entry) { return entry.*member == playerID; });
  };
  const std::vector<String>& photos = m_Fixture.GetPhotos();
  // Uses the live score list instead of the fixture's, so a player known from a reported score
  // counts too.
  return named(m_aScores, &SNetworkScore::m_sPlayerID) ||
         named(m_Fixture.GetChallenges(), &SNetworkChallenge::m_sIssuerID) ||
         std::find(photos.begin(), photos.end(), playerID) != photos.end();
}

// Being a set, it holds the local player once even when the friends list names them as well. When
// signed out it holds the friends alone.
std::unordered_set<std::string> CLocalGameNetwork::FriendsAndLocal() const {
  std::unordered_set<std::string> players;
  if (m_pLocalPlayer) players.insert(m_pLocalPlayer->m_sID.GetCStr());
  for (const SNetworkPlayer& player : m_Fixture.GetFriends()) players.insert(player.m_sID.GetCStr());
  return players;
}

// Null for an ID that is neither a player nor a friend, which can happen even where IsKnownPlayer
// says true, for example for an ID seen just in a score.
const char* CLocalGameNetwork::DisplayNameOf(const String& playerID) const {
  const SNetworkPlayer* player = FindPlayer(playerID);
  return player ? player->m_sDisplayName.GetCStr() : nullptr;
}

}  // namespace vost
