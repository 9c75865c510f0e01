/*
 * Keeps one process-wide atomic handler pointer and sends failed asserts to it, or to stderr and
 * abort when it is null.
 */
#include "foundation/Assert.h"

#include <atomic>

namespace vost {

namespace {

std::atomic<IAssertHandler*> g_pAssertHandler{nullptr};

}  // namespace

IAssertHandler* SetAssertHandler(IAssertHandler* handler) {
  return g_pAssertHandler.exchange(handler, std::memory_order_acq_rel);
}

IAssertHandler* GetAssertHandler() { return g_pAssertHandler.load(std::memory_order_acquire); }

void ReportAssertFailure(const char* condition, const char* file, int line) {
  // Loaded once, so the null test and the call use the same pointer even if another thread swaps
  // it in between.
  if (IAssertHandler* handler = GetAssertHandler()) {
    handler->OnAssertFailed({condition, file, line});
    return;
  }
  std::fprintf(stderr, "%s(%d): assertion failed: %s\n", file, line, condition);
  std::abort();
}

}  // namespace vost
