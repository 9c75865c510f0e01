#pragma once

// CScopedTimer: marks a named stretch of code on a clock, reading it when the
// scope opens and again when it closes. The measurement is not reported
// anywhere. Shares the name's block (no allocation); the clock is borrowed and
// must outlive the scope. One thread.

#include "foundation/Clock.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

class CScopedTimer {
 public:
  CScopedTimer(const String& name, IClock* clock);
  ~CScopedTimer();
  CScopedTimer(const CScopedTimer&) = delete;
  CScopedTimer& operator=(const CScopedTimer&) = delete;

  u32 GetStartMs() const { return m_uiStart; }
  const String& GetName() const { return m_sName; }

 private:
  u32 m_uiStart;
  String m_sName;
  IClock* m_pClock;
};

}  // namespace vost
