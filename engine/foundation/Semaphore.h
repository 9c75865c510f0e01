#pragma once

// CSemaphore: a counting semaphore (an unnamed POSIX semaphore).
//
// Wait blocks while the count is 0; Signal may come from any thread, also one
// the engine did not create. Allocates nothing; not copyable. It must outlive
// every thread still waiting on or signalling it.

#include "foundation/Types.h"

#include <semaphore.h>

namespace vost {

class CSemaphore {
 public:
  /// Starts with `count` (0 or more) available.
  explicit CSemaphore(i32 count);
  ~CSemaphore();
  CSemaphore(const CSemaphore&) = delete;
  CSemaphore& operator=(const CSemaphore&) = delete;

  /// Takes one count, waiting as long as it takes.
  void Wait();
  /// Gives one count back, waking one waiter.
  void Signal();

 private:
  sem_t m_Semaphore;
};

}  // namespace vost
