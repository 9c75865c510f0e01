#include "database/MetaName.h"

#include "foundation/Memory.h"

#include <cstring>
#include <utility>

namespace vost {

CMetaName::CMetaName(const char* text, i32 length, u32 hash) {
  if (!text || length <= 0) return;
  const u32 n = static_cast<u32>(length < kMaxLength ? length : kMaxLength);
  auto* block = static_cast<SBlock*>(AllocObject(BlockSize(n)));
  if (!block) return;
  block->m_uRefs = 1;
  block->m_uLength = n;
  // A cut text is hashed anew; whole ones (every name but a corrupt one) are
  // hashed once, by the caller.
  block->m_uKey = MakeKey(static_cast<i32>(n), n == static_cast<u32>(length) ? hash : FoldedHash(text, n));
  std::memcpy(Text(block), text, n);
  Text(block)[n] = 0;
  m_pBlock = block;
}

void CMetaName::Release() {
  SBlock* block = std::exchange(m_pBlock, nullptr);
  if (block && --block->m_uRefs == 0) FreeObject(block, BlockSize(block->m_uLength));
}

namespace {

/// Picks a table slot from the first and last bytes and the length: cheaper
/// than the folded hash, which only a new name needs. Names that differ only
/// in their middle share a slot, where the later replaces the earlier.
u32 SlotHash(const char* text, u32 n) {
  u64 head = 0;
  u64 tail = 0;
  if (n >= 8) {
    std::memcpy(&head, text, 8);
    std::memcpy(&tail, text + n - 8, 8);
  } else if (n >= 4) {
    u32 a, b;
    std::memcpy(&a, text, 4);
    std::memcpy(&b, text + n - 4, 4);
    head = a;
    tail = b;
  } else {
    for (u32 i = 0; i < n; ++i) head = head << 8 | static_cast<u8>(text[i]);
  }
  const u64 mixed = (head * 0x9E3779B97F4A7C15ull) ^ (tail * 0xC2B2AE3D27D4EB4Full) ^ n;
  return static_cast<u32>(mixed >> 32);
}

}  // namespace

CMetaName CMetaNameTable::GetOther(const char* text, i32 length, u32 place) {
  if (!text || length <= 0) return CMetaName();
  CMetaName& slot = m_aSlots[SlotHash(text, static_cast<u32>(length)) & (kSlots - 1)];
  if (!slot.HasBytes(text, length)) slot = CMetaName(text, length);
  if (place < kPlaces) {
    CMetaName* byPlace = m_aByPlace[place];
    byPlace[1] = std::move(byPlace[0]);
    byPlace[0] = slot;
  }
  return slot;
}

}  // namespace vost
