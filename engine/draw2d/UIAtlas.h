#pragma once

// The UI's table of named images: tiles that screens and fonts take by a
// fixed name from the shared tile map, looked up once during loading and
// kept for the rest of the run. The glyph fonts' icon glyphs show the four
// controller-button images from here; the UI-scaled drawer (CDraw2D) draws
// its glow bar, frames, dialog box and spinner from the rest, the animation
// curve view its key markers, the game's controller prompts take their
// button images from it, the game's lights their default blobs and its
// tutorial arrow its head and body.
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
  // The pieces of the UI-scaled drawer's composites.
  GLOW_LEFT,
  GLOW_MID,
  DS_CORNER,
  DS_UP,
  DS_LEFT,
  DS_FILL,
  POPUP_CORNER,
  POPUP_UP,
  POPUP_LEFT,
  DIRTBLOTCH_A,
  BIOHAZARD_SPINNER,
  // The key marker of the animation curve view.
  MM_HERO,
  // The game's controller prompts, beside IOS_A to IOS_Y.
  IOS_L1,
  IOS_R1,
  IOS_R2,
  IOS_PAUSE,
  IOS_LSTICK,
  IOS_DPAD,
  // The game's light blobs: ordinary lights, then dark ones.
  LIGHTBLOB_ADD,
  LIGHTBLOB,
  // The game's pickup feedback: the heart of heal numbers and the currency.
  HEART_STATE_1,
  ICON_CURRENCY,
  // The tutorial arrow's head and stretching body.
  ARROW_HEAD,
  ARROW_BODY,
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
