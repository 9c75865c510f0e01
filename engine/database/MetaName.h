#pragma once

// CMetaName: the name of a property-bag entry. A bag holds hundreds of
// thousands of entries and a handful of distinct names: each entry keeps one
// pointer to a counted block holding the text, and copies of a name share
// the block. The text never changes once made.
//
// CMetaNameTable shares names while an object file is read: the object
// stream hands one to the chunk reader for the read, and the bags read the
// same text into the same block. It keeps the last name made for each of its
// slots, so sharing is likely rather than certain.
//
// Blocks come from AllocObject and are freed with their last copy. A name that
// cannot be allocated is empty (bags drop entries without a name). Counts are
// plain: names, like the bags that hold them, are used by one thread at a
// time.
//
// Internal to the database library: property bags and the object stream share
// names through it; callers see names as text.

#include "foundation/Types.h"

#include <cstring>
#include <utility>

namespace vost {

class CMetaName {
 public:
  /// The longest name: what a string holds.
  static constexpr i32 kMaxLength = 32765;

  CMetaName() = default;
  /// `length` bytes of `text` (at most kMaxLength; more are cut), kept as
  /// they are, a zero among them too.
  CMetaName(const char* text, i32 length) : CMetaName(text, length, FoldedHash(text, length)) {}
  CMetaName(const CMetaName& other) : m_pBlock(other.m_pBlock) {
    if (m_pBlock) ++m_pBlock->m_uRefs;
  }
  CMetaName(CMetaName&& other) noexcept : m_pBlock(std::exchange(other.m_pBlock, nullptr)) {}
  ~CMetaName() {
    // Most names that end were moved from: no call for them.
    if (m_pBlock) Release();
  }
  CMetaName& operator=(const CMetaName& other) {
    CMetaName copy(other);
    std::swap(m_pBlock, copy.m_pBlock);
    return *this;
  }
  CMetaName& operator=(CMetaName&& other) noexcept {
    std::swap(m_pBlock, other.m_pBlock);
    return *this;
  }

  /// The terminated text; "" for the empty name. Valid while a copy lives.
  const char* GetCStr() const { return m_pBlock ? Text(m_pBlock) : ""; }
  i32 GetLength() const { return m_pBlock ? static_cast<i32>(m_pBlock->m_uLength) : 0; }
  bool IsEmpty() const { return m_pBlock == nullptr; }
  char operator[](i32 index) const { return GetCStr()[index]; }
  /// True when both are copies of one made name (their texts are then equal).
  bool SharesText(const CMetaName& other) const { return m_pBlock == other.m_pBlock; }
  /// Exactly `length` bytes, the same as `text`'s (no folding): a name
  /// differing in case only is not this one. `text` holds `length` bytes.
  bool HasBytes(const char* text, i32 length) const {
    return GetLength() == length && SameBytes(GetCStr(), text, static_cast<u32>(length));
  }
  /// Copies of this name alive; 0 for the empty name.
  u32 GetShareCount() const { return m_pBlock ? m_pBlock->m_uRefs : 0; }

  /// The length and a hash of the bytes with "A" to "Z" folded, in one word:
  /// names that match as bag names do (same length, same bytes but for the
  /// case of "A" to "Z") have the same key, so a differing key rules a match
  /// out. 0 for the empty name.
  u32 GetKey() const { return m_pBlock ? m_pBlock->m_uKey : 0; }
  /// The key a name of these bytes has.
  static u32 KeyOf(const char* text, i32 length) { return MakeKey(length, FoldedHash(text, length)); }

 private:
  friend class CMetaNameTable;

  struct SBlock {
    u32 m_uRefs;
    u32 m_uLength;
    u32 m_uKey;  // the text follows, terminated
  };
  CMetaName(const char* text, i32 length, u32 hash);
  /// The first and last sizeof(T) bytes of `a` and `b` equal; both hold n
  /// bytes, and sizeof(T) <= n <= 2 * sizeof(T), so the two cover them.
  template <class T>
  static bool SameEnds(const char* a, const char* b, u32 n) {
    T a0, a1, b0, b1;
    std::memcpy(&a0, a, sizeof(T));
    std::memcpy(&b0, b, sizeof(T));
    std::memcpy(&a1, a + n - sizeof(T), sizeof(T));
    std::memcpy(&b1, b + n - sizeof(T), sizeof(T));
    return a0 == b0 && a1 == b1;
  }
  /// `n` bytes of `a` and `b` equal; both hold at least n bytes.
  static bool SameBytes(const char* a, const char* b, u32 n) {
    // Names are short: two overlapping word compares instead of a call.
    if (n > 16) return std::memcmp(a, b, n) == 0;
    if (n >= 8) return SameEnds<u64>(a, b, n);
    if (n >= 4) return SameEnds<u32>(a, b, n);
    if (n >= 2) return SameEnds<u16>(a, b, n);
    return n == 0 || a[0] == b[0];
  }
  static char* Text(SBlock* block) { return reinterpret_cast<char*>(block + 1); }
  static size_t BlockSize(u32 length) { return sizeof(SBlock) + length + 1; }
  /// FNV-1a over the bytes, "A" to "Z" folded.
  static u32 FoldedHash(const char* text, i32 length) {
    u32 hash = 2166136261u;
    for (i32 i = 0; i < length; ++i) {
      const u8 c = static_cast<u8>(text[i]);
      hash = (hash ^ (c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c)) * 16777619u;
    }
    return hash;
  }
  static u32 MakeKey(i32 length, u32 hash) {
    return length <= 0 ? 0u : (static_cast<u32>(length) & 0xFFFFu) | ((hash ^ (hash >> 16)) << 16);
  }
  void Release();

  SBlock* m_pBlock = nullptr;
};

static_assert(sizeof(CMetaName) == sizeof(void*), "a bag entry holds its name in one pointer");

class CMetaNameTable {
 public:
  CMetaNameTable() = default;
  CMetaNameTable(const CMetaNameTable&) = delete;
  CMetaNameTable& operator=(const CMetaNameTable&) = delete;

  /// The name of `length` bytes at `text`: a copy of the one this table made
  /// last for the same bytes when its slot still holds it, else a new one.
  /// `place` is where the name stands in its bag: the bags of a file mostly
  /// list the same names in the same order, so the two names given last for
  /// that place are tried first.
  CMetaName Get(const char* text, i32 length, u32 place) {
    // Inline: one of the two names given last for the place is nearly
    // always the one (a place's name changes where bags with and without
    // an optional parameter, or bags of two kinds, take turns).
    if (text && place < kPlaces) {
      const CMetaName* byPlace = m_aByPlace[place];
      if (byPlace[0].HasBytes(text, length)) return byPlace[0];
      if (byPlace[1].HasBytes(text, length)) return byPlace[1];
    }
    return GetOther(text, length, place);
  }

 private:
  /// Get, where the name given last for `place` is not the one.
  CMetaName GetOther(const char* text, i32 length, u32 place);

  static constexpr u32 kSlots = 256;
  static constexpr u32 kPlaces = 16;

  CMetaName m_aSlots[kSlots];
  /// The two names given last for each place, the later first.
  CMetaName m_aByPlace[kPlaces][2];
};

}  // namespace vost
