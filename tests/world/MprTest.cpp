/*
 * Tests the portal collision routines with poses whose answers can be worked out independently.
 * Two unit spheres give contact values checkable by hand, random shape pairs are compared with
 * libccd's verdicts, and sphere contacts are measured against a closed-form difference shape. A
 * last test sweeps a sphere against one triangle. The pair tests pass an axis running from the
 * second shape's centre to the first's, and contact normals are expected to point the same way.
 * Verdicts are 1 for overlap, 0 for separation and -1 for undecided.
 */
#include "NodeFixtures.h"

#include "world/Mpr.h"
#include "world/Triangle.h"

#include <ccd/ccd.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace vost {
namespace {

using test::MakeNode;
using test::NodePtr;
using test::Placement;

// In radians. Rounding can push the dot product of two unit vectors just past 1, where acos
// returns NaN, hence the clamp.
float Angle(const Vec3& a, const Vec3& b) {
  return std::acos(std::clamp(Dot(Normalise(a), Normalise(b)), -1.0f, 1.0f));
}

TEST(Mpr, UnitSpheresOnTheirCentreLine) {
  auto a = MakeNode<CPhysicsSphere>(1.0f);
  auto b = MakeNode<CPhysicsSphere>(1.0f);
  a->SetTransform(Placement(Vec3{1.5f, 0, 0}));
  const Vec3 axis{1, 0, 0};
  SMprResult result;
  // The first portal point lies on the axis: undecided, with the contact of
  // the two surface points.
  EXPECT_EQ(MprCollide(result, a.get(), b.get(), axis, &SupportSphere, &SupportSphere), -1);
  // Along x, a covers 0.5 to 2.5 and b covers -1 to 1, so they share 0.5. Point A is a's surface
  // nearest b, at 0.5, and point B is b's surface nearest a, at 1.
  EXPECT_EQ(result.m_vNormal, axis);
  EXPECT_FLOAT_EQ(result.m_fDepth, 0.5f);
  EXPECT_EQ(result.m_vPointA, (Vec3{0.5f, 0, 0}));
  EXPECT_EQ(result.m_vPointB, (Vec3{1, 0, 0}));
  EXPECT_EQ(result.m_pShapeA, a.get());
  // The overlap query settles the same pose that leaves MprCollide undecided.
  EXPECT_EQ(MprOverlap(result, a.get(), b.get(), axis, &SupportSphere, &SupportSphere), 1);

  // The centres are now 2.5 apart against a radius sum of 2. The result object is reused on
  // purpose, so that a stale depth of 0.5 would show.
  a->SetTransform(Placement(Vec3{2.5f, 0, 0}));
  EXPECT_EQ(MprCollide(result, a.get(), b.get(), axis, &SupportSphere, &SupportSphere), 0);
  // Nothing of the earlier contact is left for a caller to misread.
  EXPECT_EQ(result.m_fDepth, 0.0f);
  EXPECT_EQ(result.m_vNormal, (Vec3{}));
  EXPECT_EQ(MprOverlap(result, a.get(), b.get(), axis, &SupportSphere, &SupportSphere), 0);
}

// --- Against libccd ------------------------------------------------------------

struct CcdShape {
  // libccd passes objects back as void pointers, so both callbacks need one known type to cast to,
  // whatever the shape. It only borrows the node, which must outlive the query.
  const CPhysicsNode* m_pNode;
};

// The direction from libccd need not have unit length, so it is normalised before it reaches the
// node's own support function. Both libraries thus see the same geometry.
void CcdSupport(const void* object, const ccd_vec3_t* dir, ccd_vec3_t* out) {
  const auto* shape = static_cast<const CcdShape*>(object);
  const Vec3 d = Normalise(Vec3{float(dir->v[0]), float(dir->v[1]), float(dir->v[2])});
  Vec3 p;
  test::SupportOf(shape->m_pNode->m_uShapeKind)(shape->m_pNode, d, p);
  ccdVec3Set(out, p.x, p.y, p.z);
}

void CcdCentre(const void* object, ccd_vec3_t* centre) {
  const Vec3& p = static_cast<const CcdShape*>(object)->m_pNode->GetPosition();
  ccdVec3Set(centre, p.x, p.y, p.z);
}

// Rounded boxes get 0.5 added to each extent, which keeps every extent at 1.5 or more, above the
// rounding radius of 0.5.
NodePtr<CPhysicsNode> RandomShape(std::mt19937& random) {
  std::uniform_real_distribution<float> size(1.0f, 2.0f);
  switch (random() % 5) {
    case 0:
      return MakeNode<CPhysicsSphere>(size(random));
    case 1:
      return MakeNode<CPhysicsBox>(Vec3{size(random), size(random), size(random)});
    case 2:
      return MakeNode<CPhysicsRoundedBox>(Vec3{size(random) + 0.5f, size(random) + 0.5f, size(random) + 0.5f}, 0.5f);
    case 3:
      return MakeNode<CPhysicsCylinder>(size(random), size(random));
    default:
      return MakeNode<CPhysicsCapsule>(size(random), size(random));
  }
}

TEST(Mpr, VerdictsAgreeWithLibccd) {
  std::mt19937 random(2024);
  std::uniform_real_distribution<float> distance(0.2f, 7.0f);
  ccd_t ccd;
  CCD_INIT(&ccd);
  ccd.support1 = &CcdSupport;
  ccd.support2 = &CcdSupport;
  ccd.center1 = &CcdCentre;
  ccd.center2 = &CcdCentre;
  ccd.mpr_tolerance = 1e-6;
  int decided = 0;
  int overlaps = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    NodePtr<CPhysicsNode> a = RandomShape(random);
    NodePtr<CPhysicsNode> b = RandomShape(random);
    // At least 0.2 between the centres keeps the axis below well defined; the long upper end
    // supplies separated pairs.
    const Vec3 offset = test::RandomDirection(random) * distance(random);
    a->SetTransform(test::RandomPlacement(random, offset));
    b->SetTransform(test::RandomPlacement(random, Vec3{}));
    const Vec3 axis = Normalise(a->GetPosition() - b->GetPosition());
    SMprResult result;
    const i32 ours =
        MprCollide(result, a.get(), b.get(), axis, test::SupportOf(a->m_uShapeKind), test::SupportOf(b->m_uShapeKind));
    const i32 overlap =
        MprOverlap(result, a.get(), b.get(), axis, test::SupportOf(a->m_uShapeKind), test::SupportOf(b->m_uShapeKind));
    const CcdShape ca{a.get()};
    const CcdShape cb{b.get()};
    const int theirs = ccdMPRIntersect(&ca, &cb, &ccd);
    // Undecided verdicts are left out of the comparison. The rest are 0 or 1, so adding them
    // counts the overlaps.
    if (ours != -1) {
      ++decided;
      overlaps += ours;
      EXPECT_EQ(ours, theirs) << "trial " << trial << " kinds " << a->m_uShapeKind << ", " << b->m_uShapeKind;
    }
    if (overlap != -1) {
      EXPECT_EQ(overlap, theirs) << "overlap trial " << trial;
    }
  }
  // Both verdicts are well represented.
  EXPECT_GT(decided, 2500);
  // Together these demand more than 500 overlaps and more than 500 separations, so a routine that
  // gave one constant verdict would fail.
  EXPECT_GT(overlaps, 500);
  EXPECT_LT(overlaps, decided - 500);
}

