#pragma once

// VOST_ASSERT checks a caller's contract (misuse, not bad data). Release
// builds compile the check away (the condition is not evaluated), so code
// after an assert must still return something safe.
//
// In a debug build a broken contract goes to the process's assert handler.
// With none set, the default prints the file, line and condition to stderr
// and aborts. A handler that returns lets the caller go on to its safe
// return, which is how a test sees both the report and what follows it
// (CAssertRecorder, foundation/AssertRecorder.h).
//
// The handler is one process-wide setting, an atomic pointer: setting it and
// reading it (on a failure only) are safe from any thread, and a failure on
// any thread reaches the handler set at that moment. Whoever sets a handler
// keeps it alive until it has put the previous one back.

#include <cstdio>
#include <cstdlib>

namespace vost {

struct SAssertFailure {
  const char* m_pCondition;  // the asserted expression, as written
  const char* m_pFile;
  int m_iLine;
};

class IAssertHandler {
 public:
  /// Called on the failing thread. Returning lets the asserting code go on
  /// to its safe return.
  virtual void OnAssertFailed(const SAssertFailure& failure) = 0;

 protected:
  ~IAssertHandler() = default;
};

/// Sets the handler (nullptr: the default, which aborts) and returns the one
/// it replaces, for the caller to put back.
IAssertHandler* SetAssertHandler(IAssertHandler* handler);
IAssertHandler* GetAssertHandler();

/// Where a failed VOST_ASSERT goes: the handler set, else the default.
void ReportAssertFailure(const char* condition, const char* file, int line);

}  // namespace vost

#ifndef NDEBUG
#define VOST_ASSERT(cond)                                     \
  do {                                                        \
    if (!(cond)) {                                            \
      ::vost::ReportAssertFailure(#cond, __FILE__, __LINE__); \
    }                                                         \
  } while (0)
#else
#define VOST_ASSERT(cond) ((void)0)
#endif
