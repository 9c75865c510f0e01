#pragma once

// Helpers for the online tests: an event counter that keeps the last payload,
// a service that records what it is asked to report, and a host installed
// for one scope.

#include "online/Leaderboards.h"
#include "online/OnlineHost.h"

#include <string>
#include <vector>

namespace vost::test {

template <typename E>
struct TCounter {
  TCounter() { m_Listener.Bind(this, &TCounter::On); }
  void On(const E& event, CContext* context) {
    ++m_iCalls;
    m_Last = event;
    m_pContext = context;
  }
  int m_iCalls = 0;
  E m_Last;
  CContext* m_pContext = nullptr;
  TEventListener<E> m_Listener;
};

/// A back end that reports nothing to a network but remembers what it was
/// asked to report.
class CRecordingLeaderboards : public CLeaderboards {
 public:
  struct SPageRequest {
    std::string m_sBoard;
    i32 m_iTimeScope, m_iFilter, m_iStart, m_iSize;
  };

  bool ReportScore(const SLeaderboardDesc&, const SLeaderboardScore& score) override {
    m_aReported.push_back(score.m_iValue);
    return true;
  }
  void ReportAchievement(SAchievementInfo& entry) override { m_aAwards.push_back(entry.m_sPlatformID.GetCStr()); }
  bool GetScores(const SLeaderboardDesc& board, i32 timeScope, i32 filter, i32 start, i32 size) override {
    m_aPages.push_back({board.m_sName.GetCStr(), timeScope, filter, start, size});
    return true;
  }
  bool UsesScoreQueue() override { return m_bQueue; }

  std::vector<i64> m_aReported;
  std::vector<std::string> m_aAwards;
  std::vector<SPageRequest> m_aPages;
  bool m_bQueue = true;
};

/// Installs itself as the online host for its lifetime.
class CScopedHost : public IOnlineHost {
 public:
  CScopedHost(CLeaderboards* service, CContext* context) : m_pService(service), m_pContext(context) {
    IOnlineHost::Set(this);
  }
  ~CScopedHost() override { IOnlineHost::Set(nullptr); }
  CContext* GetEngineContext() override { return m_pContext; }
  CLeaderboards* GetLeaderboards() override { return m_pService; }

 private:
  CLeaderboards* m_pService;
  CContext* m_pContext;
};

inline SLeaderboardDesc Board(const char* name, i32 number = 0) {
  SLeaderboardDesc desc;
  desc.m_iNumber = number;
  desc.m_sName = name;
  desc.m_sText = "null";
  return desc;
}

inline SLeaderboardScore IntScore(i64 value, const char* player = "") {
  SLeaderboardScore score;
  score.m_sPlayer = player;
  score.m_iValue = value;
  return score;
}

inline SLeaderboardScore RealScore(float value) {
  SLeaderboardScore score;
  score.m_fRealValue = value;
  score.m_uiFlags = SLeaderboardScore::kFlagReal;
  return score;
}

}  // namespace vost::test
