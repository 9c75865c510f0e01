/*
 * Pins down how the shared database grammar cuts text into tokens and how ExpectToken judges a
 * statement made of them. The tokenizing tests feed text through the grammar into a recorder and
 * compare the token codes, texts and line numbers that come out. The syntax error test skips the
 * tokenizer and builds its statements by hand, so a fault in one half does not hide in the other.
 * The grammar is a single shared object that has to be built before any text is fed, and one test
 * frees it and builds it again.
 */
#include "database/DBGrammar.h"

#include "TokenRecorder.h"

#include <gtest/gtest.h>

using namespace vost;
using vost::test::CRecorder;
using vost::test::FeedAll;
using vost::test::Tok;

namespace {

class DBGrammarTest : public ::testing::Test {
 protected:
  // Runs before every test of the fixture. Repeating it is harmless, since a build while a grammar
  // exists keeps that same object.
  void SetUp() override { BuildDBGrammar(); }

  // The texts go one after another into one recorder, as a single pass. Without `ok` a refused
  // text fails the test here; with it the caller judges the result.
  static std::vector<Tok> Lex(std::initializer_list<const char*> texts, bool* ok = nullptr) {
    CRecorder sink;
    const bool fed = FeedAll(*GetDBGrammar(), texts, sink);
    if (ok) {
      *ok = fed;
    } else {
      EXPECT_TRUE(fed);
    }
    return sink.tokens;
  }
};

// A statement made of tokens, each on line `line`.
TArray<SToken> Statement(std::initializer_list<std::pair<u32, const char*>> tokens, u32 line = 3) {
  TArray<SToken> list;
  for (const auto& [code, text] : tokens) {
    SToken* token = list.AppendNew();
    token->code = code;
    token->text = text;
    token->line = line++;
  }
  return list;
}

}  // namespace

