#pragma once

// One rule of a token group and the small pattern language it is written in.
//
// A pattern is a sequence of elements, each a 256-bit character set:
//   "?"          any character
//   "[...]"      a class of characters, escapes and ranges "a-z"; "[]" is empty
//   "\n" "\t" "\r"  line feed, tab, carriage return; "\" before any other
//                character stands for that character ("\0" is invalid)
//   anything else  itself
// An element may be prefixed by "*" (skip-ahead: on a mismatch, matching
// resumes at this element instead of failing) and "!" (complement of the set),
// and followed by "+" (one or more characters of the set, taken greedily).
// Matching never backtracks beyond the skip-ahead restart, which keeps a rule
// at one pass over the text.
//
// STokenRule owns its element array and replacement text; the target group is
// a plain pointer into the grammar that owns the rule. Rules are built once
// and then only read; any thread may read them while nobody builds.
//
// Internal to the database library: the parser's tokenizer is its one user.

#include "database/BitSet256.h"
#include "foundation/Array.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

class CTokenGroup;

struct SPatternElement {
  static constexpr u32 kRepeat = 1u << 0;
  static constexpr u32 kSkipAhead = 1u << 1;

  u32 m_uiFlags = 0;
  SBitSet256 m_set;
};

/// Compiles `pattern` into `elements` (appended). Compilation stops without a
/// message at the first invalid element (an escaped "0", a class left open);
/// the elements before it stay. An element the array has no room for is
/// dropped. A lone "\" at the very end stands for a backslash.
void CompilePattern(const char* pattern, TArray<SPatternElement>& elements);

struct STokenRule {
  static constexpr u32 kFixed = 1u << 0;  // no element repeats or skips ahead
  static constexpr u32 kContinue = 1u << 1;
  static constexpr u32 kSkip = 1u << 2;
  static constexpr u32 kHasText = 1u << 3;

  u32 m_uiFlags = 0;
  TArray<SPatternElement> m_aElements;
  u32 m_uiCode = 0;
  CTokenGroup* m_pTarget = nullptr;
  String m_sText;
  /// The characters a match can have second, when every match has at least
  /// two and they are so limited (m_bSecond): a text whose second character
  /// is not among them cannot match, which is told without trying the rule.
  SBitSet256 m_second;
  bool m_bSecond = false;

  /// Tries the rule at `text` (zero-terminated). Returns the end of the match
  /// (at least one character past `text`), or null when the rule does not
  /// match there or has no elements.
  const char* MatchAt(const char* text) const;
  /// False when the rule cannot match at `text` (its first character not the
  /// terminator) for its second character; true when it may.
  bool MayMatchAt(const char* text) const { return !m_bSecond || m_second.Contains(static_cast<u8>(text[1])); }
  /// Works out m_second from the elements.
  void PrepareSecond();

  bool IsFixed() const { return (m_uiFlags & kFixed) != 0; }
};

}  // namespace vost
