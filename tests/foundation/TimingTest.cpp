/*
 * Exercises logs, timers, clocks and per-frame counters without depending on real time. Small
 * subclasses replace the one virtual method that touches the outside, so a test sets the time by
 * hand or collects the text, and the base class logic runs on top. The counter tests feed values
 * frame by frame and check the extremes and the history ring, where a value only counts once the
 * following NextFrame call closes it.
 */
#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "foundation/Runtime.h"
#include "foundation/ScopedTimer.h"
#include "foundation/StatCounter.h"
#include "foundation/Timer.h"

#include <gtest/gtest.h>

#include <string>

using namespace vost;

namespace {

class CRecordingLog : public ILog {
 public:
  void Write(const char* format, va_list args) override {
    char buffer[128];
    VSNPrintf(buffer, sizeof(buffer), format, args);
    m_sText += buffer;
  }
  std::string m_sText;
};

// A timer whose clock is set by hand.
class CManualTimer : public ITimer {
 public:
  u64 m_uiNow = 0;

 protected:
  u64 ReadClockMs() override { return m_uiNow; }
};

// A clock whose elapsed reading is set by hand and counts its reads.
class CManualClock : public IClock {
 public:
  u32 GetElapsedMs() override {
    ++m_iReads;
    return m_uiNow;
  }
  u32 m_uiNow = 0;
  int m_iReads = 0;
};

}  // namespace

