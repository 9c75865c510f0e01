#pragma once

// The policies a TMap is built from: how a key picks its bucket (TStdHash,
// TStdHashString), how keys and values are compared (TValueCompare and the
// case-blind and path-blind string comparers), and how the entry store grows
// (TStdAllocator).
//
// A string map's comparer also decides how units are folded before hashing, so
// hashing and comparing can never disagree: keys that compare equal always land
// in the same bucket. The buckets are part of stored tables elsewhere in the
// engine, so the arithmetic here is fixed: 32-bit, unsigned shifts, narrow
// units taken as signed bytes.

#include "foundation/String.h"
#include "foundation/Types.h"

#include <cstdint>
#include <type_traits>

namespace vost {

template <typename K>
struct TIsEngineString : std::false_type {};
template <typename T, typename Traits>
struct TIsEngineString<TString<T, Traits>> : std::true_type {};

/// Spreads the upper bits of a hash over its low byte.
constexpr u32 FoldHash(u32 h) { return h ^ (h >> 6) ^ (h >> 12) ^ (h >> 18) ^ (h >> 24); }

namespace detail {

// Narrow units count as signed bytes: 0x80 to 0xFF add negative amounts.
inline u32 HashUnitValue(char unit) { return static_cast<u32>(static_cast<i32>(static_cast<signed char>(unit))); }
inline u32 HashUnitValue(char16_t unit) { return unit; }

template <typename K>
u32 KeyBits(const K& key) {
  if constexpr (std::is_pointer_v<K>) {
    return static_cast<u32>(reinterpret_cast<uintptr_t>(key));
  } else {
    static_assert(std::is_integral_v<K> || std::is_enum_v<K>, "TStdHash takes integers, tags, pointers or strings");
    static_assert(sizeof(K) <= sizeof(u32), "integer keys are at most 32 bits");
    return static_cast<u32>(key);
  }
}

}  // namespace detail

/// h = 5381, then h = h * 33 + unit over the key's length, each unit passed
/// through KeyCompare::FoldUnit first.
template <typename KeyCompare, typename S>
u32 HashString(const S& key) {
  const auto* units = key.GetCStr();
  u32 h = 5381;
  for (i32 i = 0; i < key.GetLength(); ++i) h = h * 33 + detail::HashUnitValue(KeyCompare::FoldUnit(units[i]));
  return h;
}

/// 2^kBits buckets. Integer keys (and tags and pointers, by their low 32 bits)
/// use the folded key; string keys the folded string hash. Both keep the low
/// kBits bits; an empty string goes to bucket 0.
template <u32 kBits, typename K>
struct TStdHash {
  static_assert(kBits >= 1 && kBits <= 16, "bucket tables hold 2 to 65536 heads");
  static constexpr u32 kBucketCount = 1u << kBits;

  template <typename KeyCompare>
  static u32 GetBucket(const K& key) {
    if constexpr (TIsEngineString<K>::value) {
      if (key.IsEmpty()) return 0;
      return FoldHash(HashString<KeyCompare>(key)) & (kBucketCount - 1);
    } else {
      return FoldHash(detail::KeyBits(key)) & (kBucketCount - 1);
    }
  }
};

/// String keys only, 2^kBits buckets: x is the folded string hash cut to kBits
/// bits, and the bucket is x ^ (x >> (8 - kBits)). An empty string goes to
/// bucket 0. Only the 6- and 7-bit forms exist.
template <u32 kBits>
struct TStdHashString {
  static_assert(kBits == 6 || kBits == 7, "string tables come with 64 or 128 buckets");
  static constexpr u32 kBucketCount = 1u << kBits;

  template <typename KeyCompare, typename S>
  static u32 GetBucket(const S& key) {
    static_assert(TIsEngineString<S>::value, "TStdHashString hashes engine strings");
    if (key.IsEmpty()) return 0;
    const u32 x = FoldHash(HashString<KeyCompare>(key)) & (kBucketCount - 1);
    return x ^ (x >> (8 - kBits));
  }
};

/// Equality by operator==; string units hash as they are.
template <typename T>
struct TValueCompare {
  static bool Equal(const T& stored, const T& probe) { return stored == probe; }
  template <typename U>
  static U FoldUnit(U unit) {
    return unit;
  }
};

namespace detail {

template <typename Folder, typename S>
bool EqualFolded(const S& a, const S& b) {
  if (a.GetLength() != b.GetLength()) return false;
  const auto* x = a.GetCStr();
  const auto* y = b.GetCStr();
  if (x == y) return true;
  // From the last unit: keys of one table often share a long prefix (a
  // font's glyph tiles share their first sixteen).
  for (i32 i = a.GetLength() - 1; i >= 0; --i) {
    if (Folder::FoldUnit(x[i]) != Folder::FoldUnit(y[i])) return false;
  }
  return true;
}

}  // namespace detail

/// String keys with "A" to "Z" lowered before hashing and comparing; every
/// other unit counts as it is.
template <typename S>
struct TCaseBlindCompare {
  static_assert(TIsEngineString<S>::value, "case-blind keys are engine strings");
  using Unit = typename S::Unit;
  static Unit FoldUnit(Unit unit) { return detail::FoldUnit(unit, true); }
  static bool Equal(const S& stored, const S& probe) { return detail::EqualFolded<TCaseBlindCompare>(stored, probe); }
};

/// File paths: case-blind, and a backslash counts as "/".
template <typename S>
struct TPathCompare {
  static_assert(TIsEngineString<S>::value, "path keys are engine strings");
  using Unit = typename S::Unit;
  static Unit FoldUnit(Unit unit) { return unit == '\\' ? static_cast<Unit>('/') : detail::FoldUnit(unit, true); }
  static bool Equal(const S& stored, const S& probe) { return detail::EqualFolded<TPathCompare>(stored, probe); }
};

/// Entry-store growth: kFirst entries when first needed (or whenever the store
/// is smaller), then kGrow more at each growth.
template <u32 kFirst, u32 kGrow>
struct TStdAllocator {
  static_assert(kFirst > 0 && kGrow > 0, "a store must be able to grow");
  static u32 GetNextCapacity(u32 allocated) { return allocated < kFirst ? kFirst : allocated + kGrow; }
};

}  // namespace vost
