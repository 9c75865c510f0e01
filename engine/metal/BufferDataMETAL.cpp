/*
 * Moves a stream's bytes from the CPU copy to Metal. Lock hands out a pointer into the copy, and
 * the outermost Unlock picks the range and calls Upload, which takes one of three paths: the first
 * upload makes the buffer, a later dynamic one moves to a new ring block, and any other writes
 * into the buffer in place.
 */
#include "metal/BufferDataMETAL.h"

#include "foundation/Memory.h"
#include "metal/FrameStateMETAL.h"

#include <cstring>

namespace vost {

VOST_DEFINE_RTTI(CBufferData_METAL, "CBufferData_METAL", CRenderBufferData);

CBufferData_METAL::CBufferData_METAL(u32 size, u32 usage, u32 formatMask, bool index)
    : CRenderBufferData(size), m_uFlags(usage & (index ? 0x1u : 0x7u)), m_bIndex(index) {
  if (!index) GetMetalAttributeRecords(formatMask, m_aAttributes);
}

CBufferData_METAL::~CBufferData_METAL() {
  IMetalDevice* device = CMetalFrameState::Get().Device();
  // The ring is the frame state's, not this buffer's.
  if (device && m_hBuffer != 0 && m_hBuffer != CMetalFrameState::Get().GetRingBuffer())
    device->ReleaseBuffer(m_hBuffer);
}

u8* CBufferData_METAL::Lock(u32 stride, u32 first, u32 count) {
  // Added in 64 bits, so first + count cannot wrap. Stride 12, first 10 and count 5 end at byte
  // 180, and the pointer returned is 120 bytes in.
  const u64 end = (u64(first) + count) * stride;
  if (!m_pData || end > m_uSize) return nullptr;
  m_Locks.Lock(stride, first, count);
  return m_pData + u64(stride) * first;
}

void CBufferData_METAL::Unlock(u32 offset, u32 size) {
  u32 start = 0, length = 0;
  if (!m_Locks.Unlock(start, length)) return;
  if (size == 0) {
    offset = start;
    size = length;
  }
  Upload(offset, size);
}

void CBufferData_METAL::Upload(u32 offset, u32 size) {
  CMetalFrameState& frame = CMetalFrameState::Get();
  IMetalDevice* device = frame.Device();
  if (!device || !m_pData) return;
  if (!IsUploaded()) {
    m_uFlags |= kFlagUploaded;
    m_hBuffer = device->NewBufferWithBytes(m_pData, m_uSize, kMTLResourceCPUCacheModeWriteCombined);
    if (m_uFlags & kFlagFreeAfterUpload) {
      Free(m_pData);
      m_pData = nullptr;
    }
    return;
  }
  if (offset >= m_uSize) return;
  // The offset is below m_uSize here, so the subtraction cannot wrap: 40 bytes from offset 80 of
  // 100 are cut to 20.
  if (size > m_uSize - offset) size = m_uSize - offset;
  const u8* source = m_pData + offset;
  if (m_uFlags & kFlagDynamic) {
    // A new ring block holds none of the earlier bytes, so unless the range flag is set the whole
    // copy is sent.
    if (!(m_uFlags & kFlagDynamicRange)) {
      source = m_pData;
      size = m_uSize;
    }
    u32 block = 0;
    u8* to = size != 0 ? frame.AllocRing(size, block) : nullptr;
    // Without a ring block the previous buffer and bind offset stay in use.
    if (!to) return;
    if (m_hBuffer != 0 && m_hBuffer != frame.GetRingBuffer()) device->ReleaseBuffer(m_hBuffer);
    m_hBuffer = frame.GetRingBuffer();
    m_uBindOffset = block;
    std::memcpy(to, source, size);
    return;
  }
  if (m_hBuffer == 0) m_hBuffer = device->NewBufferWithLength(m_uSize, kMTLResourceCPUCacheModeWriteCombined);
  auto* contents = static_cast<u8*>(device->GetContents(m_hBuffer));
  if (contents && size != 0) std::memcpy(contents + offset, source, size);
}

}  // namespace vost
