#pragma once

// CPhysicsContacts: the contact bookkeeping of a physics world. It listens to
// the collision world's contact event, turns the contacts of rigid bodies
// into contact clusters (one per body against static geometry, one per pair
// of bodies), and runs the clusters' update and the solver passes once per
// physics sub-step.
//
// Contacts whose nodes are not owned by rigid bodies are dropped at once, so
// in a world without bodies the lists stay empty and the passes find nothing
// to do.
//
// Ownership: the bookkeeping belongs to its physics world and owns every
// cluster it made; a cluster is listed in its bodies' constraint arrays and
// in one of the three lists here. Its destructor disconnects its listeners
// and unlinks the constraints still listed (their bodies' arrays are their
// owners' business). Main thread only; the contact listener runs inside the
// collision world's ProcessMoved.
//
// Internal to the world library: the physics world owns it.

#include "foundation/Event.h"
#include "foundation/LinkedList.h"
#include "foundation/Types.h"
#include "world/CollisionWorld.h"
#include "world/Constraint.h"

namespace vost {

class CContactCluster;
class CPhysicsWorld;
class CRigidbody;

class CPhysicsContacts {
 public:
  explicit CPhysicsContacts(CPhysicsWorld* owner);
  CPhysicsContacts(const CPhysicsContacts&) = delete;
  CPhysicsContacts& operator=(const CPhysicsContacts&) = delete;
  ~CPhysicsContacts();

  /// Connects the contact listener to the collision world's contact event,
  /// the node listener to its second event and the deactivation listener to
  /// the physics world's deactivation event (each once). False when a
  /// listener cannot be bound or connected.
  bool Connect();

  void OnContact(const SCollisionEvent& event, CContext* extra);
  /// Drops the clusters of the body that owns the node.
  void OnNodeRemoved(CPhysicsNode* const& node, CContext* extra);
  /// A deactivated body loses its clusters and parks its other constraints;
  /// an active one has them relinked.
  void OnBodyDeactivated(CRigidbody* const& body, CContext* extra);

  /// A contact of `body` with static geometry, into the body's cluster (made
  /// when missing).
  void AddWorldContact(const SCollisionContact& contact, CRigidbody* body);
  /// A contact between two bodies, into their cluster (made when missing).
  void AddBodyContact(const SCollisionContact& contact, CRigidbody* a, CRigidbody* b);
  /// Gives the cluster its bodies, lists it in their arrays and links it at
  /// the end of the pair clusters (the world clusters without body B). False,
  /// with nothing listed, when an array cannot grow.
  bool AttachCluster(CContactCluster* cluster, CRigidbody* a, CRigidbody* b);
  /// Takes the cluster out of its bodies' arrays and this bookkeeping's lists
  /// and deletes it.
  void DestroyCluster(CContactCluster* cluster);
  /// Destroys every contact cluster of the body, last to first.
  void DropBodyClusters(CRigidbody* body);
  /// Moves the constraint to the end of the pair clusters (with body B) or
  /// the world clusters.
  void RelinkConstraint(CConstraint* constraint);

  /// Once per sub-step of `step` seconds: the limits, then every cluster's
  /// update (pairs first).
  void Update(float step);
  /// One solver pass: rotations, then positions.
  void Solve();

  float GetStep() const { return m_fStep; }
  /// How far an anchor may slide before friction gives: 19.6 step².
  float GetSlidingLimit() const { return m_fSlidingLimit; }
  /// A slot separated further than this is dropped.
  float GetSeparationLimit() const { return m_fSeparationLimit; }
  CPhysicsWorld* GetOwner() const { return m_pOwner; }
  const TLinkedList<CConstraint>& GetWorldClusters() const { return m_WorldClusters; }
  const TLinkedList<CConstraint>& GetPairClusters() const { return m_PairClusters; }
  const TLinkedList<CConstraint>& GetParked() const { return m_Parked; }

 private:
  /// Makes a cluster owned here for the bodies; null when it cannot be made.
  CContactCluster* MakeCluster(CRigidbody* a, CRigidbody* b);
  /// Runs `pass` on every pair cluster, then every world cluster.
  void ForEachCluster(void (CConstraint::*pass)());

  TLinkedList<CConstraint> m_WorldClusters;
  TLinkedList<CConstraint> m_PairClusters;
  TLinkedList<CConstraint> m_Parked;
  float m_fStep = 0;
  float m_fSlidingLimit = 0;
  float m_fSeparationLimit = -0.1f;
  TEventListener<SCollisionEvent> m_ContactListener;
  TEventListener<CPhysicsNode*> m_NodeListener;
  TEventListener<CRigidbody*> m_DeactivationListener;
  CPhysicsWorld* m_pOwner;
};

}  // namespace vost
