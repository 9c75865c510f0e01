#pragma once

// The database's face for code that reads console command lines: the token
// codes of database text and command lines, and the one shared grammar that
// cuts them (hand it to a CTokenizer, Tokenizer.h). The grammar's rules, its
// token sets and the statement checks stay the parser's (DBGrammar.h).
//
// The shared grammar is process-wide and built on first use without locking:
// main thread only.

#include "foundation/Types.h"

namespace vost {

class CGrammar;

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

/// Builds the shared grammar (and the parser's token sets); nothing once it
/// exists. A grammar that cannot be allocated stays missing.
void BuildDBGrammar();
/// The shared grammar, or null before BuildDBGrammar.
CGrammar* GetDBGrammar();

}  // namespace vost
