#include "database/Tokenizer.h"

#include <utility>

namespace vost {

void CTokenizer::SetGrammar(CGrammar* grammar) {
  m_pGrammar = grammar;
  if (!grammar) return;
  m_uiLine = 1;
  m_pCurrentGroup = m_pMainGroup = grammar->FindGroup("main");
}

void CTokenizer::Begin(CGrammar* grammar, ITokenSink* sink) {
  m_uiStarted = 0;
  SetGrammar(grammar);
  m_pSink = sink;
  m_uiStarted = 1;
  m_uiLine = 1;
  m_sPending.Clear();
}

bool CTokenizer::Feed(const char* text, CGrammar* grammar, ITokenSink* sink) {
  if (!m_uiStarted) Begin(grammar, sink);
  return Run(text);
}

bool CTokenizer::Run(const char* text) {
  if (!m_pSink || !m_pGrammar || !m_pCurrentGroup) return false;
  VOST_ASSERT(text);
  m_pRead = text;
  SToken token;
  for (;;) {
    const i32 result = NextToken(token);
    if (result == kToken) {
      // The sink may run more text through this tokenizer (a command that
      // feeds the console a line): this text goes on where it stood, not
      // from the end of that one, which may be gone by then.
      const char* resume = m_pRead;
      m_pSink->OnToken(token);
      m_pRead = resume;
      continue;
    }
    return result == kDone || result == kTextEndedInGroup;
  }
}

i32 CTokenizer::AtTextEnd() {
  // Inside a string or comment the unfinished token waits for the next text.
  if (m_pCurrentGroup != m_pMainGroup) return kTextEndedInGroup;
  m_sPending.Clear();
  return kDone;
}

i32 CTokenizer::Emit(SToken& token, const STokenRule& rule) {
  // The swap hands the pending text over without a copy and gives the pending
  // side the record's old buffer to fill next.
  std::swap(token.text, m_sPending);
  m_sPending.Clear();
  token.code = rule.m_uiCode;
  token.line = m_uiLine;
  return kToken;
}

i32 CTokenizer::NextToken(SToken& token) {
  if (!m_pGrammar) return kNoGrammar;
  if (!m_pCurrentGroup) return kNoGroup;
  if (*m_pRead == 0) return AtTextEnd();
  for (;;) {
    const char* start = m_pRead;
    const STokenRule* rule = Match();
    if (!rule) return kNoMatch;
    if (rule->m_pTarget) m_pCurrentGroup = rule->m_pTarget;
    if (rule->m_uiFlags & STokenRule::kSkip) {
      if (*m_pRead == 0) return AtTextEnd();
      continue;
    }
    const bool whole = (rule->m_uiFlags & STokenRule::kHasText)
                           ? m_sPending.Append(rule->m_sText)
                           : m_sPending.Append(start, static_cast<i32>(m_pRead - start));
    if (!whole) return kTokenTooLong;
    if (!(rule->m_uiFlags & STokenRule::kContinue)) return Emit(token, *rule);
    if (*m_pRead != 0) continue;
    if (m_pCurrentGroup == m_pMainGroup) return Emit(token, *rule);
    return kTextEndedInGroup;
  }
}

const STokenRule* CTokenizer::Match() {
  const STokenRule* best = nullptr;
  const char* bestEnd = m_pRead;
  // Only the rules that can begin with this byte, in their order.
  const STokenRule* rules = m_pCurrentGroup->m_aRules.GetData();
  for (const u16 index : m_pCurrentGroup->m_aByFirst[static_cast<u8>(*m_pRead)]) {
    const STokenRule& rule = rules[index];
    const char* end = rule.MatchAt(m_pRead);
    if (!end) continue;
    if (end > bestEnd || (end == bestEnd && rule.IsFixed())) {
      best = &rule;
      bestEnd = end;
      if (rule.IsFixed()) break;
    }
  }
  if (!best) return nullptr;
  for (; m_pRead != bestEnd; ++m_pRead) {
    if (*m_pRead == '\n') ++m_uiLine;
  }
  return best;
}

}  // namespace vost
