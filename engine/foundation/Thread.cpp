#include "foundation/Thread.h"

#include "foundation/Assert.h"
#include "foundation/Mutex.h"
#include "foundation/Runtime.h"

#include <pthread.h>
#include <sched.h>

#include <new>

namespace vost {

// The thread's lock and handle, counted so the lock lives until the last
// holder lets go.
class CThreadImpl : public CRefObject {
 public:
  CMutex m_Mutex{false};
  pthread_t m_Thread{};
  bool m_bStarted = false;
};

CThread::CThread() : m_pImpl(new (std::nothrow) CThreadImpl) {}

CThread::~CThread() { Cancel(); }

bool CThread::Start(Routine routine, void* argument, i32 priority) {
  if (!m_pImpl) return false;
  CThreadImpl& impl = *m_pImpl;
  VOST_ASSERT(routine && !impl.m_bStarted);
  if (!routine || impl.m_bStarted) return false;

  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  sched_param param{};
  param.sched_priority = priority;
  // Outside the policy's range (any value but 0 for the normal time-sharing
  // policy) this is refused, and the attributes keep the default.
  pthread_attr_setschedparam(&attributes, &param);
  int result = pthread_create(&impl.m_Thread, &attributes, routine, argument);
  pthread_attr_destroy(&attributes);
  // The priority is a wish, never a reason to run without the thread.
  if (result != 0) result = pthread_create(&impl.m_Thread, nullptr, routine, argument);
  impl.m_bStarted = result == 0;
  return impl.m_bStarted;
}

void CThread::Cancel() {
  if (!m_pImpl || !m_pImpl->m_bStarted) return;
  CThreadImpl& impl = *m_pImpl;
  const bool self = pthread_equal(impl.m_Thread, pthread_self()) != 0;
  VOST_ASSERT(!self);  // a thread cannot wait for its own end
  if (self) return;
  pthread_join(impl.m_Thread, nullptr);
  impl.m_bStarted = false;
}

// Without its lock the thread never started, so nothing shares what the lock
// would guard.
void CThread::Lock() {
  if (m_pImpl) m_pImpl->m_Mutex.Lock();
}

void CThread::Unlock() {
  if (m_pImpl) m_pImpl->m_Mutex.Unlock();
}

void CThread::Exit() { pthread_exit(nullptr); }

void CThread::Sleep(u32 microseconds) { ::vost::Sleep(microseconds); }

}  // namespace vost
