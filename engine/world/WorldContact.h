#pragma once

// SWorldContact: what a world object's OnContact receives for a contact that
// carries contact data. Each party is {object, body, node}: the world object
// involved (null when the node belongs to neither an object nor a body's
// object), the rigid body (null unless the node is a body's) and the
// collision node. Party B is all null for static geometry. The parties are
// not swapped for the second party's call; a receiver tells which one it is
// by comparing its own pointer with the two object fields.
//
// The record and the contact it points at live only for the call: receivers
// copy what they keep.

#include "foundation/Vector.h"

namespace vost {

class CPhysicsNode;
class CRigidbody;
class CWorldObject;
struct SCollisionContact;

struct SWorldContactParty {
  CWorldObject* m_pObject = nullptr;
  CRigidbody* m_pBody = nullptr;
  CPhysicsNode* m_pNode = nullptr;
};

struct SWorldContact {
  /// Point, normal, depth and triangle; the second party gets a copy whose
  /// normal is negated.
  SCollisionContact* m_pContact = nullptr;
  /// Node A's movement since its last move minus node B's.
  Vec3 m_vDisplacement{};
  /// The displacement over the physics world's current sub-step length.
  Vec3 m_vVelocity{};
  SWorldContactParty m_PartyA;
  SWorldContactParty m_PartyB;
};

}  // namespace vost
