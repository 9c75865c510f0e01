#pragma once

// The UI's table of named images: tiles that screens and fonts take by a
// fixed name from the shared tile map, looked up once during loading and
// kept for the rest of the run. Every image the user interface draws has an
// entry; screens name entries by enumerator and never look a tile up by
// name while they draw. The glyph fonts' icon glyphs show the four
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

// The table's names in lookup order (one X per image).
#define VOST_UI_IMAGES(X)       \
  X(STORE_BAR)                  \
  X(BRICK_EQUIPPED)             \
  X(LEVEL_BTN)                  \
  X(OPTIONS_BAR)                \
  X(BRICK_LOCKEDTITLE)          \
  X(SPLASH_KILLSTREAK)          \
  X(SPLASHBG_POW)               \
  X(SPLASHBG_POWBREAK)          \
  X(SPLASHBG_COMMON)            \
  X(SPLASHBG_WEAPON)            \
  X(BUTTON_STORE_START)         \
  X(SPLASH_OBJECTIVECOMPLETE)   \
  X(SPLASH_HIGHSCORE)           \
  X(BRICK_RATING)               \
  X(ICON_PLAY)                  \
  X(ICON_INTERACT)              \
  X(HEART_STATE_1)              \
  X(HEART_STATE_3)              \
  X(HEART_STATE_2)              \
  X(ICON_CHALLENGE_ACHIEVEMENT) \
  X(ICON_CHALLENGE_SHAFT)       \
  X(ICON_CHALLENGE_FLOOR)       \
  X(ICON_PROFILEDEFAULT)        \
  X(ICON_WEAPONMAXUPGRADED)     \
  X(ICON_KILLCOUNT)             \
  X(BUTTON_SORT)                \
  X(BUTTON_REFRESH)             \
  X(BUTTON_BACK)                \
  X(BUTTON_CHALLENGES)          \
  X(BUTTON_STORE_END)           \
  X(ICON_CURRENCY)              \
  X(IOS_Y)                      \
  X(IOS_X)                      \
  X(IOS_B)                      \
  X(IOS_A)                      \
  X(OVERHEAT_BAR)               \
  X(SPLASH_WEAPONLEVEL)         \
  X(ICON_YES_ACCEPT)            \
  X(ICON_LEVELCOG_GOLD)         \
  X(ICON_NO_EXIT)               \
  X(SWITCHARROW)                \
  X(HEALTHBAR_STARTFRAME)       \
  X(HEALTHBAR_STARTPART)        \
  X(ICON_OVERHEAT)              \
  X(HEALTHBAR_ENDFRAME)         \
  X(HEALTHBAR_MIDFRAME)         \
  X(HEALTHBAR_MID)              \
  X(HEALTHBAR_END)              \
  X(SLICE_BGFILL)               \
  X(COMBOBAR_BASE)              \
  X(FRAME_SELECTION)            \
  X(SPLASH_BACKGROUND)          \
  X(POPUP_BUTTON_GRAY)          \
  X(BUTTON_BASE)                \
  X(FADING_LINE)                \
  X(DIRTBLOTCH_A)               \
  X(ADDITIVE_SPARKLE)           \
  X(STORE_BRICKGLOSS)           \
  X(CONTROL_AREA_SMALL)         \
  X(CONTROL_GLOW)               \
  X(COMBOBAR_BASE_SMALL)        \
  X(GLOW_MID)                   \
  X(GLOW_LEFT)                  \
  X(ADDITIVE_BLOB)              \
  X(LINE_2PX)                   \
  X(CONTROL_AIM)                \
  X(CONTROL_WALK)               \
  X(BIOHAZARD_SPINNER)          \
  X(ICON_GORRAN_D)              \
  X(ARROW_LARGE_SWIPE)          \
  X(OVERHEAT_BASE)              \
  X(MM_LARGENPC)                \
  X(ELEVATOR_OPEN)              \
  X(ICON_GORRAN_B)              \
  X(ICON_GORRAN_NEST)           \
  X(LEVELUP_RING)               \
  X(LIGHTBLOB_ADD)              \
  X(LIGHTBLOB)                  \
  X(OPTIONS_SLIDER)             \
  X(ICON_LOCK)                  \
  X(FRAME_CURSOR_SLANT)         \
  X(IOS_DPAD)                   \
  X(ICON_GORRAN_A)              \
  X(FRAME_SELSTRAIGHT)          \
  X(FRAME_SELEDGE)              \
  X(BOX_ARROW_RIGHT)            \
  X(BOX_ARROW_DOWN)             \
  X(IOS_R1)                     \
  X(IOS_L1)                     \
  X(FRAME_PROFILEIMG)           \
  X(ICON_RESETCAMERA)           \
  X(MM_PING)                    \
  X(IOS_LSTICK)                 \
  X(ICON_GORRAN_C)              \
  X(IOS_R2)                     \
  X(ICON_LEVELCOG_RIM)          \
  X(ICON_LEVELCOG_BASE)         \
  X(ARROW_HEAD)                 \
  X(ELEVATOR_CLOSED)            \
  X(ICON_TRIS)                  \
  X(OBJECTIVE_CIRCLE)           \
  X(ICON_RATING)                \
  X(MM_NPC)                     \
  X(MM_OBJECTIVE)               \
  X(IOS_PAUSE)                  \
  X(MM_HERO)                    \
  X(ICON_SPEED)                 \
  X(ICON_POWERS)                \
  X(ICON_ARMOR)                 \
  X(MENU_COUNTERWEIGHT)         \
  X(ICON_FIRERATE)              \
  X(ICON_HEATSINK)              \
  X(ICON_DAMAGE)                \
  X(CIRCLE)                     \
  X(MM_EXIT)                    \
  X(ICON_OPTIONS)               \
  X(MM_ENTRANCE)                \
  X(ICON_RESTART)               \
  X(OBJECTIVE_COMPASS)          \
  X(POPUP_CORNER)               \
  X(ICON_CONTINUE)              \
  X(ICON_LEADERBOARD_SMALL)     \
  X(COSTBAR_END)                \
  X(ICON_HUDPAUSE)              \
  X(COSTBAR_STRETCH)            \
  X(ICON_CURRENCY_SMALL)        \
  X(MENU_LOADOUT)               \
  X(ARROW_BODY)                 \
  X(ICON_LEVELCOG_SMALL)        \
  X(MENU_LEADERBOARD)           \
  X(DS_FILL)                    \
  X(ICON_BIOHAZARD)             \
  X(POPUP_LEFT)                 \
  X(POPUP_UP)                   \
  X(DS_LEFT)                    \
  X(DS_UP)                      \
  X(ICON_LEVEL)                 \
  X(PAGE_EMPTY)                 \
  X(PAGE_FILLED)                \
  X(DS_CORNER)                  \
  X(MENU_PLAY)                  \
  X(BUTTON_BRACKET)             \
  X(FRAME_CURSOR_CORNER)        \
  X(BOXROUND_EDGE)              \
  X(BOXROUND_CORNER)            \
  X(FRAME_CURSOR_VERTICAL)      \
  X(FRAME_CURSOR_HORIZONTAL)    \
  X(ARMOR_HEAVY)                \
  X(ARMOR_LIGHT)                \
  X(BRICK_WEAPON)               \
  X(WPN_ASSAULT_A)              \
  X(LOGO_DRELVANE)              \
  X(LBOARD_LONGBUTTON)          \
  X(LEVEL_SHAFT)                \
  X(CHAR_MYSTERYMAN)            \
  X(POPUP_BUTTON)               \
  X(POPUP_BUTTON_RED)           \
  X(POPUP_BUTTON_SELECTED)      \
  X(BRICK_ARMOR)                \
  X(BRICK_STORE)                \
  X(MENUBTN_ARMOR)              \
  X(MENUBTN_LEVEL)              \
  X(LOGO_QUARVEL)               \
  X(MENUBTN_WEAPON)             \
  X(MENUBTN_PLAY)

/// The images of the table, in lookup order.
enum class EUIImage : u32 {
#define VOST_UI_IMAGE_ENUMERATOR(name) name,
  VOST_UI_IMAGES(VOST_UI_IMAGE_ENUMERATOR)
#undef VOST_UI_IMAGE_ENUMERATOR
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
