#include "database/MetaName.h"

#include "foundation/Memory.h"

#include <cstring>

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

/// `n` bytes of `a` and `b` equal; both hold at least n bytes.
bool SameBytes(const char* a, const char* b, u32 n) {
  // Names are short: two overlapping word compares instead of a call.
  if (n >= 8 && n <= 16) {
    u64 a0, a1, b0, b1;
    std::memcpy(&a0, a, 8);
    std::memcpy(&b0, b, 8);
    std::memcpy(&a1, a + n - 8, 8);
    std::memcpy(&b1, b + n - 8, 8);
    return a0 == b0 && a1 == b1;
  }
  if (n >= 4 && n < 8) {
    u32 a0, a1, b0, b1;
    std::memcpy(&a0, a, 4);
    std::memcpy(&b0, b, 4);
    std::memcpy(&a1, a + n - 4, 4);
    std::memcpy(&b1, b + n - 4, 4);
    return a0 == b0 && a1 == b1;
  }
  if (n < 4) {
    for (u32 i = 0; i < n; ++i) {
      if (a[i] != b[i]) return false;
    }
    return true;
  }
  return std::memcmp(a, b, n) == 0;
}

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

/// The same bytes exactly: a name differing in case only is a name of its own.
bool Holds(const CMetaName& name, const char* text, i32 length) {
  return name.GetLength() == length && SameBytes(name.GetCStr(), text, static_cast<u32>(length));
}

}  // namespace

CMetaName CMetaNameTable::Get(const char* text, i32 length, u32 place) {
  if (!text || length <= 0) return CMetaName();
  CMetaName* byPlace = place < kPlaces ? &m_aByPlace[place] : nullptr;
  if (byPlace && Holds(*byPlace, text, length)) return *byPlace;
  CMetaName& slot = m_aSlots[SlotHash(text, static_cast<u32>(length)) & (kSlots - 1)];
  if (!Holds(slot, text, length)) slot = CMetaName(text, length);
  if (byPlace) *byPlace = slot;
  return slot;
}

}  // namespace vost
