#pragma once

// SWeaponHit: one melee strike, made on the stack by the striking weapon and
// handed to CGameProjectiles::SendWeaponHit. The hit list is the weapon's
// own list of what this swing has struck already (plain pointers, not
// counted; may be null); the weapon is not held either. A plain record.

#include "foundation/Array.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"

namespace vost {

class CGameWeapon;
class CWorldObject;

struct SWeaponHit {
  TArray<CWorldObject*>* m_pHitList = nullptr;
  CGameWeapon* m_pWeapon = nullptr;
  Vec3 m_vCentre;
  float m_fDamage = 0.0f;
  /// Carried into the damage message's context.
  u32 m_iContext = 0;
  /// Skips the relation test between the striker and character victims.
  bool m_bFriendlyFire = false;
};

}  // namespace vost