TEST(Log, LogHandsItsArgumentsToWriteAndTheStandardLogDropsThem) {
  CRecordingLog log;
  log.Log("%s=%d;", "frames", 60);
  log.Log("%05.1f", 2.5);
  EXPECT_EQ(log.m_sText, "frames=60;002.5");
  // CRecordingLog declares no type information of its own and must still be recognised as an ILog
  // through its base.
  EXPECT_TRUE(IsKindOf<ILog>(&log));

  CStdLog silent;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  silent.Log("%s %d\n", "nothing", 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_STREQ(silent.GetRTTI()->m_pszName, "CStdLog");
  EXPECT_EQ(silent.GetRTTI()->m_pParent, &ILog::ms_RTTI);
}

TEST(Timer, AddsReadingDifferencesModulo32Bits) {
  struct Case {
    const char* name;
    u64 first;
    u64 second;
    bool paused;
    u32 added;
  } cases[] = {
      {"plain", 1000, 1250, false, 250},
      {"32-bit wrap", 0xFFFFFFF0u, 16, false, 32},
      {"wrap in a 64-bit reading", 0x1FFFFFFF0ull, 0x200000010ull, false, 32},
      {"paused", 1000, 5000, true, 0},
      {"no time", 77, 77, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSmartPtr<CManualTimer> timer = new CManualTimer;
    timer->m_uiNow = c.first;
    // A paused update takes the first reading without adding time, so only the step to the second
    // reading counts. For the 32-bit wrap, 16 - 0xFFFFFFF0 modulo 2^32 is 32, and the elapsed time
    // becomes 5 + 32 = 37.
    timer->Update(true);
    timer->SetElapsedMs(5);
    timer->m_uiNow = c.second;
    timer->Update(c.paused);
    EXPECT_EQ(timer->GetLastReading(), static_cast<u32>(c.second));
    EXPECT_EQ(timer->GetElapsedMs(), 5 + c.added);  // no further time: reading unchanged
  }

  TSmartPtr<CManualTimer> timer = new CManualTimer;
  timer->m_uiNow = 1500;
  // No Update call comes first: the getter reads the clock itself, and 1500 ms counted from a
  // reading of 0 are 1.5 s.
  EXPECT_FLOAT_EQ(timer->GetElapsedSec(), 1.5f);
  // Reset also takes the current reading of 1500 as its new start; otherwise 1600 would not give
  // 100.
  timer->Reset();
  timer->m_uiNow = 1600;
  EXPECT_EQ(timer->GetElapsedMs(), 100u);
}

TEST(Clock, MarksRecordTheElapsedReadingAndTheBaseAnswersNothing) {
  IClock base;
  base.Mark();
  ASSERT_EQ(base.GetMarks().GetCount(), 1u);
  EXPECT_EQ(base.GetMarks()[0], 0u);
  EXPECT_FALSE(base.CreateTimer());
  EXPECT_EQ(base.GetTimeSinceReferenceDate(), 0u);

  CManualClock clock;
  clock.m_uiNow = 40;
  clock.Mark();
  clock.m_uiNow = 95;
  clock.Mark();
  EXPECT_EQ(clock.GetMarks()[0], 40u);
  EXPECT_EQ(clock.GetMarks()[1], 95u);

  // A scoped timer reads its clock when it opens and when it closes.
  clock.m_iReads = 0;
  {
    CScopedTimer scope(String("Create"), &clock);
    EXPECT_EQ(scope.GetStartMs(), 95u);
    EXPECT_EQ(clock.m_iReads, 1);
  }
  EXPECT_EQ(clock.m_iReads, 2);
}

TEST(StatCounter, RingKeepsTheLastTwentyFrames) {
  SStatHistory history;
  CStatCounter counter;
  // The ring belongs to the test and is only pointed to, so it is declared before the counter and
  // outlives it.
  counter.m_pHistory = &history;
  for (u32 frame = 1; frame <= 25; ++frame) {
    counter.Add(frame);  // the frame's value is its number
    counter.NextFrame(0);
    if (frame == 7) {
      EXPECT_EQ(history.m_uiFilled, 7u);
      EXPECT_EQ(history.m_uiPosition, 0u);  // the ring fills before it turns
    }
  }
  EXPECT_EQ(history.m_uiFilled, 20u);
  // Frame 20 fills the last slot, and frames 21 to 25 overwrite slots 0 to 4, which leaves the
  // position at 5, the oldest entry.
  EXPECT_EQ(history.m_uiPosition, 5u);
  // Slots 0 to 4 hold frames 21 to 25, slots 5 to 19 frames 6 to 20.
  for (u32 slot = 0; slot < 20; ++slot) EXPECT_EQ(history.m_aValues[slot], slot < 5 ? 21 + slot : 1 + slot) << slot;
  EXPECT_EQ(counter.m_uiMin, 0u);  // reset to 0, and only non-zero values below it replace it
  EXPECT_EQ(counter.m_uiMax, 25u);
  EXPECT_EQ(counter.m_uiValue, 0u);
}

TEST(StatCounter, ExtremesIgnoreEmptyFrames) {
  struct Case {
    const char* name;
    std::initializer_list<u32> frames;
    u32 min;
    u32 max;
  } cases[] = {
      {"no frames", {}, 0, 0},
      {"only empty frames", {0, 0}, 0, 0},
      {"a reset minimum of 0 stays 0", {0, 7, 0, 3, 9}, 0, 9},
      {"rising", {2, 4, 8}, 0, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CStatCounter counter;
    counter.Reset();
    for (u32 v : c.frames) counter.NextFrame(v);  // each value is closed by the next call
    // Closes the last value of the list; without it the 9 in {0, 7, 0, 3, 9} would never reach the
    // maximum.
    counter.NextFrame(0);
    EXPECT_EQ(counter.m_uiMin, c.min);
    EXPECT_EQ(counter.m_uiMax, c.max);
  }
}

TEST(StatCounter, NonZeroValuesBelowASeededMinimumReplaceIt) {
  CStatCounter counter;
  counter.Reset();
  // Set after Reset, which would put it back to 0. The minimum then goes from 100 to 50, ignores
  // the 0 and the 70, and ends at 20.
  counter.m_uiMin = 100;
  for (u32 v : {50u, 0u, 70u, 20u}) counter.NextFrame(v);
  counter.NextFrame(0);
  EXPECT_EQ(counter.m_uiMin, 20u);
  EXPECT_EQ(counter.m_uiMax, 70u);
}
