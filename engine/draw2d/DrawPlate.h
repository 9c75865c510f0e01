#pragma once

// CDrawPlate: one texture and the named tiles on it, read from a plate file.
// CTextureAtlas: a plate whose tiles stay in a tile map of its own.
//
// A plate file is a chunk with the tag 'BPLT' (all words little-endian):
//
//   u32 tag 0x42504C54    the tag as a multi-character constant, first
//                         character in the top byte: on disk 54 4C 50 42
//   u32 version           3 or 4
//   i32 width, height     the texture's size in pixels
//   u32 option 1          not used
//   u32 option 2          non-zero: linear filtering
//   u32 option 3          zero: the texture's alpha is ignored
//   u32 option 4          must be non-zero
//   u32 option 5          version 4 only; non-zero: mipmaps
//   u32 tile count        at most 16384
//   u32 (not used)
//   tile records, one after the other:
//     i32 u, v, du, dv    16.16 fixed point, fractions of the texture
//     u16, u16            not used
//     u32 flags           the tile's flags (CPlateTile)
//     u16 n, n bytes      the name, n counting its terminating zero
//
// A tile named "flatbox" (letter case aside) is the plate's flat tile, kept
// by the plate and not entered in any map. The plate's texture comes through
// the factory's texture manager with flags 0x23 (clamped, full colour), plus
// 0x8 when option 3 is zero, 0x4 for option 2, 0x10 for option 5 and 0x400
// for bit 0 of the load's flag; a texture that does not load leaves the plate
// without one, which does not fail it.
//
// When the platform asks for high-resolution assets and the path does not
// contain "font", the reader prefers "2x_" files beside the named ones (both
// the plate file and the texture must exist), at half the pixel sizes.
//
// The file is read whole before any tile enters a map: a file refused or cut
// short anywhere leaves every map as it was. Tiles hold an uncounted pointer
// to their plate; a plate of the shared map is kept alive by that map's plate
// list, an atlas' tiles die with the atlas. Counted; main thread only.

#include "foundation/FourCC.h"
#include "foundation/RefObject.h"
#include "foundation/Serializable.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "render/Texture.h"

namespace vost {

class CFactoryContext;
class CPlateTile;
class CTileMap;

class CDrawPlate : public CSerializable {
  VOST_DECLARE_RTTI()

 public:
  static constexpr u32 kFileTag = FourCCMsbFirst("BPLT");
  static constexpr u32 kMinVersion = 3;
  static constexpr u32 kMaxVersion = 4;
  static constexpr u32 kMaxTiles = 0x4000;
  /// The name of the flat (solid) tile.
  static constexpr const char* kFlatTileName = "flatbox";

  CDrawPlate();
  ~CDrawPlate() override;

  /// A plate has no stream form of its own: both do nothing.
  bool Read(CChunkReader& reader) override;
  bool Write(CChunkWriter& writer) const override;

  /// The map that receives the plate's tiles: the engine application's plate
  /// registry, read at each call (null before it is set).
  virtual CTileMap* GetTileMap();
  virtual bool UsesSharedTileMap() const { return true; }

  /// Reads the plate file at `path` and loads `texture` through `context`'s
  /// texture manager (both the "2x_" variants when chosen). False when the
  /// file does not open or is refused (see above), or when there is no map to
  /// fill; nothing is added then.
  bool ReadPlateFile(CFactoryContext* context, const String& path, const String& texture, u32 flag);

  CTexture* GetTexture() const { return m_spTexture.Get(); }
  CPlateTile* GetFlatTile() const { return m_spFlatTile.Get(); }
  i32 GetTextureWidth() const { return m_iTextureWidth; }
  i32 GetTextureHeight() const { return m_iTextureHeight; }
  /// The file name, with extension and without folder, of the plate file read.
  const String& GetFileName() const { return m_sFileName; }

  /// The texture flags for the header options and the load's flag.
  static u32 MakeTextureFlags(u32 option2, u32 option3, u32 option5, u32 flag);
  /// `path` with "2x_" before its file name ("\\" read as "/").
  static String MakeHiResName(const String& path);

 private:
  TSmartPtr<CTexture> m_spTexture;
  TSmartPtr<CPlateTile> m_spFlatTile;
  i32 m_iTextureWidth = 0;
  i32 m_iTextureHeight = 0;
  String m_sFileName;
};

class CTextureAtlas : public CDrawPlate {
  VOST_DECLARE_RTTI()

 public:
  /// Makes the atlas' own map, which keeps no plates.
  CTextureAtlas();
  ~CTextureAtlas() override;

  /// The atlas' own map (null only when it could not be made).
  CTileMap* GetTileMap() override;
  bool UsesSharedTileMap() const override { return false; }

 private:
  TSmartPtr<CTileMap> m_spTileMap;
};

}  // namespace vost
