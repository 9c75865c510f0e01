/*
 * Fills, adjusts and copies a font's glyph table along with the line metrics that must agree with
 * it. Records enter through SetGlyph and SetIconGlyph, the adjustments rewrite them in place, and
 * UpdateMetrics derives digit width and baseline from the result, so it has to run after them.
 * CreateScaledCopy gets a font of the same face from the virtual Clone and puts this font's scaled
 * records in it. A record names its owning font because measuring takes kerning and spacing from
 * that owner.
 */
#include "draw2d/GlyphFont.h"

#include "database/DBNode.h"
#include "database/DBNodePtr.h"
#include "draw2d/PlateTile.h"

#include <algorithm>

namespace vost {

// --- CFontDefinition -------------------------------------------------------------

void CFontDefinition::Read(const CDBNodePtr& node) {
  m_sName = node.GetName();
  m_bDebugFont = CDBNode::GetBoolByURL(node, "DebugFont", false);
  m_bIsFallback = CDBNode::GetBoolByURL(node, "is_fallback", false);
  m_sFallback = CDBNode::GetStringByURL(node, "fallback", String());
  m_bUppercase = CDBNode::GetBoolByURL(node, "Uppercase", false);
  m_fScaleTo = CDBNode::GetRealByURL(node, "ScaleTo", 0.0f);
}

// --- Construction and the base class's answers -----------------------------------

CGlyphFont::CGlyphFont(u32 glyphCount, i32 size)
    : m_fLineHeight(static_cast<float>(size)), m_fWrapLineSpacing(static_cast<float>(size)) {
  // One allocation of exactly the glyph count; on failure the table stays
  // empty, and an empty font draws nothing and measures 0.
  if (!m_aGlyphs.SetCount(glyphCount)) m_aGlyphs.Clear();
}

CGlyphFont::~CGlyphFont() = default;

// A null clone makes CreateScaledCopy return null, and BuildScaled then leaves the font out of its
// set.
TSmartPtr<CGlyphFont> CGlyphFont::Clone(CTileMap*) const { return TSmartPtr<CGlyphFont>(); }

i32 CGlyphFont::GetKerning(u32) const { return 0; }

i32 CGlyphFont::GetGlyphIndex(i32 code) const { return code; }

// --- Filling ---------------------------------------------------------------------

bool CGlyphFont::SetGlyph(u32 index, CPlateTile* tile, i32 width, i32 height, i32 offsetX, i32 offsetY, i32 advance,
                          u32 flags) {
  if (index >= m_aGlyphs.GetCount()) return false;
  SGlyph& g = m_aGlyphs[index];
  g.m_pTile = tile;
  g.m_fWidth = static_cast<float>(width);
  g.m_fHeight = static_cast<float>(height);
  g.m_fOffsetX = static_cast<float>(offsetX);
  g.m_fOffsetY = static_cast<float>(offsetY);
  g.m_fAdvance = static_cast<float>(advance);
  g.m_uFlags = flags;
  g.m_pFont = this;
  return true;
}

// The flags go in as given: without kIcon among them the record counts as an ordinary glyph. A
// tile 32 wide with extraAdvance 2 advances 34.
bool CGlyphFont::SetIconGlyph(u32 index, CPlateTile* tile, i32 offsetX, i32 offsetY, i32 extraAdvance, i32 flags) {
  // A missing picture still takes a small square, so the text around it
  // keeps its place.
  const i32 width = tile ? static_cast<i32>(tile->GetWidth()) : 10;
  const i32 height = tile ? static_cast<i32>(tile->GetHeight()) : 10;
  return SetGlyph(index, tile, width, height, offsetX, offsetY, extraAdvance + width, static_cast<u32>(flags));
}

// --- Adjustments -----------------------------------------------------------------

namespace {

void ScaleGlyph(SGlyph& g, float factor) {
  g.m_fWidth *= factor;
  g.m_fHeight *= factor;
  g.m_fOffsetX *= factor;
  g.m_fOffsetY *= factor;
  g.m_fAdvance *= factor;
}

}  // namespace

// Icons change their drawing scale even without a tile, while other glyphs without one keep their
// metrics. The baseline is stale until UpdateMetrics reads the capital A again.
void CGlyphFont::Scale(float factor) {
  for (SGlyph& g : m_aGlyphs) {
    if (g.IsIcon()) {
      g.m_fIconScale *= factor;
    } else if (g.m_pTile) {
      ScaleGlyph(g, factor);
    }
  }
  m_fLineHeight *= factor;
  m_fSpacing *= factor;
  m_fDigitWidth *= factor;
  m_fWrapLineSpacing *= factor;
  m_fShadowOffsetX *= factor;
  m_fShadowOffsetY *= factor;
  m_fKerningScale *= factor;
}

// Indices come from this font's own GetGlyphIndex, not the fallback's, and a pair with either
// index negative or past the table is skipped. Records go by reference, so a change writes
// straight into the table.
template <typename Change>
void CGlyphFont::ForEachLetterPair(Change change) {
  const i32 count = static_cast<i32>(m_aGlyphs.GetCount());
  auto pair = [&](i32 lower) {
    const i32 l = GetGlyphIndex(lower);
    const i32 c = GetGlyphIndex(lower - 32);
    if (l >= 0 && l < count && c >= 0 && c < count)
      change(m_aGlyphs[static_cast<u32>(l)], m_aGlyphs[static_cast<u32>(c)]);
  };
  for (i32 code = 'a'; code <= 'z'; ++code) pair(code);
  // Latin-1 pairs by position, as the letters lie: 247 takes 215 and 255
  // takes 223.
  for (i32 code = 224; code <= 255; ++code) pair(code);
}

void CGlyphFont::MakeUppercase() {
  ForEachLetterPair([](SGlyph& lower, const SGlyph& capital) { lower = capital; });
  // KerningAt reads this flag and looks pairs up by their capitals, matching the images now shown.
  m_bUppercase = true;
}

// With offsetY 0 and scale 0.8, a capital at y 4 and 20 high gives a letter 16 high at 0 + 4 + 20
// - 16 = 8, so both feet lie at 24.
void CGlyphFont::MakeSmallcaps(i32 offsetY, float scale) {
  ForEachLetterPair([&](SGlyph& lower, const SGlyph& capital) {
    SGlyph g = capital;
    if (g.m_pTile) ScaleGlyph(g, scale);
    // The small capital stands on the capital's baseline, moved by offsetY.
    g.m_fOffsetY = static_cast<float>(offsetY) + capital.m_fOffsetY + capital.m_fHeight - g.m_fHeight;
    lower = g;
  });
  m_bUppercase = true;
}

void CGlyphFont::SetFixedWidth(i32 width) {
  if (m_aGlyphs.IsEmpty()) return;
  float cell = static_cast<float>(width);
  // Zero asks for the widest non-icon advance: 7, 9 and 12 give a cell of 12.
  if (width == 0) {
    cell = 0.0f;
    for (const SGlyph& g : m_aGlyphs) {
      if (!g.IsIcon()) cell = std::max(cell, g.m_fAdvance);
    }
  }
  for (SGlyph& g : m_aGlyphs) {
    if (g.IsIcon()) continue;
    g.m_fAdvance = cell;
    g.m_fOffsetX = 0.0f;
  }
  m_fSpacing = 0.0f;
  m_fDigitWidth = cell;
  m_bFixedWidth = true;
}

void CGlyphFont::OffsetY(float value) {
  for (SGlyph& g : m_aGlyphs) g.m_fOffsetY += value;
}

void CGlyphFont::UpdateMaxDigitWidth() {
  // The width only grows here, so a fixed-width cell wider than the digits survives. ResolveGlyph
  // may answer with a fallback's digit or glyph 0, whose width then counts.
  for (i32 code = '0'; code <= '9'; ++code) {
    const SGlyph* g = ResolveGlyph(code);
    if (g) m_fDigitWidth = std::max(m_fDigitWidth, g->m_fWidth);
  }
}

void CGlyphFont::UpdateMetrics() {
  UpdateMaxDigitWidth();
  const SGlyph* a = ResolveGlyph('A');
  if (a) m_fBaseline = a->m_fOffsetY + a->m_fHeight;
}

// --- Scaled copies ---------------------------------------------------------------

TSmartPtr<CGlyphFont> CGlyphFont::CreateScaledCopy(CTileMap* map, float factor) const {
  TSmartPtr<CGlyphFont> copy = Clone(map);
  if (!copy) return copy;
  copy->m_fBaseline = m_fBaseline * factor;
  copy->m_fLineHeight = m_fLineHeight * factor;
  // The clone's own table is replaced by this font's records, so the copy
  // shows this font's tiles (adjustments included).
  copy->m_aGlyphs.Clear();
  if (!copy->m_aGlyphs.Reserve(m_aGlyphs.GetCount())) return TSmartPtr<CGlyphFont>();
  for (const SGlyph& source : m_aGlyphs) {
    SGlyph* g = copy->m_aGlyphs.Append(source);
    // Icons with a tile are scaled here through their metrics and keep their icon scale, the
    // reverse of Scale().
    if (g->m_pTile) ScaleGlyph(*g, factor);
    // Append copied the source's owner; left so, measuring the copy would use the source's
    // unscaled spacing and kerning.
    g->m_pFont = copy.Get();
  }
  copy->m_Definition = m_Definition;
  copy->m_fSpacing = m_fSpacing * factor;
  copy->m_fDigitWidth = m_fDigitWidth * factor;
  copy->m_fWrapLineSpacing = m_fWrapLineSpacing * factor;
  copy->m_fShadowOffsetX = m_fShadowOffsetX * factor;
  copy->m_fShadowOffsetY = m_fShadowOffsetY * factor;
  copy->m_fKerningScale = m_fKerningScale * factor;
  // Holds only until AddFont gives the copy its place in the new set.
  copy->m_iIndex = m_iIndex;
  copy->m_bUppercase = m_bUppercase;
  copy->m_bFixedWidth = m_bFixedWidth;
  // Still this font's fallback: the copy's font set relinks it.
  copy->m_pFallback = m_pFallback;
  copy->m_sName = m_sName;
  return copy;
}

}  // namespace vost
