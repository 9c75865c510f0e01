#include "online/LeaderboardReader.h"

#include "online/Leaderboards.h"
#include "online/OnlineHost.h"

#include <cstdint>

namespace vost {

VOST_DEFINE_RTTI(CLeaderboardReader, "CLeaderboardReader", IObject);

void CLeaderboardReader::ReadNext() {
  if (m_pPage) Request(static_cast<i64>(m_pPage->m_uiStart) + m_pPage->m_uiPageSize);
}

void CLeaderboardReader::ReadPrevious() {
  if (!m_pPage) return;
  const i64 start = static_cast<i64>(m_pPage->m_uiStart) - m_pPage->m_uiPageSize;
  Request(start < 1 ? 0 : start);
}

void CLeaderboardReader::Request(i64 start) {
  // No board has ranks past what an int counts.
  if (start > INT32_MAX) return;
  IOnlineHost* host = IOnlineHost::Get();
  CLeaderboards* service = host ? host->GetLeaderboards() : nullptr;
  if (!service) return;
  // The page's numbers are unsigned; the service takes them as ints, as the
  // back end handed them in.
  service->GetScores(m_Desc, static_cast<i32>(m_pPage->m_uiTimeScope), static_cast<i32>(m_pPage->m_uiFilter),
                     static_cast<i32>(start), static_cast<i32>(m_pPage->m_uiPageSize));
}

bool CLeaderboardReader::GetScore(u32 index, SLeaderboardScore& out) const {
  if (!m_pPage || index >= m_pPage->m_aScores.GetCount()) return false;
  out = m_pPage->m_aScores[index];
  return true;
}

void CLeaderboardReader::SetPage(SLeaderboardPage* page) {
  if (page == m_pPage) return;
  delete m_pPage;
  m_pPage = page;
}

}  // namespace vost
