#include "gameworld/GridQueries.h"

#include "foundation/FastMath.h"
#include "gameworld/WorldGrid.h"
#include "objects/GameDoor.h"

#include <algorithm>
#include <cmath>

namespace vost {

namespace {

constexpr float kEpsilon = 0.0001f;
/// The highest step up a walker takes, above whatever stands on its cell.
constexpr float kStepHeight = 0.3f;
/// The deepest drop a walker takes where drops block.
constexpr float kDropDepth = 1.0f;
/// A direction component above this makes a step test that axis.
constexpr float kStepComponent = 0.6f;
/// A direction component above this makes an axis count for the obstacle.
constexpr float kObstacleComponent = 0.75f;

float Units(i16 height) { return static_cast<float>(height) / 256.0f; }

float& AxisOf(Vec3& v, u32 axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }
float AxisOf(const Vec3& v, u32 axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

/// A face's axes: k along its normal, a and b along its half extents; and
/// whether it faces +k.
struct SFaceAxes {
  u32 k;
  u32 a;
  u32 b;
  bool facesPlus;
};

SFaceAxes AxesOf(u32 orientation) {
  switch (orientation) {
    case SGridFace::kFacesMinusX:
      return {0, 2, 1, false};
    case SGridFace::kFacesUp:
      return {1, 0, 2, true};
    case SGridFace::kFacesDown:
      return {1, 0, 2, false};
    case SGridFace::kFacesPlusZ:
      return {2, 0, 1, true};
    case SGridFace::kFacesMinusZ:
      return {2, 0, 1, false};
    default:
      // +x, and any number beyond the six.
      return {0, 2, 1, true};
  }
}

/// AxesOf as a table, for the ray casts' and lines of sight's face tests
/// (a cell of a line of sight tests each of its faces): an orientation
/// beyond the six is +x's.
constexpr SFaceAxes kFaceAxes[6] = {{0, 2, 1, true},  {0, 2, 1, false}, {1, 0, 2, true},
                                    {1, 0, 2, false}, {2, 0, 1, true},  {2, 0, 1, false}};
SFaceAxes FaceAxesOf(u32 orientation) { return kFaceAxes[orientation < 6 ? orientation : 0]; }
/// AxisOf by index: a Vec3's three components lie in order.
float ComponentOf(const Vec3& v, u32 axis) { return (&v.x)[axis]; }
static_assert(sizeof(Vec3) == 3 * sizeof(float), "a Vec3's components lie side by side");

/// The flag every vertical face carries.
constexpr u32 kVerticalFace = 0x40;

/// Whether the mask lets the face be tested.
bool Admits(u32 mask, const SGridFace& face) {
  if ((mask & kGridVerticalOnly) && !(face.m_uFlags & kVerticalFace)) return false;
  return (mask & kGridLedges) || !(face.m_uFlags & SGridFace::kLedge);
}

/// The step from one cell to another: the differences of the keys' halves.
CWorldGrid::SStep StepOf(u32 fromKey, u32 toKey) {
  return {static_cast<i16>(static_cast<u16>((toKey & 0xFFFFu) - (fromKey & 0xFFFFu))),
          static_cast<i16>(static_cast<u16>((toKey >> 16) - (fromKey >> 16)))};
}

/// The height of the edge wall between two cells, as CWorldGrid::GetEdgeHeight
/// gives it: a unit step's wall is owned by one of its two cells (the +x and
/// +z edges of `a`, the -x and -z edges by `b`); any other step has none.
float EdgeBetween(CWorldGrid::SStep step, const CWorldGrid::SGridCell& a, const CWorldGrid::SGridCell& b) {
  if (step.m_iZ == 0 && step.m_iX == 1) return Units(a.m_iEdgeX);
  if (step.m_iX == 0 && step.m_iZ == 1) return Units(a.m_iEdgeZ);
  if (step.m_iZ == 0 && step.m_iX == -1) return Units(b.m_iEdgeX);
  if (step.m_iX == 0 && step.m_iZ == -1) return Units(b.m_iEdgeZ);
  return 0;
}

/// CGridQueries::CanStepBetween on the cells of the two keys.
bool IsStepBlocked(SStepTest& test, u32 fromKey, u32 toKey, const CWorldGrid::SGridCell& a,
                   const CWorldGrid::SGridCell& b) {
  const float hA = Units(a.m_iFloor);
  const float topA = hA + Units(a.m_iOccupantHeight);
  const float hB = Units(b.m_iFloor);
  const float tB = Units(b.m_iOccupantHeight);
  bool blocked = hB > topA + kStepHeight;
  if (!blocked && tB > 0) {
    // An automatic door the walker may open (not locked, or opened by a key
    // the walker holds, and never for a walker its AI drives) lets it
    // through whatever its height. Anything else is climbed like a step.
    const CGameDoor* door = KindCast<CGameDoor>(b.m_Occupant.Get());
    if (door && door->IsAutoInteract() && door->CanUnlock(test.m_pWalker)) return false;
    blocked = hB + tB > topA + kStepHeight;
  }
  if (!blocked) blocked = EdgeBetween(StepOf(fromKey, toKey), a, b) > 0;
  if (!blocked && test.m_uMode == SStepTest::kDeepDropsBlock) blocked = !(hA <= hB + kDropDepth);
  if (blocked) test.m_uResult = 0;
  return blocked;
}

}  // namespace

// --- Ray casts and lines of sight --------------------------------------------------------

bool CGridQueries::RayCastGrid(const Vec3& from, const Vec3& dir, SGridHit& hit, u32 mask, float length) {
  const bool simple = (mask & kGridLowBits) == kGridSimpleFaces;
  return WalkGridCells(from, from + dir * length, dir, [&](u32 key, i32 sx, i32 sz) {
    hit.m_fT = length;
    const SGridFaceList& faces = simple ? m_Grid.GetSimpleFaces(key, sx, sz) : m_Grid.GetFaces(key, sx, sz);
    for (u32 i = 0; i < faces.GetCount(); ++i) {
      const SGridFace& face = faces.GetFace(i);
      float out[4];
      if (!Admits(mask, face) || !RayHitsFace(face, from, dir, out, hit.m_fT)) continue;
      // Along a face's plane the crossing has no place on the ray.
      if (out[3] <= kEpsilon) {
        hit.m_fT = hit.m_fU = hit.m_fV = 0;
      } else {
        hit.m_fT = out[2] / out[3];
        hit.m_fU = out[0] / out[3];
        hit.m_fV = out[1] / out[3];
      }
      hit.m_Face = face;
      hit.m_uCell = key;
      return true;
    }
    return false;
  });
}

bool CGridQueries::LineOfSight(const Vec3& from, const Vec3& to, u32 mask) {
  const Vec3 d = to - from;
  return WalkGridCells(from, to, d, [&](u32 key, i32 sx, i32 sz) {
    const SGridFaceList& faces = m_Grid.GetFaces(key, sx, sz);
    for (u32 i = 0; i < faces.GetCount(); ++i) {
      const SGridFace& face = faces.GetFace(i);
      float out[4];
      if (Admits(mask, face) && RayHitsFace(face, from, d, out, 1.0f)) return true;
    }
    return false;
  });
}

// --- Faces ----------------------------------------------------------------------------------

bool CGridQueries::RayHitsFace(const SGridFace& face, const Vec3& origin, const Vec3& dir, float out[4], float maxT) {
  const SFaceAxes axes = FaceAxesOf(face.m_uOrientation);
  const float ok = ComponentOf(origin, axes.k);
  const float fk = ComponentOf(face.m_vCentre, axes.k);
  const float dk = ComponentOf(dir, axes.k);
  float distance = 0;
  if (axes.facesPlus) {
    if (dk > 0 || ok < fk) return false;
    distance = ok - fk;
  } else {
    if (dk < 0 || ok > fk) return false;
    distance = fk - ok;
  }
  // Written so that a NaN anywhere misses.
  const float denominator = std::fabs(dk);
  if (!(distance <= denominator * (maxT + kEpsilon))) return false;
  const float qa = (ComponentOf(origin, axes.a) - ComponentOf(face.m_vCentre, axes.a)) * denominator +
                   distance * ComponentOf(dir, axes.a);
  const float qb = (ComponentOf(origin, axes.b) - ComponentOf(face.m_vCentre, axes.b)) * denominator +
                   distance * ComponentOf(dir, axes.b);
  if (!(std::fabs(qa) <= denominator * (face.m_fHalfA + kEpsilon))) return false;
  if (!(std::fabs(qb) <= denominator * (face.m_fHalfB + kEpsilon))) return false;
  out[0] = qa;
  out[1] = qb;
  out[2] = distance;
  out[3] = denominator;
  return true;
}

Vec3 CGridQueries::GetFaceCorner(const SGridFace& face, u32 corner) {
  const u32 orientation = face.m_uOrientation;
  // Faces toward -x, -y and +z (and unknown ones) run their corners the
  // other way round, so that every face winds the same way seen from the
  // side it faces.
  const bool reversed = orientation == SGridFace::kFacesMinusX || orientation == SGridFace::kFacesDown ||
                        orientation == SGridFace::kFacesPlusZ || orientation > SGridFace::kFacesMinusZ;
  const u32 i = reversed ? 3 - (corner & 3) : corner & 3;
  const SFaceAxes axes = AxesOf(orientation);
  Vec3 p = face.m_vCentre;
  AxisOf(p, axes.a) += (i == 0 || i == 3) ? -face.m_fHalfA : face.m_fHalfA;
  AxisOf(p, axes.b) += i < 2 ? -face.m_fHalfB : face.m_fHalfB;
  return p;
}

bool CGridQueries::FaceTouchesSphere(const SGridFace& face, const Vec3& centre, float radius) {
  const SFaceAxes axes = AxesOf(face.m_uOrientation);
  const Vec3 d = centre - face.m_vCentre;
  const float dn = std::fabs(AxisOf(d, axes.k));
  const float da = std::fabs(AxisOf(d, axes.a));
  const float db = std::fabs(AxisOf(d, axes.b));
  // The circle the sphere cuts from the face's plane.
  const float s = radius * radius - dn * dn;
  const float reach = s >= kEpsilon ? s * FastRSqrt(s) : 0;
  if (!(reach >= kEpsilon)) return false;
  if (da - reach > face.m_fHalfA || db - reach > face.m_fHalfB) return false;
  if (da <= face.m_fHalfA || db <= face.m_fHalfB) return true;
  const float ea = da - face.m_fHalfA;
  const float eb = db - face.m_fHalfB;
  return ea * ea + eb * eb <= reach * reach;
}

// --- Steps ------------------------------------------------------------------------------------

bool CGridQueries::TraceMove(CGameCharacter* walker, const Vec3& from, const Vec3& to) {
  return TraceSteps(walker, from, to, SStepTest::kDeepDropsBlock);
}

bool CGridQueries::TraceMoveAllowDrop(CGameCharacter* walker, const Vec3& from, const Vec3& to) {
  return TraceSteps(walker, from, to, SStepTest::kDropsNeverBlock);
}

bool CGridQueries::TraceSteps(CGameCharacter* walker, const Vec3& from, const Vec3& to, u8 mode) {
  Vec3 d = to - from;
  // A walk on the level's floors goes where its horizontal direction does.
  if (mode == SStepTest::kDeepDropsBlock) d.y = 0;
  const float s = d.LengthSquared();
  if (!(s > kEpsilon)) return false;
  const Vec3 dir = d * FastRSqrt(s);
  const u32 k0 = CWorldGrid::KeyFromPoint(from.x, from.z);
  const i32 sx = dir.x < 0 ? -1 : 1;
  const i32 sz = dir.z < 0 ? -1 : 1;
  const u32 kx = CWorldGrid::StepKey(k0, sx, 0);
  const u32 kz = CWorldGrid::StepKey(k0, 0, sz);
  const u32 kxz = CWorldGrid::StepKey(k0, sx, sz);
  SStepTest test;
  test.m_uMode = mode;
  test.m_pGrid = &m_Grid;
  test.m_pWalker = walker;
  const bool alongX = std::fabs(dir.x) > kStepComponent;
  const bool alongZ = std::fabs(dir.z) > kStepComponent;
  if (!alongX && !alongZ) return true;
  // Each cell looked up once: the steps share their ends.
  const CWorldGrid::SGridCell& c0 = m_Grid.FindCell(k0);
  if (alongX) {
    const CWorldGrid::SGridCell& cx = m_Grid.FindCell(kx);
    if (IsStepBlocked(test, k0, kx, c0, cx)) return false;
    if (alongZ && IsStepBlocked(test, kx, kxz, cx, m_Grid.FindCell(kxz))) return false;
  }
  if (!alongZ) return true;
  const CWorldGrid::SGridCell& cz = m_Grid.FindCell(kz);
  if (IsStepBlocked(test, k0, kz, c0, cz)) return false;
  if (!alongX) return true;
  return !IsStepBlocked(test, kz, kxz, cz, m_Grid.FindCell(kxz));
}

bool CGridQueries::CanStepBetween(SStepTest& test, u32 fromKey, u32 toKey) {
  const CWorldGrid& grid = *test.m_pGrid;
  const CWorldGrid::SGridCell& a = grid.FindCell(fromKey);
  return IsStepBlocked(test, fromKey, toKey, a, grid.FindCell(toKey));
}

float CGridQueries::GetObstacleHeight(const Vec3& from, const Vec3& to) {
  Vec3 d = to - from;
  d.y = 0;
  const float s = d.LengthSquared();
  if (!(s > kEpsilon)) return 0;
  const Vec3 dir = d * FastRSqrt(s);
  const u32 k0 = CWorldGrid::KeyFromPoint(from.x, from.z);
  const float h0 = Units(m_Grid.FindCell(k0).m_iFloor);
  auto part = [&](float component, CWorldGrid::SStep step) {
    if (!(std::fabs(component) > kObstacleComponent)) return 0.0f;
    const CWorldGrid::SGridCell& next = m_Grid.FindCell(CWorldGrid::StepKey(k0, step.m_iX, step.m_iZ));
    const float floor = Units(next.m_iFloor);
    const float top = floor + Units(next.m_iOccupantHeight);
    const float edge = m_Grid.GetEdgeHeight(k0, step);
    return floor > h0 ? std::max(top, floor + edge) - h0 : std::max(top - h0, edge);
  };
  const float x = part(dir.x, {dir.x < 0 ? -1 : 1, 0});
  const float z = part(dir.z, {0, dir.z < 0 ? -1 : 1});
  return std::max(x, z);
}

}  // namespace vost
