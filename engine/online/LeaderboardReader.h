#pragma once

// CLeaderboardReader: one page of a board as a back end read it, and the way
// to ask for the page after or before it. A back end makes one per page read
// and hands it out counted in Event_LeaderboardPageRead; a listener that
// wants the page later keeps a reference.
//
// Owns its page. ReadNext and ReadPrevious ask the process's game-network
// service (through the online host) and return at once; the page they ask
// for arrives as a new reader. Main thread only.

#include "foundation/RefObject.h"
#include "online/LeaderboardRecords.h"

namespace vost {

class CLeaderboardReader : public CRefObject {
  VOST_DECLARE_RTTI()
 public:
  explicit CLeaderboardReader(const SLeaderboardDesc& desc) : m_Desc(desc) {}
  ~CLeaderboardReader() override { delete m_pPage; }
  CLeaderboardReader(const CLeaderboardReader&) = delete;
  CLeaderboardReader& operator=(const CLeaderboardReader&) = delete;

  virtual bool GetFlagB() const { return m_pPage && m_pPage->m_uiFlagB; }
  virtual bool GetFlagA() const { return m_pPage && m_pPage->m_uiFlagA; }
  /// Asks for the page after this one; nothing without a page.
  virtual void ReadNext();
  /// Asks for the page before this one, from rank 0 at the least; nothing
  /// without a page.
  virtual void ReadPrevious();
  /// Scores on the page; 0 without a page.
  virtual u32 GetCount() const { return m_pPage ? m_pPage->m_aScores.GetCount() : 0; }
  /// Copies entry `index` out; false, with `out` untouched, without a page or
  /// past the last entry.
  virtual bool GetScore(u32 index, SLeaderboardScore& out) const;

  /// The page's first rank; 0 without a page.
  u32 GetStart() const { return m_pPage ? m_pPage->m_uiStart : 0; }
  u32 GetTimeScope() const { return m_pPage ? m_pPage->m_uiTimeScope : 0; }
  /// Takes `page` (made with new (std::nothrow)); the old page is freed.
  void SetPage(SLeaderboardPage* page);
  const SLeaderboardPage* GetPage() const { return m_pPage; }
  const SLeaderboardDesc& GetDesc() const { return m_Desc; }

 private:
  void Request(i64 start);

  SLeaderboardDesc m_Desc;
  SLeaderboardPage* m_pPage = nullptr;
};

}  // namespace vost
