#pragma once

// CPhysicsNode: the moving half of the collision system, a convex shape with
// a transform that a collision world links into the cells of its static
// collision, sweeps when it moves and reports contacts for.
//
// The node has no virtual shape operations: its shape kind is a number that
// indexes the collision world's table of support functions (Support.h) and
// selects the case of PointInside. The five shapes are the subclasses below;
// kind 5, the bare segment of casts, belongs to no node.
//
// A node may carry a chain: a further node that every transform, insertion
// and removal reaches first. A transform override is a local transform that
// is applied before every transform the node is given, so that a character's
// shape sits above the origin at its feet; the node keeps it in place, beside
// what its placement reads, rather than a line of its own away from it.
//
// Ownership: a node is made by its owner (a world object, a rigid body, the
// world's collision set-up) and ended only by Destroy, which ends its chain
// too. The node is in at most one list, its world's moved list. Main thread
// only.

#include "foundation/LinkedList.h"
#include "foundation/Matrix.h"
#include "foundation/Object.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"

#include <limits>

namespace vost {

class CCollisionWorld;
struct SNodeLink;

class alignas(64) CPhysicsNode : public TLinkedListNode<CPhysicsNode> {
 public:
  enum EShapeKind : u32 {
    kShapeSphere = 0,
    kShapeBox = 1,
    kShapeRoundedBox = 2,
    kShapeCylinder = 3,
    kShapeCapsule = 4,
    kShapeSegment = 5,
  };

  /// Flag bits.
  static constexpr u32 kFlagOverlapOnly = 0x01;    ///< pairs get an overlap test and no contact data
  static constexpr u32 kFlagTestGround = 0x02;     ///< a moved node tests the cells' first triangle group
  static constexpr u32 kFlagCollected = 0x08;      ///< held by a query; never set by owners
  static constexpr u32 kFlagTestWalls = 0x10;      ///< a moved node tests the second triangle group
  static constexpr u32 kFlagDisabled = 0x20;       ///< only re-inserted when moved; skipped by others
  static constexpr u32 kFlagTestNodes = 0x40;      ///< takes part in node-against-node tests
  static constexpr u32 kFlagStatic = 0x80;         ///< never tested against another static node
  static constexpr u32 kFlagContactEvent = 0x100;  ///< a node contact is preceded by an event without data
  static constexpr u32 kDefaultFlags = kFlagTestNodes | kFlagTestWalls;

  CPhysicsNode(const CPhysicsNode&) = delete;
  CPhysicsNode& operator=(const CPhysicsNode&) = delete;

  /// Stores `local` as the override. It applies from the next transform
  /// given to the node; always true.
  bool SetTransformOverride(const Matrix43& local);
  /// Sets the chain's transforms, then the node's (through the override);
  /// the previous position becomes the new position. The cells are not
  /// touched.
  void SetTransform(const Matrix43& m);
  /// The chain, then the node: the previous position becomes the current
  /// one, the transform is set, and a node in a world is queued as moved.
  void MoveTo(const Matrix43& m);
  /// The chain, then the node: out of its world, transform set, previous
  /// position = new position, and back into the same world with cell
  /// creation on. For teleports and first placement; tests nothing.
  void Reinsert(const Matrix43& m);
  /// The chain, then the node leaves its world (if any).
  void RemoveFromWorld();
  /// Destroys the chain, leaves the world, drops the owner and deletes the
  /// node.
  void Destroy();

  /// The object the node belongs to: its owner, or for a node owned by a
  /// rigid body the body's world object. Null for a null node.
  static IObject* GetOwnerObject(const CPhysicsNode* node);
  /// Whether `q` lies inside the shape (strictly, except a cylinder's caps).
  bool PointInside(const Vec3& q) const;

  const Vec3& GetPosition() const { return m_Transform.rows[3]; }
  /// The override, or null while none is set.
  const Matrix43* GetTransformOverride() const { return m_bTransformOverride ? &m_TransformOverride : nullptr; }

  // What a character's tick reads and writes of its two nodes (placing
  // them, the hit cylinder's height, the flags that hide them from its own
  // casts) fills the node's second to fourth lines, the fields of a sphere,
  // cylinder or capsule ending the fourth. The first holds the list links,
  // read only while the world has nodes queued as moved, the owner and the
  // mask.

  /// Nodes with the same non-null owner never collide with each other.
  IObject* m_pOwner = nullptr;
  u32 m_uCollisionMask = 1;

  alignas(64) CPhysicsNode* m_pChain = nullptr;
  /// The collision world whose cells hold the node, or null.
  CCollisionWorld* m_pWorld = nullptr;
  /// The node's links into cells, newest first (kept by its world).
  SNodeLink* m_pLinks = nullptr;
  u32 m_uFlags = kDefaultFlags;
  /// Narrow, so that the override's mark beside it leaves the shape's
  /// fields on the fourth line.
  u16 m_uShapeKind = kShapeSphere;

 private:
  bool m_bTransformOverride = false;
  Matrix43 m_TransformOverride;

 public:
  /// Where the node was before its last MoveTo.
  Vec3 m_vPreviousPosition;
  /// The bounding radius with which the links were last found to be the
  /// cells a query at m_vInsertedPosition reaches; NaN while that is not
  /// known (kept by its world).
  float m_fLinkedRadius = std::numeric_limits<float>::quiet_NaN();
  /// While m_fLinkedRadius holds: the positions, per axis (low X, high X,
  /// low Y, ...), at which that query reaches the same cells (kept by its
  /// world).
  float m_afLinkedSpan[6] = {};
  /// Where the node was last linked into the cells: the next sweep's start.
  Vec3 m_vInsertedPosition;
  /// The radius around the position that encloses the shape.
  float m_fBoundingRadius = 0;
  /// Rows 0 to 2 the local axes in world space, row 3 the position.
  Matrix43 m_Transform{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}}};

 protected:
  explicit CPhysicsNode(u32 kind) : m_uShapeKind(static_cast<u16>(kind)) {}
  /// Only Destroy ends a node.
  ~CPhysicsNode() override = default;

 private:
  /// The transform through the override, leaving the previous position.
  void ApplyTransform(const Matrix43& m);
  /// Leaves the world, without the chain.
  void RemoveFromWorldSelf();
};

class CPhysicsSphere : public CPhysicsNode {
 public:
  explicit CPhysicsSphere(float radius);
  float m_fRadius;
};

class CPhysicsBox : public CPhysicsNode {
 public:
  explicit CPhysicsBox(const Vec3& halfExtents);
  /// Along the node's local X, Y and Z axes.
  Vec3 m_vHalfExtents;
};

class CPhysicsRoundedBox : public CPhysicsNode {
 public:
  /// `halfExtents` are the outer extents; the core is smaller by `rounding`.
  CPhysicsRoundedBox(const Vec3& halfExtents, float rounding);
  /// The core box's half extents.
  Vec3 m_vHalfExtents;
  float m_fRadius;
};

class CPhysicsCylinder : public CPhysicsNode {
 public:
  /// The axis is the local Y axis.
  CPhysicsCylinder(float radius, float halfHeight);
  float m_fRadius;
  float m_fHalfHeight;
};

class CPhysicsCapsule : public CPhysicsNode {
 public:
  /// The core segment runs along the local Y axis from -halfLength to
  /// +halfLength.
  CPhysicsCapsule(float radius, float halfLength);
  float m_fRadius;
  float m_fHalfLength;
};

}  // namespace vost
