/*
 * Reads the system clocks for elapsed time, the local date and the seconds since the reference
 * date. Monotonic nanosecond ticks are scaled by one factor, fixed in the constructor and handed
 * on by CreateTimer, so a timer and its clock share a time base. Stop and Resume only choose
 * between the stored elapsed value and a fresh reading.
 */
#include "foundation/PlatformClock.h"

#include <time.h>

#include <new>

namespace vost {

namespace {

// The monotonic clock counts nanoseconds: a timebase of 1/1.
constexpr double kTimebaseNumerator = 1.0;
constexpr double kTimebaseDenominator = 1.0;

}  // namespace

u64 CPlatformTimer::ReadClockMs() {
  // Truncates: 2500000 ticks give 2 ms.
  return static_cast<u64>(static_cast<double>(CTimer::ReadTicks()) * m_dSecondsPerTick * 1000.0);
}

CTimer::CTimer() {
  // Must be set before GetSeconds runs below, since that multiplies by it.
  m_dSecondsPerTick = kTimebaseNumerator / (kTimebaseDenominator * 1000000000.0);
  m_dStart = GetSeconds();
}

u64 CTimer::ReadTicks() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<u64>(now.tv_sec) * 1000000000u + static_cast<u64>(now.tv_nsec);
}

double CTimer::GetSeconds() { return static_cast<double>(ReadTicks()) * m_dSecondsPerTick; }

u32 CTimer::GetElapsedMs() {
  if (m_bStopped) return m_uiFrozen;
  double ms = (GetSeconds() - m_dStart) * 1000.0;
  if (ms < 0.0) ms = 0.0;
  // The limit is tested before the cast because converting an out-of-range double to u32 is
  // undefined.
  m_uiFrozen = ms >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<u32>(ms);
  return m_uiFrozen;
}

u32 CTimer::Stop() {
  m_uiFrozen = GetElapsedMs();
  m_bStopped = true;
  return m_uiFrozen;
}

void CTimer::Resume() { m_bStopped = false; }

void CTimer::GetDate(SDateTime& out) {
  time_t now = time(nullptr);
  tm local;
  // On failure the caller's date stays untouched.
  if (!localtime_r(&now, &local)) return;
  out.m_uiYear = static_cast<u16>(local.tm_year + 1900);
  out.m_uiMonth = static_cast<u8>(local.tm_mon + 1);
  out.m_uiDay = static_cast<u8>(local.tm_mday);
  out.m_uiHour = static_cast<u8>(local.tm_hour);
  out.m_uiMinute = static_cast<u8>(local.tm_min);
  out.m_uiSecond = static_cast<u8>(local.tm_sec);
}

u64 CTimer::GetTimeSinceReferenceDate() {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  // The sign is tested first, as a negative time cast to u64 would look huge.
  if (now.tv_sec < 0 || static_cast<u64>(now.tv_sec) < kReferenceDateUnix) return 0;
  return static_cast<u64>(now.tv_sec) - kReferenceDateUnix;
}

TSmartPtr<ITimer> CTimer::CreateTimer() {
  TSmartPtr<ITimer> timer = new (std::nothrow) CPlatformTimer(m_dSecondsPerTick);
  if (timer) timer->Update(true);  // records the first reading, adds nothing
  return timer;
}

}  // namespace vost
