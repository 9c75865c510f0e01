#pragma once

// The damage a keyframed or simple effect deals in one go: a blast when its
// radius reaches past 0.0001 (CGameProjectiles::SendAreaDamage), otherwise
// one direct hit on the effect's target while that lives, along (0, 1, 0)
// at the target's position; nothing without a world, or without area and
// target. The effect's source is the attacker and the sender either way.
//
// Plain function; main thread only, inside the effects' pass.

#include "foundation/Types.h"

namespace vost {

class CDBGameFX;
class CWorldObject;

/// One dose of effect damage, the scale factors already applied.
struct SEffectDamage {
  float m_fAmount = 0.0f;
  float m_fRadius = 0.0f;
  u32 m_uType = 0;
  u32 m_uContext = 0;
  bool m_bIgnoreCollision = false;
  bool m_bFriendlyFire = true;
  u32 m_uAffliction = 0;
  float m_fAfflictionTime = 0.0f;
};

/// Whether the object is there and, when it is a character, not dead.
bool IsLiveTarget(const CWorldObject* object);

/// Deals `damage` from `effect` in its world.
void DealEffectDamage(CDBGameFX& effect, const SEffectDamage& damage);

}  // namespace vost
