/*
 * Decides whether two convex shapes overlap by searching the surface of their difference for a
 * triangle, the portal, that the ray from the interior point through the origin crosses. The
 * shapes are seen only through their support functions, which SMprShapes joins into points of the
 * difference. The three entry points share RunMpr, which tests the axis, finds a portal and then
 * pushes it outwards, the mode deciding when it may stop.
 */
#include "world/Mpr.h"

#include "world/PhysicsNode.h"
#include "world/Triangle.h"

#include <cmath>
#include <utility>

namespace vost {

namespace {

constexpr int kDiscoveryIterations = 21;
constexpr int kRefinementIterations = 20;

// kCollide refines until the portal settles, since it needs a contact; the others stop once the
// origin is known inside. kOverlap and kSwept differ only when the first support lies on the axis:
// 1 against -1.
enum class EMprMode { kCollide, kOverlap, kSwept };

/// A point of the difference with the support points it came from.
struct SPortalPoint {
  Vec3 m_vPoint;
  Vec3 m_vA;
  Vec3 m_vB;
};

struct SMprShapes {
  const void* m_pA;
  const void* m_pB;
  SupportFunction m_pfnA;
  SupportFunction m_pfnB;

  SPortalPoint Minkowski(const Vec3& n) const {
    SPortalPoint p;
    m_pfnA(m_pA, -n, p.m_vA);
    m_pfnB(m_pB, n, p.m_vB);
    p.m_vPoint = p.m_vB - p.m_vA;
    return p;
  }
};

void WriteContact(SMprResult& out, const Vec3& normal, const Vec3& a, const Vec3& b) {
  out.m_vNormal = normal;
  out.m_vPointA = a;
  out.m_vPointB = b;
  out.m_fDepth = Dot(b - a, normal);
}

/// The refined contact at the portal (m1, m2, m3) with unit normal n: the
/// support points weighted by where the axis meets the portal plane.
void WritePortalContact(SMprResult& out, const SPortalPoint& m1, const SPortalPoint& m2, const SPortalPoint& m3,
                        const Vec3& n, const Vec3& axis) {
  const float depth0 = Dot(m3.m_vPoint, n);
  const float along = Dot(n, axis);
  // Follows the axis from the origin to the portal plane: depth0 0.5 and along 0.8 give a factor
  // of 0.625. When along is too small to divide by, the origin is projected onto the plane
  // instead.
  const Vec3 p = along > 0.0001f ? axis * (depth0 / along) : n * depth0;
  const float area = std::fabs(Dot(n, Cross(m2.m_vPoint - m1.m_vPoint, m3.m_vPoint - m1.m_vPoint)));
  if (area <= 0.0001f) {
    WriteContact(out, n, m1.m_vA, m1.m_vB);
    return;
  }
  const float w1 = std::fabs(Dot(n, Cross(m2.m_vPoint - p, m3.m_vPoint - p))) / area;
  const float w2 = std::fabs(Dot(n, Cross(m3.m_vPoint - p, m1.m_vPoint - p))) / area;
  // Taken as the remainder so that the weights sum to 1; the weighted points then lie depth0 apart
  // along n.
  const float w3 = 1 - w1 - w2;
  WriteContact(out, n, m1.m_vA * w1 + m2.m_vA * w2 + m3.m_vA * w3, m1.m_vB * w1 + m2.m_vB * w2 + m3.m_vB * w3);
}

i32 RunMpr(EMprMode mode, SMprResult& out, const SMprShapes& shapes, const Vec3& axis) {
  out = SMprResult{};
  out.m_pShapeA = shapes.m_pA;
  out.m_pShapeB = shapes.m_pB;
  out.m_pfnSupportA = shapes.m_pfnA;
  out.m_pfnSupportB = shapes.m_pfnB;
  const Vec3 inner = -axis;

  SPortalPoint m1 = shapes.Minkowski(axis);
  // Nothing reaches past the origin, so the axis separates the shapes. Unit spheres 1.5 apart give
  // 0.5 here, also the fallback depth; 2.5 apart they give -0.5 and the answer 0.
  if (Dot(m1.m_vPoint, axis) <= 0) return 0;
  WriteContact(out, axis, m1.m_vA, m1.m_vB);

  Vec3 n = Cross(m1.m_vPoint, inner);
  if (n.LengthSquared() < 0.0001f) {
    // The first point lies on the axis: the shapes overlap along it at least.
    if (mode == EMprMode::kOverlap) return 1;
    if (mode == EMprMode::kCollide) WriteContact(out, Normalise(axis + m1.m_vPoint), m1.m_vA, m1.m_vB);
    return -1;
  }
  n = Normalise(n);
  SPortalPoint m2 = shapes.Minkowski(n);
  if (Dot(m2.m_vPoint, n) <= 0) return 0;
  n = Cross(m1.m_vPoint + axis, m2.m_vPoint + axis);
  // Orders the two points so that n faces the origin as seen from the interior point; the sign
  // tests below rely on this winding.
  if (Dot(n, inner) > 0) {
    std::swap(m1, m2);
    n = -n;
  }

  // Portal discovery: a triangle (m1, m2, m3) that the ray from the interior
  // point through the origin passes.
  SPortalPoint m3;
  bool found = false;
  for (int i = 0; i < kDiscoveryIterations && !found; ++i) {
    n = Normalise(n);
    m3 = shapes.Minkowski(n);
    if (Dot(m3.m_vPoint, n) <= 0) return 0;
    if (Dot(Cross(m1.m_vPoint, m3.m_vPoint), inner) < 0) {
      m2 = m3;
      n = Cross(m1.m_vPoint + axis, m3.m_vPoint + axis);
    } else if (Dot(Cross(m3.m_vPoint, m2.m_vPoint), inner) < 0) {
      m1 = m3;
      n = Cross(m3.m_vPoint + axis, m2.m_vPoint + axis);
    } else {
      found = true;
    }
  }
  if (!found) return -1;

  // Portal refinement: push the portal out towards the boundary.
  for (int i = 0; i < kRefinementIterations; ++i) {
    n = Cross(m2.m_vPoint - m1.m_vPoint, m3.m_vPoint - m1.m_vPoint);
    if (n.LengthSquared() < 0.0001f) return -1;
    n = Normalise(n);
    if (mode != EMprMode::kCollide && Dot(m1.m_vPoint, n) >= 0) return 1;
    const SPortalPoint m4 = shapes.Minkowski(n);
    const float reach = Dot(m4.m_vPoint, n);
    if (mode == EMprMode::kCollide) {
      if (reach <= 0) return 0;
      // The surface lies at most 0.001 beyond m3 along n, so the portal is close enough to take
      // the contact from.
      if (Dot(m4.m_vPoint - m3.m_vPoint, n) <= 0.001f) {
        WritePortalContact(out, m1, m2, m3, n, axis);
        return 1;
      }
    } else if (reach <= 0.0001f) {
      return 0;
    }
    // m4 splits the portal into three triangles. The signs tell on which side of the ray the old
    // corners lie as seen from m4, and the corner replaced is the one that keeps the ray inside.
    if (Dot(Cross(m4.m_vPoint, m1.m_vPoint), inner) < 0) {
      if (Dot(Cross(m4.m_vPoint, m2.m_vPoint), inner) < 0) {
        m1 = m4;
      } else {
        m3 = m4;
      }
    } else if (Dot(Cross(m4.m_vPoint, m3.m_vPoint), inner) < 0) {
      m2 = m4;
    } else {
      m1 = m4;
    }
  }
  return -1;
}

/// A sphere node swept from its inserted to its current position.
void SupportSweptSphere(const void* node, const Vec3& d, Vec3& out) {
  const auto& sphere = *static_cast<const CPhysicsSphere*>(node);
  const Vec3& current = sphere.GetPosition();
  // The hull of the sweep is furthest along d at one of its two ends. Swept from x = 0 to 4 with
  // radius 0.5, it gives -0.5 for d = -X and 4.5 for +X; d must be a unit vector.
  const Vec3& end = Dot(current - sphere.m_vInsertedPosition, d) <= 0 ? sphere.m_vInsertedPosition : current;
  out = end + d * sphere.m_fRadius;
}

}  // namespace

i32 MprCollide(SMprResult& out, const void* a, const void* b, const Vec3& axis, SupportFunction supportA,
               SupportFunction supportB) {
  return RunMpr(EMprMode::kCollide, out, SMprShapes{a, b, supportA, supportB}, axis);
}

i32 MprOverlap(SMprResult& scratch, const void* a, const void* b, const Vec3& axis, SupportFunction supportA,
               SupportFunction supportB) {
  return RunMpr(EMprMode::kOverlap, scratch, SMprShapes{a, b, supportA, supportB}, axis);
}

i32 MprSweptSphereTriangle(SMprResult& out, const CPhysicsNode& sweptSphere, const CTriangle& triangle,
                           const Vec3& axis) {
  return RunMpr(EMprMode::kSwept, out, SMprShapes{&sweptSphere, &triangle, &SupportSweptSphere, &SupportTriangle},
                axis);
}

}  // namespace vost
