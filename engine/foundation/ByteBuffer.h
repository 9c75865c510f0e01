#pragma once

// CByteBuffer: an owned block of bytes (the save digest's key).
//
// Empty until the first Assign; each Assign allocates a fresh block through
// vost::Alloc and frees the old one, the destructor frees the last. Not
// copyable, so a block never has two owners. One thread at a time.

#include "foundation/Types.h"

namespace vost {

class CByteBuffer {
 public:
  CByteBuffer() = default;
  ~CByteBuffer();
  CByteBuffer(const CByteBuffer&) = delete;
  CByteBuffer& operator=(const CByteBuffer&) = delete;

  /// Replaces the contents by a copy of n bytes of `src`. n = 0 changes
  /// nothing (the old contents stay). When the block cannot be allocated the
  /// buffer ends up empty.
  void Assign(const u8* src, u32 n);

  const u8* GetData() const { return m_pData; }
  u32 GetSize() const { return m_uiSize; }

 private:
  u8* m_pData = nullptr;
  u32 m_uiSize = 0;
};

}  // namespace vost
