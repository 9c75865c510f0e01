// The leak check at a test program's exit beside a dlopen'ed library's
// thread-locals (tests/common/TestMain.cpp): a thread whose block of them
// starts 16 bytes into a page, where the sanitizer guesses the block's size
// from the bytes before it, leaves the check standing.

#include "ScopedEnv.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace vost::test {
namespace {

constexpr uintptr_t kPage = 4096;
constexpr uintptr_t kGuessedOffset = 16;

/// Exit codes of the child that could not set the case up.
constexpr int kNoModule = 3;
constexpr int kNotPlaced = 4;

/// On a thread of its own, reads the module's thread-locals for the first
/// time with the C library's block placed 16 bytes into a page, and holds
/// the thread until `Release`. Returns the block's address.
class CPlacedTLSBlock {
 public:
  explicit CPlacedTLSBlock(char* (*read)()) {
    m_Thread = std::thread([this, read] {
      // Without the quarantine a freed block is the next one of its size the
      // thread gets, and the C library's block of 24 bytes is that next one.
      std::vector<void*> held;
      held.reserve(4096);
      for (size_t i = 0; i < 4096; ++i) {
        void* block = std::malloc(24);
        if (reinterpret_cast<uintptr_t>(block) % kPage == kGuessedOffset) {
          std::free(block);
          break;
        }
        held.push_back(block);
      }
      const uintptr_t at = reinterpret_cast<uintptr_t>(read());
      std::unique_lock<std::mutex> lock(m_Mutex);
      m_At = at;
      m_bPlaced = true;
      m_Changed.notify_all();
      m_Changed.wait(lock, [this] { return m_bReleased; });
      lock.unlock();
      for (void* block : held) std::free(block);
    });
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Changed.wait(lock, [this] { return m_bPlaced; });
  }
  ~CPlacedTLSBlock() {
    {
      std::lock_guard<std::mutex> lock(m_Mutex);
      m_bReleased = true;
    }
    m_Changed.notify_all();
    m_Thread.join();
  }
  CPlacedTLSBlock(const CPlacedTLSBlock&) = delete;
  CPlacedTLSBlock& operator=(const CPlacedTLSBlock&) = delete;

  uintptr_t GetAddress() const { return m_At; }

 private:
  std::mutex m_Mutex;
  std::condition_variable m_Changed;
  bool m_bPlaced = false;
  bool m_bReleased = false;
  uintptr_t m_At = 0;
  std::thread m_Thread;
};

TEST(LeakCheckDynamicTLS, ABlockSixteenBytesIntoAPageLeavesTheCheckStanding) {
#if !defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the leak checker is in the sanitised build only";
#else
  // The child is a fresh run of this program, which reads the options again.
  const char* options = std::getenv("ASAN_OPTIONS");
  const std::string childOptions =
      std::string(options ? options : "") + ":quarantine_size_mb=0:thread_local_quarantine_size_kb=0";
  const ScopedEnv noQuarantine("ASAN_OPTIONS", childOptions.c_str());
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        void* module = dlopen(VOST_TLS_MODULE, RTLD_NOW);
        auto* read = module ? reinterpret_cast<char* (*)()>(dlsym(module, "VostTLSModuleBlock")) : nullptr;
        if (!read) _exit(kNoModule);
        const CPlacedTLSBlock placed(read);
        if (placed.GetAddress() % kPage != kGuessedOffset) _exit(kNotPlaced);
        // A fault of the checker's stopping thread ends the process here.
        __lsan_do_recoverable_leak_check();
        _exit(0);
      },
      ::testing::ExitedWithCode(0), "");
#endif
}

}  // namespace
}  // namespace vost::test
