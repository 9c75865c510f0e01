/*
 * Sorts the contacts of rigid bodies into clusters that last between events, and runs the solver
 * passes over them. Events enter through the listeners that Connect binds; OnContact picks the
 * body or pair, and the matching cluster is found through the bodies' constraint arrays or made.
 * Update and Solve then walk the pair and world lists, while parked constraints wait outside both.
 * A cluster stands in a list and in its bodies' arrays at once, so making and destroying one must
 * keep both in step.
 */
#include "world/PhysicsContacts.h"

#include "world/ContactCluster.h"
#include "world/PhysicsWorld.h"
#include "world/Rigidbody.h"
#include "world/Triangle.h"

#include <new>

namespace vost {

namespace {

CRigidbody* BodyOf(const CPhysicsNode* node) { return node ? KindCast<CRigidbody>(node->m_pOwner) : nullptr; }

}  // namespace

CPhysicsContacts::CPhysicsContacts(CPhysicsWorld* owner) : m_pOwner(owner) {}

CPhysicsContacts::~CPhysicsContacts() {
  // Disconnected first, so that no event can add a cluster while the lists are being emptied.
  m_ContactListener.DisconnectAll();
  m_NodeListener.DisconnectAll();
  m_DeactivationListener.DisconnectAll();
  // The clusters made here would otherwise be lost, and stay listed in their
  // bodies' arrays.
  for (TLinkedList<CConstraint>* list : {&m_PairClusters, &m_WorldClusters, &m_Parked}) {
    // Takes the head until the list is empty, so both branches must take the constraint out of the
    // list or the loop would not end.
    while (CConstraint* constraint = list->GetFirst()) {
      CContactCluster* cluster = KindCast<CContactCluster>(constraint);
      if (cluster && cluster->m_pOwner == this) {
        DestroyCluster(cluster);
      } else {
        constraint->Unlink();
      }
    }
  }
}

bool CPhysicsContacts::Connect() {
  if (!m_ContactListener.IsBound() && !m_ContactListener.Bind(this, &CPhysicsContacts::OnContact)) return false;
  if (!m_NodeListener.IsBound() && !m_NodeListener.Bind(this, &CPhysicsContacts::OnNodeRemoved)) return false;
  if (!m_DeactivationListener.IsBound() && !m_DeactivationListener.Bind(this, &CPhysicsContacts::OnBodyDeactivated)) {
    return false;
  }
  bool ok = true;
  if (CCollisionWorld* world = m_pOwner->GetCollisionWorld()) {
    // The node listener is connected only after the contact listener succeeded. Without a
    // collision world there is nothing to connect here and ok stays true.
    ok = world->GetContactEvent().Connect(m_ContactListener) && world->GetSecondEvent().Connect(m_NodeListener);
  }
  return m_pOwner->GetDeactivationEvent().Connect(m_DeactivationListener) && ok;
}

// --- Listeners ---------------------------------------------------------------------

void CPhysicsContacts::OnContact(const SCollisionEvent& event, CContext*) {
  if (!event.m_pContact) return;
  const SCollisionContact& contact = *event.m_pContact;
  CRigidbody* a = BodyOf(event.m_pNode);
  if (!event.m_pOther) {
    if (a && contact.m_pTriangle && !(contact.m_pTriangle->m_uFlags & 0x4)) AddWorldContact(contact, a);
    return;
  }
  CRigidbody* b = BodyOf(event.m_pOther);
  if (event.m_pNode->m_uFlags & CPhysicsNode::kFlagStatic) {
    if (b) {
      // AddWorldContact expects the body in the first place, as in a triangle contact. Here the
      // static node came first, so the normal is turned round in a copy; the event's contact is
      // const.
      SCollisionContact flipped = contact;
      flipped.m_vNormal = -contact.m_vNormal;
      AddWorldContact(flipped, b);
    }
    return;
  }
  if (!(event.m_pOther->m_uFlags & CPhysicsNode::kFlagStatic)) {
    // Two moving nodes need a body on both sides; a contact with a node that has none is dropped.
    if (a && b) AddBodyContact(contact, a, b);
  } else if (a) {
    AddWorldContact(contact, a);
  }
}

void CPhysicsContacts::OnNodeRemoved(CPhysicsNode* const& node, CContext*) {
  if (CRigidbody* body = BodyOf(node)) DropBodyClusters(body);
}

void CPhysicsContacts::OnBodyDeactivated(CRigidbody* const& body, CContext*) {
  if (!body) return;
  // The event also serves bodies that are active: their parked constraints return to the lists the
  // passes walk.
  if (m_pOwner->IsActive(body)) {
    for (CConstraint* constraint : body->m_aConstraints) RelinkConstraint(constraint);
    return;
  }
  // Clusters go first, so that the loop parks only what remains. Those constraints then miss
  // Update and Solve, even if their other body is still active.
  DropBodyClusters(body);
  for (CConstraint* constraint : body->m_aConstraints) m_Parked.Append(constraint);
}

// --- Clusters ----------------------------------------------------------------------

CContactCluster* CPhysicsContacts::MakeCluster(CRigidbody* a, CRigidbody* b) {
  CContactCluster* cluster = new (std::nothrow) CContactCluster(this);
  if (!cluster) return nullptr;
  if (!AttachCluster(cluster, a, b)) {
    delete cluster;
    return nullptr;
  }
  return cluster;
}

void CPhysicsContacts::AddWorldContact(const SCollisionContact& contact, CRigidbody* body) {
  if (body->m_uFlags & CRigidbody::kFlagNoStaticContacts) return;
  CContactCluster* cluster = nullptr;
  for (CConstraint* constraint : body->m_aConstraints) {
    // A constraint with a body B ties two bodies and cannot be the static cluster. One without may
    // still be of another kind, so the search goes on until the cast succeeds.
    if (constraint->m_pBodyB) continue;
    cluster = KindCast<CContactCluster>(constraint);
    if (cluster) break;
  }
  if (!cluster) cluster = MakeCluster(body, nullptr);
  if (cluster) cluster->AddContact(contact);
}

void CPhysicsContacts::AddBodyContact(const SCollisionContact& contact, CRigidbody* a, CRigidbody* b) {
  if ((a->m_uFlags | b->m_uFlags) & CRigidbody::kFlagNoBodyContacts) return;
  SCollisionContact record = contact;
  CContactCluster* cluster = nullptr;
  for (CConstraint* constraint : a->m_aConstraints) {
    CContactCluster* candidate = KindCast<CContactCluster>(constraint);
    if (!candidate) continue;
    if (candidate->m_pBodyA == a && candidate->m_pBodyB == b) {
      cluster = candidate;
      break;
    }
    // The pair may arrive in either order but shares one cluster. If it was made for (X, Y) and
    // the event names (Y, X) with normal (0, 1, 0), the record stores (0, -1, 0) to suit the
    // cluster's order.
    if (candidate->m_pBodyA == b && candidate->m_pBodyB == a) {
      record.m_vNormal = -contact.m_vNormal;
      cluster = candidate;
      break;
    }
  }
  if (!cluster) cluster = MakeCluster(a, b);
  if (cluster) cluster->AddContact(record);
}

bool CPhysicsContacts::AttachCluster(CContactCluster* cluster, CRigidbody* a, CRigidbody* b) {
  cluster->SetBodies(a, b);
  if (!a->m_aConstraints.Append(cluster)) return false;
  if (b && !b->m_aConstraints.Append(cluster)) {
    // Takes back the entry just appended, the last one, since the caller deletes the cluster on
    // failure.
    a->m_aConstraints.RemoveAt(a->m_aConstraints.GetCount() - 1);
    return false;
  }
  (b ? m_PairClusters : m_WorldClusters).Append(cluster);
  return true;
}

void CPhysicsContacts::DestroyCluster(CContactCluster* cluster) {
  for (CRigidbody* body : {cluster->m_pBodyA, cluster->m_pBodyB}) {
    if (!body) continue;
    const u32 at = body->m_aConstraints.Find(static_cast<CConstraint*>(cluster));
    if (at != TArray<CConstraint*>::kNotFound) body->m_aConstraints.RemoveAt(at);
  }
  cluster->Unlink();
  delete cluster;
}

void CPhysicsContacts::DropBodyClusters(CRigidbody* body) {
  // Runs backwards because each destroyed cluster removes its entry from this array. The test
  // comes before the decrement, so a count of 3 visits 2, 1 and 0, and an empty array visits
  // nothing.
  for (u32 i = body->m_aConstraints.GetCount(); i-- > 0;) {
    if (i >= body->m_aConstraints.GetCount()) continue;
    if (CContactCluster* cluster = KindCast<CContactCluster>(body->m_aConstraints[i])) DestroyCluster(cluster);
  }
}

void CPhysicsContacts::RelinkConstraint(CConstraint* constraint) {
  (constraint->m_pBodyB ? m_PairClusters : m_WorldClusters).Append(constraint);
}

// --- Passes ------------------------------------------------------------------------

void CPhysicsContacts::ForEachCluster(void (CConstraint::*pass)()) {
  // A cluster may destroy itself in its pass: the next one is taken first.
  for (TLinkedList<CConstraint>* list : {&m_PairClusters, &m_WorldClusters}) {
    for (CConstraint* constraint = list->GetFirst(); constraint;) {
      // A pass may remove its own constraint but must leave the next one alive.
      CConstraint* next = constraint->GetNext();
      (constraint->*pass)();
      constraint = next;
    }
  }
}

void CPhysicsContacts::Update(float step) {
  m_fStep = step;
  // Set before the clusters run, which can read it through the getter. It grows with the square of
  // the step: 0.02 s gives 0.00784, half that step a quarter of it.
  m_fSlidingLimit = 19.6f * step * step;
  m_fSeparationLimit = -0.1f;
  ForEachCluster(&CConstraint::Update);
}

// Each half runs its pass on all listed constraints before the first active body applies its
// correction. The position pass must follow the rotation corrections. PostSolve comes last, and
// for the world clusters alone.
void CPhysicsContacts::Solve() {
  ForEachCluster(&CConstraint::RunRotationPass);
  for (CRigidbody* body = m_pOwner->GetActiveBodies().GetFirst(); body; body = body->GetNext()) {
    body->ApplyRotationCorrection();
  }
  ForEachCluster(&CConstraint::RunPositionPass);
  for (CRigidbody* body = m_pOwner->GetActiveBodies().GetFirst(); body; body = body->GetNext()) {
    body->ApplyPositionCorrection();
  }
  for (CConstraint* constraint = m_WorldClusters.GetFirst(); constraint;) {
    CConstraint* next = constraint->GetNext();
    constraint->PostSolve();
    constraint = next;
  }
}

}  // namespace vost
