#pragma once

// CContactCluster: a manifold of at most four contact points between a rigid
// body and the level's triangles (no body B), or between two bodies, kept up
// to date from one sub-step to the next and solved as a position-based
// constraint.
//
// Contacts arrive through AddContact (from the bookkeeping's contact
// listener): a contact near a slot refreshes it (blending two refreshes of
// one sub-step), any other takes a new slot, or, with four slots, replaces
// the slot whose loss keeps the widest spread. Update moves the slots with
// their bodies and drops those that separated; slot 0 is always the deepest.
// The solver pushes the body out along the normals and holds it against
// sliding (friction).
//
// Owned by its bookkeeping (PhysicsContacts.h); a cluster whose last slot
// goes asks it to destroy the cluster. Main thread only.
//
// Internal to the world library: the physics world's contact bookkeeping makes
// them.

#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "world/Constraint.h"

namespace vost {

class CTriangle;
struct SCollisionContact;

struct SContactSlot {
  /// The contact point on body A in A's frame.
  Vec3 m_vLocalA;
  /// The point on body B in B's frame (two bodies only).
  Vec3 m_vLocalB;
  Vec3 m_vWorldA;
  /// The point on the other side: B's surface, or the triangle.
  Vec3 m_vWorldB;
  /// The normal in A's and B's frames (two bodies only).
  Vec3 m_vNormalA;
  Vec3 m_vNormalB;
  /// Points from the body side to the other side.
  Vec3 m_vNormal;
  /// World A and B at the previous update or when stored: where sliding is
  /// measured from.
  Vec3 m_vAnchorA;
  Vec3 m_vAnchorB;
  float m_fDepth = 0;
  /// Solver passes since a contact last refreshed the slot.
  u32 m_uAge = 0;
  float m_fWeight = 0;
  /// Null for two-body contacts.
  CTriangle* m_pTriangle = nullptr;
};

class CContactCluster : public CConstraint {
  VOST_DECLARE_RTTI()

 public:
  static constexpr u32 kMaxContacts = 4;

  explicit CContactCluster(CPhysicsContacts* owner) : CConstraint(owner) {}

  /// Refreshes the nearest slot or inserts the contact.
  void AddContact(const SCollisionContact& contact);
  /// Stores a new slot, or replaces one when all four are taken and the
  /// spread grows.
  void InsertContact(SContactSlot record);

  void Update() override;
  void SolveRotation() override;
  void SolvePosition() override;

  u32 GetContactCount() const { return m_uContactCount; }
  const SContactSlot& GetContact(u32 i) const { return m_aContacts[i]; }
  float GetDeepestDepth() const { return m_fDeepest; }
  /// The squared area of the triangle of slots 1 to 3's world A points.
  float GetArea() const { return m_fArea; }

 private:
  /// The squared area of the triangle (a, b, c).
  static float AreaSquared(const Vec3& a, const Vec3& b, const Vec3& c);
  void RecomputeArea();
  /// The slot among 1 to 3 whose replacement by `point` spreads widest, and
  /// that spread; slot 2 only when strictly widest, else 3 when at least 1's.
  u32 WidestReplacement(const Vec3& point, float& area) const;
  /// Recomputes the record's anchors from its local points with the bodies'
  /// previous transforms.
  void AnchorInPrevious(SContactSlot& record) const;
  /// Stores the normal in both bodies' frames.
  void StoreNormalInFrames(SContactSlot& slot) const;
  void RemoveSlot(u32 i);
  void SwapDeepestFirst();
  /// Refreshes a slot against static geometry; false when it goes.
  bool UpdateWorldSlot(SContactSlot& slot);
  /// Refreshes a slot between two bodies; false when it goes.
  bool UpdatePairSlot(SContactSlot& slot, float tolerance);
  void SolveWorldRotation();
  void SolvePairRotation();
  void SolveWorldPosition();
  void SolvePairPosition();

  SContactSlot m_aContacts[kMaxContacts];
  u32 m_uContactCount = 0;
  float m_fDeepest = 0;
  float m_fArea = 0;
};

}  // namespace vost
