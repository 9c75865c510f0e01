// Glyph lookup with fallback, kerning and measuring of CGlyphFont: the rules
// that text drawing follows too, so that a measured width is the drawn one.

#include "draw2d/GlyphFont.h"

namespace vost {

namespace {

// Code points of the units: bytes read as 0 to 255, 16-bit units as they are.
inline i32 CodeOf(char unit) { return static_cast<u8>(unit); }
inline i32 CodeOf(char16_t unit) { return unit; }

template <typename Unit>
i32 Length(const Unit* text) {
  i32 n = 0;
  if (text) {
    while (text[n]) ++n;
  }
  return n;
}

// An upper-case-only font kerns lower-case Latin-1 letters as their capitals.
inline u32 AsCapital(u32 code) {
  if ((code >= 'a' && code <= 'z') || (code >= 224 && code <= 255)) return code - 32;
  return code;
}

}  // namespace

const SGlyph* CGlyphFont::ResolveGlyph(i32 code) const {
  const i32 index = GetGlyphIndex(code);
  if (index < 0) {
    const CGlyphFont* fallback = m_pFallback.Get();
    if (fallback) {
      const i32 j = fallback->GetGlyphIndex(code);
      const u32 count = fallback->m_aGlyphs.GetCount();
      if (j >= 0 && count > 0) return &fallback->m_aGlyphs[static_cast<u32>(j) < count ? static_cast<u32>(j) : 0];
    }
  }
  const u32 count = m_aGlyphs.GetCount();
  if (count == 0) return nullptr;
  const u32 i = index > 0 ? static_cast<u32>(index) : 0;
  return &m_aGlyphs[i < count ? i : 0];
}

template <typename Unit>
float CGlyphFont::KerningAt(const Unit* text, i32 i, i32 length) const {
  if (m_bFixedWidth || !text || i < 0 || i >= length - 1) return 0.0f;
  u32 first = static_cast<u32>(CodeOf(text[i]));
  u32 second = static_cast<u32>(CodeOf(text[i + 1]));
  if (m_bUppercase) {
    first = AsCapital(first);
    second = AsCapital(second);
  }
  return m_fKerningScale * static_cast<float>(GetKerning((first << 16) | second));
}

float CGlyphFont::GetKerningA(const char* text, i32 i, i32 length) const { return KerningAt(text, i, length); }

float CGlyphFont::GetKerningW(const char16_t* text, i32 i, i32 length) const { return KerningAt(text, i, length); }

template <typename Unit>
bool CGlyphFont::AllFromFallback(const Unit* text) const {
  if (!m_pFallback.Get()) return false;
  if (!text) return true;
  for (const Unit* p = text; *p; ++p) {
    const i32 code = CodeOf(*p);
    if (code == ' ') continue;
    if (GetGlyphIndex(code) >= 0) return false;
    const CGlyphFont* fallback = m_pFallback.Get();
    if (!fallback || fallback->GetGlyphIndex(code) < 0 || fallback == this) return false;
  }
  return true;
}

bool CGlyphFont::IsAllFallbackA(const char* text) const { return AllFromFallback(text); }

bool CGlyphFont::IsAllFallbackW(const char16_t* text) const { return AllFromFallback(text); }

template <typename Unit>
float CGlyphFont::TextWidth(const Unit* text) const {
  const i32 n = Length(text);
  float width = 0.0f;
  for (i32 i = 0; i < n; ++i) {
    const i32 code = CodeOf(text[i]);
    const SGlyph* g = ResolveGlyph(code == '\n' ? ' ' : code);
    if (!g) return 0.0f;
    if (i == n - 1) {
      // The text ends where the last image ends, not at its advance.
      width += g->m_fWidth;
      break;
    }
    // A glyph from another font kerns and spaces by that font's rules.
    const CGlyphFont* owner = g->m_pFont ? g->m_pFont : this;
    width += g->m_fAdvance + owner->KerningAt(text, i, n) + owner->m_fSpacing;
  }
  return width;
}

float CGlyphFont::GetTextWidthA(const char* text) const { return TextWidth(text); }

float CGlyphFont::GetTextWidthW(const char16_t* text) const { return TextWidth(text); }

float CGlyphFont::GetMaskedTextWidth(const char16_t* text, bool lastShown) const {
  const i32 n = Length(text);
  if (n == 0) return 0.0f;
  const SGlyph* asterisk = ResolveGlyph('*');
  if (!asterisk) return 0.0f;
  const float a = asterisk->m_fAdvance;
  const SGlyph* last = lastShown ? ResolveGlyph(CodeOf(text[n - 1])) : nullptr;
  return static_cast<float>(n - 1) * a + (last ? last->m_fWidth : a);
}

}  // namespace vost
