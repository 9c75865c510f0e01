#pragma once

// The small sums every screen's drawing leans on: design units at the UI
// scale, a fraction held to 0..1, the eased step, the UI image table's tile,
// an alpha byte on a colour or a grey, a key's localised text, the palette
// read through a draw context that may have no set-up, and the game input
// and its gamepad fade. Free functions without state; main thread only.

#include "draw2d/Draw2D.h"
#include "draw2d/DrawTypes.h"
#include "draw2d/UIAtlas.h"
#include "foundation/Color.h"
#include "foundation/String.h"
#include "foundation/Types.h"

#include <algorithm>

namespace vost {

class CGameInput;
class CTextBuilder;
struct SUIContext;
struct SUIDrawContext;
struct UISetup;

/// `v` design units in pixels at the UI scale.
inline float U(float v) { return UIScale::Float(v); }

/// `v` held to [0, 1]; not a number stays not a number.
inline float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

/// The eased step 3s² - 2s³ of an `s` already in [0, 1].
inline float Smoothstep(float s) { return s * s * (3.0f - 2.0f * s); }

/// The image's tile; null when it is missing.
inline CPlateTile* Image(EUIImage image) { return UIAtlas_GetTile(image); }

/// The 24-bit colour `rgb` with the alpha byte trunc(255 x clamp(alpha)).
inline u32 WithAlpha(u32 rgb, float alpha) { return (DrawColorByte(alpha) << 24) | (rgb & 0xFFFFFFu); }

/// The grey of byte `level` in every channel, with the alpha byte of
/// `alpha` as WithAlpha gives it.
inline u32 Grey(u32 level, float alpha) { return WithAlpha(level | (level << 8) | (level << 16), alpha); }

/// The localised text of `key`.
StringW Localised(const char* key);
/// The drawer's text builder started with the localised text of `key`.
CTextBuilder& Localised(CDraw2D& draw, const char* key);

/// The context's set-up; without one, a set-up as it is constructed.
const UISetup& Palette(const SUIDrawContext& context);
/// The palette's `entry`; opaque white without a set-up.
Color4 PaletteColor(const SUIDrawContext& context, Color4 UISetup::*entry);
/// The palette's `entry` packed at `opacity` (PackColor); PackWhite without
/// a set-up.
u32 PalettePacked(const SUIDrawContext& context, Color4 UISetup::*entry, float opacity);

/// The set-up's game input; null without a set-up or its input.
const CGameInput* InputOf(const SUIContext& context);
/// The game input's gamepad fade: 0 in touch mode, and without a set-up or
/// its input.
float GamepadFade(const SUIDrawContext& context);
/// The game input's selection fade (CGameInput::GetSelectionFade): how
/// visible the selection the keys move is; 0 without a set-up or its input.
float SelectionFade(const SUIDrawContext& context);

}  // namespace vost
