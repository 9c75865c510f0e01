/*
 * Turns tables of lexical rules into the one shared CGrammar and checks single tokens of a
 * finished statement. BuildDBGrammar fills the token sets, declares the rule groups one by one and
 * publishes the grammar once it is whole; FreeDBGrammar takes it away again. The main group hands
 * comments, strings, urls and tags to groups of their own, whose closing rules lead back to it.
 * ExpectToken works from the token sets and the name table alone, so it needs the sets filled but
 * not the grammar.
 */
#include "database/DBGrammar.h"

#include <new>

namespace vost {

STokenSet TOKENSET_NUMBER;
STokenSet TOKENSET_NAME;
STokenSet TOKENSET_TEXT;
STokenSet TOKENSET_ASSIGN;

namespace {

// Owned here. Null before the first build, after FreeDBGrammar and when the allocation failed.
CGrammar* s_pGrammar = nullptr;
u32 s_uGeneration = 0;

constexpr u32 kSkip = kTokenSkip;
constexpr u32 kCont = kTokenContinue;
const char* const kEmpty = "";

// One row of a rule table, passed to CGrammar::AddRule field by field. A null target names no
// group to switch to.
struct SRuleDef {
  u32 code;
  const char* pattern;
  const char* text;  // replacement, or null for the matched characters
  u32 options;
  const char* target;
};

// Declared before "main" so that every group main's rules switch to exists
// when those rules are added. Order inside a group decides ties.
const SRuleDef kTextData[] = {
    {TOKEN_TEXT_DATA, "//@", kEmpty, 0, "main"},
    {TOKEN_TEXT_DATA, "?", nullptr, kCont, nullptr},
};

// One rule a line.
// clang-format off
const SRuleDef kString[] = {
    {TOKEN_STRING, "\\\\r", "\r", kCont, nullptr},
    {TOKEN_STRING, "\\\\n", "\n", kCont, nullptr},
    {TOKEN_STRING, "\\\\t", "\t", kCont, nullptr},
    {TOKEN_STRING, "\\\\\"", "\"", kCont, nullptr},
    {TOKEN_STRING, "\\\\", "\\", kCont, nullptr},
    {TOKEN_STRING, "\"", kEmpty, 0, "main"},
    {TOKEN_STRING, "?", nullptr, kCont, nullptr},
};
// clang-format on

const SRuleDef kTemplUrl[] = {
    {TOKEN_URL, ">", kEmpty, 0, "main"},
    {TOKEN_URL, "?", nullptr, kCont, nullptr},
};

// Entered by "$(" in main. The ")" row lacks kTokenContinue, unlike the "?" row, and leads back to
// main.
const SRuleDef kUserTag[] = {
    {TOKEN_USERTAG, ")", kEmpty, 0, "main"},
    {TOKEN_USERTAG, "?", nullptr, kCont, nullptr},
};

// The closing newline is not skipped: it gives TOKEN_END, as a newline in main does, so a
// statement followed by a line comment still ends at its line.
const SRuleDef kCppComment[] = {
    {TOKEN_END, "\\n", kEmpty, 0, "main"},
    {TOKEN_NONE, "?", nullptr, kSkip, nullptr},
};

// Both rows skip, the closing one too, so newlines inside a block comment give no TOKEN_END and a
// statement may go on after it.
const SRuleDef kCComment[] = {
    {TOKEN_NONE, "\\*/", kEmpty, kSkip, "main"},
    {TOKEN_NONE, "?", nullptr, kSkip, nullptr},
};

// Row order matters: "int" fits the name, url and int keyword rows with the same three characters,
// so moving rows can change the code that existing text gets. "(" shares its code with "=", while
// ")" and "," are skipped, so "(1, 2)" and "= 1 2" both give TOKEN_ASSIGN, TOKEN_INT, TOKEN_INT.
// The words for true and false become int tokens with the text "1" or "0".
const SRuleDef kMain[] = {
    {TOKEN_NONE, "\\t", nullptr, kSkip, nullptr},
    {TOKEN_NONE, " ", nullptr, kSkip, nullptr},
    {TOKEN_TEXT_DATA, "//@", kEmpty, kSkip, "group_text_data"},
    {TOKEN_NONE, "//", kEmpty, kSkip, "group_cppcomment"},
    {TOKEN_NONE, "/\\*", kEmpty, kSkip, "group_ccomment"},
    {TOKEN_END, "\\r\\n", nullptr, 0, nullptr},
    {TOKEN_END, "\\r", nullptr, 0, nullptr},
    {TOKEN_END, "\\n", nullptr, 0, nullptr},
    {TOKEN_END, ";", nullptr, 0, nullptr},
    {TOKEN_OPEN, "{", nullptr, 0, nullptr},
    {TOKEN_CLOSE, "}", nullptr, 0, nullptr},
    {TOKEN_IMPORT, "#import", nullptr, 0, nullptr},
    {TOKEN_IFDEF, "@ifdef", nullptr, 0, nullptr},
    {TOKEN_IFNDEF, "@ifndef", nullptr, 0, nullptr},
    {TOKEN_ENDIF, "@endif", nullptr, 0, nullptr},
    {TOKEN_NAME, "[a-zA-Z_][a-zA-Z0-9_]+", nullptr, 0, nullptr},
    {TOKEN_NAME, "[a-zA-Z_]", nullptr, 0, nullptr},
    {TOKEN_URL, "/[a-zA-Z_][a-zA-Z0-9_.]+", nullptr, 0, nullptr},
    {TOKEN_URL, "[a-zA-Z_][a-zA-Z0-9_.]+", nullptr, 0, nullptr},
    {TOKEN_URL, "..[a-zA-Z_][a-zA-Z0-9_.]+", nullptr, 0, nullptr},
    {TOKEN_URL, ".[a-zA-Z_][a-zA-Z0-9_.]+", nullptr, 0, nullptr},
    {TOKEN_URL, "..", nullptr, 0, nullptr},
    {TOKEN_URL, ".", nullptr, 0, nullptr},
    {TOKEN_URL, "/", nullptr, 0, nullptr},
    {TOKEN_TYPE_STRING, "string", nullptr, 0, nullptr},
    {TOKEN_TYPE_STRING, "String", nullptr, 0, nullptr},
    {TOKEN_TYPE_STRINGW, "stringw", nullptr, 0, nullptr},
    {TOKEN_TYPE_STRINGW, "StringW", nullptr, 0, nullptr},
    {TOKEN_TYPE_INT, "int", nullptr, 0, nullptr},
    {TOKEN_TYPE_UINT, "uint", nullptr, 0, nullptr},
    {TOKEN_TYPE_INT, "I32", nullptr, 0, nullptr},
    {TOKEN_TYPE_UINT, "UI32", nullptr, 0, nullptr},
    {TOKEN_TYPE_INT, "short", nullptr, 0, nullptr},
    {TOKEN_TYPE_UINT, "ushort", nullptr, 0, nullptr},
    {TOKEN_TYPE_INT, "byte", nullptr, 0, nullptr},
    {TOKEN_TYPE_UINT, "ubyte", nullptr, 0, nullptr},
    {TOKEN_TYPE_INT64, "int64", nullptr, 0, nullptr},
    {TOKEN_TYPE_UINT64, "uint64", nullptr, 0, nullptr},
    {TOKEN_TYPE_INT64, "I64", nullptr, 0, nullptr},
    {TOKEN_TYPE_UINT64, "UI64", nullptr, 0, nullptr},
    {TOKEN_TYPE_REAL, "real", nullptr, 0, nullptr},
    {TOKEN_TYPE_REAL, "Real", nullptr, 0, nullptr},
    {TOKEN_TYPE_REAL, "float", nullptr, 0, nullptr},
    {TOKEN_TYPE_BOOL, "bool", nullptr, 0, nullptr},
    {TOKEN_TYPE_VEC3, "vector3", nullptr, 0, nullptr},
    {TOKEN_TYPE_VEC2, "vector2", nullptr, 0, nullptr},
    {TOKEN_TYPE_VEC3, "vec3", nullptr, 0, nullptr},
    {TOKEN_TYPE_VEC2, "vec2", nullptr, 0, nullptr},
    {TOKEN_TYPE_RECT, "rectangle", nullptr, 0, nullptr},
    {TOKEN_TYPE_RECT, "rect", nullptr, 0, nullptr},
    {TOKEN_TYPE_RGB, "rgb", nullptr, 0, nullptr},
    {TOKEN_TYPE_ARGB, "argb", nullptr, 0, nullptr},
    {TOKEN_TYPE_BYTE_RGB, "byte_rgb", nullptr, 0, nullptr},
    {TOKEN_TYPE_BYTE_ARGB, "byte_argb", nullptr, 0, nullptr},
    {TOKEN_SET, "set", nullptr, 0, nullptr},
    {TOKEN_ASSIGN, "(", nullptr, 0, nullptr},
    {TOKEN_NONE, ")", nullptr, kSkip, nullptr},
    {TOKEN_NONE, ",", nullptr, kSkip, nullptr},
    {TOKEN_ASSIGN, "=", nullptr, 0, nullptr},
    {TOKEN_ADD_ASSIGN, "+=", nullptr, 0, nullptr},
    {TOKEN_SUB_ASSIGN, "-=", nullptr, 0, nullptr},
    {TOKEN_INT, "true", "1", 0, nullptr},
    {TOKEN_INT, "false", "0", 0, nullptr},
    {TOKEN_INT, "True", "1", 0, nullptr},
    {TOKEN_INT, "False", "0", 0, nullptr},
    {TOKEN_INT, "TRUE", "1", 0, nullptr},
    {TOKEN_INT, "FALSE", "0", 0, nullptr},
    {TOKEN_REAL, "[0-9]+.[0-9]+%", nullptr, 0, nullptr},
    {TOKEN_REAL, "-[0-9]+.[0-9]+%", nullptr, 0, nullptr},
    {TOKEN_REAL, "[0-9]+.[0-9]+f", nullptr, 0, nullptr},
    {TOKEN_REAL, "-[0-9]+.[0-9]+f", nullptr, 0, nullptr},
    {TOKEN_REAL, "[0-9]+.[0-9]+", nullptr, 0, nullptr},
    {TOKEN_REAL, "-[0-9]+.[0-9]+", nullptr, 0, nullptr},
    {TOKEN_REAL, "[0-9]+%", nullptr, 0, nullptr},
    {TOKEN_REAL, "-[0-9]+%", nullptr, 0, nullptr},
    {TOKEN_INT, "0x[0-9a-fA-F]+", nullptr, 0, nullptr},
    {TOKEN_INT, "0X[0-9a-fA-F]+", nullptr, 0, nullptr},
    {TOKEN_INT, "[0-9]+", nullptr, 0, nullptr},
    {TOKEN_INT, "-[0-9]+", nullptr, 0, nullptr},
    {TOKEN_STRING, "\"", kEmpty, kSkip, "group_string"},
    {TOKEN_URL, "<", kEmpty, kSkip, "group_templurl"},
    {TOKEN_USERTAG, "$(", kEmpty, kSkip, "group_usertag"},
    {TOKEN_HASH, "#", nullptr, 0, nullptr},
};

// The row count is deduced from the array, so a table can grow without a change here. Rows are
// added in table order, which is the order that decides ties.
template <u32 kCount>
void DeclareGroup(CGrammar& grammar, const char* name, const SRuleDef (&rules)[kCount]) {
  grammar.BeginGroup(name);
  for (const SRuleDef& r : rules) grammar.AddRule(r.code, r.pattern, r.text, r.options, r.target);
}

// TOKEN_URL is put in both the name and the text set, so a url passes either check. Running this
// again after a rebuild adds the same codes and changes nothing.
void AddSetMembers() {
  TOKENSET_NUMBER.Add(TOKEN_REAL);
  TOKENSET_NUMBER.Add(TOKEN_INT);
  TOKENSET_NAME.Add(TOKEN_NAME);
  TOKENSET_NAME.Add(TOKEN_URL);
  TOKENSET_TEXT.Add(TOKEN_STRING);
  TOKENSET_TEXT.Add(TOKEN_URL);
  TOKENSET_ASSIGN.Add(TOKEN_ASSIGN);
  TOKENSET_ASSIGN.Add(TOKEN_ADD_ASSIGN);
  TOKENSET_ASSIGN.Add(TOKEN_SUB_ASSIGN);
}

// Indexed by code; codes 0 and 1 and anything past the table print "unknown".
// clang-format off
const char* const kTokenNames[] = {
    "unknown",          "unknown",          "{",                "}",                  // 0
    "user name",        "real constant",    "int constant",     "string constant",    // 4
    "unknown",          "import keyword",   "ifdef",            "ifndef",             // 8
    "endif",            "set keyword",      "=",                "+=",                 // 12
    "-=",               "string keyword",   "stringw keyword",  "int keyword",        // 16
    "uint keyword",     "int64 keyword",    "uint64 keyword",   "real keyword",       // 20
    "vec3 keyword",     "vec2 keyword",     "bool keyword",     "rect keyword",       // 24
    "rgb keyword",      "argb keyword",     "byte_rgb keyword", "byte_argb keyword",  // 28
    "#",                "unknown",          "url constant",                           // 32
};
// clang-format on
static_assert(sizeof(kTokenNames) / sizeof(kTokenNames[0]) == TOKEN_URL + 1);

}  // namespace

// The result is never null. The table ends at TOKEN_URL, index 34, so code 35 and above give
// "unknown".
const char* GetTokenName(u32 code) {
  return code < sizeof(kTokenNames) / sizeof(kTokenNames[0]) ? kTokenNames[code] : "unknown";
}

// Does nothing while a grammar exists. When the allocation fails the pointer and the generation
// stay as they were, and a later call tries again.
void BuildDBGrammar() {
  if (s_pGrammar) return;
  AddSetMembers();
  CGrammar* grammar = new (std::nothrow) CGrammar;
  if (!grammar) return;
  DeclareGroup(*grammar, "group_text_data", kTextData);
  DeclareGroup(*grammar, "group_string", kString);
  DeclareGroup(*grammar, "group_templurl", kTemplUrl);
  DeclareGroup(*grammar, "group_usertag", kUserTag);
  DeclareGroup(*grammar, "group_cppcomment", kCppComment);
  DeclareGroup(*grammar, "group_ccomment", kCComment);
  DeclareGroup(*grammar, "main", kMain);
  s_pGrammar = grammar;
  // Counts successful builds only: 1 after the first, 2 after a free and a rebuild.
  ++s_uGeneration;
}

// May be called without a grammar. The reset pointer lets BuildDBGrammar make a new one; the
// generation does not move until then.
void FreeDBGrammar() {
  delete s_pGrammar;
  s_pGrammar = nullptr;
}

CGrammar* GetDBGrammar() { return s_pGrammar; }

u32 GetDBGrammarGeneration() { return s_uGeneration; }

bool ExpectToken(const TArray<SToken>& statement, u32 index, const STokenSet& set, u32 optional, SSyntaxError& error) {
  // Only the flag is cleared here. Line and message keep their old values unless an error is
  // raised, so read them only when the flag is set.
  error.m_bRaised = false;
  if (statement.IsEmpty()) return false;
  // One code stands for the whole set in the message: for TOKENSET_NUMBER that is "real constant",
  // which comes before "int constant" in the name table.
  const u32 lowest = set.GetLowest();
  // This is also the way out before BuildDBGrammar has run, when the sets are still empty.
  if (lowest == STokenSet::kNone) return false;
  const bool present = index < statement.GetCount();
  if (present && set.Contains(statement[index].code)) return true;
  // Optional excuses only a missing token. With two tokens, index 2 passes quietly, but a wrong
  // code at index 1 is still an error.
  if (!present && (optional & 1)) return false;

  // Composed piece by piece: token texts can be long and may hold "%".
  const char* expected = GetTokenName(lowest);
  String& m = error.m_sMessage;
  m = "syntax error : ";
  if (!present) {
    m.Append("statement ended while expecting a ");
    m.Append(expected);
    m.Append(".");
    // A missing token has no line, so the last one's is used. The empty statement was turned away
    // above, so the subtraction cannot wrap.
    error.m_uiLine = statement[statement.GetCount() - 1].line;
  } else if (index > 0) {
    // For the tokens x, = and {, index 2 checked against TOKENSET_NUMBER gives "syntax error : {
    // found after = but was expecting a real constant."
    m.Append(statement[index].text);
    m.Append(" found after ");
    m.Append(statement[index - 1].text);
    m.Append(" but was expecting a ");
    m.Append(expected);
    m.Append(".");
    error.m_uiLine = statement[index].line;
  } else {
    // The first token has no predecessor to name; index - 1 would wrap around here.
    m.Append(statement[0].text);
    m.Append(" found but was expecting a ");
    m.Append(expected);
    m.Append(" .");
    error.m_uiLine = statement[0].line;
  }
  error.m_bRaised = true;
  return false;
}

}  // namespace vost
