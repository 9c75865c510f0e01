#pragma once

// The device's buffer objects behind vertex and index streams.
//
// IRenderBufferData is what a stream holds (counted): every device makes its
// own kind. CRenderBufferData is the base device's kind, a block of system
// memory of the stream's count x stride bytes, and the base class of the
// back ends' buffer classes, which keep their system-memory copy in it and
// hand what was written under a lock to the GPU when it ends. The block is
// allocated at construction and freed by the destructor; whoever holds the
// last counted reference ends it. One thread at a time.

#include "foundation/RefObject.h"
#include "foundation/Types.h"

namespace vost {

class IRenderBufferData : public CRefObject {
  VOST_DECLARE_RTTI()
};

class CRenderBufferData : public IRenderBufferData {
  VOST_DECLARE_RTTI()

 public:
  /// A block of `size` bytes, zero-filled. A block that cannot be had leaves
  /// the data null (HasData answers false). A size of 0 still gets a block,
  /// so an empty stream locks to a valid address.
  explicit CRenderBufferData(u32 size);
  ~CRenderBufferData() override;
  CRenderBufferData(const CRenderBufferData&) = delete;
  CRenderBufferData& operator=(const CRenderBufferData&) = delete;

  /// The block from element `first` of `stride` bytes on; null without a
  /// block or when first + count elements pass its end.
  virtual u8* Lock(u32 stride, u32 first, u32 count);
  /// Ends a lock: a back end hands `size` bytes from `offset` (0: what was
  /// written under the locks) to the GPU. Nothing in the base.
  virtual void Unlock(u32 /*offset*/, u32 /*size*/) {}

  bool HasData() const { return m_pData != nullptr; }
  u8* GetData() const { return m_pData; }
  /// Bytes the buffer holds (the size asked at construction).
  u32 GetSize() const { return m_uSize; }

  u8* m_pData = nullptr;
  u32 m_uSize = 0;
};

}  // namespace vost
