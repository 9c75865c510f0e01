#pragma once

// CAssertRecorder: an assert handler that counts the failed asserts and keeps
// the last, for a test that makes a faulty call on purpose and then checks
// the caller's safe return. It is the process's handler from its construction
// to its destruction, which puts back the handler it replaced; declare it in
// the test's scope. A failure on any thread while it is set is recorded.

#include "foundation/Assert.h"

#include <mutex>

namespace vost {

class CAssertRecorder final : public IAssertHandler {
 public:
  CAssertRecorder() : m_pPrevious(SetAssertHandler(this)) {}
  ~CAssertRecorder() { SetAssertHandler(m_pPrevious); }
  CAssertRecorder(const CAssertRecorder&) = delete;
  CAssertRecorder& operator=(const CAssertRecorder&) = delete;

  void OnAssertFailed(const SAssertFailure& failure) override {
    std::lock_guard lock(m_Mutex);
    ++m_iCount;
    m_Last = failure;
  }

  int GetCount() const {
    std::lock_guard lock(m_Mutex);
    return m_iCount;
  }
  /// The last failure; its texts are the program's own literals, so they
  /// outlive the recorder. Before any, empty texts and line 0.
  SAssertFailure GetLast() const {
    std::lock_guard lock(m_Mutex);
    return m_Last;
  }
  /// Forgets what was recorded, for a test that checks several calls in turn.
  void Clear() {
    std::lock_guard lock(m_Mutex);
    m_iCount = 0;
    m_Last = {"", "", 0};
  }

 private:
  IAssertHandler* m_pPrevious;
  mutable std::mutex m_Mutex;
  int m_iCount = 0;
  SAssertFailure m_Last{"", "", 0};
};

}  // namespace vost
