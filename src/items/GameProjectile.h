#pragma once

// CGameProjectile: one shot, pellet, flame or thrown grenade in flight. A
// small counted engine object (not a world object, never stored): the
// world's projectile list (effects/GameProjectiles.h) holds it from the shot
// until it reports finished, updating it once per world update.
//
// So far its life: it counts down while the projectile flies, and the
// projectile is finished when it has run out. Its flight, hits and drawing
// come with the weapons.
//
// Held through TSmartPtr by the projectile list (and briefly by the code
// that makes it). Main thread only.

#include "foundation/RefObject.h"
#include "foundation/Types.h"

namespace vost {

class CGameProjectile : public CRefObject {
  VOST_DECLARE_RTTI()

 public:
  /// Seconds a projectile lives unless its weapon says otherwise.
  static constexpr float kDefaultLife = 5.0f;

  CGameProjectile() = default;

  /// Advances the projectile by `dt` seconds: its life counts down.
  virtual void Update(float dt);
  /// Whether the projectile is done and may leave the list: its life has
  /// run out.
  virtual bool IsFinished() const;

  /// Remaining life, seconds.
  float m_fLife = kDefaultLife;
};

}  // namespace vost
