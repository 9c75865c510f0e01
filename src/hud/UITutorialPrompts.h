#pragma once

// UITutorialPrompts: the tutorial floor's three gesture hints, each a
// caption and description on a "LIGHTBLOB" backdrop with a ring that fades
// in and out once per cycle: movement on the left half (its ring drifting
// from (0.4 sw, 0.65 sh) toward the move stick at (0.25 sw, 0.75 sh)), aim
// and fire on the right half (from (0.85 sw, 0.65 sh) to (0.65 sw,
// 0.75 sh)), crouch and sneak below the centre (its description sliding
// down 5 pixels over its first 8 s, its ring pulsing in place). Raw pixels;
// the rings follow the screen's size, not its origin.
//
// The prompts are records of the HUD page, which switches them from its
// script verbs and advances their timers (also while the world is paused).
// Main thread only.

#include "foundation/Types.h"

namespace vost {

struct SUIDrawContext;

/// One prompt: shown, its ramp (the sneak description's slide) and its
/// ring's cycle, each 0..1.
struct UITutorialPrompt {
  u8 m_uShown = 0;
  float m_fRamp = 0.0f;
  float m_fCycle = 0.0f;
};

namespace UITutorialPrompts {

/// The prompts in record order: movement, aim and fire, crouch and sneak.
constexpr u32 kCount = 3;

/// The shown prompts at the context's opacity, pixel snapping off while
/// they draw; nothing without a drawer.
void Draw(const UITutorialPrompt (&prompts)[kCount], SUIDrawContext& context);

}  // namespace UITutorialPrompts

}  // namespace vost
