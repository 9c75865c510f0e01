// Fuzz target: the game network's fixture file read by CGameNetworkFixture,
// then played by the local game network.
//
// Input: the file's bytes. Beyond not crashing, it checks that:
// - a refused file changes nothing of what was read before, and its error
//   names the file and a line within the limit;
// - an accepted file keeps the reader's promises: no empty player ID, no
//   field longer than the limit;
// - the network over an accepted file signs its player in, answers a page, a
//   best score, a photo and a friend filter for every board it names, the
//   challenges, a report, a switch of player and a sign-out, each result
//   delivered by an Update and never inside the request;
// - nothing allocated is kept once the service is gone.

#include "platform/linux/GameNetworkFixture.h"
#include "common/FuzzCheck.h"
#include "foundation/Memory.h"
#include "platform/linux/LeaderboardsLocal.h"
#include "render/Image.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

using namespace vost;
using vost::fuzz::Check;

namespace {

constexpr char kBefore[] = "player\tbefore\tBefore\tb\nfriend\tfriend\tFriend\tf\n";
constexpr u32 kMaxBoards = 8;

bool FieldsFit(const String& text) { return text.GetLength() <= static_cast<i32>(CGameNetworkFixture::kMaxFieldBytes); }

void CheckRecords(const CGameNetworkFixture& fixture) {
  for (const auto* list : {&fixture.GetPlayers(), &fixture.GetFriends()}) {
    for (const SNetworkPlayer& player : *list) {
      Check(!player.m_sID.IsEmpty() && FieldsFit(player.m_sID) && FieldsFit(player.m_sDisplayName));
    }
  }
  for (const SNetworkScore& score : fixture.GetScores())
    Check(!score.m_sPlayerID.IsEmpty() && FieldsFit(score.m_sBoard));
  for (const SNetworkChallenge& challenge : fixture.GetChallenges()) Check(!challenge.m_sIssuerID.IsEmpty());
  for (const String& photo : fixture.GetPhotos()) Check(!photo.IsEmpty());
}

/// Plays the network over `fixture`; every event must come from an Update.
void Play(const CGameNetworkFixture& fixture) {
  CLeaderboardsLocal service(fixture);
  service.GetNetwork().SetLog([](const char*) {});
  bool inUpdate = false;
  u32 events = 0;
  TEventListener<Event_LeaderboardPageRead> pages;
  TEventListener<Event_LeaderboardUserPhoto> photos;
  struct SCounter {
    bool* m_pInUpdate;
    u32* m_pEvents;
    void Page(const Event_LeaderboardPageRead& event, CContext*) {
      Check(*m_pInUpdate && event.m_spReader && event.m_spReader->GetCount() <= CLocalGameNetwork::kMaxPageSize);
      ++*m_pEvents;
    }
    void Photo(const Event_LeaderboardUserPhoto& event, CContext*) {
      Check(*m_pInUpdate);
      Check(!event.m_spImage || event.m_spImage->GetWidth() == CLocalGameNetwork::kPhotoSide);
      ++*m_pEvents;
    }
  } counter{&inUpdate, &events};
  pages.Bind(&counter, &SCounter::Page);
  photos.Bind(&counter, &SCounter::Photo);
  service.GetPageReadEvent().Connect(pages);
  service.GetUserPhotoEvent().Connect(photos);
  const auto update = [&](u32 steps) {
    for (u32 i = 0; i < steps; ++i) {
      inUpdate = true;
      service.Update(1.0f / 60.0f);
      inUpdate = false;
    }
  };

  service.Init(SLeaderboardsInit());
  update(3);
  u32 boards = 0;
  for (const SNetworkScore& score : fixture.GetScores()) {
    if (++boards > kMaxBoards) break;
    SLeaderboardDesc board;
    board.m_sName = score.m_sBoard;
    service.GetScores(board, static_cast<i32>(score.m_uiAgeDays % 3), static_cast<i32>(score.m_iValue & 1), -1, 150);
    service.GetBestScore(board, 1);
    service.LoadFriendsInBoard(board, 0, (score.m_uiContext & 1) != 0);
    StringW player;
    player.AssignWideFromUtf8(score.m_sPlayerID.GetCStr());
    service.LoadPhoto(player);
    SLeaderboardScore report;
    report.m_iValue = score.m_iValue;
    if (!board.m_sName.IsEmpty()) service.PostScore(board, report);
  }
  service.LoadChallenges();
  for (const SNetworkChallenge& challenge : fixture.GetChallenges()) {
    service.GetNetwork().NotifyChallenge(static_cast<i32>(challenge.m_uiContext % 5), challenge, challenge.m_sIssuerID);
  }
  update(3);
  if (fixture.GetPlayers().size() > 1) service.GetNetwork().SignIn(fixture.GetPlayers().back().m_sID);
  update(3);
  service.GetNetwork().SignOut();
  update(3);
  Check(service.GetRequestCount() == 0);
}

void Run(const u8* data, size_t size) {
  CGameNetworkFixture fixture;
  String error;
  Check(fixture.Read(kBefore, sizeof kBefore - 1, "before", error));
  if (!fixture.Read(reinterpret_cast<const char*>(data), size, "input", error)) {
    unsigned line = 0;
    Check(std::sscanf(error.GetCStr(), "'input':%u: ", &line) == 1);
    Check(line >= 1 && line <= CGameNetworkFixture::kMaxLines + 1);
    Check(fixture.GetPlayers().size() == 1 && fixture.GetPlayers()[0].m_sID == "before");
    Check(fixture.GetFriends().size() == 1 && fixture.GetScores().empty());
    return;
  }
  CheckRecords(fixture);
  Play(fixture);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > CGameNetworkFixture::kMaxBytes + 16) return 0;
  const i64 blocks = GetLiveBlockCount();
  Run(data, size);
  Check(GetLiveBlockCount() == blocks);
  return 0;
}
