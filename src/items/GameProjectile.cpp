#include "items/GameProjectile.h"

namespace vost {

VOST_DEFINE_RTTI(CGameProjectile, "CGameProjectile", IObject);

void CGameProjectile::Update(float dt) { m_fLife -= dt; }

bool CGameProjectile::IsFinished() const { return m_fLife <= 0.0f; }

}  // namespace vost
