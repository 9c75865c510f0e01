#pragma once

// CGlyphFont: a bitmap font whose glyph images are tiles of the plates in a
// tile map. It holds one SGlyph per glyph (tile and metrics in pixels of the
// plate textures), font-wide metrics for lines, spacing, the drop shadow and
// kerning, a copy of the definition it was read from, and a weak link to the
// fallback font asked for the glyphs this font lacks.
//
// Concrete fonts are the generated faces (draw2d/fonts/): their constructors
// fill the table from constant rows by tile name and they answer the glyph
// index of a code point and the kerning of a pair. The base answers the code
// point itself, 0 and null.
//
// The glyph table is allocated once, at construction, with exactly the glyph
// count; lookups, kerning and measuring allocate nothing. Tiles are not
// counted: the tile map the font was built against must outlive its use.
// Counted; the font set holds the fonts, the fallback link never keeps a
// font alive. Main thread only.

#include "foundation/Array.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "foundation/WeakPtr.h"

namespace vost {

class CDBNodePtr;
class CGlyphFont;
class CPlateTile;
class CTileMap;

/// One glyph of a font's table.
struct SGlyph {
  /// Bit 0: an icon glyph (a picture such as a controller button).
  static constexpr u32 kIcon = 0x1;
  /// Bit 1: the icon is drawn in white, keeping the text's alpha.
  static constexpr u32 kIconWhite = 0x2;

  /// The glyph's image; null shows nothing (text drawing does not advance
  /// past it, measuring counts its advance).
  CPlateTile* m_pTile = nullptr;
  /// Pen movement after the glyph, before spacing and kerning.
  float m_fAdvance = 1.0f;
  /// Drawing scale of an icon glyph.
  float m_fIconScale = 1.0f;
  u32 m_uFlags = 0;
  /// Size of the image and its position: x from the pen, y from the top of
  /// the line (y grows downwards).
  float m_fWidth = 0.0f;
  float m_fHeight = 0.0f;
  float m_fOffsetX = 0.0f;
  float m_fOffsetY = 0.0f;
  /// The font whose table holds the record (not counted).
  CGlyphFont* m_pFont = nullptr;

  bool IsIcon() const { return (m_uFlags & kIcon) != 0; }
};

/// The part of a font definition that stays with the font and travels with
/// its copies. Only the fallback name is consulted after reading.
class CFontDefinition {
 public:
  /// Fills the record from definition node `node`: its node name, then
  /// "DebugFont", "is_fallback", "fallback", "Uppercase" and "ScaleTo", each
  /// with its default when missing or of another type.
  void Read(const CDBNodePtr& node);

  String m_sName;
  i32 m_iIndex = -1;
  String m_sFallback;
  bool m_bDebugFont = false;
  bool m_bUppercase = false;
  float m_fScaleTo = 1.0f;
  bool m_bIsFallback = false;
};

class CGlyphFont : public CRefObject {
 public:
  /// A table of `glyphCount` default glyphs (empty when it cannot be
  /// allocated); line height and wrap line spacing are `size`.
  CGlyphFont(u32 glyphCount, i32 size);
  ~CGlyphFont() override;
  CGlyphFont(const CGlyphFont&) = delete;
  CGlyphFont& operator=(const CGlyphFont&) = delete;

  // --- What the generated faces answer ------------------------------------

  /// A new font of the same face built against `map`, held once by the
  /// result; null for the base class (or when out of memory).
  virtual TSmartPtr<CGlyphFont> Clone(CTileMap* map) const;
  /// Kerning in native pixels for the key (first code << 16) | second code;
  /// 0 for pairs the face does not list.
  virtual i32 GetKerning(u32 pairKey) const;
  /// The glyph index of `code`, negative when the face has no glyph for it.
  /// The base class answers the code itself.
  virtual i32 GetGlyphIndex(i32 code) const;

  // --- Filling --------------------------------------------------------------

  /// Fills record `index` (owner: this font). False, changing nothing, when
  /// the index is outside the table.
  bool SetGlyph(u32 index, CPlateTile* tile, i32 width, i32 height, i32 offsetX, i32 offsetY, i32 advance, u32 flags);
  /// Fills record `index` as an icon: its size is the tile's (10 x 10 for a
  /// null tile) and its advance that width plus `extraAdvance`; the icon
  /// scale stays as it was. False, changing nothing, outside the table.
  bool SetIconGlyph(u32 index, CPlateTile* tile, i32 offsetX, i32 offsetY, i32 extraAdvance, i32 flags);

