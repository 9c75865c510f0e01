#pragma once

// CAIContact: what an AI keeps about another character it meets: as an ally
// (only the reference counts there) or as someone it grows suspicious of
// (how exposed, how suspicious and how provoked it is).
//
// A counted engine object without a type record of its own, owned by the
// controller's ally and suspicion arrays; it holds the other character
// weakly and releases that reference when it goes. Allocates nothing. Used
// by the AI's senses and brain across src/ai. Main thread only.

#include "foundation/RefObject.h"
#include "foundation/Types.h"
#include "foundation/WeakPtr.h"

namespace vost {

class CGameCharacter;
class CGameWorld;

class CAIContact : public CRefObject {
 public:
  /// Every number 0.
  CAIContact(CGameCharacter* other, CGameWorld* world);

  /// The strongest evidence since the last perception pass.
  float m_fExposure = 0.0f;
  /// 1 or more sees through a disguise; no lower bound.
  float m_fSuspicion = 0.0f;
  /// 0..1; 1 makes the other hostile whatever its faction.
  float m_fProvocation = 0.0f;
  TWeakPtr<CGameCharacter> m_pOther;
  CGameWorld* m_pWorld = nullptr;
};

}  // namespace vost
