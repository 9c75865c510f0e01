#pragma once

// Support functions: for a convex shape and a unit direction d, the point of
// the shape farthest along d. The portal tests (Mpr.h) see shapes only through
// them. They are plain functions with one signature, so that a collision world
// can keep a table of them indexed by shape kind (CPhysicsNode::EShapeKind).
// They allocate nothing and keep no state.
//
// Internal to the world library: the collision world's portal tests.

#include "foundation/Vector.h"

namespace vost {

/// Writes the point of `shape` farthest along the unit direction `d`.
using SupportFunction = void (*)(const void* shape, const Vec3& d, Vec3& out);

/// The bare segment that casts test against (shape kind 5).
struct SSegment {
  Vec3 m_vStart;
  Vec3 m_vEnd;
};

/// The shapes are CPhysicsNodes of the named kind; a node of another kind
/// must not be passed.
void SupportSphere(const void* node, const Vec3& d, Vec3& out);
/// The corner farthest along d.
void SupportBox(const void* node, const Vec3& d, Vec3& out);
void SupportRoundedBox(const void* node, const Vec3& d, Vec3& out);
/// A direction along the axis gives the cap centre only.
void SupportCylinder(const void* node, const Vec3& d, Vec3& out);
void SupportCapsule(const void* node, const Vec3& d, Vec3& out);
/// `segment` is an SSegment: its start when it lies farther along d, else its
/// end.
void SupportSegment(const void* segment, const Vec3& d, Vec3& out);
/// `triangle` is a CTriangle: the vertex farthest along d, an earlier vertex
/// winning a tie.
void SupportTriangle(const void* triangle, const Vec3& d, Vec3& out);

}  // namespace vost
