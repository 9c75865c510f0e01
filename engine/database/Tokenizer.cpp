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
  if (m_sPending.GetAllocated() <= String::kInlineUnits) {
    // A short token is copied: cheaper than a swap.
    token.text = m_sPending;
  } else {
    // The swap hands a long text over without a copy and gives the pending
    // side the record's old buffer to fill next.
    std::swap(token.text, m_sPending);
  }
  m_sPending.Clear();
  token.code = rule.m_uiCode;
  token.line = m_uiLine;
  return kToken;
}

i32 CTokenizer::NextToken(SToken& token) {
  if (!m_pGrammar) return kNoGrammar;
  if (!m_pCurrentGroup) return kNoGroup;
  if (*m_pRead == 0) return AtTextEnd();
  // Matched characters that go into the token as they stand are gathered as
  // one run (successive pieces lie side by side in the text) and join the
  // pending text in one append: before a piece of another sort, when the
  // token ends, and as soon as the run would pass what a string holds, so
  // that a token too long fails at the piece it always failed at.
  const char* run = nullptr;
  const char* runEnd = nullptr;
  auto flush = [&]() {
    if (!run) return true;
    const bool whole = m_sPending.Append(run, static_cast<i32>(runEnd - run));
    run = nullptr;
    return whole;
  };
  for (;;) {
    const char* start = m_pRead;
    const STokenRule* rule = Match();
    if (!rule) return flush() ? kNoMatch : kTokenTooLong;
    if (rule->m_pTarget) m_pCurrentGroup = rule->m_pTarget;
    if (rule->m_uiFlags & STokenRule::kSkip) {
      if (!flush()) return kTokenTooLong;
      if (*m_pRead == 0) return AtTextEnd();
      continue;
    }
    if (rule->m_uiFlags & STokenRule::kHasText) {
      if (!flush() || !m_sPending.Append(rule->m_sText)) return kTokenTooLong;
    } else {
      if (!run) run = start;
      runEnd = m_pRead;
      if (runEnd - run > String::kMaxLength - m_sPending.GetLength() && !flush()) return kTokenTooLong;
    }
    if (!(rule->m_uiFlags & STokenRule::kContinue)) return flush() ? Emit(token, *rule) : kTokenTooLong;
    if (*m_pRead != 0) continue;
    if (!flush()) return kTokenTooLong;
    if (m_pCurrentGroup == m_pMainGroup) return Emit(token, *rule);
    return kTextEndedInGroup;
  }
}

const STokenRule* CTokenizer::Match() {
  const STokenRule* best = nullptr;
  const char* bestEnd = m_pRead;
  // Only the rules that can begin with this byte, in their order.
  const STokenRule* rules = m_pCurrentGroup->m_aRules.GetData();
  u16 bestEntry = 0;
  for (const u16 entry : m_pCurrentGroup->m_aByFirst[static_cast<u8>(*m_pRead)]) {
    const STokenRule& rule = rules[entry & CTokenGroup::kRuleIndex];
    // A fixed rule matches exactly one character per element: one that
    // cannot reach the best end cannot win.
    if (best && rule.IsFixed() && m_pRead + rule.m_aElements.GetCount() < bestEnd) continue;
    const char* end = (entry & CTokenGroup::kSingle) ? m_pRead + 1 : rule.MatchAt(m_pRead);
    if (!end) continue;
    if (end > bestEnd || (end == bestEnd && rule.IsFixed())) {
      best = &rule;
      bestEnd = end;
      bestEntry = entry;
      if (rule.IsFixed()) break;
    }
  }
  if (!best) return nullptr;
  // Only a rule that takes a line feed can have passed one.
  if (bestEntry & CTokenGroup::kLineFeed) {
    for (const char* c = m_pRead; c != bestEnd; ++c) m_uiLine += *c == '\n' ? 1u : 0u;
  }
  m_pRead = bestEnd;
  return best;
}

}  // namespace vost
