#pragma once

// The words and records every 2D drawing operation shares: the alignment
// word, the tile flag word, the colour word with its conversions, the vertex
// record the drawer writes, the recorded batch, and the vertex records that
// callers of the free quads pass in. Plain values; nothing here allocates.

#include "foundation/RefObject.h"
#include "foundation/Types.h"

namespace vost {

class CTexture;

// --- Constants ---------------------------------------------------------------------------------

/// The 2D code's own, truncated, turn constants: data and layouts were tuned
/// against them, so they are not 2 pi, pi / 2 and pi.
inline constexpr float kDrawFullTurn = 6.283f;
inline constexpr float kDrawQuarterTurn = 1.57075f;
inline constexpr float kDrawHalfTurn = 3.1415f;
/// The float nearest 1 / 255: a colour byte times this is its fraction.
inline constexpr float kByteToFraction = 0.003921568859f;

// --- The alignment word ------------------------------------------------------------------------

/// Where an item's anchor lies relative to the position given (i32). 0 is top
/// left; right wins over the horizontal centre and bottom over the vertical
/// centre.
enum EDrawAlign : i32 {
  kAlignRight = 0x02,
  kAlignCentreX = 0x04,
  kAlignCentreY = 0x10,
  kAlignBottom = 0x20,
  kAlignBaseline = 0x40,
  kAlignCentre = kAlignCentreX | kAlignCentreY,
};

/// Where CDrawBase::AnchorRect moves a rectangle in the view (i32), by the
/// names GetAnchorCode takes. The rectangle's position is its margin from the
/// view's edge it is anchored to; a centred axis takes it as an offset from
/// the view's centre.
enum EDrawAnchor : i32 {
  kAnchorTopLeft = 0,       // unmoved
  kAnchorBottomLeft = 1,    // "bottomleft"
  kAnchorTopRight = 2,      // "topright"
  kAnchorBottomRight = 3,   // "bottomright"
  kAnchorCentreX = 4,       // "center_x"
  kAnchorCentreY = 5,       // "center_y"
  kAnchorCentre = 6,        // "center"
  kAnchorBottomCentre = 7,  // "bottomcenter"
};

/// The sides of a rectangle outline (CDrawBase::DrawRectOutline), a mask.
enum ERectSides : u32 {
  kSideLeft = 0x1,
  kSideTop = 0x2,
  kSideRight = 0x4,
  kSideBottom = 0x8,
  kSidesAll = kSideLeft | kSideTop | kSideRight | kSideBottom,
};

// --- The tile flag word ------------------------------------------------------------------------

enum ETileFlags : u32 {
  kTileMirrorX = 0x0001,
  kTileMirrorY = 0x0002,
  /// Multiply the size by the drawer's uniform scale.
  kTileScaled = 0x0008,
  /// Multiply a tile's pixel size by the drawer's scale pair.
  kTileScalePair = 0x0010,
  /// Rotate by the drawer angle about the alignment pivot.
  kTileRotated = 0x0020,
  /// Colour 0 to colour 1 top to bottom (tile quads; rings read it their way).
  kTileGradientV = 0x0040,
  /// Colour 0 to colour 1 left to right, whatever kTileGradientV says.
  kTileGradientH = 0x0080,
  kTileAligned = 0x0100,
  /// Drop quads wholly outside the view rectangle.
  kTileCulled = 0x0200,
  kTileItalic = 0x0400,
  kTileTurnPlus = 0x4000,
  kTileTurnMinus = 0x8000,
  /// Tile operations add these unless the caller's mask clears them.
  kTileDefaults = kTileAligned | kTileCulled,
};

/// Bits of the text flag word that text itself reads; the word is also the
/// tile flag word of every glyph quad.
enum ETextFlags : u32 {
  /// Drawn twice, first as a darker shadow at the font's shadow offset.
  kTextShadow = 0x0004,
  /// With kTextMasked: the last character shows as itself.
  kTextShowLast = 0x0800,
  /// Every character drawn as the font's '*'.
  kTextMasked = 0x1000,
};

// --- Colours -----------------------------------------------------------------------------------

/// A fraction as a colour byte: clamped to 0..1, times 255, truncated.
inline u32 DrawColorByte(float fraction) {
  if (!(fraction > 0.0f)) return 0;
  if (fraction >= 1.0f) return 255;
  return static_cast<u32>(fraction * 255.0f);
}

/// The colour word: red in bits 0-7, green 8-15, blue 16-23, alpha 24-31, so
/// its bytes in memory are R, G, B, A.
inline u32 MakeDrawColor(float a, float r, float g, float b) {
  return (DrawColorByte(a) << 24) | (DrawColorByte(b) << 16) | (DrawColorByte(g) << 8) | DrawColorByte(r);
}

/// The colour at `t` between two colour words, channel by channel as
/// fractions; t not above 0 gives `c0` and t of 1 or more gives `c1` exactly.
u32 LerpDrawColor(u32 c0, u32 c1, float t);

// --- Records -----------------------------------------------------------------------------------

/// One vertex as the drawer writes it (vertex format 0x2103).
struct SDrawVertex {
  float x, y;
  u32 color;
  float u, v;
};
static_assert(sizeof(SDrawVertex) == 20, "the stride of vertex format 0x2103");

/// A whole-pixel rectangle {x, y, w, h}.
struct SDrawIntRect {
  i32 x = 0, y = 0, w = 0, h = 0;
  constexpr bool operator==(const SDrawIntRect& o) const = default;
};

/// One recorded batch: an index range of the drawer's quad indices and what
/// it is drawn with. The texture is counted, so an array of these releases
/// its textures as it is emptied.
struct SDrawCall {
  u16 m_uFirstIndex = 0;
  u16 m_uIndexCount = 0;
  u8 m_uBlendMode = 0;
  /// 1 when m_rcClip scissors the batch.
  u8 m_uClip = 0;
  i32 m_iShaderType = 0;
  TSmartPtr<CTexture> m_spTexture;
  SDrawIntRect m_rcClip;
};

struct SLineSegment {
  float x0, y0, x1, y1;
};

/// A corner of a free quad: position and colour fractions.
struct SColoredVertex {
  float x, y;
  float a, r, g, b;
};

/// A corner of a free textured quad; s and t address the tile (or the
/// texture) from 0 to 1.
struct STexturedVertex {
  float x, y;
  float a, r, g, b;
  float s, t;
};

/// Called for every vertex written while installed; may change any value.
using DrawVertexCallback = void (*)(float* x, float* y, float* u, float* v, u32* color, void* data);

}  // namespace vost
