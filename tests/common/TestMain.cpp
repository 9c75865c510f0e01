// The main of every test program: GoogleTest's own, plus one flag of ours.
// With --vost_skipped_exit=N a run whose tests all passed but some skipped
// ends with N instead of 0, so that CTest, which runs a suite in one process
// (SKIP_RETURN_CODE), reports that suite as skipped rather than passed.
// What the leak check passes over of SDL's D-Bus and Mesa comes with the
// Linux layer, to every program that links it (platform/linux/leakcheck/).

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr const char kSkippedExitFlag[] = "--vost_skipped_exit=";

int SkippedExitCode(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], kSkippedExitFlag, sizeof(kSkippedExitFlag) - 1) == 0) {
      return std::atoi(argv[i] + sizeof(kSkippedExitFlag) - 1);
    }
  }
  return 0;
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// The test build's undefined-behaviour checks stop at an illegal instruction;
// the address sanitizer reports that signal with the stack of the check.
//
// The sanitizer's record of a thread's dynamic TLS (the blocks the C library
// mallocs when a thread first reads a dlopen'ed library's thread-locals, as
// Mesa's JIT library does on the first draw) is not walked at exit: this
// runtime finds a block's size by guessing an older C library's header in the
// 16 bytes before it when the block starts 16 bytes into a page, and there
// reads the allocator's own chunk header as a range, so the leak checker's
// stopping thread scans a wild range and faults ("Tracer caught signal 11")
// after every test passed. Whether a block lands there depends only on what
// the process allocated before it (one more 24-byte block, or stdout being a
// pipe, moves it). The engine's thread-locals are in the program's static TLS,
// which is still scanned.
extern "C" const char* __asan_default_options() { return "handle_sigill=1:intercept_tls_get_addr=0"; }
#endif

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const int skippedExit = SkippedExitCode(argc, argv);
  const int result = RUN_ALL_TESTS();
  const testing::UnitTest& run = *testing::UnitTest::GetInstance();
  if (result == 0 && skippedExit != 0 && run.skipped_test_count() > 0) return skippedExit;
  return result;
}
