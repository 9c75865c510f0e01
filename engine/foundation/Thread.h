#pragma once

// CThread: one joinable operating-system thread run by its owner.
//
// The owner starts the thread once and stops it cooperatively: the routine
// watches a run flag of the owner's, the owner clears the flag and calls
// Cancel, which waits for the routine to return (or to call Exit). There is no
// asynchronous cancellation, and the destructor joins a thread still started,
// so no thread outlives its object and the object's lock is never destroyed
// under a running thread. The implementation record (lock and handle) is
// allocated by the constructor. Start, Cancel and destruction belong to the
// owning thread; Lock and Unlock may be used from both sides.

#include "foundation/RefObject.h"
#include "foundation/Types.h"

namespace vost {

class CThreadImpl;

class CThread : public CRefObject {
 public:
  using Routine = void* (*)(void*);

  CThread();
  /// Joins the thread when one is started (see Cancel).
  ~CThread() override;
  CThread(const CThread&) = delete;
  CThread& operator=(const CThread&) = delete;

  /// Runs routine(argument) on a new thread, asking the scheduler for
  /// `priority`. A priority the scheduler refuses does not stop the thread
  /// from being created; it then runs at the priority it inherits. True when
  /// the thread was created. Not while a thread is started.
  bool Start(Routine routine, void* argument, i32 priority);

  /// Waits until the started thread has ended; does nothing when none is
  /// started. The owner must first have told the routine to stop. Never from
  /// the thread itself.
  void Cancel();

  /// The thread object's own lock (not recursive).
  void Lock();
  void Unlock();

  /// Ends the calling thread; does not return.
  [[noreturn]] static void Exit();

  /// The calling thread sleeps for at least `microseconds`.
  static void Sleep(u32 microseconds);

 private:
  TSmartPtr<CThreadImpl> m_pImpl;
};

}  // namespace vost
