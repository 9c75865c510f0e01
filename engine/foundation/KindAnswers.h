#pragma once

// Whether object types are of one kind, the answers kept by the type
// record's address. A type record's chain never changes, and a stream's
// objects are of a handful of types, so a reader asks the same few types
// again for every object it reads; the type test would walk each one's
// chain. Two types a set: with one, two of a stream's types falling on the
// same set (which where the linker puts the records decides) would take
// turns missing there for every object. Meant as a thread_local: its
// constant initialisation takes no guard.

#include "foundation/Object.h"
#include "foundation/Types.h"

#include <cstdint>

namespace vost {

class CKindAnswers {
 public:
  explicit constexpr CKindAnswers(const CRTTI* kind) : m_pKind(kind) {}

  /// IsTypeKindOf(type, kind), kept.
  bool Ask(const CRTTI* type) {
    SKnown* set = &m_aKnown[SetOf(type) * 2];
    if (set[0].m_pType == type) return set[0].m_bAnswer;
    if (set[1].m_pType == type) return set[1].m_bAnswer;
    set[1] = set[0];
    set[0] = SKnown{type, IsTypeKindOf(type, m_pKind)};
    return set[0].m_bAnswer;
  }

 private:
  static constexpr u32 kSetBits = 5;

  struct SKnown {
    const CRTTI* m_pType = nullptr;
    bool m_bAnswer = false;
  };

  static u32 SetOf(const CRTTI* type) {
    const u64 address = reinterpret_cast<uintptr_t>(type);
    return static_cast<u32>(((address >> 3) * 0x9E3779B97F4A7C15ull) >> (64 - kSetBits));
  }

  const CRTTI* m_pKind;
  SKnown m_aKnown[2u << kSetBits] = {};
};

}  // namespace vost
