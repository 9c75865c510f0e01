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
  if (text) {
    rule->m_uiFlags |= STokenRule::kHasText;
    rule->m_sText = text;
  }
  if (options & kTokenSkip) rule->m_uiFlags |= STokenRule::kSkip;
  if (options & kTokenContinue) rule->m_uiFlags |= STokenRule::kContinue;
  rule->m_uiCode = code;
  if (target) rule->m_pTarget = FindGroup(target);
}

CTokenGroup* CGrammar::FindGroup(const char* name) const {
  TSmartPtr<CTokenGroup> group;
  m_groups.Find(String(name), group);
  return group.Get();
}

}  // namespace vost
