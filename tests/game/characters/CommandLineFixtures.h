#pragma once

// A console line built from words, for calling a script command directly.

#include "database/NamedTable.h"

#include <initializer_list>

namespace vost::test {

/// A console line's tokens, each of no constant kind, and the call over them.
struct SCommandLine {
  explicit SCommandLine(std::initializer_list<const char*> words) {
    for (const char* word : words) m_Tokens.Append(SToken{String(word), 0, 0});
    m_Call.Init(0, CDBNodePtr(), &m_Tokens);
  }
  TArray<SToken> m_Tokens;
  CDBCommandCall m_Call;
};

}  // namespace vost::test
