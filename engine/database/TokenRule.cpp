#include "database/TokenRule.h"

namespace vost {

namespace {

enum class EBody { kElement, kEnd, kInvalid };

u8 Byte(const char* p) { return static_cast<u8>(*p); }

// Reads one character or escape at p (inside or outside a class). False for
// the invalid escape "\0".
bool ReadChar(const char*& p, u8& out) {
  if (*p != '\\') {
    out = Byte(p++);
    return true;
  }
  ++p;
  switch (*p) {
    case 0:  // nothing to escape: the backslash stands for itself
      out = '\\';
      return true;
    case 'n':
      out = 10;
      break;
    case 't':
      out = 9;
      break;
    case 'r':
      out = 13;
      break;
    case '0':
      return false;
    default:
      out = Byte(p);
      break;
  }
  ++p;
  return true;
}

// p is just past "[". Reads items up to and including "]".
bool ReadClass(const char*& p, SBitSet256& set) {
  while (*p != ']') {
    if (*p == 0) return false;
    u8 first;
    if (!ReadChar(p, first)) return false;
    // A "-" right before "]" (or the end) is a plain character, not a range.
    if (p[0] == '-' && p[1] != ']' && p[1] != 0) {
      ++p;
      u8 last;
      if (!ReadChar(p, last)) return false;
      set.AddRange(first, last);
    } else {
      set.Add(first);
    }
  }
  ++p;
  return true;
}

EBody ReadBody(const char*& p, SBitSet256& set) {
  if (*p == 0) return EBody::kEnd;
  if (*p == '?') {
    ++p;
    set.AddAll();
    return EBody::kElement;
  }
  if (*p == '[') {
    ++p;
    return ReadClass(p, set) ? EBody::kElement : EBody::kInvalid;
  }
  u8 c;
  if (!ReadChar(p, c)) return EBody::kInvalid;
  set.Add(c);
  return EBody::kElement;
}

}  // namespace

void CompilePattern(const char* pattern, TArray<SPatternElement>& elements) {
  if (!pattern) return;
  const char* p = pattern;
  for (;;) {
    SPatternElement element;
    for (; *p == '*'; ++p) element.m_uiFlags |= SPatternElement::kSkipAhead;
    bool complement = false;
    for (; *p == '!'; ++p) complement = !complement;
    if (ReadBody(p, element.m_set) != EBody::kElement) return;
    if (*p == '+') {
      element.m_uiFlags |= SPatternElement::kRepeat;
      ++p;
    }
    if (complement) element.m_set.Invert();
    elements.Append(element);
  }
}

void STokenRule::PrepareSecond() {
  m_bSecond = false;
  m_second = SBitSet256{};
  // A rule of one element may match one character; a skip-ahead element
  // takes any character at its place.
  if (m_aElements.GetCount() < 2) return;
  const SPatternElement& first = m_aElements[0];
  const SPatternElement& second = m_aElements[1];
  if ((first.m_uiFlags | second.m_uiFlags) & SPatternElement::kSkipAhead) return;
  // The second character is the first element's repeated, or the second's.
  for (u32 c = 1; c < 256; ++c) {
    if (second.m_set.Contains(c) || ((first.m_uiFlags & SPatternElement::kRepeat) && first.m_set.Contains(c))) {
      m_second.Add(c);
    }
  }
  m_bSecond = true;
}

const char* STokenRule::MatchAt(const char* text) const {
  const u32 count = m_aElements.GetCount();
  if (count == 0) return nullptr;
  const char* p = text;
  u32 e = 0;
  u32 restart = count;  // none
  for (;;) {
    if (*p == 0) return nullptr;
    const SPatternElement& element = m_aElements[e];
    if (element.m_uiFlags & SPatternElement::kSkipAhead) restart = e;
    const u8 c = Byte(p++);
    if (!element.m_set.Contains(c)) {
      // The character stays used up: a skip-ahead element only ever moves on.
      if (restart == count) return nullptr;
      e = restart;
      continue;
    }
    if (element.m_uiFlags & SPatternElement::kRepeat) {
      while (*p != 0 && element.m_set.Contains(Byte(p))) ++p;
    }
    if (++e == count) return p;
  }
}

}  // namespace vost
