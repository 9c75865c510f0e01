#pragma once

// Kerning tables of the generated faces, written as the faces' designers
// list them (a group of first letters, a group of second letters, a value)
// and expanded at compile time into pairs sorted by key, which GetKerning
// searches by halving.
//
// Internal to the draw2d library: what the generated faces are built from.

#include "foundation/Types.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace vost {

/// Every letter of `firsts` followed by every letter of `seconds` kerns by
/// `value` pixels.
struct SKernRule {
  const char16_t* m_pFirsts;
  const char16_t* m_pSeconds;
  i32 m_iValue;
};

/// One pair: key (first << 16) | second.
struct SKernPair {
  u32 m_uKey;
  i32 m_iValue;
};

namespace detail {

constexpr size_t UnitCount(const char16_t* text) {
  size_t n = 0;
  while (text[n]) ++n;
  return n;
}

}  // namespace detail

template <size_t R>
constexpr size_t CountKernPairs(const SKernRule (&rules)[R]) {
  size_t n = 0;
  for (const SKernRule& rule : rules) n += detail::UnitCount(rule.m_pFirsts) * detail::UnitCount(rule.m_pSeconds);
  return n;
}

template <size_t N, size_t R>
constexpr std::array<SKernPair, N> ExpandKernPairs(const SKernRule (&rules)[R]) {
  std::array<SKernPair, N> pairs{};
  size_t at = 0;
  for (const SKernRule& rule : rules) {
    for (const char16_t* f = rule.m_pFirsts; *f; ++f) {
      for (const char16_t* s = rule.m_pSeconds; *s; ++s) {
        pairs[at++] = {(static_cast<u32>(*f) << 16) | static_cast<u32>(*s), rule.m_iValue};
      }
    }
  }
  std::sort(pairs.begin(), pairs.end(), [](const SKernPair& a, const SKernPair& b) { return a.m_uKey < b.m_uKey; });
  return pairs;
}

/// True when no key repeats (the rules list each pair once).
template <size_t N>
constexpr bool HasUniqueKeys(const std::array<SKernPair, N>& pairs) {
  for (size_t i = 1; i < N; ++i) {
    if (pairs[i - 1].m_uKey == pairs[i].m_uKey) return false;
  }
  return true;
}

/// The value of `key` in sorted pairs, or 0.
template <size_t N>
i32 FindKerning(const std::array<SKernPair, N>& pairs, u32 key) {
  const auto at =
      std::lower_bound(pairs.begin(), pairs.end(), key, [](const SKernPair& pair, u32 k) { return pair.m_uKey < k; });
  return (at != pairs.end() && at->m_uKey == key) ? at->m_iValue : 0;
}

}  // namespace vost
