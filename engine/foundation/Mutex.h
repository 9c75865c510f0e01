#pragma once

// CMutex: a POSIX mutex, recursive unless asked otherwise.
//
// Allocates nothing; not copyable. Destroying a mutex that is still held is a
// caller error. Debug builds make the non-recursive kind error-checking, so a
// thread that locks it twice stops at an assertion instead of hanging.

#include <pthread.h>

namespace vost {

class CMutex {
 public:
  /// A recursive mutex: the holding thread may lock it again.
  CMutex() : CMutex(true) {}
  explicit CMutex(bool recursive);
  ~CMutex();
  CMutex(const CMutex&) = delete;
  CMutex& operator=(const CMutex&) = delete;

  void Lock();
  /// Only by the thread that holds the lock, once per Lock.
  void Unlock();

 private:
  pthread_mutex_t m_Mutex;
};

}  // namespace vost
