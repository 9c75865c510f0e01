/*
 * Brackets a scope with two clock readings and stores the first; without a clock the start stays
 * 0.
 */
#include "foundation/ScopedTimer.h"

#include "foundation/Assert.h"

namespace vost {

CScopedTimer::CScopedTimer(const String& name, IClock* clock) : m_uiStart(0), m_sName(name), m_pClock(clock) {
  VOST_ASSERT(clock);
  if (m_pClock) m_uiStart = m_pClock->GetElapsedMs();
}

CScopedTimer::~CScopedTimer() {
  if (m_pClock) m_pClock->GetElapsedMs();
}

}  // namespace vost
