#include "foundation/Semaphore.h"

#include "foundation/Assert.h"

#include <cerrno>

namespace vost {

CSemaphore::CSemaphore(i32 count) {
  VOST_ASSERT(count >= 0);
  const int result = sem_init(&m_Semaphore, 0, count > 0 ? unsigned(count) : 0u);
  VOST_ASSERT(result == 0);
  (void)result;
}

CSemaphore::~CSemaphore() { sem_destroy(&m_Semaphore); }

void CSemaphore::Wait() {
  // A signal handler interrupting the wait is not a count.
  while (sem_wait(&m_Semaphore) != 0 && errno == EINTR) {
  }
}

void CSemaphore::Signal() {
  const int result = sem_post(&m_Semaphore);
  VOST_ASSERT(result == 0);
  (void)result;
}

}  // namespace vost
