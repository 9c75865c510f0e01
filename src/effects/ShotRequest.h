#pragma once

// SShotRequest: what a shooter asks of one shot, copied into every
// projectile the shot makes: whether the shot counts in the statistics, the
// object aimed at and the point aimed at. The touch controls and the AI pass
// it empty. A plain record; the target is held weakly.

#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "foundation/WeakPtr.h"

namespace vost {

class CWorldObject;

struct SShotRequest {
  u8 m_bRecordStats = 0;
  TWeakPtr<CWorldObject> m_pAimTarget;
  Vec3 m_vAimPoint;
};

}  // namespace vost