  // --- Adjustments after construction --------------------------------------

  /// Multiplies the metrics of every glyph with a tile (only the icon scale
  /// of icons) and the font's line metrics, spacing, digit width, shadow and
  /// kerning scale. The baseline is kept.
  void Scale(float factor);
  /// Lower-case letters (a to z, 224 to 255) take their capital's record.
  void MakeUppercase();
  /// Lower-case letters become capitals scaled by `scale`, standing on the
  /// capital's baseline moved by `offsetY`.
  void MakeSmallcaps(i32 offsetY, float scale);
  /// Every non-icon glyph advances `width` (0: the widest advance) from x
  /// offset 0; spacing 0, kerning off.
  void SetFixedWidth(i32 width);
  /// Adds `value` to every glyph's y-offset.
  void OffsetY(float value);

  /// Digit width, then the baseline from the capital A; the font set calls
  /// it when the font joins.
  void UpdateMetrics();
  /// The digit width becomes the widest of itself and the digits' widths.
  void UpdateMaxDigitWidth();

  void SetName(const String& name) { m_sName = name; }
  /// Fills the definition record from a definition node.
  void ReadDefinition(const CDBNodePtr& node) { m_Definition.Read(node); }

  // --- Lookup and measuring -------------------------------------------------

  /// The record for `code`: this font's, or its fallback's when this font
  /// has none and the fallback does; glyph 0 when neither has it or the
  /// index is out of range. Null only for an empty table.
  const SGlyph* ResolveGlyph(i32 code) const;

  /// Kerning after character `i` of a text of `length` characters, scaled
  /// by the kerning scale; 0 for a fixed-width font and the last character.
  float GetKerningA(const char* text, i32 i, i32 length) const;
  float GetKerningW(const char16_t* text, i32 i, i32 length) const;

  /// True when every character but spaces comes from the fallback font.
  bool IsAllFallbackA(const char* text) const;
  bool IsAllFallbackW(const char16_t* text) const;

  /// Width in pixels: advances, kerning and spacing up to the last
  /// character, then that character's image width. A newline measures as a
  /// space.
  float GetTextWidthA(const char* text) const;
  float GetTextWidthW(const char16_t* text) const;
  /// Width of the text drawn as asterisks, the last character shown as
  /// itself when `lastShown`.
  float GetMaskedTextWidth(const char16_t* text, bool lastShown) const;

  /// A copy scaled by `factor` that shows this font's tiles, made through
  /// Clone(map); null when no clone can be made.
  TSmartPtr<CGlyphFont> CreateScaledCopy(CTileMap* map, float factor) const;

  // --- Fields ---------------------------------------------------------------

  u32 GetGlyphCount() const { return m_aGlyphs.GetCount(); }
  const SGlyph& GetGlyph(u32 index) const { return m_aGlyphs[index]; }
  CGlyphFont* GetFallback() const { return m_pFallback.Get(); }
  /// Links `font` weakly as the fallback (null clears the link).
  void SetFallback(CGlyphFont* font) { m_pFallback = font; }
  const String& GetName() const { return m_sName; }
  const CFontDefinition& GetDefinition() const { return m_Definition; }
  CFontDefinition& GetDefinition() { return m_Definition; }

  TArray<SGlyph> m_aGlyphs;
  /// Top of the line to the foot of the capital A.
  float m_fBaseline = 0.0f;
  float m_fLineHeight = 0.0f;
  /// Extra advance after each glyph (not after the last when measuring).
  float m_fSpacing = 0.0f;
  /// Width of the widest digit; the cell of a fixed-width font.
  float m_fDigitWidth = 0.0f;
  float m_fWrapLineSpacing = 0.0f;
  float m_fShadowOffsetX = 2.0f;
  float m_fShadowOffsetY = 2.0f;
  float m_fKerningScale = 1.0f;
  /// Position in the font set; written when the font joins one.
  i32 m_iIndex = 0;
  bool m_bUppercase = false;
  bool m_bFixedWidth = false;

 private:
  template <typename Unit>
  float KerningAt(const Unit* text, i32 i, i32 length) const;
  template <typename Unit>
  bool AllFromFallback(const Unit* text) const;
  template <typename Unit>
  float TextWidth(const Unit* text) const;
  // Applies `change` to each (lower, capital) letter pair both in the table.
  template <typename Change>
  void ForEachLetterPair(Change change);

  TWeakPtr<CGlyphFont> m_pFallback;
  String m_sName;
  CFontDefinition m_Definition;
};

}  // namespace vost
