// CDrawBase: text. Measuring in the current font, the printf-style entry
// points and their cores (shadow pass, fitting, truncation), the single-line
// and wrapped layouts, and the glyph quad.

#include "draw2d/DrawBase.h"
#include "draw2d/GlyphFont.h"
#include "draw2d/PlateTile.h"
#include "foundation/WidePrintf.h"

#include <cmath>
#include <cstdio>

namespace vost {

namespace {

// The format buffers every drawer shares; valid until the next text call.
char s_aTextA[CDrawBase::kTextBufferSize];
// The wide formatter writes here, and so does DrawStringTruncated when it cuts a text.
// GetFormattedTextW hands out this very array, so a caller that keeps the text has to copy it.
char16_t s_aTextW[CDrawBase::kTextBufferSize];

/// Glyph quads are tested against the screen per line, never one by one.
constexpr u32 kGlyphMask = kTileAligned | kTileCulled;
/// Glyph quads of the wrapped lines and icons keep their alignment step off.
constexpr u32 kIconMask = kTileCulled;
constexpr char16_t kIdeographicComma = 0x3001;

// The step through the unsigned type keeps high characters positive: where char is signed, byte
// 0xE9 would otherwise become -23 instead of 233 and look up the wrong glyph.
template <typename Unit>
i32 CodeOf(Unit c) {
  return static_cast<i32>(static_cast<std::make_unsigned_t<Unit>>(c));
}

// A null text counts as empty, which lets WalkWrapped treat it as one line without characters.
template <typename Unit>
i32 LengthOf(const Unit* text) {
  i32 n = 0;
  if (text) {
    while (text[n]) ++n;
  }
  return n;
}

// A negative result becomes 0 and an overlong one the last usable index, so the count returned can
// serve as a loop bound over s_aTextW.
i32 FormatW(const char16_t* format, va_list args) {
  const i32 n = VWSPrintf(s_aTextW, CDrawBase::kTextBufferSize, format, args);
  return n < 0 ? 0 : (n > CDrawBase::kTextBufferSize - 1 ? CDrawBase::kTextBufferSize - 1 : n);
}

// These overload pairs let the DrawLine template pick the wide or narrow font call from the
// character type alone.
float TextWidthOf(const CGlyphFont& font, const char16_t* text) { return font.GetTextWidthW(text); }
float TextWidthOf(const CGlyphFont& font, const char* text) { return font.GetTextWidthA(text); }
bool AllFallback(const CGlyphFont& font, const char16_t* text) { return font.IsAllFallbackW(text); }
bool AllFallback(const CGlyphFont& font, const char* text) { return font.IsAllFallbackA(text); }
float KerningOf(const CGlyphFont& font, const char16_t* text, i32 i, i32 n) { return font.GetKerningW(text, i, n); }
float KerningOf(const CGlyphFont& font, const char* text, i32 i, i32 n) { return font.GetKerningA(text, i, n); }

}  // namespace

const char16_t* CDrawBase::GetFormattedTextW() { return s_aTextW; }

// --- Measuring -----------------------------------------------------------------------------------

float CDrawBase::GetTextWidthW(const char16_t* text) {
  if (!m_pFont) return 0.0f;
  // The masking flags come from m_uTextFlags, which the last drawing entry point left behind, not
  // from an argument. GetTextWidthFlagsfW is the variant that takes them from its caller.
  if (m_uTextFlags & kTextMasked) return m_pFont->GetMaskedTextWidth(text, (m_uTextFlags & kTextShowLast) != 0);
  return m_pFont->GetTextWidthW(text);
}

float CDrawBase::GetTextWidthfW(const char16_t* format, ...) {
  if (!m_pFont) return 0.0f;
  va_list args;
  va_start(args, format);
  FormatW(format, args);
  va_end(args);
  return std::trunc(GetTextWidthW(s_aTextW));
}

// Uses only the flags passed in and leaves m_uTextFlags alone, but still overwrites the shared
// wide buffer.
float CDrawBase::GetTextWidthFlagsfW(u32 flags, const char16_t* format, ...) {
  if (!m_pFont) return 0.0f;
  va_list args;
  va_start(args, format);
  FormatW(format, args);
  va_end(args);
  const float raw = (flags & kTextMasked) ? m_pFont->GetMaskedTextWidth(s_aTextW, (flags & kTextShowLast) != 0)
                                          : m_pFont->GetTextWidthW(s_aTextW);
  // The width is cut to whole units before scaling and again after it: 50.7 at scale 1.5 becomes
  // 50, then 75, where a single cut at the end would give 76.
  float width = std::trunc(raw);
  if (flags & kTileScaled) width = std::trunc(width * m_fUniformScale);
  return width;
}

float CDrawBase::GetFontHeight(u32 flags) {
  if (!m_pFont) return 0.0f;
  const float scale = (flags & kTileScaled) ? m_fUniformScale : 1.0f;
  // Adding a half before the cut rounds to nearest: a line height of 15 at scale 1.5 is 22.5 and
  // gives 23.
  return std::trunc(m_pFont->m_fLineHeight * scale + 0.5f);
}

float CDrawBase::GetWrappedTextHeight(const char16_t* text, float width) {
  return m_pFont ? MeasureWrappedHeight(0, text, width) : 0.0f;
}

// Runs the same walk as the drawing, with draw off, so the line count follows the same breaks.
// Null or empty text still has the height of one line.
float CDrawBase::MeasureWrappedHeight(u32 flags, const char16_t* text, float width) {
  // A negative width must stop here: the inner loop of WalkWrapped could not end, as a line width
  // of zero would still exceed it.
  if (!m_pFont || width < 0.0f) return 0.0f;
  const float s = (flags & kTileScaled) ? m_fUniformScale : 1.0f;
  const i32 lines = WalkWrapped(flags, 0.0f, 0.0f, width, text, false);
  // A single line takes the font's line height, several take the wrap spacing each: 3 lines at
  // spacing 20 and scale 0.5 give 30.
  return lines > 1 ? static_cast<float>(lines) * m_pFont->m_fWrapLineSpacing * s : m_pFont->m_fLineHeight * s;
}

// --- Entry points --------------------------------------------------------------------------------

#define VOST_TEXT_ENTRY(flagsValue, call)  \
  if (!CanDraw() || !m_pFont) return 0.0f; \
  m_uTextFlags = (flagsValue);             \
  va_list args;                            \
  va_start(args, format);                  \
  const float result = (call);             \
  va_end(args);                            \
  return result

// Each entry point stores its flags in m_uTextFlags before the core runs, because the cores and
// layouts read them from there. They stay set after the call. The early return comes before
// va_start, so it owes no va_end.
float CDrawBase::DrawTextf(float x, float y, const char* format, ...) {
  VOST_TEXT_ENTRY(0, DrawTextCoreA(x, y, format, args));
}

float CDrawBase::DrawTextf(const Vec2& pos, const char* format, ...) {
  VOST_TEXT_ENTRY(0, DrawTextCoreA(pos.x, pos.y, format, args));
}

float CDrawBase::DrawTextFlagsf(const Vec2& pos, u32 flags, const char* format, ...) {
  VOST_TEXT_ENTRY(flags, DrawTextCoreA(pos.x, pos.y, format, args));
}

float CDrawBase::DrawTextf(float x, float y, const char16_t* format, ...) {
  VOST_TEXT_ENTRY(0, DrawTextCoreW(x, y, format, args));
}

float CDrawBase::DrawTextFlagsf(float x, float y, u32 flags, const char16_t* format, ...) {
  VOST_TEXT_ENTRY(flags, DrawTextCoreW(x, y, format, args));
}

float CDrawBase::DrawTextf(const Vec2& pos, const char16_t* format, ...) {
  VOST_TEXT_ENTRY(0, DrawTextCoreW(pos.x, pos.y, format, args));
}

float CDrawBase::DrawTextFlagsf(const Vec2& pos, u32 flags, const char16_t* format, ...) {
  VOST_TEXT_ENTRY(flags, DrawTextCoreW(pos.x, pos.y, format, args));
}

float CDrawBase::DrawTextWrappedf(float x, float y, float width, const char16_t* format, ...) {
  VOST_TEXT_ENTRY(0, DrawTextWrappedCore(x, y, width, format, args));
}

float CDrawBase::DrawTextWrappedFlagsf(float x, float y, float width, u32 flags, const char16_t* format, ...) {
  // Returns before the flags are stored, so a refused call leaves m_uTextFlags as it was.
  if (width < 1.0f) return 0.0f;
  VOST_TEXT_ENTRY(flags, DrawTextWrappedCore(x, y, width, format, args));
}

float CDrawBase::DrawTextFittedf(float x, float y, float maxWidth, const char16_t* format, ...) {
  // The fitted core draws with kTileScaled, so a scale left by an earlier draw would shrink or
  // enlarge this text. The condition repeats the one in the macro so that a refused call leaves
  // the scale alone.
  if (CanDraw() && m_pFont) m_fUniformScale = 1.0f;
  VOST_TEXT_ENTRY(kTileScaled, DrawTextFitted(x, y, maxWidth, format, args));
}

float CDrawBase::DrawTextFittedFlagsf(float x, float y, float maxWidth, u32 flags, const char16_t* format, ...) {
  // A caller that passes kTileScaled keeps its own m_fUniformScale, which then acts as the upper
  // bound: fitting only ever lowers it.
  if (CanDraw() && m_pFont && !(flags & kTileScaled)) m_fUniformScale = 1.0f;
  VOST_TEXT_ENTRY(flags | kTileScaled, DrawTextFitted(x, y, maxWidth, format, args));
}

float CDrawBase::DrawTextFittedf(const Vec2& pos, float maxWidth, const char16_t* format, ...) {
  if (CanDraw() && m_pFont) m_fUniformScale = 1.0f;
  VOST_TEXT_ENTRY(kTileScaled, DrawTextFitted(pos.x, pos.y, maxWidth, format, args));
}

float CDrawBase::DrawTextTruncatedf(float x, float y, float maxWidth, char16_t mark, u32 flags, const char16_t* format,
                                    ...) {
  VOST_TEXT_ENTRY(flags, DrawTextTruncatedCore(x, y, maxWidth, mark, format, args));
}

#undef VOST_TEXT_ENTRY

// --- Cores ---------------------------------------------------------------------------------------

template <typename DrawAt>
float CDrawBase::DrawWithShadow(float x, float y, DrawAt draw) {
  // The shadow goes first so that the text covers it. The callback therefore runs twice and must
  // give the same layout each time; only the second result is returned.
  if ((m_uTextFlags & kTextShadow) && m_pFont) {
    m_auSavedColors[0] = m_uColor0;
    m_uSavedTextFlags = m_uTextFlags;
    // Black at three quarters of the text's alpha.
    const u32 c = m_uColor0;
    // The two shifts add up to three quarters without overflow, and the mask drops the colour
    // bits: alpha 0xFF becomes 0xBF.
    m_uColor0 = ((c >> 1) + (c >> 2)) & 0xff000000u;
    // With the vertical gradient on, the lower corners would take m_uColor1, which is not darkened
    // here.
    m_uTextFlags &= ~static_cast<u32>(kTileGradientV);
    const float scale = (m_uTextFlags & kTileScaled) ? m_fUniformScale : 1.0f;
    draw(x + m_pFont->m_fShadowOffsetX * scale, y + m_pFont->m_fShadowOffsetY * scale);
    // Colour and flags have to be back before the text itself is drawn, since the callback reads
    // both from the members.
    m_uColor0 = m_auSavedColors[0];
    m_uTextFlags = m_uSavedTextFlags;
  }
  return draw(x, y);
}

float CDrawBase::DrawTextCoreA(float x, float y, const char* format, va_list args) {
  const int n = std::vsnprintf(s_aTextA, sizeof s_aTextA, format, args);
  // vsnprintf returns the length the full text would have had, which can exceed the buffer, so the
  // count is held to what was really stored.
  const i32 count = n < 0 ? 0 : (n > kTextBufferSize - 1 ? kTextBufferSize - 1 : n);
  // Formatting happens once, outside the callback: a va_list cannot be walked a second time for
  // the text after the shadow.
  return DrawWithShadow(x, y, [&](float px, float py) { return DrawStringA(px, py, s_aTextA, count); });
}

float CDrawBase::DrawTextCoreW(float x, float y, const char16_t* format, va_list args) {
  const i32 count = FormatW(format, args);
  return DrawWithShadow(x, y, [&](float px, float py) { return DrawStringW(px, py, s_aTextW, count); });
}

float CDrawBase::DrawTextWrappedCore(float x, float y, float width, const char16_t* format, va_list args) {
  FormatW(format, args);
  return DrawWithShadow(x, y, [&](float px, float py) { return DrawStringWrapped(px, py, width, s_aTextW); });
}

float CDrawBase::DrawTextFitted(float x, float y, float maxWidth, const char16_t* format, va_list args) {
  const i32 count = FormatW(format, args);
  return DrawWithShadow(x, y, [&](float px, float py) {
    if (!CanDraw() || count < 1 || !m_pFont) return 0.0f;
    const float width = m_pFont->GetTextWidthW(s_aTextW);
    const float saved = m_fUniformScale;
    // The new scale replaces the old one because width is unscaled: width 80 at scale 2 is 160,
    // over a limit of 100, so the scale becomes 100 / 80 = 1.25. A limit of zero or less turns
    // fitting off, and a zero width never reaches the division.
    if (width * m_fUniformScale > maxWidth && maxWidth > 0.0f) m_fUniformScale = maxWidth / width;
    const float drawn = DrawStringW(px, py, s_aTextW, count);
    // Restoring the scale lets the text pass start from the same value as the shadow pass and
    // hides the fitted scale from the caller.
    m_fUniformScale = saved;
    return drawn;
  });
}

float CDrawBase::DrawTextTruncatedCore(float x, float y, float maxWidth, char16_t mark, const char16_t* format,
                                       va_list args) {
  FormatW(format, args);
  return DrawWithShadow(x, y,
                        [&](float px, float py) { return DrawStringTruncated(px, py, maxWidth, mark, s_aTextW); });
}

// --- One line ------------------------------------------------------------------------------------

float CDrawBase::DrawStringW(float x, float y, const char16_t* text, i32 count) { return DrawLine(x, y, text, count); }

float CDrawBase::DrawStringA(float x, float y, const char* text, i32 count) { return DrawLine(x, y, text, count); }

// Draws count characters but measures up to the terminator, so count must be the length of the
// text. Returns the distance the pen moved, or 0 if nothing was drawn or the line lies outside the
// view.
template <typename Unit>
float CDrawBase::DrawLine(float x, float y, const Unit* text, i32 count) {
  if (!CanDraw() || count < 1 || !m_pFont || !text) return 0.0f;
  CGlyphFont& font = *m_pFont;
  const bool scaled = (m_uTextFlags & kTileScaled) != 0;
  const float s = m_fUniformScale;
  float w = TextWidthOf(font, text);
  const CGlyphFont* fallback = font.GetFallback();
  // A line made up wholly of fallback glyphs is aligned and culled by the fallback font's height.
  float h = (fallback && AllFallback(font, text)) ? fallback->m_fLineHeight : font.m_fLineHeight;
  if (scaled) {
    w *= s;
    h *= s;
  }

  float top = y;
  AlignBox(x, top, w, h);
  // The baseline stays where unscaled text drawn at y would have it.
  if (m_iAlign & kAlignBaseline) top = y + font.m_fBaseline * (1.0f - s);

  const Rect& v = m_rcView;
  // One test covers the whole line; the glyph quads then go out with kGlyphMask, which takes
  // alignment and culling out of the requested flags.
  if (x >= v.x + v.width || v.x >= x + w || top >= v.y + v.height || v.y >= top + h) return 0.0f;
  if (m_bPixelSnap) {
    x = std::trunc(x);
    top = std::trunc(top);
  }

  const bool masked = (m_uTextFlags & kTextMasked) != 0;
  // With kTextShowLast the final character stays readable: a count of 5 masks indices 0 to 3.
  const i32 maskedCount = (m_uTextFlags & kTextShowLast) ? count - 1 : count;
  float pen = x;
  for (i32 i = 0; i < count; ++i) {
    i32 code = CodeOf(text[i]);
    if (masked && i < maskedCount) {
      code = '*';
    } else if (code == '\n') {
      code = ' ';
    }
    const SGlyph* glyph = font.ResolveGlyph(code);
    if (!glyph || !glyph->m_pTile) continue;
    // Glyphs borrowed from another font bring that font's spacing and kerning.
    const CGlyphFont* owner = glyph->m_pFont ? glyph->m_pFont : &font;
    // A lone character drops its side offset and starts exactly at x.
    const float xoff = count == 1 ? 0.0f : glyph->m_fOffsetX;
    const float spacing = owner->m_fSpacing;

    if (glyph->IsIcon()) {
      const bool white = (glyph->m_uFlags & SGlyph::kIconWhite) != 0;
      // Must be matched by the PopColor before the continue below.
      if (white) PushShadowColor();
      const float advance = spacing + GetTileSize(glyph->m_pTile).x;
      // The icon is centred in its cell, so the alignment word changes for one draw. AlignFigure
      // keeps its value in the same m_iSavedAlign, so a line with an icon overwrites it.
      m_iSavedAlign = m_iAlign;
      m_iAlign = kAlignCentre;
      // DrawTileScaled stores the icon's scale in m_fUniformScale and leaves it there; without the
      // copy the following glyphs would be drawn at that size.
      const float savedScale = m_fUniformScale;
      DrawTileScaled(glyph->m_fIconScale, Vec2{pen + advance * 0.5f, top + h * 0.5f}, glyph->m_pTile, m_uTextFlags,
                     kIconMask);
      m_iAlign = m_iSavedAlign;
      m_fUniformScale = savedScale;
      pen += advance;
      if (white) PopColor();
      continue;
    }

    // Kerning pairs the real characters, also when masked.
    const float kern = KerningOf(*owner, text, i, count);
    if (scaled) {
      EmitGlyph(Vec2{pen + xoff * s, top + glyph->m_fOffsetY * s}, *glyph, m_uTextFlags, kGlyphMask);
      pen += s * (spacing + kern + glyph->m_fAdvance);
    } else {
      EmitGlyph(Vec2{pen + xoff, top + glyph->m_fOffsetY}, *glyph, m_uTextFlags, kGlyphMask);
      pen += spacing + kern + glyph->m_fAdvance;
    }
  }
  return pen - x;
}

// --- Truncation ----------------------------------------------------------------------------------

float CDrawBase::DrawStringTruncated(float x, float y, float maxWidth, char16_t mark, const char16_t* text) {
  if (!m_pFont || !text) return 0.0f;
  CGlyphFont& font = *m_pFont;
  const float s = (m_uTextFlags & kTileScaled) ? m_fUniformScale : 1.0f;
  const i32 length = LengthOf(text);
  // Text that fits as it stands is drawn without marks.
  if (font.GetTextWidthW(text) * s <= maxWidth) return DrawStringW(x, y, text, length);

  const SGlyph* markGlyph = font.ResolveGlyph(mark);
  // Room for three marks is set aside first: with maxWidth 100, scale 1 and a mark advance of 4,
  // the text may use 88. A mark without a glyph reserves nothing.
  const float limit = maxWidth - 3.0f * s * (markGlyph ? markGlyph->m_fAdvance : 0.0f);
  i32 cut = length;
  float pen = x;
  for (i32 i = 0; i < length; ++i) {
    const i32 code = text[i] == u'\n' ? ' ' : CodeOf(text[i]);
    const SGlyph* glyph = font.ResolveGlyph(code);
    if (!glyph || !glyph->m_pTile) continue;
    pen += s * (font.m_fSpacing + font.GetKerningW(text, i, length) + glyph->m_fAdvance);
    // The character that reaches the limit is dropped too: with advances of 10 and a limit of 88
    // the ninth brings the pen to 90, so 8 are kept. A limit of zero or less can leave just the
    // marks.
    if (pen - x >= limit) {
      cut = i;
      break;
    }
  }
  // Three marks and the terminator must fit the shared buffer.
  if (cut > kTextBufferSize - 4) cut = kTextBufferSize - 4;
  // Text that already lives in the shared buffer needs no copy; the marks are simply written over
  // its tail.
  if (text != s_aTextW) {
    for (i32 i = 0; i < cut; ++i) s_aTextW[i] = text[i];
  }
  for (i32 i = 0; i < 3; ++i) s_aTextW[cut + i] = mark;
  s_aTextW[cut + 3] = 0;
  return DrawStringW(x, y, s_aTextW, cut + 3);
}

// --- Wrapping ------------------------------------------------------------------------------------

i32 CDrawBase::WalkWrapped(u32 flags, float x, float y, float width, const char16_t* text, bool draw) {
  // Both callers check the font and the sign of width before coming here. With draw off only the
  // line count matters, so x, y and lineStart go unused.
  CGlyphFont& font = *m_pFont;
  const float s = (flags & kTileScaled) ? m_fUniformScale : 1.0f;
  const float step = font.m_fWrapLineSpacing * s;
  const i32 length = LengthOf(text);
  i32 lines = 1;
  float lineW = 0.0f;
  // breakW is the width of the current line up to the last place it may break, and breakAt the
  // index just after that place.
  float breakW = 0.0f;
  i32 lineStart = 0;
  i32 breakAt = 0;
  for (i32 i = 0; i < length; ++i) {
    const char16_t c = text[i];
    const char16_t next = i + 1 < length ? text[i + 1] : 0;
    const SGlyph* glyph = font.ResolveGlyph(CodeOf(c));
    if (c == u'\n') {
      ++lines;
      if (draw) {
        DrawStringLine(x, y, lineW, text, lineStart, i, step);
        // An explicit newline moves down even when its line is empty, so blank lines keep their
        // height.
        y += step;
      }
      lineStart = breakAt = i + 1;
      lineW = breakW = 0.0f;
      continue;
    }
    // No break is allowed before a question or exclamation mark, which would otherwise open the
    // next line.
    if ((c == u' ' || c == u'-' || c == kIdeographicComma) && next != u'?' && next != u'!') {
      // Taken before the break character's own advance is added, while breakAt lies past it: the
      // character is drawn at the end of its line but does not count when that line is aligned.
      breakW = lineW;
      breakAt = i + 1;
    }
    if (glyph && glyph->m_pTile) lineW += s * (font.m_fSpacing + glyph->m_fAdvance + font.GetKerningW(text, i, length));
    // A pass takes breakW off and makes the rest the new breakW, so a second pass leaves zero.
    // That ends the loop for any width from zero up.
    while (lineW > width) {
      ++lines;
      if (draw) {
        // Where no break place has been found yet the piece is empty, DrawStringLine returns 0 and
        // y stays put.
        if (DrawStringLine(x, y, breakW, text, lineStart, breakAt, step) != 0.0f) y += step;
        lineStart = breakAt;
      }
      lineW -= breakW;
      breakW = lineW;
      breakAt = i + 1;
    }
  }
  if (draw) DrawStringLine(x, y, lineW, text, lineStart, length, step);
  return lines;
}

float CDrawBase::DrawStringWrapped(float x, float y, float width, const char16_t* text) {
  if (!CanDraw() || !m_pFont || !text || width < 0.0f) return 0.0f;
  // The height is needed before the first line is placed: a block of height 60 centred on y = 100
  // starts at 70. Horizontal alignment is left to DrawStringLine, as each line has its own width.
  const float height = MeasureWrappedHeight(m_uTextFlags, text, width);
  if (m_iAlign & kAlignBottom) {
    y -= height;
  } else if (m_iAlign & kAlignCentreY) {
    y -= height * 0.5f;
  }
  WalkWrapped(m_uTextFlags, x, y, width, text, true);
  return height;
}

// The result is a signal and not a width: 0 means there was nothing to draw, 1 means the line
// takes up a row.
float CDrawBase::DrawStringLine(float x, float y, float lineWidth, const char16_t* text, i32 start, i32 end,
                                float lineStep) {
  if (!m_pFont || !text || start >= end) return 0.0f;
  CGlyphFont& font = *m_pFont;
  if (m_iAlign & kAlignRight) {
    x -= lineWidth;
  } else if (m_iAlign & kAlignCentreX) {
    x -= lineWidth * 0.5f;
  }
  const Rect& v = m_rcView;
  // A line outside the view still returns 1, so the lines after it keep their places.
  if (x >= v.x + v.width || v.x >= x + lineWidth || y >= v.y + v.height || v.y >= y + lineStep) return 1.0f;
  if (m_bPixelSnap) {
    x = std::trunc(x);
    y = std::trunc(y);
  }
  const float t = (m_uTextFlags & kTileScaled) ? m_fUniformScale : 1.0f;
  const i32 length = LengthOf(text);
  float pen = x;
  for (i32 i = start; i < end; ++i) {
    const SGlyph* glyph = font.ResolveGlyph(CodeOf(text[i]));
    if (!glyph || !glyph->m_pTile) continue;
    EmitGlyph(Vec2{pen + glyph->m_fOffsetX * t, y + glyph->m_fOffsetY * t}, *glyph, m_uTextFlags, kGlyphMask);
    // Kerning gets the full text length, as in WalkWrapped, so the pen advances by the amounts the
    // breaks were measured with.
    pen += t * (font.m_fSpacing + font.GetKerningW(text, i, length) + glyph->m_fAdvance);
  }
  return 1.0f;
}

// --- The glyph quad ------------------------------------------------------------------------------

float CDrawBase::EmitGlyph(const Vec2& pos, const SGlyph& glyph, u32 flags, u32 mask) {
  if (!CanDraw() || !glyph.m_pTile) return 0.0f;
  CPlateTile* tile = glyph.m_pTile;
  // Same rule as EffectiveFlags: the mask clears requested flags only, and the tile's stored flags
  // are toggled in afterwards.
  const u32 f = tile->m_uFlags ^ ((flags | kTileDefaults) & ~mask);
  Rect rect{pos.x, pos.y, glyph.m_fWidth, glyph.m_fHeight};
  if (f & kTileScaled) {
    rect.width *= m_fUniformScale;
    rect.height *= m_fUniformScale;
  }
  const Rect uv{tile->m_fU, tile->m_fV, tile->m_fDU, tile->m_fDV};
  // The size comes from the glyph and only the UVs from the tile. A quarter turn does not shift
  // the quad here, since turnMoves is false.
  return PlaceQuad(rect, uv, f, false, tile->GetPlate(), nullptr, false);
}

}  // namespace vost
