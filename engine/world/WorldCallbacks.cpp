// The world's listener targets and the base object's message hook. The
// constructor binds the three listeners; what each does with its event
// belongs to the world events, the message routing and the contact dispatch.
// Until those are in, every event is let pass.

#include "world/World.h"

namespace vost {

void CWorld::OnAnimationEvent(const SAnimEvent& /*event*/, CContext* /*extra*/) {}

void CWorld::OnNetMessage(const SNetMessage& /*message*/, CContext* /*extra*/) {}

void CWorld::OnCollisionEvent(const SCollisionEvent& /*event*/, CContext* /*extra*/) {}

void CWorldObject::OnMessage(CWorldMsg* /*message*/) {}

}  // namespace vost
