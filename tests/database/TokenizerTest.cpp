#include "database/Tokenizer.h"

#include "TokenRecorder.h"

#include <gtest/gtest.h>

using namespace vost;
using vost::test::CRecorder;
using vost::test::FeedAll;
using vost::test::Tok;

namespace {

enum : u32 { kWord = 1, kKeyword = 2, kString = 7, kEnd = 9 };

// Blanks, line feeds, lower-case words and strings with an escaped quote.
void BuildSmallGrammar(CGrammar& g) {
  g.BeginGroup("str");
  g.AddRule(kString, "\\\\\"", "\"", kTokenContinue, nullptr);
  g.AddRule(kString, "\"", "", 0, "main");
  g.AddToken(kString, "?", kTokenContinue, nullptr);
  g.BeginGroup("main");
  g.AddToken(0, " ", kTokenSkip, nullptr);
  g.AddToken(kEnd, "\\n", 0, nullptr);
  g.AddToken(kWord, "[a-z]+", 0, nullptr);
  g.AddRule(kString, "\"", "", kTokenSkip, "str");
}

std::vector<Tok> Lex(CGrammar& g, std::initializer_list<const char*> texts) {
  CRecorder sink;
  EXPECT_TRUE(FeedAll(g, texts, sink));
  return sink.tokens;
}

}  // namespace

TEST(Tokenizer, LongestMatchWinsAndFixedRulesWinTies) {
  struct Case {
    std::vector<std::pair<u32, const char*>> rules;  // code, pattern, in order
    const char* text;
    std::vector<Tok> tokens;
  } cases[] = {
      {{{kWord, "[a-z]+"}, {kKeyword, "set"}}, "set", {{kKeyword, "set", 1}}},
      {{{kKeyword, "set"}, {kWord, "[a-z]+"}}, "set", {{kKeyword, "set", 1}}},
      {{{kWord, "[a-z]+"}, {kKeyword, "set"}}, "settle", {{kWord, "settle", 1}}},
      // A fixed rule that becomes the best ends the search, even when a later
      // repeating rule would match more.
      {{{kKeyword, "set"}, {kWord, "[a-z]+"}}, "settle", {{kKeyword, "set", 1}, {kWord, "tle", 1}}},
      {{{kKeyword, "[a-z]"}, {kWord, "[a-z]+"}}, "abc", {{kKeyword, "a", 1}, {kKeyword, "b", 1}, {kKeyword, "c", 1}}},
      // Equal length and neither or both fixed: the earlier rule keeps it.
      {{{kWord, "[a-z]+"}, {kKeyword, "[a-c]+"}}, "abc", {{kWord, "abc", 1}}},
      {{{kWord, "ab"}, {kKeyword, "[a]b"}}, "ab", {{kWord, "ab", 1}}},
  };
  for (const auto& c : cases) {
    CGrammar g;
    for (const auto& [code, pattern] : c.rules) g.AddToken(code, pattern, 0, nullptr);
    EXPECT_EQ(Lex(g, {c.text}), c.tokens) << c.text << " with " << c.rules[0].second << " first";
  }
}

TEST(Tokenizer, ContinuePiecesAndAnEmptyClosingReplacementMakeOneToken) {
  CGrammar g;
  BuildSmallGrammar(g);
  const std::vector<Tok> expected = {{kString, "ab\"c", 1}, {kString, "", 1}, {kWord, "x", 1}, {kEnd, "\n", 2}};
  EXPECT_EQ(Lex(g, {"\"ab\\\"c\" \"\"x\n"}), expected);
}

TEST(Tokenizer, LinesCountLineFeedsInsideAndAtTheEndOfTokens) {
  CGrammar g;
  BuildSmallGrammar(g);
  const std::vector<Tok> expected = {
      {kWord, "a", 1}, {kEnd, "\n", 2}, {kString, "x\ny", 3}, {kWord, "b", 3}, {kEnd, "\n", 4}};
  EXPECT_EQ(Lex(g, {"a\n\"x\ny\" b\n"}), expected);
}

