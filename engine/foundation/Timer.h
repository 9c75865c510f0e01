#pragma once

// ITimer: a counted timer that accumulates milliseconds from a clock reading
// its implementation supplies. Only the low 32 bits of a reading count: the
// difference between two readings is taken modulo 2^32, so a reading that
// wraps still adds the true time. The accumulated value itself is a u32 and
// wraps after about 49 days.
//
// Created by a clock (IClock::CreateTimer); no allocation of its own; one
// thread at a time.

#include "foundation/RefObject.h"
#include "foundation/Types.h"

namespace vost {

class ITimer : public CRefObject {
 public:
  /// Elapsed = 0; the last reading is kept.
  void Reset() { m_uiElapsed = 0; }

  /// Reads the clock and adds the time since the last reading, unless
  /// `paused`; the new reading is kept either way.
  void Update(bool paused) {
    u32 reading = static_cast<u32>(ReadClockMs());
    if (!paused) m_uiElapsed += reading - m_uiLastReading;
    m_uiLastReading = reading;
  }

  u32 GetElapsedMs() {
    Update(false);
    return m_uiElapsed;
  }
  float GetElapsedSec() { return static_cast<float>(GetElapsedMs()) * 0.001f; }
  void SetElapsedMs(u32 ms) { m_uiElapsed = ms; }

  u32 GetLastReading() const { return m_uiLastReading; }

 protected:
  /// The clock's current reading in milliseconds.
  virtual u64 ReadClockMs() = 0;

 private:
  u32 m_uiLastReading = 0;
  u32 m_uiElapsed = 0;
};

}  // namespace vost
