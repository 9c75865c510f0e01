#pragma once

// CMenuMessageKey: the key of a menu's message pages. A stored key owns its
// text; a lookup key borrows the caller's C text without copying it (it must
// not outlive that text). Texts compare byte for byte, letter case included;
// a null text (only a borrowed one can be null) equals only another null.
//
// Its bucket among 64 is the engine's string hash (h = 5381, then
// h * 33 + byte, bytes taken as signed) folded as TStdHashString<6> folds
// it; empty and null texts go to bucket 0. Owned and borrowed forms of one
// text always land in the same bucket. SMenuMessageHash is the TMap policy
// that uses it.

#include "foundation/Map.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

class CMenuMessageKey {
 public:
  CMenuMessageKey() = default;
  /// A key that owns a copy of `text`.
  explicit CMenuMessageKey(const String& text) : m_sText(text) {}

  /// A key that points at `text` (may be null) for one lookup.
  static CMenuMessageKey Borrow(const char* text) {
    CMenuMessageKey key;
    key.m_bBorrowed = true;
    key.m_pszBorrowed = text;
    return key;
  }

  bool IsBorrowed() const { return m_bBorrowed; }
  /// The key's text; null only for a borrowed null.
  const char* GetText() const { return m_bBorrowed ? m_pszBorrowed : m_sText.GetCStr(); }

  static constexpr u32 kBucketCount = 64;
  u32 GetBucket() const;

  bool operator==(const CMenuMessageKey& other) const;

 private:
  String m_sText;
  const char* m_pszBorrowed = nullptr;
  bool m_bBorrowed = false;
};

/// The hash policy of a TMap keyed by CMenuMessageKey.
struct SMenuMessageHash {
  static constexpr u32 kBucketCount = CMenuMessageKey::kBucketCount;
  template <typename KeyCompare>
  static u32 GetBucket(const CMenuMessageKey& key) {
    return key.GetBucket();
  }
};

}  // namespace vost
