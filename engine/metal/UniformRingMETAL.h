#pragma once

// CUniformRing: the per-process ring from which every program use takes its
// uniform block and every dynamic vertex upload its copy. Blocks are 64-byte
// aligned; a block that does not fit before the end starts again at offset
// 0. Nothing waits for the GPU before a wrapped block is reused: the ring
// must hold the blocks of all frames in flight. Main thread only.
//
// Internal to the metal library: the Metal device's uniform ring and lock
// ranges.

#include "foundation/Types.h"

namespace vost {

class CUniformRing {
 public:
  static constexpr u32 kCapacity = 0x300000;  // 3 MiB
  static constexpr u32 kAlignment = 64;

  explicit CUniformRing(u32 capacity = kCapacity) : m_uCapacity(capacity) {}

  /// The start of a new block of `size` bytes rounded up to 64. False for
  /// size 0 and for a block larger than the whole ring (it could only
  /// overwrite itself); the offset then stays.
  bool Alloc(u32 size, u32& blockStart);

  u32 GetOffset() const { return m_uOffset; }
  u32 GetCapacity() const { return m_uCapacity; }

 private:
  u32 m_uCapacity;
  u32 m_uOffset = 0;
};

/// CLockRange: the nested lock count of a buffer and the union, in bytes, of
/// the ranges locked since the count was 0.
class CLockRange {
 public:
  /// Widens the range by [stride * first, stride * (first + count)).
  void Lock(u32 stride, u32 first, u32 count);
  /// True when this unlock ended the outermost lock; the range is then
  /// handed out. False (nothing to upload) for an inner unlock or an unlock
  /// without a lock.
  bool Unlock(u32& start, u32& size);
  u32 GetCount() const { return m_uCount; }

 private:
  u32 m_uCount = 0;
  u32 m_uStart = 0;
  u32 m_uEnd = 0;
};

}  // namespace vost
