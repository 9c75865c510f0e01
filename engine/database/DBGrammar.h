#pragma once

// The lexical grammar of database text sources and console command lines:
// token codes, the token sets the statement interpreter checks against, the
// one shared CGrammar and the statement check that reports syntax errors.
//
// The shared grammar and the four token sets are process-wide. BuildDBGrammar
// makes them on first use (the parser calls it before any tokenizing) and
// FreeDBGrammar destroys the grammar at shutdown. Neither is locked: both run
// on the main thread, and tokenizers only read the grammar.

#include "database/BitSet256.h"
#include "database/Grammar.h"
#include "database/Tokenizer.h"
#include "foundation/Array.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

enum ETokenCode : u32 {
  TOKEN_NONE = 0,  // skipped text; never delivered
  TOKEN_END = 1,   // statement end: line end or ";"
  TOKEN_OPEN = 2,
  TOKEN_CLOSE = 3,
  TOKEN_NAME = 4,
  TOKEN_REAL = 5,    // text as written, with its "%" or "f"
  TOKEN_INT = 6,     // decimal or hexadecimal; "true"/"false" as "1"/"0"
  TOKEN_STRING = 7,  // contents of a quoted string, escapes replaced
  TOKEN_USERTAG = 8,
  TOKEN_IMPORT = 9,
  TOKEN_IFDEF = 10,
  TOKEN_IFNDEF = 11,
  TOKEN_ENDIF = 12,
  TOKEN_SET = 13,
  TOKEN_ASSIGN = 14,  // "=" and "("
  TOKEN_ADD_ASSIGN = 15,
  TOKEN_SUB_ASSIGN = 16,
  TOKEN_TYPE_STRING = 17,
  TOKEN_TYPE_STRINGW = 18,
  TOKEN_TYPE_INT = 19,
  TOKEN_TYPE_UINT = 20,
  TOKEN_TYPE_INT64 = 21,
  TOKEN_TYPE_UINT64 = 22,
  TOKEN_TYPE_REAL = 23,
  TOKEN_TYPE_VEC3 = 24,
  TOKEN_TYPE_VEC2 = 25,
  TOKEN_TYPE_BOOL = 26,
  TOKEN_TYPE_RECT = 27,
  TOKEN_TYPE_RGB = 28,
  TOKEN_TYPE_ARGB = 29,
  TOKEN_TYPE_BYTE_RGB = 30,
  TOKEN_TYPE_BYTE_ARGB = 31,
  TOKEN_HASH = 32,
  TOKEN_TEXT_DATA = 33,  // the text between two "//@" markers
  TOKEN_URL = 34,        // a node URL, or the contents of "<" ... ">"
};

/// A set of token codes; code c is a member when its bit is set.
using STokenSet = SBitSet256;

// Empty until BuildDBGrammar adds their members; they keep them afterwards.
extern STokenSet TOKENSET_NUMBER;  // real, int
extern STokenSet TOKENSET_NAME;    // name, url
extern STokenSet TOKENSET_TEXT;    // string, url
extern STokenSet TOKENSET_ASSIGN;  // =, +=, -=

/// The name syntax errors print for a token code; "unknown" for codes that
/// have none.
const char* GetTokenName(u32 code);

/// Fills the token sets and builds the shared grammar; nothing once it exists.
void BuildDBGrammar();
/// Destroys the shared grammar (the token sets keep their members).
void FreeDBGrammar();
/// The shared grammar, or null before BuildDBGrammar.
CGrammar* GetDBGrammar();
/// Rises each time BuildDBGrammar makes the shared grammar anew, so that a
/// tokenizer pass kept across calls can tell that the groups it points into
/// were freed with an earlier grammar.
u32 GetDBGrammarGeneration();

/// A syntax error found by ExpectToken, for the caller to report.
struct SSyntaxError {
  bool m_bRaised = false;
  u32 m_uiLine = 0;
  String m_sMessage;
};

/// Checks token `index` of `statement` against `set`. True when the token
/// exists and its code is in the set. Otherwise false; `error` is raised with
/// the message and line to report, except for an empty statement, an empty
/// set, or a missing token when `optional` (bit 0) is set.
bool ExpectToken(const TArray<SToken>& statement, u32 index, const STokenSet& set, u32 optional, SSyntaxError& error);

}  // namespace vost
