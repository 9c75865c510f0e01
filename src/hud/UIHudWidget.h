#pragma once

// What the HUD's widgets share: the world's pause rule, whether its dialogue
// waits for a tap, the local player's health as a ratio, a weapon's place in
// the player's list, and black at an opacity beside the screens' packing
// helpers (frontend/UISetup.h: PackColor, PackWhite), so every widget's
// colour word comes from one place.
//
// Free functions over the contexts' world; no state. Main thread only; the
// face of the HUD's widgets and page.

#include "foundation/Types.h"

namespace vost {

class CGameCharacter;
class CGameWeapon;
class CGameWorld;

namespace UIHudWidget {

/// The world stands still: its pause byte is set or its pause count is
/// above 0 (what stops the world's own update). A null world is not paused.
bool IsWorldPaused(const CGameWorld* world);
/// The world's local player; null without a world or a player.
CGameCharacter* GetLocalPlayer(const CGameWorld* world);
/// The local player's health over its maximum, clamped to 0..1: 1 when the
/// maximum is 0.0001 or less, 0 without a local player.
float GetHealthRatio(const CGameWorld* world);
/// The world's dialogue is showing and waits for a tap; false without a
/// world.
bool IsWaitingForTap(const CGameWorld* world);
/// The index of `weapon` in the player's list; -1 when it is not there.
i32 WeaponIndex(const CGameCharacter& player, const CGameWeapon* weapon);
/// Black with the alpha byte trunc(255 x clamp(alpha)).
u32 PackBlack(float alpha);

}  // namespace UIHudWidget

}  // namespace vost
