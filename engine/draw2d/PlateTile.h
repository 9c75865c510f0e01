#pragma once

// CPlateTile: one named rectangle of a plate's texture, the unit the 2D
// drawer draws. Its geometry is worked out once when the plate file is read:
// the rectangle as fractions of the texture (u, v, du, dv; the far edges are
// u + du and v + dv) and its size in pixels of the single-resolution art.
// The name is not stored here: it is the tile's key in a CTileMap.
//
// Tile flags: bits 14 and 15 (kRotatedMask) mark a tile stored in the texture
// turned by a quarter turn, so its drawn width is its stored height; the other
// bits are drawing flags the 2D drawer combines with those of each draw.
//
// Counted (maps hold it through TSmartPtr, box nodes through a weak
// reference). The plate pointer is not counted: a tile in a shared map lives
// no longer than the map's plate list keeps its plate, and an atlas' tiles die
// with the atlas. Main thread only.

#include "foundation/RefObject.h"
#include "foundation/Types.h"

namespace vost {

class CDrawPlate;

class CPlateTile : public CRefObject {
 public:
  /// The flag bits of a tile turned by a quarter turn in the texture.
  static constexpr u32 kRotatedMask = 0xC000;

  CPlateTile() = default;

  /// The drawn width: the stored height for a turned tile.
  u16 GetWidth() const { return IsRotated() ? m_uHeight : m_uWidth; }
  /// The drawn height: the stored width for a turned tile.
  u16 GetHeight() const { return IsRotated() ? m_uWidth : m_uHeight; }
  bool IsRotated() const { return (m_uFlags & kRotatedMask) != 0; }
  CDrawPlate* GetPlate() const { return m_pPlate; }

  /// Stored pixel size, as read (not turned).
  u16 m_uWidth = 0;
  u16 m_uHeight = 0;
  /// The rectangle as fractions of the texture's width and height.
  float m_fU = 0.0f;
  float m_fV = 0.0f;
  float m_fDU = 0.0f;
  float m_fDV = 0.0f;
  /// The stored pixel size as floats.
  float m_fPixelWidth = 0.0f;
  float m_fPixelHeight = 0.0f;
  u32 m_uFlags = 0;
  CDrawPlate* m_pPlate = nullptr;
};

}  // namespace vost
