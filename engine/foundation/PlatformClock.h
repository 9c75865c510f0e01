#pragma once

// CTimer: the platform's clock, over the system's monotonic clock. Its elapsed
// milliseconds start at construction; Stop freezes the reported value and
// Resume lets it run again from the same start, so the stopped time is
// included afterwards (the clock is not shifted). It also answers the local
// calendar date and the seconds since 2001-01-01 UTC.
//
// CPlatformTimer: the counted millisecond timer CTimer::CreateTimer makes.
//
// GetSeconds may be called from any thread (it reads only the system clock and
// a value fixed at construction); everything else belongs to the main thread.
// Allocation: CreateTimer's timer, and the base's marks.

#include "foundation/Clock.h"
#include "foundation/Timer.h"
#include "foundation/Types.h"

namespace vost {

class CPlatformTimer final : public ITimer {
 public:
  explicit CPlatformTimer(double secondsPerTick) : m_dSecondsPerTick(secondsPerTick) {}

 protected:
  /// The system clock in whole milliseconds.
  u64 ReadClockMs() override;

 private:
  double m_dSecondsPerTick;
};

class CTimer : public IClock {
 public:
  /// Seconds from the Unix epoch to 2001-01-01 00:00:00 UTC.
  static constexpr u64 kReferenceDateUnix = 978307200;

  CTimer();

  /// A timer on this clock's time base that starts at 0 ms.
  TSmartPtr<ITimer> CreateTimer() override;
  /// The frozen value while stopped; else the milliseconds since construction,
  /// truncated and held at 0xFFFFFFFF rather than wrapping.
  u32 GetElapsedMs() override;
  /// Freezes the elapsed value (a second Stop keeps the first value).
  u32 Stop() override;
  void Resume() override;
  void GetDate(SDateTime& out) override;
  /// 0 when the system time lies before the reference date.
  u64 GetTimeSinceReferenceDate() override;
  double GetSeconds() override;

  bool IsStopped() const { return m_bStopped; }

  /// The system's monotonic clock in ticks of GetSecondsPerTick seconds.
  static u64 ReadTicks();
  double GetSecondsPerTick() const { return m_dSecondsPerTick; }

 private:
  double m_dStart = 0.0;
  double m_dSecondsPerTick = 1.0;
  u32 m_uiFrozen = 0;
  bool m_bStopped = false;
};

}  // namespace vost
