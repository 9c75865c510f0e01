/*
 * Builds a grammar step by step: a group is selected, then each added rule has its pattern
 * compiled, its flags derived from the elements and options, and its index listed under the bytes
 * that can begin it. Targets are looked up by name as a rule is added, so declaration order
 * matters.
 */
#include "database/Grammar.h"

#include <new>

namespace vost {

namespace {

TSmartPtr<CTokenGroup> NewGroup(TMap<String, TSmartPtr<CTokenGroup>>& groups, const String& name) {
  TSmartPtr<CTokenGroup> group(new (std::nothrow) CTokenGroup);
  if (group) groups.Insert(name, group);
  return group;
}

}  // namespace

// Must run once per appended rule: a second run would list the rule twice, and append order is
// what keeps each list in declaration order.
void CTokenGroup::IndexLastRule() {
  const u32 index = m_aRules.GetCount() - 1;
  const STokenRule& rule = m_aRules[index];
  if (rule.m_aElements.IsEmpty() || index > kRuleIndex) return;  // a rule without elements never matches
  const SPatternElement& first = rule.m_aElements[0];
  const bool any = (first.m_uiFlags & SPatternElement::kSkipAhead) != 0;
  // The index shares 16 bits with two flags: rule 5, a single unflagged set, becomes 0x8005, or
  // 0xC005 if that set holds a line feed.
  u16 entry = static_cast<u16>(index | (rule.m_aElements.GetCount() == 1 && first.m_uiFlags == 0 ? kSingle : 0));
  // A skip-ahead element passes over characters of any kind.
  for (const SPatternElement& element : rule.m_aElements) {
    if (element.m_set.Contains('\n') || (element.m_uiFlags & SPatternElement::kSkipAhead)) entry |= kLineFeed;
  }
  // The terminating zero ends every match before it begins.
  for (u32 c = 1; c < 256; ++c) {
    if (any || first.m_set.Contains(c)) m_aByFirst[c].Append(entry);
  }
}

void CGrammar::BeginGroup(const char* name) {
  VOST_ASSERT(name);
  if (!m_pCurrent) m_pCurrent = NewGroup(m_groups, "main");
  const String key(name);
  TSmartPtr<CTokenGroup> group;
  if (!m_groups.Find(key, group)) group = NewGroup(m_groups, key);
  m_pCurrent = group;
}

void CGrammar::AddRule(u32 code, const char* pattern, const char* text, u32 options, const char* target) {
  if (!pattern) return;
  if (!m_pCurrent) BeginGroup("main");
  if (!m_pCurrent) return;
  STokenRule* rule = m_pCurrent->m_aRules.AppendNew();
  if (!rule) return;
  CompilePattern(pattern, rule->m_aElements);
  rule->m_uiFlags = STokenRule::kFixed;
  for (const SPatternElement& element : rule->m_aElements) {
    if (element.m_uiFlags & (SPatternElement::kRepeat | SPatternElement::kSkipAhead)) {
      rule->m_uiFlags &= ~STokenRule::kFixed;
    }
  }
  // An empty text still sets the flag, which tells it apart from no replacement.
  if (text) {
    rule->m_uiFlags |= STokenRule::kHasText;
    rule->m_sText = text;
  }
  if (options & kTokenSkip) rule->m_uiFlags |= STokenRule::kSkip;
  if (options & kTokenContinue) rule->m_uiFlags |= STokenRule::kContinue;
  rule->m_uiCode = code;
  if (target) rule->m_pTarget = FindGroup(target);
  // Comes last because indexing reads the compiled elements.
  m_pCurrent->IndexLastRule();
}

CTokenGroup* CGrammar::FindGroup(const char* name) const {
  TSmartPtr<CTokenGroup> group;
  m_groups.Find(String(name), group);
  // The raw pointer stays valid after the local reference goes, since the map still counts the
  // group.
  return group.Get();
}

}  // namespace vost
