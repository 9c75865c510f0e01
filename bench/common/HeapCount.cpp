// The counting allocation functions of HeapCount.h: glibc lets a program
// define malloc, calloc, realloc and free itself, and gives its own under
// the __libc_ names.

#include "HeapCount.h"

#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define VOST_HEAP_COUNT 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VOST_HEAP_COUNT 0
#endif
#endif
#ifndef VOST_HEAP_COUNT
#define VOST_HEAP_COUNT 1
#endif

namespace vost::bench {

namespace {
std::atomic<int64_t> g_iAllocations{0};
}  // namespace

int64_t GetHeapAllocationCount() { return VOST_HEAP_COUNT ? g_iAllocations.load(std::memory_order_relaxed) : -1; }

}  // namespace vost::bench

#if VOST_HEAP_COUNT
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void __libc_free(void* block);

void* malloc(size_t size) {
  vost::bench::g_iAllocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
  vost::bench::g_iAllocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(count, size);
}
void* realloc(void* block, size_t size) {
  vost::bench::g_iAllocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(block, size);
}
void free(void* block) { __libc_free(block); }
}
#endif