// --- Depth and normal against the exact difference -------------------------------

/// Where the ray from the origin along `axis` leaves the difference whose
/// signed distance is `sdf`, and the difference's normal there (by central
/// differences).
template <typename F>
void ExactExit(F sdf, const Vec3& axis, Vec3& exit, Vec3& normal) {
  // Bisection with lo kept inside and hi outside. The origin must lie inside the difference, so
  // callers need an overlapping pair; the difference being convex, the ray leaves it just once.
  double lo = 0;
  double hi = 20;
  for (int i = 0; i < 80; ++i) {
    const double mid = (lo + hi) / 2;
    (sdf(axis * float(mid)) < 0 ? lo : hi) = mid;
  }
  exit = axis * float(lo);
  // The differences are not divided by 2h because normalising removes the scale.
  const float h = 1e-3f;
  normal = Normalise(Vec3{sdf(exit + Vec3{h, 0, 0}) - sdf(exit - Vec3{h, 0, 0}),
                          sdf(exit + Vec3{0, h, 0}) - sdf(exit - Vec3{0, h, 0}),
                          sdf(exit + Vec3{0, 0, h}) - sdf(exit - Vec3{0, 0, h})});
}

/// The distance from `p` to the box of half extents `e` whose axes are the
/// rows of `m` around `centre`.
float BoxDistance(const Matrix43& m, const Vec3& centre, const Vec3& e, const Vec3& p) {
  // Negative inside the box. The rows must be orthogonal unit vectors for these dot products to be
  // local coordinates.
  const Vec3 v = p - centre;
  const Vec3 local{Dot(v, m.rows[0]), Dot(v, m.rows[1]), Dot(v, m.rows[2])};
  const Vec3 outside{std::max(std::fabs(local.x) - e.x, 0.0f), std::max(std::fabs(local.y) - e.y, 0.0f),
                     std::max(std::fabs(local.z) - e.z, 0.0f)};
  // At most one term is non-zero. With half extents of 1, local (4, 5, 0) gives outside (3, 4, 0),
  // so 5; local (0.25, 0, 0) gives -0.75, the nearest face.
  const float inside =
      std::min(std::max({std::fabs(local.x) - e.x, std::fabs(local.y) - e.y, std::fabs(local.z) - e.z}), 0.0f);
  return outside.Length() + inside;
}

