/*
 * Answers the widgets' questions about the world afresh on each call, with a null world as an
 * ordinary case: not paused, no dialogue, no player, health 0.
 */
#include "hud/UIHudWidget.h"

#include "characters/GameCharacter.h"
#include "draw2d/DrawTypes.h"
#include "gameworld/GameWorld.h"
#include "items/GameWeapon.h"

#include <algorithm>

namespace vost::UIHudWidget {

namespace {

/// A maximum health at or below this counts as full health.
constexpr float kNoMaximum = 0.0001f;

}  // namespace

bool IsWorldPaused(const CGameWorld* world) { return world && world->IsUpdateSuspended(); }

CGameCharacter* GetLocalPlayer(const CGameWorld* world) { return world ? world->GetLocalPlayer() : nullptr; }

float GetHealthRatio(const CGameWorld* world) {
  const CGameCharacter* player = GetLocalPlayer(world);
  if (!player) return 0.0f;
  const float maximum = player->GetVitals().GetMaxHealth();
  // Tested before the division, so a maximum of 0 never divides. 30 of 120 gives 0.25; 150 of 120
  // is cut to 1.
  if (maximum <= kNoMaximum) return 1.0f;
  return std::clamp(player->GetHealth() / maximum, 0.0f, 1.0f);
}

bool IsWaitingForTap(const CGameWorld* world) { return world && world->GetDialogue().IsShowing(); }

// Compares addresses, so a second weapon of the same kind doesn't match.
i32 WeaponIndex(const CGameCharacter& player, const CGameWeapon* weapon) {
  const TArray<TSmartPtr<CGameWeapon>>& weapons = player.GetGear().GetWeapons();
  for (u32 i = 0; i < weapons.GetCount(); ++i) {
    if (weapons[i].Get() == weapon) return static_cast<i32>(i);
  }
  return -1;
}

u32 PackBlack(float alpha) { return MakeDrawColor(alpha, 0.0f, 0.0f, 0.0f); }

}  // namespace vost::UIHudWidget
