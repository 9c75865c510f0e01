// A scripted ten seconds of the boxman at 60 updates a second (walk, turn
// back, stop and aim, step round, crouch, fire, die): the channels it writes
// are the same on every run, their transcript hashes to the committed value,
// and no update allocates.

#include "CharacterFixtures.h"
#include "characters/DBFXPuppetInputs.h"
#include "foundation/Memory.h"
#include "foundation/Sha256.h"

#include <pthread.h>
#include <atomic>
#include <cmath>
#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocation hooks (sanitizer/allocator_interface.h).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
#define VOST_COUNT_ALLOCATIONS 1
#endif

namespace vost::test {
namespace {

constexpr float kDt = 1.0f / 60;
constexpr u32 kUpdates = 600;

Vec3 Direction(float degrees) {
  const float a = degrees / 360.0f * 6.283f;
  return Vec3{-std::sin(a), 0, std::cos(a)};
}

/// What the script asks of the puppet before update `tick`.
void Direct(CGamePuppet& puppet, u32 tick) {
  switch (tick) {
    case 0:
      puppet.SetMoveInput(Direction(0), 0.5f);
      break;
    case 90:
      puppet.SetMoveInput(Direction(0), 1.0f);
      break;
    case 150:
      puppet.SetMoveInput(Direction(180), 1.0f);
      break;
    case 240:
      puppet.ClearMoveInput();
      break;
    case 270:
      puppet.SetAimDir(Direction(100));
      break;
    case 330:
      puppet.SetAimDir(Vec3{-0.3f, 0.4f, -1.0f});
      break;
    case 360:
      puppet.Crouch();
      puppet.SetMoveInput(Direction(-60), 0.6f);
      break;
    case 420:
      puppet.ClearMoveInput();
      puppet.SetFiring(true);
      break;
    case 440:
      puppet.StartReload(0.5f);
      break;
    case 480:
      puppet.StopAiming();
      puppet.Stand();
      break;
    case 510:
      puppet.DieFalling(Direction(45), false);
      break;
    default:
      break;
  }
}

/// The run's channels, one line an update, values to 1e-4.
std::string Transcript(CGamePuppet& puppet) {
  std::string out;
  char value[32];
  for (u32 tick = 0; tick < kUpdates; ++tick) {
    Direct(puppet, tick);
    puppet.Update(kDt);
    for (u32 c = 0; c < kChannelCount; ++c) {
      const float v = puppet.GetInputs()->GetChannel(static_cast<EPuppetChannel>(c));
      // -0.0000 and 0.0000 are one value.
      std::snprintf(value, sizeof value, "%.4f ", std::fabs(v) < 0.00005f ? 0.0f : v);
      out += value;
    }
    out += '\n';
  }
  return out;
}

std::string Hash(const std::string& text) {
  CSha256 sha;
  sha.Update(text.data(), text.size());
  u8 digest[CSha256::kDigestSize];
  sha.Final(digest);
  return ToHex(digest, sizeof digest);
}

class PuppetRunTest : public PuppetFixture {};

TEST_F(PuppetRunTest, TheScriptedRunWritesTheSameChannelsEveryTime) {
  TSmartPtr<CGamePuppet> first = Build("boxman");
  TSmartPtr<CGamePuppet> second = Build("boxman");
  ASSERT_TRUE(first && second);
  const std::string transcript = Transcript(*first);
  EXPECT_EQ(Transcript(*second), transcript);
  EXPECT_TRUE(first->IsDead());
  EXPECT_EQ(Hash(transcript), "acbfe4972e84b2fe612643e291cf9d18412b34448173063e9c34f8d008924af2")
      << transcript.substr(0, 4000);
}

#if VOST_COUNT_ALLOCATIONS
// The heap as the sanitizer sees it, counted on the test's thread while
// armed: every malloc and operator new reach it.
std::atomic<bool> g_Armed{false};
std::atomic<u32> g_Allocations{0};
pthread_t g_Thread;

void OnMalloc(const volatile void*, size_t) {
  if (g_Armed.load(std::memory_order_relaxed) && pthread_equal(pthread_self(), g_Thread)) {
    g_Allocations.fetch_add(1, std::memory_order_relaxed);
  }
}
void OnFree(const volatile void*) {}
#endif

TEST_F(PuppetRunTest, UpdatesAllocateNothing) {
#if VOST_COUNT_ALLOCATIONS
  // The sanitizer keeps only a few hooks and never drops one: installed once
  // for every repetition of the test.
  static const int installed = __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree);
  ASSERT_EQ(installed, 1);
  g_Thread = pthread_self();
  g_Allocations = 0;
#endif
  TSmartPtr<CGamePuppet> puppet = Build("boxman");
  ASSERT_TRUE(puppet);
  for (u32 tick = 0; tick < kUpdates; ++tick) {
    Direct(*puppet, tick);
    // The engine's own blocks: the next Alloc fails while the update runs,
    // so a block it took would leave the armed failure spent.
    FailNthAllocation(1);
#if VOST_COUNT_ALLOCATIONS
    g_Armed = true;
#endif
    puppet->Update(kDt);
#if VOST_COUNT_ALLOCATIONS
    g_Armed = false;
#endif
    void* probe = Alloc(1);
    FailNthAllocation(0);
    EXPECT_EQ(probe, nullptr) << "update " << tick << " took a block";
    Free(probe);
  }
#if VOST_COUNT_ALLOCATIONS
  EXPECT_EQ(g_Allocations.load(), 0u);
#endif
}

}  // namespace
}  // namespace vost::test
