#pragma once

// IClock: the engine's clock interface, with a list of recorded time marks.
// The base answers every reading with 0 and makes no timers; the platform's
// clock (CTimer) implements it. Allocation: the marks array. The readings'
// thread rules are the implementation's; the marks belong to one thread.

#include "foundation/Array.h"
#include "foundation/RefObject.h"
#include "foundation/Timer.h"
#include "foundation/Types.h"

namespace vost {

/// A calendar date and time of day.
struct SDateTime {
  u16 m_uiYear;
  u8 m_uiMonth;  // 1 to 12
  u8 m_uiDay;    // 1 to 31
  u8 m_uiHour;
  u8 m_uiMinute;
  u8 m_uiSecond;
};

class IClock {
 public:
  IClock() = default;
  IClock(const IClock&) = delete;
  IClock& operator=(const IClock&) = delete;
  virtual ~IClock() = default;

  /// A new timer on this clock's time base; null in the base.
  virtual TSmartPtr<ITimer> CreateTimer() { return nullptr; }
  /// Milliseconds since the clock started.
  virtual u32 GetElapsedMs() { return 0; }
  /// Freezes the elapsed value; returns it.
  virtual u32 Stop() { return 0; }
  virtual void Resume() {}
  /// The current local date and time; the base leaves `out` as it is.
  virtual void GetDate(SDateTime& out) { (void)out; }
  /// Whole seconds since 2001-01-01 00:00:00 UTC.
  virtual u64 GetTimeSinceReferenceDate() { return 0; }
  /// Seconds since an arbitrary origin.
  virtual double GetSeconds() { return 0.0; }

  /// Records the current elapsed milliseconds.
  void Mark() { m_aMarks.Append(GetElapsedMs()); }
  const TArray<u32>& GetMarks() const { return m_aMarks; }

 private:
  TArray<u32> m_aMarks;
};

}  // namespace vost
