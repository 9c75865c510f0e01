/*
 * Hands out aligned offsets in a ring and merges the byte ranges of nested buffer locks. Alloc
 * only moves an offset, and Unlock reports the merged range once the last lock ends.
 */
#include "metal/UniformRingMETAL.h"

namespace vost {

bool CUniformRing::Alloc(u32 size, u32& blockStart) {
  if (size == 0 || size > m_uCapacity) return false;
  // Size 100 becomes (100 + 63) / 64 * 64 = 128; 64-bit arithmetic keeps a huge size from
  // wrapping.
  const u64 rounded = (static_cast<u64>(size) + kAlignment - 1) / kAlignment * kAlignment;
  if (rounded > m_uCapacity) return false;
  if (m_uOffset + rounded > m_uCapacity) m_uOffset = 0;
  blockStart = m_uOffset;
  m_uOffset += static_cast<u32>(rounded);
  return true;
}

void CLockRange::Lock(u32 stride, u32 first, u32 count) {
  const u32 start = stride * first;
  const u32 end = stride * (first + count);
  if (m_uCount == 0) {
    m_uStart = start;
    m_uEnd = end;
  } else {
    if (start < m_uStart) m_uStart = start;
    if (end > m_uEnd) m_uEnd = end;
  }
  ++m_uCount;
}

bool CLockRange::Unlock(u32& start, u32& size) {
  if (m_uCount == 0) return false;
  if (--m_uCount != 0) return false;
  start = m_uStart;
  size = m_uEnd - m_uStart;
  return true;
}

}  // namespace vost
