// Runs in its own process: ShutdownPool changes the process-wide pool.
#include "foundation/WeakPtr.h"

#include <gtest/gtest.h>

using namespace vost;

namespace {
struct CThing : CRefObject {};
}  // namespace

TEST(ProxyPoolShutdownDeathTest, HeldProxiesOutliveTheShutdown) {
  // A death test gives the shutdown a process of its own.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        auto* alive = new CThing();
        TWeakPtr<CThing>* held = new TWeakPtr<CThing>(alive);
        CThing* dead = new CThing();
        TWeakPtr<CThing>* orphan = new TWeakPtr<CThing>(dead);
        delete dead;

        CProxyObject::ShutdownPool();
        bool ok = alive->m_pProxy == nullptr && held->Get() == nullptr;

        // New weak references still work, through individual proxies.
        TWeakPtr<CThing> later(alive);
        ok = ok && later.Get() == alive && !CProxyObject::IsPoolProxy(later.GetProxy());

        // Releasing proxies that lived in the old pool is neither a double
        // free nor a read of freed memory (the sanitizer build checks this).
        delete held;
        delete orphan;
        later.Reset();
        delete alive;
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}
