#pragma once

// CBufferData_METAL: the Metal device's buffer behind a vertex or index
// stream. It keeps the stream's bytes in a CPU copy (the base class's block)
// that callers fill between Lock and Unlock; the outermost Unlock uploads.
// The first upload makes the Metal buffer from the whole copy; later ones
// copy the range into it, or, for dynamic data, into a fresh block of the
// frame ring, which draws then bind at that block's offset. Vertex data also
// records, per engine attribute slot, the Metal format and byte offset that
// pipelines and draws read.
//
// Usage flags: 0x1 frees the CPU copy after the first upload (later locks
// answer null), 0x2 dynamic (every later upload takes a ring block), 0x4
// with 0x2 copies only the locked range. A buffer of no bytes gets no Metal
// buffer (Metal makes none of size 0) and draws nothing.
//
// Counted through the streams that hold it; it releases its Metal buffer
// (not the ring) when destroyed. Main thread only.

#include "foundation/Types.h"
#include "metal/MetalInterface.h"
#include "metal/UniformRingMETAL.h"
#include "metal/VertexAttributesMETAL.h"
#include "render/RenderBufferData.h"

namespace vost {

class CBufferData_METAL : public CRenderBufferData {
  VOST_DECLARE_RTTI()

 public:
  enum EFlags : u32 {
    kFlagFreeAfterUpload = 0x1,
    kFlagDynamic = 0x2,
    kFlagDynamicRange = 0x4,
    kFlagUploaded = 0x8,
  };

  /// A zero-filled CPU copy of `size` bytes; nothing on the GPU yet.
  /// `usage` keeps bits 0 to 2 (bit 0 only for index data); `formatMask`
  /// gives vertex data its attribute records.
  CBufferData_METAL(u32 size, u32 usage, u32 formatMask, bool index);
  ~CBufferData_METAL() override;

  /// Opens a lock of `count` elements of `stride` bytes from `first` and
  /// widens the locked range; the CPU copy there, or null when the copy is
  /// gone or the range passes the end (the lock is not opened then).
  u8* Lock(u32 stride, u32 first, u32 count) override;
  /// Ends a lock; the outermost one uploads `size` bytes from `offset` (cut
  /// at the end), or the locked range for size 0. Nothing without a lock.
  void Unlock(u32 offset, u32 size) override;

  bool IsUploaded() const { return (m_uFlags & kFlagUploaded) != 0; }
  bool IsIndex() const { return m_bIndex; }
  u32 GetFlags() const { return m_uFlags; }
  MetalHandle GetMetalBuffer() const { return m_hBuffer; }
  u32 GetBindOffset() const { return m_uBindOffset; }
  const SMetalAttributeRecord& GetAttribute(u32 slot) const {
    return m_aAttributes[slot < kMetalAttributeSlots ? slot : 0];
  }

 private:
  void Upload(u32 offset, u32 size);

  SMetalAttributeRecord m_aAttributes[kMetalAttributeSlots];
  MetalHandle m_hBuffer = 0;
  u32 m_uBindOffset = 0;
  CLockRange m_Locks;
  u32 m_uFlags;
  bool m_bIndex;
};

}  // namespace vost
