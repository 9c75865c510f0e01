#include "foundation/Mutex.h"
#include "foundation/Semaphore.h"
#include "foundation/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

using namespace vost;

namespace {

// The state a worker shares with its owner. `counter` and `finished` are
// plain fields guarded by the thread's lock or ordered by the join, so the
// thread sanitizer sees any missing synchronisation.
struct SWorker {
  CThread* thread = nullptr;
  std::atomic<bool> run{true};
  std::atomic<bool> started{false};
  int counter = 0;
  bool finished = false;
};

void* CountUntilStopped(void* argument) {
  SWorker& worker = *static_cast<SWorker*>(argument);
  worker.started = true;
  while (worker.run) {
    worker.thread->Lock();
    ++worker.counter;
    worker.thread->Unlock();
    CThread::Sleep(100);
  }
  worker.finished = true;
  return nullptr;
}

/// A flag one thread sets and another waits for, up to a deadline.
class CTestEvent {
 public:
  void Set() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_bSet = true;
    m_Changed.notify_all();
  }
  /// True when the flag was set before `deadline` passed.
  bool WaitFor(std::chrono::milliseconds deadline) {
    std::unique_lock<std::mutex> lock(m_Mutex);
    return m_Changed.wait_for(lock, deadline, [this] { return m_bSet; });
  }

 private:
  std::mutex m_Mutex;
  std::condition_variable m_Changed;
  bool m_bSet = false;
};

void* ExitEarly(void* argument) {
  SWorker& worker = *static_cast<SWorker*>(argument);
  worker.counter = 1;
  CThread::Exit();
  worker.counter = 2;  // never reached
  return nullptr;
}

}  // namespace

TEST(Thread, StartsAtARefusedPriorityAndStopsCooperatively) {
  CThread thread;
  SWorker worker;
  worker.thread = &thread;
  // -10 is outside the normal policy's range; the thread must start anyway.
  ASSERT_TRUE(thread.Start(CountUntilStopped, &worker, -10));
  while (!worker.started) CThread::Sleep(100);
  for (int seen = 0; seen < 3;) {
    thread.Lock();
    seen = worker.counter;
    thread.Unlock();
    CThread::Sleep(100);
  }
  worker.run = false;
  thread.Cancel();  // joins: the routine has returned
  EXPECT_TRUE(worker.finished);
  thread.Cancel();  // nothing left to wait for

  // The object can run a thread again once the first is joined.
  worker.run = true;
  worker.finished = false;
  ASSERT_TRUE(thread.Start(CountUntilStopped, &worker, 0));
  worker.run = false;
}  // the destructor joins the second thread

TEST(Thread, CancelBeforeStartDoesNothingAndExitEndsTheThread) {
  CThread thread;
  thread.Cancel();

  SWorker worker;
  ASSERT_TRUE(thread.Start(ExitEarly, &worker, 0));
  thread.Cancel();
  EXPECT_EQ(worker.counter, 1);
}

TEST(Mutex, RecursiveMutexIsReenteredByItsHolderAndExcludesOthers) {
  using std::chrono::milliseconds;
  struct SShared {
    CMutex mutex;  // recursive by default
    CTestEvent trying;
    CTestEvent entered;
  } shared;

  shared.mutex.Lock();
  shared.mutex.Lock();
  CThread other;
  ASSERT_TRUE(other.Start(
      [](void* argument) -> void* {
        auto& s = *static_cast<SShared*>(argument);
        s.trying.Set();
        s.mutex.Lock();
        s.entered.Set();
        s.mutex.Unlock();
        return nullptr;
      },
      &shared, 0));
  // Only once the other thread runs does its not entering say anything.
  EXPECT_TRUE(shared.trying.WaitFor(milliseconds(10000)));
  EXPECT_FALSE(shared.entered.WaitFor(milliseconds(50)));
  shared.mutex.Unlock();
  EXPECT_FALSE(shared.entered.WaitFor(milliseconds(50))) << "still held once";
  shared.mutex.Unlock();
  EXPECT_TRUE(shared.entered.WaitFor(milliseconds(10000)));
  other.Cancel();
}

#ifndef NDEBUG
TEST(MutexDeathTest, PlainMutexLockedTwiceByItsHolderStops) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        CMutex plain(false);
        plain.Lock();
        plain.Lock();
      },
      "assertion failed");
}
#endif

TEST(Semaphore, WaitTakesTheInitialCountThenWaitsForSignals) {
  struct SShared {
    CSemaphore ready{0};
    CSemaphore frames{3};
    int produced = 0;
  } shared;

  // Three frames in flight pass without a signal.
  for (int i = 0; i < 3; ++i) shared.frames.Wait();

  CThread producer;
  ASSERT_TRUE(producer.Start(
      [](void* argument) -> void* {
        auto& s = *static_cast<SShared*>(argument);
        for (int i = 0; i < 100; ++i) {
          ++s.produced;
          s.ready.Signal();
          s.frames.Signal();
        }
        return nullptr;
      },
      &shared, 0));
  for (int i = 0; i < 100; ++i) shared.ready.Wait();
  EXPECT_EQ(shared.produced, 100);  // ordered by the last signal
  for (int i = 0; i < 100; ++i) shared.frames.Wait();
  producer.Cancel();
}
