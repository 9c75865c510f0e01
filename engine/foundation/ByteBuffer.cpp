#include "foundation/ByteBuffer.h"

#include "foundation/Assert.h"
#include "foundation/Memory.h"

#include <cstring>

namespace vost {

CByteBuffer::~CByteBuffer() { Free(m_pData); }

void CByteBuffer::Assign(const u8* src, u32 n) {
  if (n == 0) return;
  VOST_ASSERT(src);
  if (!src) return;
  // Allocated before the old block goes, so assigning a part of the buffer's
  // own bytes copies them intact.
  u8* block = static_cast<u8*>(Alloc(n));
  if (block) std::memcpy(block, src, n);
  Free(m_pData);
  m_pData = block;
  m_uiSize = block ? n : 0;
}

}  // namespace vost