TEST(Tokenizer, FeedsOfOnePassContinueAnOpenConstruct) {
  CGrammar g;
  BuildSmallGrammar(g);
  const std::vector<Tok> expected = {{kWord, "a", 1}, {kEnd, "\n", 2}, {kString, "he\nllo", 3}, {kWord, "b", 3}};
  EXPECT_EQ(Lex(g, {"a\n\"he\n", "", "llo\" b"}), expected);

  // End keeps the open string; the next Begin drops it and restarts at line 1.
  CTokenizer tokenizer;
  CRecorder sink;
  EXPECT_TRUE(tokenizer.Feed("\"open\n", &g, &sink));
  EXPECT_EQ(tokenizer.GetCurrentGroup(), g.FindGroup("str"));
  EXPECT_EQ(tokenizer.GetPendingText(), "open\n");
  tokenizer.End();
  EXPECT_TRUE(tokenizer.Feed("c", &g, &sink));
  EXPECT_EQ(sink.tokens, (std::vector<Tok>{{kWord, "c", 1}}));
}

TEST(Tokenizer, AContinueRuleAtTheEndOfTextInMainEmits) {
  CGrammar g;
  g.AddToken(kWord, "?", kTokenContinue, nullptr);
  EXPECT_EQ(Lex(g, {"abc", "de"}), (std::vector<Tok>{{kWord, "abc", 1}, {kWord, "de", 1}}));
}

TEST(Tokenizer, FailuresLeaveTheReadPositionAtTheBadCharacter) {
  CGrammar g;
  BuildSmallGrammar(g);
  CTokenizer tokenizer;
  CRecorder sink;
  const char* text = "ab\ncd + ef";
  EXPECT_FALSE(tokenizer.Feed(text, &g, &sink));
  EXPECT_EQ(tokenizer.GetReadPosition(), text + 6);
  EXPECT_EQ(tokenizer.GetLine(), 2u);
  EXPECT_EQ(sink.tokens, (std::vector<Tok>{{kWord, "ab", 1}, {kEnd, "\n", 2}, {kWord, "cd", 2}}));

  SToken token;
  tokenizer.Begin(&g, &sink);
  EXPECT_TRUE(tokenizer.Run(""));
  EXPECT_EQ(tokenizer.NextToken(token), CTokenizer::kDone);

  CTokenizer unset;
  EXPECT_FALSE(unset.Run("ab"));  // no sink, no grammar
  unset.Begin(&g, nullptr);
  EXPECT_FALSE(unset.Run("ab"));
  CGrammar empty;
  unset.Begin(&empty, &sink);  // a grammar without "main"
  EXPECT_FALSE(unset.Run("ab"));
  EXPECT_EQ(unset.NextToken(token), CTokenizer::kNoGroup);
}

TEST(Tokenizer, ASinkMayRunMoreTextThroughTheTokenizerHandingItTokens) {
  // The outer text goes on where it stood once the sink returns: it used to
  // go on from the end of the sink's text, which may be freed by then.
  struct SFeedingSink : CRecorder {
    void OnToken(SToken& token) override {
      CRecorder::OnToken(token);
      if (tokens.size() != 1) return;
      std::string inner = "inner words\n";
      EXPECT_TRUE(tokenizer->Run(inner.c_str()));
    }
    CTokenizer* tokenizer = nullptr;
  };
  CGrammar g;
  BuildSmallGrammar(g);
  CTokenizer tokenizer;
  SFeedingSink sink;
  sink.tokenizer = &tokenizer;
  EXPECT_TRUE(tokenizer.Feed("ab cd\n", &g, &sink));
  EXPECT_EQ(sink.tokens, (std::vector<Tok>{{kWord, "ab", 1},
                                           {kWord, "inner", 1},
                                           {kWord, "words", 1},
                                           {kEnd, "\n", 2},
                                           {kWord, "cd", 2},
                                           {kEnd, "\n", 3}}));
}