TEST_F(DBGrammarTest, TokenStreams) {
  struct Case {
    const char* text;
    // The recorded text can differ from the source: "true" gives "1", quotes and angle brackets
    // are dropped, and "," and ")" leave no token at all.
    std::vector<Tok> tokens;
  } cases[] = {
      {"a = 1 // note\n", {{TOKEN_NAME, "a", 1}, {TOKEN_ASSIGN, "=", 1}, {TOKEN_INT, "1", 1}, {TOKEN_END, "", 2}}},
      {"x /* a\nb */ = 2\n", {{TOKEN_NAME, "x", 1}, {TOKEN_ASSIGN, "=", 2}, {TOKEN_INT, "2", 2}, {TOKEN_END, "\n", 3}}},
      {"a;b\r\nc\rd",
       {{TOKEN_NAME, "a", 1},
        {TOKEN_END, ";", 1},
        {TOKEN_NAME, "b", 1},
        {TOKEN_END, "\r\n", 2},
        {TOKEN_NAME, "c", 2},
        {TOKEN_END, "\r", 2},
        {TOKEN_NAME, "d", 2}}},
      {"ab.cd", {{TOKEN_URL, "ab.cd", 1}}},
      {"a.b.c", {{TOKEN_NAME, "a", 1}, {TOKEN_URL, ".b.c", 1}}},
      {"/a", {{TOKEN_URL, "/", 1}, {TOKEN_NAME, "a", 1}}},
      {"/ab.c", {{TOKEN_URL, "/ab.c", 1}}},
      {"..a", {{TOKEN_URL, "..", 1}, {TOKEN_NAME, "a", 1}}},
      {"..ab", {{TOKEN_URL, "..ab", 1}}},
      {"int64 byte_rgb int6 settings set",
       {{TOKEN_TYPE_INT64, "int64", 1},
        {TOKEN_TYPE_BYTE_RGB, "byte_rgb", 1},
        {TOKEN_NAME, "int6", 1},
        {TOKEN_NAME, "settings", 1},
        {TOKEN_SET, "set", 1}}},
      {"0x1F 0X2a 1.5f 50% -2.5% -7",
       {{TOKEN_INT, "0x1F", 1},
        {TOKEN_INT, "0X2a", 1},
        {TOKEN_REAL, "1.5f", 1},
        {TOKEN_REAL, "50%", 1},
        {TOKEN_REAL, "-2.5%", 1},
        {TOKEN_INT, "-7", 1}}},
      {"1.5.3", {{TOKEN_REAL, "1.5", 1}, {TOKEN_URL, ".", 1}, {TOKEN_INT, "3", 1}}},
      {"5abc", {{TOKEN_INT, "5", 1}, {TOKEN_NAME, "abc", 1}}},
      {"x += 1 -= -5",
       {{TOKEN_NAME, "x", 1},
        {TOKEN_ADD_ASSIGN, "+=", 1},
        {TOKEN_INT, "1", 1},
        {TOKEN_SUB_ASSIGN, "-=", 1},
        {TOKEN_INT, "-5", 1}}},
      {"v(1, 2)", {{TOKEN_NAME, "v", 1}, {TOKEN_ASSIGN, "(", 1}, {TOKEN_INT, "1", 1}, {TOKEN_INT, "2", 1}}},
      {"true false True False TRUE FALSE truth",
       {{TOKEN_INT, "1", 1},
        {TOKEN_INT, "0", 1},
        {TOKEN_INT, "1", 1},
        {TOKEN_INT, "0", 1},
        {TOKEN_INT, "1", 1},
        {TOKEN_INT, "0", 1},
        {TOKEN_NAME, "truth", 1}}},
      {"\"a\\tb\"", {{TOKEN_STRING, "a\tb", 1}}},
      {"\"\"", {{TOKEN_STRING, "", 1}}},
      {"\"a\\\\n\"", {{TOKEN_STRING, "a\\\n", 1}}},
      {"\"\\r\\\"\\q\"", {{TOKEN_STRING, "\r\"\\q", 1}}},
      {"#import #dbscript", {{TOKEN_IMPORT, "#import", 1}, {TOKEN_HASH, "#", 1}, {TOKEN_NAME, "dbscript", 1}}},
      {"@ifdef @ifndef @endif { }",
       {{TOKEN_IFDEF, "@ifdef", 1},
        {TOKEN_IFNDEF, "@ifndef", 1},
        {TOKEN_ENDIF, "@endif", 1},
        {TOKEN_OPEN, "{", 1},
        {TOKEN_CLOSE, "}", 1}}},
      {"<a.b> $(tag)", {{TOKEN_URL, "a.b", 1}, {TOKEN_USERTAG, "tag", 1}}},
      {"t //@x\ny//@ z", {{TOKEN_NAME, "t", 1}, {TOKEN_TEXT_DATA, "x\ny", 2}, {TOKEN_NAME, "z", 2}}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Lex({c.text}), c.tokens) << c.text;
}

TEST_F(DBGrammarTest, ConstructsSpanFeedsOfOnePass) {
  // The string takes the line where it closes, 2, and the line feed after it moves the count to 3.
  const std::vector<Tok> string = {{TOKEN_STRING, "ab\ncd", 2}, {TOKEN_END, "\n", 3}};
  EXPECT_EQ(Lex({"\"ab\n", "cd\"\n"}), string);
  const std::vector<Tok> comment = {{TOKEN_NAME, "x", 1}, {TOKEN_END, "\n", 3}};
  EXPECT_EQ(Lex({"x /* a\n", "*/\n"}), comment);
  // The "//" comment swallows the carriage return and leaves the line feed.
  EXPECT_EQ(Lex({"a // b\r\n", "c\n"}),
            (std::vector<Tok>{{TOKEN_NAME, "a", 1}, {TOKEN_END, "", 2}, {TOKEN_NAME, "c", 2}, {TOKEN_END, "\n", 3}}));
}

TEST_F(DBGrammarTest, CharactersWithoutARuleStopTheTokenizer) {
  // "+" is accepted only as part of "+=", unlike "-", which may start a number. The last text
  // shows that a valid first token does not save the pass.
  for (const char* text : {"+5", "a * b", "a & b", "'x'", "!", "%", "[", "]", ">", "x\xC3\xA9"}) {
    bool ok = true;
    Lex({text}, &ok);
    EXPECT_FALSE(ok) << text;
  }
}

TEST_F(DBGrammarTest, GrammarIsBuiltOnceAndFreedAtShutdown) {
  CGrammar* shared = GetDBGrammar();
  ASSERT_NE(shared, nullptr);
  BuildDBGrammar();
  EXPECT_EQ(GetDBGrammar(), shared);
  ASSERT_NE(shared->FindGroup("main"), nullptr);
  // Adding or removing a rule in "main" means changing this count too.
  EXPECT_EQ(shared->FindGroup("main")->m_aRules.GetCount(), 83u);
  // `shared` must not be used from here on.
  FreeDBGrammar();
  EXPECT_EQ(GetDBGrammar(), nullptr);
  EXPECT_TRUE(TOKENSET_NAME.Contains(TOKEN_URL));  // the sets keep their members
  BuildDBGrammar();
  // Only non-null is checked, because a new grammar may land at the old address.
  EXPECT_NE(GetDBGrammar(), nullptr);
}

// Some real token codes, such as TOKEN_END and TOKEN_TEXT_DATA, answer "unknown" just as codes
// outside the table do.
TEST(DBTokenNames, MessageNamesByCode) {
  struct Case {
    u32 code;
    const char* name;
  } cases[] = {
      {TOKEN_NONE, "unknown"},   {TOKEN_END, "unknown"},       {TOKEN_OPEN, "{"},
      {TOKEN_NAME, "user name"}, {TOKEN_USERTAG, "unknown"},   {TOKEN_IMPORT, "import keyword"},
      {TOKEN_ASSIGN, "="},       {TOKEN_SUB_ASSIGN, "-="},     {TOKEN_TYPE_STRINGW, "stringw keyword"},
      {TOKEN_HASH, "#"},         {TOKEN_TEXT_DATA, "unknown"}, {TOKEN_URL, "url constant"},
      {35, "unknown"},           {0xFFFFFFFF, "unknown"},      {TOKEN_TYPE_BYTE_ARGB, "byte_argb keyword"},
  };
  for (const auto& c : cases) EXPECT_STREQ(GetTokenName(c.code), c.name) << c.code;
}

TEST_F(DBGrammarTest, ExpectReportsTheThreeSyntaxErrors) {
  const TArray<SToken> intX5 = Statement({{TOKEN_TYPE_INT, "int"}, {TOKEN_NAME, "x"}, {TOKEN_INT, "5"}});
  const TArray<SToken> justInt = Statement({{TOKEN_TYPE_INT, "int"}}, 7);
  const TArray<SToken> none{};
  STokenSet empty;
  struct Case {
    const TArray<SToken>* statement;
    u32 index;
    const STokenSet* set;
    // Nonzero forgives only a statement that has ended: the result is still false, but nothing is
    // raised. A wrong token that is present raises the error either way, as the justInt row with
    // index 0 shows.
    u32 optional;
    bool result;
    const char* message;  // null: nothing raised
    // A wrong token reports its own line, so index 2 of intX5 gives 3 + 2 = 5. A statement that
    // ended reports the line of its last token, 7 for justInt.
    u32 line;
  } cases[] = {
      {&intX5, 2, &TOKENSET_ASSIGN, 0, false, "syntax error : 5 found after x but was expecting a =.", 5},
      {&intX5, 0, &TOKENSET_NAME, 0, false, "syntax error : int found but was expecting a user name .", 3},
      {&intX5, 1, &TOKENSET_NAME, 0, true, nullptr, 0},
      {&intX5, 2, &TOKENSET_NUMBER, 1, true, nullptr, 0},
      {&justInt, 1, &TOKENSET_NAME, 0, false, "syntax error : statement ended while expecting a user name.", 7},
      {&justInt, 1, &TOKENSET_NAME, 1, false, nullptr, 0},
      {&justInt, 0, &TOKENSET_TEXT, 1, false, "syntax error : int found but was expecting a string constant .", 7},
      {&none, 0, &TOKENSET_NAME, 0, false, nullptr, 0},
      {&intX5, 2, &empty, 0, false, nullptr, 0},
  };
  for (const auto& c : cases) {
    // Made anew for each row, so a raised flag cannot carry over into a row that expects none.
    SSyntaxError error;
    EXPECT_EQ(ExpectToken(*c.statement, c.index, *c.set, c.optional, error), c.result) << c.index;
    EXPECT_EQ(error.m_bRaised, c.message != nullptr) << c.index;
    if (!c.message) continue;
    EXPECT_STREQ(error.m_sMessage.GetCStr(), c.message);
    EXPECT_EQ(error.m_uiLine, c.line);
  }
}
