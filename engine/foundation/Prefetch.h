#pragma once

// Software prefetch: a walk asks the memory for the lines it is about to
// read, so that a walk over more data than the caches hold has its misses
// in flight together instead of waiting on each in turn. Asking never
// changes a result: an address that is not mapped is ignored by the
// processor, and nothing is read through the pointer.

#include <cstddef>
#include <cstdint>

namespace vost {

/// The line size the spans are stepped by.
inline constexpr std::uintptr_t kPrefetchLine = 64;

/// Into the second level, not the first: a walk asks for the lines of a
/// turn ahead, which would push the running turn's out of the first.
inline constexpr int kPrefetchLocality = 2;

/// Asks for the line holding `address`.
inline void PrefetchLine(const void* address) { __builtin_prefetch(address, 0, kPrefetchLocality); }

/// Asks for the line `offset` bytes after `base`, without pointer arithmetic
/// on a base that may be null.
inline void PrefetchAt(const void* base, std::size_t offset) {
  __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(base) + offset), 0,
                     kPrefetchLocality);
}

/// Asks for every line of the `bytes` bytes from `start`; nothing for none.
/// A request a line's step from the start and one for the last byte, so
/// that a size known when compiling makes a fixed run of requests.
inline void PrefetchSpan(const void* start, std::size_t bytes) {
  if (!start || !bytes) return;
  for (std::size_t offset = 0; offset < bytes; offset += kPrefetchLine) PrefetchAt(start, offset);
  PrefetchAt(start, bytes - 1);
}

/// Asks for every line from `begin` up to `end` (not included): the
/// members of an object between two of them.
inline void PrefetchRange(const void* begin, const void* end) {
  PrefetchSpan(begin, static_cast<std::size_t>(static_cast<const char*>(end) - static_cast<const char*>(begin)));
}

}  // namespace vost