// `y` must be a unit vector. Clamping to the segment's ends is what gives a capsule its round
// caps.
float SegmentDistance(const Vec3& centre, const Vec3& y, float h, const Vec3& p) {
  const float t = std::clamp(Dot(p - centre, y), -h, h);
  return Distance(p, centre + y * t);
}

TEST(Mpr, DepthAndNormalMeetTheExactDifference) {
  std::mt19937 random(99);
  std::uniform_real_distribution<float> size(1.0f, 2.0f);
  std::uniform_real_distribution<float> distance(0.3f, 2.5f);
  int checked = 0;
  for (int trial = 0; trial < 400; ++trial) {
    const float ra = size(random);
    auto sphere = MakeNode<CPhysicsSphere>(ra);
    const bool box = trial % 2 == 0;
    NodePtr<CPhysicsNode> other =
        box ? NodePtr<CPhysicsNode>(MakeNode<CPhysicsBox>(Vec3{size(random), size(random), size(random)}))
            : NodePtr<CPhysicsNode>(MakeNode<CPhysicsCapsule>(size(random), size(random)));
    sphere->SetTransform(Placement(test::RandomDirection(random) * distance(random)));
    other->SetTransform(test::RandomPlacement(random, Vec3{}));
    const Vec3 axis = Normalise(sphere->GetPosition() - other->GetPosition());
    // The difference "other minus sphere" is the other shape moved by minus
    // the sphere's centre and grown by its radius: its signed distance and its
    // support value along a direction.
    const Vec3 centre = other->GetPosition() - sphere->GetPosition();
    const Matrix43& m = other->m_Transform;
    const auto* boxNode = box ? static_cast<CPhysicsBox*>(other.get()) : nullptr;
    const auto* capsule = box ? nullptr : static_cast<CPhysicsCapsule*>(other.get());
    auto sdf = [&](const Vec3& p) {
      if (box) return BoxDistance(m, centre, boxNode->m_vHalfExtents, p) - ra;
      return SegmentDistance(centre, m.rows[1], capsule->m_fHalfLength, p) - capsule->m_fRadius - ra;
    };
    // `n` must be a unit vector. For a sphere of radius 1 centred 2.5 above an upright box of half
    // height 2, reach along +y is -2.5 + 2 + 1 = 0.5, the depth of their overlap.
    auto reach = [&](const Vec3& n) {
      if (box) {
        const Vec3& e = boxNode->m_vHalfExtents;
        return Dot(centre, n) + e.x * std::fabs(Dot(n, m.rows[0])) + e.y * std::fabs(Dot(n, m.rows[1])) +
               e.z * std::fabs(Dot(n, m.rows[2])) + ra;
      }
      return Dot(centre, n) + capsule->m_fHalfLength * std::fabs(Dot(n, m.rows[1])) + capsule->m_fRadius + ra;
    };
    SMprResult result;
    const i32 verdict =
        MprCollide(result, sphere.get(), other.get(), axis, &SupportSphere, box ? &SupportBox : &SupportCapsule);
    if (verdict != 1) continue;
    ++checked;
    // The depth is the difference's reach along the contact normal, to the
    // refinement's tolerance; the normal is the difference's where the ray
    // from the interior point through the origin leaves it.
    Vec3 exit;
    Vec3 normal;
    ExactExit(sdf, axis, exit, normal);
    // Reach is taken along the reported normal, not the exact one, so an error in the normal is
    // left to the next check.
    EXPECT_NEAR(result.m_fDepth, reach(result.m_vNormal), 1e-3) << "trial " << trial;
    EXPECT_LT(Angle(result.m_vNormal, normal), 0.05f) << "trial " << trial;
    EXPECT_NEAR(Dot(result.m_vPointB - result.m_vPointA, result.m_vNormal), result.m_fDepth, 1e-4);
  }
  EXPECT_GT(checked, 250);
}

