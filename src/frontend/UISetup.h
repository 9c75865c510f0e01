#pragma once

// UISetup: the shared record every UI page draws and reads settings from.
// Each UI root holds one by value, fills it with UISetup_Load when it is made
// and keeps its five animation phases running; pages get a pointer to it in
// their contexts. The palette's entries are fields named after their
// database keys (X-macro below), so pages never look colours up by name.
//
// Plain data; allocates nothing. Main thread only.

#include "database/DBNodePtr.h"
#include "foundation/Color.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "input/InputBlock.h"

namespace vost {

// The palette keys, in field order.
#define VOST_UI_PALETTE(X)       \
  X(RGB_LIGHT)                   \
  X(RGB_NORMAL)                  \
  X(RGB_DARK)                    \
  X(RGB_SATURATED)               \
  X(RGB_DESATURATED)             \
  X(RGB_POPUPBUTTON_DESATURATED) \
  X(RGB_DARK_SATURATED)          \
  X(RGB_HEAVYDARK)               \
  X(RGB_GRENADE_ARC)             \
  X(RGB_GRENADE_BOUNCE)          \
  X(RGB_PLAYER)                  \
  X(RGB_FRIENDLY)                \
  X(RGB_UNFRIENDLY)              \
  X(RGB_ENEMY)                   \
  X(RGB_HEALTH)                  \
  X(RGB_SHIELD)                  \
  X(DEV_BUTTON)                  \
  X(DEV_BUTTON_SEL)              \
  X(RGB_DARKBTN)                 \
  X(RGB_MEDIUMBTN)               \
  X(RGB_DARKBTN_INACTIVE)        \
  X(RGB_BOXBLUE)                 \
  X(RGB_DARKGRAY)                \
  X(HEADER_GRADIENT_A)           \
  X(HEADER_GRADIENT_B)           \
  X(RGB_BOXGREEN)                \
  X(RGB_BOXGREENFILL)            \
  X(RGB_DARKGREEN)               \
  X(RGB_YELLOWCREAM)             \
  X(RGB_BOXBLUEDARK)             \
  X(RGB_BOXBLUEFILL)             \
  X(RGB_BLUETEXT)                \
  X(RGB_BLUETEXTLIGHT)           \
  X(RGB_GREENTEXTLIGHT)          \
  X(RGB_GREENDULL)               \
  X(RGB_TURQUISEDARK)            \
  X(RGB_TURQUISE)                \
  X(RGB_GREEN)                   \
  X(RGB_RED)                     \
  X(RGB_YELLOW)                  \
  X(RGB_GRAY)                    \
  X(RGB_DARKRED)                 \
  X(RGB_WHITE)                   \
  X(RGB_BRIGHTBLUE)              \
  X(RGB_BLACK)                   \
  X(RGB_BLACKBROWN)              \
  X(RGB_NEARBLACK)               \
  X(RGB_BLACKBLUE)               \
  X(RGB_DEEPBLUE)                \
  X(RGB_LIGHTGREEN)              \
  X(RGB_STEELGRAY)               \
  X(RGB_DARKBLUE)                \
  X(RGB_DARKERBLUE)              \
  X(RGB_BROWN)                   \
  X(RGB_MEDIUMGRAY)              \
  X(RGB_REDBAR)                  \
  X(RGB_LBTINT)                  \
  X(RGB_SHIELDTINT)              \
  X(RGB_SPLASHBLUE)              \
  X(RGB_SPLASHRED)               \
  X(RGB_SPLASHGOLD)              \
  X(RGB_COMBOREADY)              \
  X(RGB_COMBOSELECTED)           \
  X(RGB_COMBOCOOLDOWN)           \
  X(RGB_COIN)                    \
  X(RGB_PLAYERBLUE)              \
  X(RGB_CREAM)                   \
  X(RGB_DULLBLUE)                \
  X(RGB_MEDIUMPURPLE)            \
  X(RGB_LIGHTBLUE)

struct UISetup : SInputBlock {
  /// One full turn of the spin phase.
  static constexpr float kTurn = 6.283f;

#define VOST_UI_PALETTE_FIELD(name) Color4 name;
  VOST_UI_PALETTE(VOST_UI_PALETTE_FIELD)
#undef VOST_UI_PALETTE_FIELD

  /// Where the in-game root's draw puts the two sticks' home centres
  /// (exchanged when the sticks are flipped); zero until it draws.
  Vec2 m_vLeftStick;
  Vec2 m_vRightStick;

  /// The phases for running time `time` (seconds) and spin angle `spin`
  /// (already wrapped into [0, kTurn]).
  void SetPhases(float time, float spin);
  /// `angle` + `step` x `rate`, brought into [0, kTurn] by whole turns.
  static float AdvanceSpin(float angle, float step, float rate);
};

// --- Colour words for the 2D drawer -------------------------------------------------------
//
// One packing for every page and widget, in single precision: each channel
// clamped to 0..1, times 255 and truncated; the alpha byte then
// trunc(clamp(opacity) x A8 x (1/255) x 255). Stored values are never
// clamped, only their packing.

/// `color` at `opacity`.
u32 PackColor(const Color4& color, float opacity);
/// White (0xFFFFFF) with the alpha byte trunc(255 x clamp(alpha)).
u32 PackWhite(float alpha);
/// The four reals of `a` and `b` mixed at `t` (a + (b - a) t), then packed
/// at `opacity`.
u32 PackBlend(const Color4& a, const Color4& b, float t, float opacity);

/// Every palette entry from `ui` ("/game.ui"; opaque white when missing),
/// then the six control settings from "/savegame.settings" (false and 0.0
/// when missing).
void UISetup_Load(UISetup& setup, const CDBNodePtr& ui);
/// The six control settings alone, from "/savegame.settings" of the
/// database `node` is in (false and 0.0 when missing).
void UISetup_LoadControls(UISetup& setup, const CDBNodePtr& node);

}  // namespace vost
