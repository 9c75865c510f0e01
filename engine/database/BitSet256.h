#pragma once

// SBitSet256: a set of the values 0 to 255 in eight 32-bit words; value v is
// bit v mod 32 of word v / 32. The tokenizer keeps character classes in it (a
// character taken as an unsigned byte) and the database grammar its sets of
// token codes, so that every membership test is a single bit test. Plain data:
// no allocation, copied by value.
//
// Internal to the database library: the parser's character and token sets.

#include "foundation/Types.h"

namespace vost {

struct SBitSet256 {
  static constexpr u32 kWords = 8;
  static constexpr u32 kNone = 0xFFFFFFFFu;

  u32 m_auiWords[kWords] = {};

  /// Values from 256 up are never members; adding one does nothing.
  void Add(u32 value) {
    if (value < 256) m_auiWords[value >> 5] |= 1u << (value & 31);
  }
  /// Adds first to last inclusive; nothing when first > last.
  void AddRange(u32 first, u32 last) {
    for (u32 v = first; v <= last && v < 256; ++v) Add(v);
  }
  bool Contains(u32 value) const { return value < 256 && (m_auiWords[value >> 5] >> (value & 31) & 1u) != 0; }

  void AddAll() {
    for (u32& w : m_auiWords) w = 0xFFFFFFFFu;
  }
  void Invert() {
    for (u32& w : m_auiWords) w = ~w;
  }
  bool IsEmpty() const {
    for (u32 w : m_auiWords) {
      if (w) return false;
    }
    return true;
  }

  /// The smallest member, or kNone for an empty set.
  u32 GetLowest() const {
    for (u32 i = 0; i < kWords; ++i) {
      if (m_auiWords[i]) return i * 32 + static_cast<u32>(__builtin_ctz(m_auiWords[i]));
    }
    return kNone;
  }
};

}  // namespace vost
