#pragma once

// The social tests' world: the application over the social tests' database
// (three chapters, an old social tree, a profile with a best score) with a
// game-network service the test drives and whose requests are noted in the
// journal, and a texture manager whose back end makes recorded textures, so
// that photos become textures without a device.

#include "../../render/TextureTestSupport.h"
#include "../gameapp/AppTestSupport.h"
#include "online/LeaderboardReader.h"
#include "online/Leaderboards.h"

#include <cstdio>
#include <string>

namespace vost::test {

inline constexpr const char* kSocialTestData = VOST_SOURCE_DIR "/tests/game/social/data";

inline std::string Narrow(const StringW& text) {
  String narrow;
  narrow.AssignUtf8FromWide(text);
  return narrow.GetCStr();
}

inline std::string Hex(u64 value) {
  char text[24];
  std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(value));
  return text;
}

/// A game-network service that notes what it is asked and answers as the
/// test sets it. Scores are reported without a queue, as the desktop's
/// network does.
class CTestService : public CLeaderboards {
 public:
  using CLeaderboards::LoadPhoto;

  bool IsOnline() override { return m_bOnline; }
  void BeforeScoreRequest() override { Note("before scores"); }
  bool GetScores(const SLeaderboardDesc& board, i32 scope, i32 filter, i32 start, i32 size) override {
    Note("scores " + std::string(board.m_sName.GetCStr()) + " scope " + std::to_string(scope) + " filter " +
         std::to_string(filter) + " from " + std::to_string(start) + " count " + std::to_string(size));
    return true;
  }
  void LoadFriends(const SLeaderboardDesc& board) override {
    Note(std::string("load friends ") + board.m_sName.GetCStr() + " " + board.m_sText.GetCStr());
  }
  void LoadChallenges() override { Note("load challenges"); }
  bool ChallengeWithScore(const StringW& player, const String& board, i64 score, u64 context,
                          const StringW& message) override {
    Note("challenge " + Narrow(player) + " " + board.GetCStr() + " " + std::to_string(score) + " " + Hex(context) +
         (message.IsEmpty() ? "" : " with a message"));
    return m_bTakesChallenges;
  }
  bool UpdateLocalUser(CLeaderboardUser& user) override {
    user.SetScore(m_iLocalScore, 1, 0);
    return true;
  }
  bool ReportScore(const SLeaderboardDesc& board, const SLeaderboardScore& score) override {
    Note(std::string("report ") + board.m_sName.GetCStr() + " " + board.m_sText.GetCStr() + " " +
         std::to_string(score.m_iValue) + " " + Hex(score.m_uiContext) + " flags " + std::to_string(score.m_uiFlags));
    return true;
  }
  bool UsesScoreQueue() override { return false; }
  /// Outstanding list requests count under kBusyListRequests, as on the
  /// local network.
  bool IsBusy(i32 kindMask) override {
    return (kindMask & CLeaderboards::kBusyListRequests) != 0 && m_iListRequests > 0;
  }
  void BeginRequest(i32 kind) override { m_iListRequests += kind == CLeaderboards::kRequestList ? 1 : 0; }
  bool LoadPhoto(const StringW& player) override {
    Note("load photo " + Narrow(player));
    return m_bLoadsPhotos;
  }
  bool GetBestScore(const SLeaderboardDesc& board, i32 scope) override {
    Note(std::string("best score ") + board.m_sName.GetCStr() + " " + board.m_sText.GetCStr() + " scope " +
         std::to_string(scope));
    return true;
  }

  bool m_bOnline = true;
  bool m_bTakesChallenges = true;
  bool m_bLoadsPhotos = true;
  i64 m_iLocalScore = 0;
  i32 m_iListRequests = 0;
};

/// Makes textures through the recording back end.
inline CRecordingTextureBackEnd& PhotoBackEnd() {
  static CRecordingTextureBackEnd backEnd;
  return backEnd;
}

/// The application started over the social tests' data with a service:
/// `service` when given (not owned), else its own test service.
struct SSocialWorld {
  explicit SSocialWorld(CLeaderboards* service = nullptr) {
    SAppWorld::UseServices();
    CFactoryHolders::SetTextureManagerCreator(
        []() -> CTextureManagerBase* { return new (std::nothrow) CTextureManager(0, &PhotoBackEnd()); });
    UseRecordingStates();
    world.platform->m_pLeaderboards = service ? service : &testService;
    world.Start();
    Journal().clear();
  }

  CSocial& Social() const { return *world.app->GetSocial(); }
  CDBNodePtr Node(const char* path) const { return world.Node(path); }

  CTestService testService;
  SAppWorld world{"x86_64", kSocialTestData};
};

/// A reader of `board` over a page whose first rank is `start`, with one row
/// per value (ranks from start + 1, players "p<rank>") and the signed-in
/// player's entry.
inline TSmartPtr<CLeaderboardReader> MakePage(const char* board, u32 start, std::initializer_list<i64> values,
                                              u32 localRank, i64 localValue) {
  SLeaderboardDesc desc;
  desc.m_sName = board;
  TSmartPtr<CLeaderboardReader> reader(new CLeaderboardReader(desc));
  auto* page = new SLeaderboardPage();
  page->m_uiStart = start;
  u32 rank = start;
  for (i64 value : values) {
    ++rank;
    page->AddScore(value, rank, ("p" + std::to_string(rank)).c_str(), nullptr, 0, 4, 0);
  }
  page->SetLocalScore(localValue, localRank, "me", nullptr, 0, 4, 0);
  reader->SetPage(page);
  return reader;
}

}  // namespace vost::test
