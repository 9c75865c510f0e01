#pragma once

// The Minkowski portal tests that every narrow-phase test of the collision
// world runs on two support functions (Support.h).
//
// Each works on the difference "second shape minus first shape", whose point
// for a direction n is support_b(n) - support_a(-n). `axis` is a unit vector
// pointing from the second shape towards the first (the line between the
// centres, a triangle's normal or a cast's direction); -axis serves as the
// interior point of the difference. The answers are 1 overlap, 0 apart and
// -1 undecided (an iteration limit or a degenerate portal); callers decide
// what -1 means for them.
//
// Every test first clears the result and stores its shapes there. Once the
// first portal point is found, the result holds the fallback contact: normal
// = axis, the points of the first support, depth = the overlap along the axis
// (for two spheres the sum of the radii minus the distance), so a caller that
// counts -1 as a contact never reads the data of an earlier test. Only
// MprCollide writes a refined contact over it.
//
// The tests allocate nothing; their state is in locals and in the caller's
// SMprResult (one per collision world). Thread-safe for separate results.

#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "world/Support.h"

namespace vost {

class CPhysicsNode;
class CTriangle;

struct SMprResult {
  /// Points from the second shape towards the first.
  Vec3 m_vNormal;
  Vec3 m_vPointA;
  Vec3 m_vPointB;
  /// (point on second - point on first) . normal: positive when overlapping.
  float m_fDepth = 0;
  const void* m_pShapeA = nullptr;
  const void* m_pShapeB = nullptr;
  SupportFunction m_pfnSupportA = nullptr;
  SupportFunction m_pfnSupportB = nullptr;
};

/// The full test: on 1 (and on the degenerate first exit, -1) `out` holds the
/// contact normal, a point on each shape and the depth.
i32 MprCollide(SMprResult& out, const void* a, const void* b, const Vec3& axis, SupportFunction supportA,
               SupportFunction supportB);
/// The boolean test: 1 as soon as the origin is known inside the difference.
i32 MprOverlap(SMprResult& scratch, const void* a, const void* b, const Vec3& axis, SupportFunction supportA,
               SupportFunction supportB);
/// The boolean test of a sphere node (its radius, swept from its inserted to
/// its current position) against a triangle.
i32 MprSweptSphereTriangle(SMprResult& out, const CPhysicsNode& sweptSphere, const CTriangle& triangle,
                           const Vec3& axis);

}  // namespace vost
