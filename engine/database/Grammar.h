#pragma once

// A tokenizer grammar: named groups of rules. A group is a lexical mode (plain
// text, inside a string, inside a comment); a rule may switch the tokenizer to
// another group, and the mode outlives the text being run, so constructs can
// span lines fed one after the other.
//
// CTokenGroup is counted; the grammar owns its groups through its name map
// and rules point at their target groups without counting, so the pointers
// are valid exactly as long as the grammar. A grammar is built once (groups
// and rules allocate as they are declared) and is read-only afterwards, when
// any number of tokenizers may share it. Building is not locked.
//
// Internal to the database library: the parser's tokenizer is its one user.

#include "database/TokenRule.h"
#include "foundation/Array.h"
#include "foundation/Map.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

/// An ordered list of rules; declaration order decides ties between matches
/// of equal length. Destroying a group frees its rules.
///
/// Beside the rules, for each byte, the rules (as indexes, in declaration
/// order) whose pattern can begin with it: those whose first element's set
/// holds it, and every rule whose first element skips ahead. A rule outside a
/// byte's list cannot match text that begins with that byte, so the tokenizer
/// tries only the list, and the choice among the rules tried is the one that
/// trying them all would make.
class CTokenGroup : public CRefObject {
 public:
  /// In an entry of m_aByFirst: the rule is one character of a set, which
  /// the byte it is listed under matches; the rest is the rule's index.
  static constexpr u16 kSingle = 0x8000;
  /// In an entry: the rule can pass a line feed (an element takes one, or
  /// skips ahead over anything).
  static constexpr u16 kLineFeed = 0x4000;
  static constexpr u16 kRuleIndex = 0x3FFF;

  TArray<STokenRule> m_aRules;
  TArray<u16> m_aByFirst[256];

  /// Adds the last rule to the lists of the bytes it can begin with.
  void IndexLastRule();
};

/// Options of CGrammar::AddRule.
inline constexpr u32 kTokenSkip = 1u << 0;      // drop the matched text
inline constexpr u32 kTokenContinue = 1u << 1;  // the token goes on after this piece

class CGrammar {
 public:
  CGrammar() = default;
  CGrammar(const CGrammar&) = delete;
  CGrammar& operator=(const CGrammar&) = delete;

  /// Declares the group `name` (or finds it) and makes it the one that takes
  /// new rules. The first declaration of any group also creates "main".
  void BeginGroup(const char* name);

  /// Appends a rule to the current group ("main" when none was declared).
  /// `text`, when given, replaces the matched characters in the token (it may
  /// be empty). `options` are kTokenSkip / kTokenContinue. `target` names the
  /// group to switch to after a match; it must already be declared, or the
  /// rule gets no target. A null `pattern` adds nothing.
  void AddRule(u32 code, const char* pattern, const char* text, u32 options, const char* target);
  void AddToken(u32 code, const char* pattern, u32 options, const char* target) {
    AddRule(code, pattern, nullptr, options, target);
  }

  /// The group declared as `name`, or null.
  CTokenGroup* FindGroup(const char* name) const;
  CTokenGroup* GetCurrentGroup() const { return m_pCurrent.Get(); }

 private:
  TSmartPtr<CTokenGroup> m_pCurrent;
  TMap<String, TSmartPtr<CTokenGroup>> m_groups;
};

}  // namespace vost
