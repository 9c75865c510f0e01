#include "foundation/PlatformClock.h"
#include "foundation/Runtime.h"

#include <gtest/gtest.h>

#include <time.h>

using namespace vost;

// Timing checks use lower bounds that sleeping guarantees and generous upper
// bounds, so a loaded machine does not fail them.

TEST(PlatformClock, ElapsedFollowsTheMonotonicClock) {
  CTimer clock;
  EXPECT_LT(clock.GetElapsedMs(), 1000u);
  double before = clock.GetSeconds();
  u32 elapsedBefore = clock.GetElapsedMs();
  Sleep(30000);
  u32 elapsedAfter = clock.GetElapsedMs();
  double after = clock.GetSeconds();
  EXPECT_GE(elapsedAfter - elapsedBefore, 29u);
  EXPECT_LE(static_cast<double>(elapsedAfter - elapsedBefore), (after - before) * 1000.0 + 1.0);

  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  EXPECT_NEAR(clock.GetSeconds(), static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9, 0.5);
}

TEST(PlatformClock, StopFreezesAndResumeIncludesTheStoppedTime) {
  CTimer clock;
  u32 frozen = clock.Stop();
  EXPECT_TRUE(clock.IsStopped());
  Sleep(40000);
  EXPECT_EQ(clock.GetElapsedMs(), frozen);
  EXPECT_EQ(clock.Stop(), frozen);  // a second stop keeps the first value
  EXPECT_EQ(clock.GetElapsedMs(), frozen);

  clock.Resume();
  EXPECT_FALSE(clock.IsStopped());
  // Measured from the start again: the 40 ms spent stopped are in the value.
  EXPECT_GE(clock.GetElapsedMs(), frozen + 39);
}

TEST(PlatformClock, ReferenceDateIsTheFirstOf2001InUtc) {
  tm reference = {};
  reference.tm_year = 2001 - 1900;
  reference.tm_mon = 0;
  reference.tm_mday = 1;
  EXPECT_EQ(static_cast<u64>(timegm(&reference)), CTimer::kReferenceDateUnix);

  // Read the same clock as the timer: time() is a coarser clock that can still
  // show the previous second when the fine one has turned over.
  auto realSeconds = [] {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<u64>(now.tv_sec) - CTimer::kReferenceDateUnix;
  };
  CTimer clock;
  u64 before = realSeconds();
  u64 seconds = clock.GetTimeSinceReferenceDate();
  u64 after = realSeconds();
  EXPECT_GE(seconds, before);
  EXPECT_LE(seconds, after);
}

TEST(PlatformClock, DateIsTheLocalCalendar) {
  CTimer clock;
  SDateTime date = {};
  // Retried when the second turns over between the two readings.
  for (int attempt = 0; attempt < 3; ++attempt) {
    time_t now = time(nullptr);
    clock.GetDate(date);
    if (time(nullptr) != now) continue;
    tm local;
    ASSERT_TRUE(localtime_r(&now, &local));
    EXPECT_EQ(date.m_uiYear, local.tm_year + 1900);
    EXPECT_EQ(date.m_uiMonth, local.tm_mon + 1);
    EXPECT_EQ(date.m_uiDay, local.tm_mday);
    EXPECT_EQ(date.m_uiHour, local.tm_hour);
    EXPECT_EQ(date.m_uiMinute, local.tm_min);
    EXPECT_EQ(date.m_uiSecond, local.tm_sec);
    return;
  }
  FAIL() << "the clock kept turning over";
}

TEST(PlatformClock, TimersStartAtZeroAndRunOnTheSameTimeBase) {
  CTimer clock;
  TSmartPtr<ITimer> timer = clock.CreateTimer();
  ASSERT_TRUE(timer);
  EXPECT_EQ(timer->m_uiRefCnt, 1u);
  EXPECT_LT(timer->GetElapsedMs(), 1000u);
  u32 clockBefore = clock.GetElapsedMs();
  timer->Reset();
  Sleep(30000);
  u32 timed = timer->GetElapsedMs();
  u32 clockAfter = clock.GetElapsedMs();
  EXPECT_GE(timed, 29u);
  EXPECT_LE(timed, clockAfter - clockBefore + 2);

  // The timer runs on even while the clock is stopped: it reads the system
  // clock itself.
  clock.Stop();
  timer->Reset();
  Sleep(20000);
  EXPECT_GE(timer->GetElapsedMs(), 19u);
}
