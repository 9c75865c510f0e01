// The end of a character's instance: the world removes it.

#include "characters/GameCharacter.h"
#include "world/PhysicsNode.h"

namespace vost {

void CGameCharacter::OnDestroy() {
  // Only here (or in a set-up that fails after making them) do the collision
  // nodes end; the destructor leaves them alone.
  for (CPhysicsNode** node : {&m_pHitNode, &m_pBodyNode}) {
    if (*node) (*node)->Destroy();
    *node = nullptr;
  }
  CWorldActor::OnDestroy();
}

}  // namespace vost
