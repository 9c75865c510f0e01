#include "database/Grammar.h"
#include "database/TokenRule.h"

#include <gtest/gtest.h>

using namespace vost;

namespace {

STokenRule Compile(const char* pattern) {
  STokenRule rule;
  CompilePattern(pattern, rule.m_aElements);
  return rule;
}

// Characters of `text` the pattern matches from its start, or -1.
int MatchLength(const char* pattern, const char* text) {
  const STokenRule rule = Compile(pattern);
  const char* end = rule.MatchAt(text);
  return end ? static_cast<int>(end - text) : -1;
}

}  // namespace

TEST(TokenRule, MatchesFromTheStartOfTheText) {
  struct Case {
    const char* pattern;
    const char* text;
    int length;
  } cases[] = {
      {"[0-9]+.[0-9]+", "12.5x", 4},
      {"[0-9]+.[0-9]+", "1..5", -1},  // the dot element does not repeat
      {"\\*/", "*/", 2},
      {"/\\*", "/*", 2},
      {"*ab", "xab", 3},
      {"*ab", "xaab", -1},  // the second a fails b; a restart at "*a" sees b
      {"*ab", "xxxab", 5},
      {"!a", "b", 1},
      {"!a", "a", -1},
      {"!a", "\xE9", 1},
      {"[\x80-\xFF]", "\xE9", 1},  // bytes count unsigned: 0x80..0xFF is a valid range
      {"!?", "a", -1},
      {"[]", "a", -1},
      {"[z-a]", "m", -1},
      {"[z-a]", "z", -1},
      {"a+b", "aaab", 4},
      {"a+b", "abb", 2},  // "+" belongs to a only
      {"?", "\n", 1},
      {"abc", "ab", -1},  // the terminator never matches
      {"?+", "xyz", 3},
      {"", "a", -1},
      {"a", "", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchLength(c.pattern, c.text), c.length) << c.pattern << " on " << c.text;
}

TEST(TokenRule, EscapesAndClassItems) {
  struct Case {
    const char* pattern;
    const char* members;     // every character here is in the first element
    const char* nonMembers;  // none of these is
  } cases[] = {
      {"\\n", "\n", "n\\"},
      {"\\t", "\t", "t"},
      {"\\r", "\r", "r"},
      {"\\\\", "\\", "n"},
      {"\\[", "[", "\\"},
      {"\\q", "q", "\\"},
      {"[\\t-\\r]", "\t\n\v\f\r", " \x08"},
      {"[\\]a]", "]a", "\\"},
      {"[-a]", "-a", "b"},
      {"[a-]", "a-", "b"},
      {"[a-c\\-]", "abc-", "d"},
      {"]", "]", "["},
      {"!*", "ab", "*"},  // a star after "!" is a plain character
      {"+", "+", "a"},    // so is a leading plus
      {"!!a", "a", "b"},  // two marks cancel
  };
  for (const auto& c : cases) {
    const STokenRule rule = Compile(c.pattern);
    ASSERT_GE(rule.m_aElements.GetCount(), 1u) << c.pattern;
    const SBitSet256& set = rule.m_aElements[0].m_set;
    for (const char* m = c.members; *m; ++m) EXPECT_TRUE(set.Contains(static_cast<u8>(*m))) << c.pattern << " " << +*m;
    for (const char* m = c.nonMembers; *m; ++m) {
      EXPECT_FALSE(set.Contains(static_cast<u8>(*m))) << c.pattern << " " << +*m;
    }
  }
}

TEST(TokenRule, InvalidElementsEndCompilationAndKeepWhatCameBefore) {
  struct Case {
    const char* pattern;
    u32 elements;
  } cases[] = {
      {"ab\\0c", 2},              // escaped zero
      {"a[bc", 1},                // class left open
      {"a[b\\", 1},               // class left open by a trailing backslash
      {"[\\0]x", 0}, {"a\\", 2},  // a lone trailing backslash is a backslash
      {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Compile(c.pattern).m_aElements.GetCount(), c.elements) << c.pattern;
  EXPECT_EQ(MatchLength("a\\", "a\\x"), 2);
  EXPECT_EQ(MatchLength("ab\\0c", "abx"), 2);
}

TEST(TokenRule, ElementFlagsBelongToTheirOwnElement) {
  const STokenRule rule = Compile("**a+b*c!d+");
  ASSERT_EQ(rule.m_aElements.GetCount(), 4u);
  EXPECT_EQ(rule.m_aElements[0].m_uiFlags, SPatternElement::kSkipAhead | SPatternElement::kRepeat);
  EXPECT_EQ(rule.m_aElements[1].m_uiFlags, 0u);
  EXPECT_EQ(rule.m_aElements[2].m_uiFlags, SPatternElement::kSkipAhead);
  EXPECT_EQ(rule.m_aElements[3].m_uiFlags, SPatternElement::kRepeat);
  // The complement is taken after "+" was read: !d+ is "one or more non-d".
  EXPECT_TRUE(rule.m_aElements[3].m_set.Contains('e'));
  EXPECT_FALSE(rule.m_aElements[3].m_set.Contains('d'));
}

TEST(TokenRule, GrammarSetsFixedOnlyWithoutRepeatOrSkipAhead) {
  CGrammar grammar;
  grammar.AddToken(1, "set", 0, nullptr);
  grammar.AddToken(2, "[a-z]+", 0, nullptr);
  grammar.AddToken(3, "*x", 0, nullptr);
  grammar.AddRule(4, "\"", "", kTokenSkip | kTokenContinue, nullptr);
  grammar.AddToken(5, nullptr, 0, nullptr);  // no pattern: nothing added
  const auto& rules = grammar.FindGroup("main")->m_aRules;
  ASSERT_EQ(rules.GetCount(), 4u);
  EXPECT_EQ(rules[0].m_uiFlags, STokenRule::kFixed);
  EXPECT_EQ(rules[1].m_uiFlags, 0u);
  EXPECT_EQ(rules[2].m_uiFlags, 0u);
  EXPECT_EQ(rules[3].m_uiFlags, STokenRule::kFixed | STokenRule::kHasText | STokenRule::kSkip | STokenRule::kContinue);
  EXPECT_TRUE(rules[3].m_sText.IsEmpty());
}