TEST(Tokenizer, ATokenOutgrowingAStringFailsInsteadOfBeingCut) {
  CGrammar g;
  BuildSmallGrammar(g);
  CTokenizer tokenizer;
  CRecorder sink;
  // A string run over texts, one character short of the most a string holds.
  const std::string piece(1000, 'x');
  EXPECT_TRUE(tokenizer.Feed("\"", &g, &sink));
  for (i32 left = String::kMaxLength - 1; left > 0; left -= 1000) {
    ASSERT_TRUE(tokenizer.Feed(piece.substr(0, left < 1000 ? left : 1000).c_str(), &g, &sink));
  }
  EXPECT_EQ(tokenizer.GetPendingText().GetLength(), String::kMaxLength - 1);
  EXPECT_TRUE(tokenizer.Feed("y", &g, &sink));  // the last character that fits
  // The next one fails where it stands, and no cut token is handed on.

  const char* text = "zz\" w";
  EXPECT_FALSE(tokenizer.Feed(text, &g, &sink));
  EXPECT_EQ(tokenizer.GetReadPosition(), text + 1);
  EXPECT_TRUE(sink.tokens.empty());
}

TEST(Grammar, GroupsAreDeclaredOnceAndTargetsMustExistFirst) {
  CGrammar g;
  EXPECT_EQ(g.FindGroup("main"), nullptr);
  g.BeginGroup("a");
  CTokenGroup* main = g.FindGroup("main");
  CTokenGroup* a = g.FindGroup("a");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(g.GetCurrentGroup(), a);
  g.AddToken(1, "x", 0, "b");  // "b" is not declared yet
  g.AddToken(2, "y", 0, "main");
  g.BeginGroup("b");
  g.BeginGroup("a");
  EXPECT_EQ(g.FindGroup("a"), a);
  g.BeginGroup("main");
  EXPECT_EQ(g.GetCurrentGroup(), main);
  EXPECT_EQ(g.FindGroup("main"), main);
  ASSERT_EQ(a->m_aRules.GetCount(), 2u);
  EXPECT_EQ(a->m_aRules[0].m_pTarget, nullptr);
  EXPECT_EQ(a->m_aRules[1].m_pTarget, main);
  EXPECT_EQ(main->m_uiRefCnt, 2u);  // the map and the current-group reference
}

// The tokenizer tries only the rules that can begin with the byte at hand;
// the tokens it makes must be those that trying every rule in order makes.
TEST(Tokenizer, PicksTheRuleThatTryingEveryRuleInOrderPicks) {
  CGrammar g;
  g.BeginGroup("main");
  // Skip-ahead, complement and "?" first elements, ties of every kind.
  const char* const kPatterns[] = {"*ab",     "!a+",   "?",      "[a-z]+", "set",  "settle",  "[0-9]+.[0-9]+",
                                   "-[0-9]+", "[0-9]", "\\n",    "\\r\\n", "//",   "/\\*",    "!![xyz]",
                                   "[]",      "x*yz",  "[A-Z_]", "[!-/]+", "\\*/", "[\\x-z]+"};
  for (u32 i = 0; i < sizeof kPatterns / sizeof kPatterns[0]; ++i) g.AddToken(i + 1, kPatterns[i], 0, nullptr);
  const CTokenGroup* main = g.FindGroup("main");

  const std::string text =
      "set settle 12.5x 1..5 -42 xab xaab a bca Zq_ !-/ // /* */ \\ \r\n\tsetx 0 ab*ab xyz \x80\xff y";
  for (size_t from = 0; from < text.size(); ++from) {
    // Every rule tried in order, token by token, to the first byte none takes.
    std::vector<Tok> expected;
    u32 line = 1;
    for (const char* at = text.c_str() + from; *at;) {
      const STokenRule* best = nullptr;
      const char* bestEnd = at;
      for (const STokenRule& rule : main->m_aRules) {
        const char* end = rule.MatchAt(at);
        if (end && (end > bestEnd || (end == bestEnd && rule.IsFixed()))) {
          best = &rule;
          bestEnd = end;
          if (rule.IsFixed()) break;
        }
      }
      if (!best) break;
      for (const char* c = at; c < bestEnd; ++c) line += *c == '\n';
      expected.push_back({best->m_uiCode, std::string(at, bestEnd), line});
      at = bestEnd;
    }
    CRecorder sink;
    CTokenizer tokenizer;
    tokenizer.Begin(&g, &sink);
    tokenizer.Run(text.c_str() + from);
    ASSERT_EQ(sink.tokens, expected) << "from " << from;
  }
}