// --- Swept sphere against a triangle ------------------------------------------------

TEST(Mpr, SweptSphereAgainstATriangle) {
  CTriangle floor;
  // This winding makes the normal point up: the edges (0, 0, 10) and (10, 0, 5) have the cross
  // product (0, 100, 0). Swapping two vertices would turn it down.
  floor.m_vVertices[0] = Vec3{-5, 0, -5};
  floor.m_vVertices[1] = Vec3{-5, 0, 5};
  floor.m_vVertices[2] = Vec3{5, 0, 0};
  floor.ComputePlane();
  ASSERT_EQ(floor.m_vNormal, (Vec3{0, 1, 0}));
  auto sphere = MakeNode<CPhysicsSphere>(0.5f);
  // With radius 0.5, ending at 0.4 puts the sphere's bottom at -0.1, while 0.7 leaves it 0.2
  // clear. The pass from 2 to -3 is clear of the floor at both ends, so only the sweep can find
  // it. At x = 20 the height would touch, but the triangle stops at x = 5.
  struct Case {
    Vec3 from, to;
    i32 verdict;
  } cases[] = {
      {{0, 2, 0}, {0, 0.4f, 0}, 1},                                     // ends touching the floor
      {{0, 2, 0}, {0, 0.7f, 0}, 0},                                     // stops above it
      {{0, 2, 0}, {0, -3, 0}, 1},                                       // passes through it
      {{0, 2, 0}, {0, 1, 0}, 0},    {{20, 0.2f, 0}, {20, 0.2f, 0}, 0},  // beside it
  };
  for (const Case& c : cases) {
    sphere->SetTransform(Placement(c.from));
    // The sweep starts at the inserted position and ends at the current transform, so this is set
    // by hand in place of linking the node into a world.
    sphere->m_vInsertedPosition = c.from;
    sphere->SetTransform(Placement(c.to));
    SMprResult result;
    EXPECT_EQ(MprSweptSphereTriangle(result, *sphere, floor, floor.m_vNormal), c.verdict) << c.to.x << ", " << c.to.y;
  }
}

}  // namespace
}  // namespace vost
