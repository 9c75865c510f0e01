#pragma once

// The lexical grammar of database text sources and console command lines:
// the token sets the statement interpreter checks against, the rules of the
// one shared CGrammar and the statement check that reports syntax errors.
// The token codes and the grammar's getter are public (DBTokens.h).
//
// Internal to the database library: the parser's business.
//
// The shared grammar and the four token sets are process-wide. BuildDBGrammar
// makes them on first use (the parser calls it before any tokenizing) and
// FreeDBGrammar destroys the grammar at shutdown. Neither is locked: both run
// on the main thread, and tokenizers only read the grammar.

#include "database/BitSet256.h"
#include "database/DBTokens.h"
#include "database/Grammar.h"
#include "database/Tokenizer.h"
#include "foundation/Array.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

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

/// Destroys the shared grammar (the token sets keep their members).
void FreeDBGrammar();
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
