#pragma once

// A token sink that keeps copies of what it receives, for the tokenizer and
// grammar tests.

#include "database/Tokenizer.h"

#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

namespace vost::test {

struct Tok {
  u32 code;
  std::string text;
  u32 line;
  bool operator==(const Tok&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Tok& t) {
  return out << "{" << t.code << ", \"" << t.text << "\", " << t.line << "}";
}

struct CRecorder : ITokenSink {
  void OnToken(SToken& token) override { tokens.push_back({token.code, token.text.GetCStr(), token.line}); }
  std::vector<Tok> tokens;
};

/// Feeds each text in turn to one pass; false at the first failing feed.
inline bool FeedAll(CGrammar& grammar, std::initializer_list<const char*> texts, CRecorder& sink) {
  CTokenizer tokenizer;
  for (const char* text : texts) {
    if (!tokenizer.Feed(text, &grammar, &sink)) return false;
  }
  return true;
}

}  // namespace vost::test
