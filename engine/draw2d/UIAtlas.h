#pragma once

// The UI's table of named images: tiles that screens and fonts take by a
// fixed name from the shared tile map, looked up once during loading and
// kept for the rest of the run. The glyph fonts' icon glyphs show the four
// controller-button images from here.
//
// Entries are weak: a tile whose map has gone reads null, as does an image
// the map lacks. Process-wide; main thread only.

#include "foundation/Types.h"

namespace vost {

class CPlateTile;
class CTileMap;

/// The images of the table, in table order.
enum class EUIImage : u32 {
  IOS_A,
  IOS_B,
  IOS_X,
  IOS_Y,
  Count
};

/// Looks every image of the table up by name in `map` (letter case aside)
/// and keeps what it finds; an image the map lacks (or a null map) leaves a
/// null entry. Loading again replaces every entry.
void UIAtlas_Load(const CTileMap* map);

/// The image's tile, or null when it was missing or its map has gone.
CPlateTile* UIAtlas_GetTile(EUIImage image);

/// The image's name in the tile map ("IOS_A" and so on).
const char* UIAtlas_GetName(EUIImage image);

/// Empties every entry (the application's shutdown, and tests).
void UIAtlas_Clear();

}  // namespace vost
