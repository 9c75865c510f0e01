#include "foundation/Mutex.h"

#include "foundation/Assert.h"

namespace vost {

CMutex::CMutex(bool recursive) {
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
#ifndef NDEBUG
  const int plain = PTHREAD_MUTEX_ERRORCHECK;
#else
  const int plain = PTHREAD_MUTEX_NORMAL;
#endif
  pthread_mutexattr_settype(&attributes, recursive ? PTHREAD_MUTEX_RECURSIVE : plain);
  const int result = pthread_mutex_init(&m_Mutex, &attributes);
  VOST_ASSERT(result == 0);
  (void)result;
  pthread_mutexattr_destroy(&attributes);
}

CMutex::~CMutex() {
  const int result = pthread_mutex_destroy(&m_Mutex);
  VOST_ASSERT(result == 0);  // EBUSY: destroyed while held
  (void)result;
}

void CMutex::Lock() {
  const int result = pthread_mutex_lock(&m_Mutex);
  VOST_ASSERT(result == 0);  // EDEADLK: a plain mutex locked twice by its holder
  (void)result;
}

void CMutex::Unlock() {
  const int result = pthread_mutex_unlock(&m_Mutex);
  VOST_ASSERT(result == 0);  // EPERM: not held by this thread
  (void)result;
}

}  // namespace vost
