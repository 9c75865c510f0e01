#include "online/Leaderboards.h"

namespace vost {

VOST_DEFINE_RTTI(CLeaderboards, "CLeaderboards", IObject);

CLeaderboards::CLeaderboards() : m_sUserName("Player"), m_sUserNameW(u"Player") {}

void CLeaderboards::Update(float) {}

bool CLeaderboards::ShowLeaderboardUI(const char*) { return false; }

bool CLeaderboards::SignIn(const String&, const String&) { return false; }

bool CLeaderboards::IsBusy(i32) { return false; }

}  // namespace vost
