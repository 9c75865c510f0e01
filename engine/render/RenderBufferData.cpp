/*
 * Keeps a stream's bytes in one zero-filled system-memory block, from which Lock hands out a range
 * of elements by address.
 */
#include "render/RenderBufferData.h"

#include "foundation/Memory.h"

#include <cstring>

namespace vost {

VOST_DEFINE_RTTI(IRenderBufferData, "IRenderBufferData", IObject);
VOST_DEFINE_RTTI(CRenderBufferData, "CRenderBufferData", IRenderBufferData);

CRenderBufferData::CRenderBufferData(u32 size) : m_uSize(size) {
  m_pData = static_cast<u8*>(Alloc(size > 0 ? size : 1));
  if (m_pData) std::memset(m_pData, 0, size > 0 ? size : 1);
}

CRenderBufferData::~CRenderBufferData() { Free(m_pData); }

u8* CRenderBufferData::Lock(u32 stride, u32 first, u32 count) {
  // Widened before adding: first 0xFFFFFFFF plus count 1 would wrap to 0 in u32 and pass the size
  // test.
  const u64 end = (u64(first) + count) * stride;
  if (!m_pData || end > m_uSize) return nullptr;
  return m_pData + size_t(first) * stride;
}

}  // namespace vost
