#pragma once

// The effect images: the tiles of the particle plates ("/particles.atlas"),
// looked up by name in the shared tile map once the particle plates have
// loaded (the start-up's PARTICLES step) and kept for the rest of the run,
// in the form of the UI's table (draw2d/UIAtlas.h). The particle emitters
// name their tiles themselves; the table is there for screens that draw an
// effect image directly.
//
// Entries are weak: a tile whose map has gone reads null, as does an image
// the map lacks. Process-wide; main thread only.

#include "foundation/Types.h"

namespace vost {

class CPlateTile;
class CTileMap;

/// The effect images, in table order.
enum class EFXImage : u32 { DOT, EMBER, FLASH, SMOKE, SPARK, Count };

/// Looks every image up by name in `map` (letter case aside) and keeps what
/// it finds; a missing image (or a null map) leaves a null entry. True in
/// every case; loading again replaces every entry.
bool FXAtlas_Load(const CTileMap* map);

/// The image's tile, or null when it was missing or its map has gone.
CPlateTile* FXAtlas_GetTile(EFXImage image);

/// The image's tile name ("dot" and so on).
const char* FXAtlas_GetName(EFXImage image);

/// Empties every entry.
void FXAtlas_Clear();

}  // namespace vost
