// The collision world's queries on a level of 100,000 triangles against a
// brute-force search of every triangle, and the portal test against libccd.
//
// The level (built once, not timed): 90,000 ground triangles, a rolling
// height field of 225 x 200 quads of 2 x 2 units, and 10,000 wall triangles,
// 5,000 upright quads of 2 to 4 units scattered over it, filed into cells of
// 4 units as the level tools file them (sgbuild's CollisionBuilder), with 300
// collision nodes (spheres, boxes, capsules) standing on the ground.
//
// Each iteration runs 10,000 queries of one kind, the same 10,000 every time:
//  - BM_SegmentCast: shots from 1.5 units above the ground to a point up to
//    30 units away (both triangle groups); the reference tests every triangle
//    with the same one-sided crossing test and keeps the nearest.
//  - BM_DirectionalCast: the same segments, nodes included; the reference
//    tests every triangle, then every node with the same portal test and
//    the same rule for where the cast enters it.
//  - BM_VolumeQuery: exact spheres of radius 0.5 to 2.5 at the ground,
//    triangles and nodes; the reference measures the distance from the
//    centre to every triangle and tests every node with the same probe.
// Goal: at least 20 times faster than the search. The counter "hits" is the
// number of queries that found something, the same for both sides of a pair
// (within the 0.001 that separates touching from not for the volumes).
//
// The cells' hash: the builder gives the level as many chains as it fills
// cells (a power of two, 16,384 here); the *64Buckets runs make the same
// queries on the same level stored with the 64 chains the tools wrote before,
// where a lookup walked a chain of a few hundred cells. Goal: twice as fast
// as that. The *Small runs make 10,000 queries of the same kinds on a level
// of 6,250 triangles at the same density (56 x 50 quads, 650 walls, 19
// nodes); goal: a query at 100,000 triangles costs less than 1.5 times one
// there.
//
// BM_MprCollide: the full portal test (contact normal, points, depth) on
// 10,000 pairs of random shapes at random distances, as in MprTest, against
// libccd's ccdMPRPenetration on the same pairs through the same support
// functions (libccd works in double; its support callback converts).
// libccd stops refining at the same 0.001 as MprCollide. Goal: at most 1.5
// times libccd's time.

#include "../../tests/world/NodeFixtures.h"
#include "../../tools/sgbuild/CollisionBuilder.h"
#include "BenchRatio.h"
#include "world/CollisionWorld.h"
#include "world/Mpr.h"
#include "world/Triangle.h"

#include <benchmark/benchmark.h>
#include <ccd/ccd.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

using namespace vost;

namespace {

constexpr u32 kQueries = 10000;

float Height(float x, float z) {
  return 2.5f * std::sin(x * 0.07f) * std::cos(z * 0.05f) + 0.8f * std::sin(x * 0.31f + z * 0.23f);
}

/// A level's size: the height field's quads, the triangles in all (the rest
/// are walls), the collision nodes and the cells' hash chains (0: the
/// builder's choice).
struct SLevelShape {
  int quadsX;
  int quadsZ;
  u32 triangles;
  int nodes;
  u32 buckets;
};

constexpr SLevelShape kLargeLevel{225, 200, 100000, 300, 0};
constexpr SLevelShape kLargeLevel64{225, 200, 100000, 300, 64};
constexpr SLevelShape kSmallLevel{56, 50, 6250, 19, 0};

std::vector<sgbuild::STriangle> LevelTriangles(const SLevelShape& shape) {
  std::vector<sgbuild::STriangle> triangles;
  triangles.reserve(shape.triangles);
  constexpr float kStep = 2;
  const float x0 = -shape.quadsX * kStep / 2;
  const float z0 = -shape.quadsZ * kStep / 2;
  for (int i = 0; i < shape.quadsX; ++i) {
    for (int j = 0; j < shape.quadsZ; ++j) {
      const float xa = x0 + i * kStep, xb = xa + kStep;
      const float za = z0 + j * kStep, zb = za + kStep;
      const Vec3 a{xa, Height(xa, za), za}, b{xb, Height(xb, za), za};
      const Vec3 c{xa, Height(xa, zb), zb}, d{xb, Height(xb, zb), zb};
      // Wound so that the normals point up.
      triangles.push_back({{a, c, b}});
      triangles.push_back({{b, c, d}});
    }
  }
  std::mt19937 random(56);
  std::uniform_real_distribution<float> x(x0 + 4, -x0 - 4), z(z0 + 4, -z0 - 4), width(2, 4), turn(0, 6.2832f);
  while (triangles.size() < shape.triangles) {
    const Vec3 base{x(random), 0, z(random)};
    const float w = width(random) / 2;
    const float angle = turn(random);
    const Vec3 along{std::cos(angle) * w, 0, std::sin(angle) * w};
    const Vec3 p = base - along, q = base + along;
    const float bottom = std::min(Height(p.x, p.z), Height(q.x, q.z)) - 0.5f;
    const Vec3 pl{p.x, bottom, p.z}, ql{q.x, bottom, q.z}, ph{p.x, bottom + 3, p.z}, qh{q.x, bottom + 3, q.z};
    triangles.push_back({{pl, ph, ql}});
    triangles.push_back({{ql, ph, qh}});
  }
  return triangles;
}

/// The level, its nodes and the queries, made at the first use.
struct SLevel {
  explicit SLevel(const SLevelShape& shape) {
    // The grid's box and the ground the queries start from keep the margins
    // the large level was first measured with.
    const float halfX = shape.quadsX + 5.0f, halfZ = shape.quadsZ + 10.0f;
    collision = sgbuild::BuildStaticCollision(LevelTriangles(shape), Vec3{4, 4, 4}, Vec3{-halfX, -12, -halfZ},
                                              Vec3{halfX, 12, halfZ}, shape.buckets);
    world = new CCollisionWorld();
    if (!collision || !world->SetStaticCollision(collision.Get())) return;
    std::mt19937 random(7);
    const float reachX = shape.quadsX - 5.0f, reachZ = shape.quadsZ - 5.0f;
    std::uniform_real_distribution<float> x(-reachX, reachX), z(-reachZ, reachZ), size(0.4f, 1.2f);
    for (int i = 0; i < shape.nodes; ++i) {
      CPhysicsNode* node = nullptr;
      switch (i % 3) {
        case 0:
          node = new CPhysicsSphere(size(random));
          break;
        case 1:
          node = new CPhysicsBox(Vec3{size(random), size(random), size(random)});
          break;
        default:
          node = new CPhysicsCapsule(size(random) * 0.5f, size(random));
          break;
      }
      const float px = x(random), pz = z(random);
      node->SetTransform(test::RandomPlacement(random, Vec3{px, Height(px, pz) + 1, pz}));
      node->m_uCollisionMask = 1;
      world->AddNode(node, true);
      nodes.push_back(node);
    }
    std::uniform_real_distribution<float> reach(-30, 30), rise(-6, 3), radius(0.5f, 2.5f);
    for (u32 i = 0; i < kQueries; ++i) {
      const float fx = x(random), fz = z(random);
      const Vec3 from{fx, Height(fx, fz) + 1.5f, fz};
      const Vec3 to = from + Vec3{reach(random), rise(random), reach(random)};
      segments.push_back({from, to});
      const float cx = x(random), cz = z(random);
      spheres.push_back({Vec3{cx, Height(cx, cz) + 0.5f, cz}, radius(random)});
    }
    ready = true;
  }
  ~SLevel() {
    for (CPhysicsNode* node : nodes) node->Destroy();
    if (world) world->Clear();
  }

  struct SSphere {
    Vec3 centre;
    float radius;
  };
  TSmartPtr<CStaticCollision> collision;
  TSmartPtr<CCollisionWorld> world;
  std::vector<CPhysicsNode*> nodes;
  std::vector<SSegment> segments;
  std::vector<SSphere> spheres;
  bool ready = false;
};

SLevel& Level(const SLevelShape& shape) {
  // One level of each shape, made at its first use and kept for the run.
  static std::vector<std::pair<const SLevelShape*, std::unique_ptr<SLevel>>> levels;
  for (auto& [made, level] : levels) {
    if (made == &shape) return *level;
  }
  levels.emplace_back(&shape, std::make_unique<SLevel>(shape));
  return *levels.back().second;
}

SLevel* ReadyLevel(benchmark::State& state, const SLevelShape& shape = kLargeLevel) {
  SLevel& level = Level(shape);
  if (!level.ready) {
    state.SkipWithError("the level could not be built");
    return nullptr;
  }
  return &level;
}

// --- The brute-force references ----------------------------------------------------

/// The one-sided crossing test of the queries: `from` in front of the plane
/// and `to` behind it by more than 0.0001, the crossing within 0.0001 of the
/// triangle's edges.
bool Crosses(const CTriangle& t, const Vec3& from, const Vec3& to, float& fraction) {
  const float s0 = Dot(t.m_vNormal, from) + t.m_fOffset;
  const float s1 = Dot(t.m_vNormal, to) + t.m_fOffset;
  if (!(s0 > 0.0001f) || !(s1 < -0.0001f)) return false;
  const float f = s0 / (s0 - s1);
  const Vec3 q = from + (to - from) * f;
  for (int i = 0; i < 3; ++i) {
    if (Dot(q - t.m_vVertices[i], t.m_vEdgeNormals[i]) > 0.0001f) return false;
  }
  fraction = f;
  return true;
}

/// The nearest crossing of the segment with any triangle, or FLT_MAX.
float NearestCrossing(const CTriangleArray& triangles, const SSegment& s) {
  float best = FLT_MAX;
  for (u32 i = 0; i < triangles.GetCount(); ++i) {
    float f;
    if (Crosses(triangles[i], s.m_vStart, s.m_vEnd, f) && f < best) best = f;
  }
  return best;
}

float DistanceToTriangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c) {
  const Vec3 ab = b - a, ac = c - a, ap = p - a;
  const float d1 = Dot(ab, ap), d2 = Dot(ac, ap);
  if (d1 <= 0 && d2 <= 0) return Distance(p, a);
  const Vec3 bp = p - b;
  const float d3 = Dot(ab, bp), d4 = Dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return Distance(p, b);
  const float vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return Distance(p, a + ab * (d1 / (d1 - d3)));
  const Vec3 cp = p - c;
  const float d5 = Dot(ab, cp), d6 = Dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return Distance(p, c);
  const float vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return Distance(p, a + ac * (d2 / (d2 - d6)));
  const float va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) {
    return Distance(p, b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6))));
  }
  const float denom = 1 / (va + vb + vc);
  return Distance(p, a + ab * (vb * denom) + ac * (vc * denom));
}

// --- Segment casts -------------------------------------------------------------------

void SegmentCasts(benchmark::State& state, const SLevelShape& shape) {
  SLevel* level = ReadyLevel(state, shape);
  if (!level) return;
  u32 hits = 0;
  for (auto _ : state) {
    hits = 0;
    for (const SSegment& s : level->segments) hits += level->world->SegmentCast(s.m_vStart, s.m_vEnd, true, true);
  }
  state.counters["hits"] = hits;
  state.SetItemsProcessed(state.iterations() * kQueries);
}
void BM_SegmentCast(benchmark::State& state) { SegmentCasts(state, kLargeLevel); }
BENCHMARK(BM_SegmentCast)->Unit(benchmark::kMillisecond);
void BM_SegmentCast64Buckets(benchmark::State& state) { SegmentCasts(state, kLargeLevel64); }
BENCHMARK(BM_SegmentCast64Buckets)->Unit(benchmark::kMillisecond);
void BM_SegmentCastSmall(benchmark::State& state) { SegmentCasts(state, kSmallLevel); }
BENCHMARK(BM_SegmentCastSmall)->Unit(benchmark::kMillisecond);

void BM_SegmentCastBruteForce(benchmark::State& state) {
  SLevel* level = ReadyLevel(state);
  if (!level) return;
  const CTriangleArray& triangles = *level->collision->GetTriangles();
  u32 hits = 0;
  for (auto _ : state) {
    hits = 0;
    for (const SSegment& s : level->segments) hits += NearestCrossing(triangles, s) != FLT_MAX;
  }
  state.counters["hits"] = hits;
  state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(BM_SegmentCastBruteForce)->Unit(benchmark::kMillisecond);

VOST_BENCH_RATIO(BM_SegmentCast, BM_SegmentCastBruteForce, 20);

// --- Directional casts ---------------------------------------------------------------

void DirectionalCasts(benchmark::State& state, const SLevelShape& shape) {
  SLevel* level = ReadyLevel(state, shape);
  if (!level) return;
  u32 hits = 0;
  for (auto _ : state) {
    hits = 0;
    for (const SSegment& s : level->segments) {
      SDirectionalCast cast;
      cast.m_vFrom = s.m_vStart;
      cast.m_vTo = s.m_vEnd;
      cast.m_bGroupA = cast.m_bGroupB = cast.m_bTestNodes = 1;
      cast.m_uNodeMask = ~0u;
      hits += level->world->DirectionalCast(cast);
    }
  }
  state.counters["hits"] = hits;
  state.SetItemsProcessed(state.iterations() * kQueries);
}
void BM_DirectionalCast(benchmark::State& state) { DirectionalCasts(state, kLargeLevel); }
BENCHMARK(BM_DirectionalCast)->Unit(benchmark::kMillisecond);
void BM_DirectionalCast64Buckets(benchmark::State& state) { DirectionalCasts(state, kLargeLevel64); }
BENCHMARK(BM_DirectionalCast64Buckets)->Unit(benchmark::kMillisecond);
void BM_DirectionalCastSmall(benchmark::State& state) { DirectionalCasts(state, kSmallLevel); }
BENCHMARK(BM_DirectionalCastSmall)->Unit(benchmark::kMillisecond);

/// Whether the cast meets `node` by the collision world's rule: the start
/// inside it, or the portal test of the node against the segment with the
/// point where the node is entered (the contact's point on the node, or for
/// an undecided refinement the node's nearest point along the cast) lying
/// on the segment.
bool CastMeetsNode(SMprResult& scratch, CPhysicsNode& node, const SSegment& s, const Vec3& direction, float length) {
  if (node.PointInside(s.m_vStart)) return true;
  const SupportFunction support = test::SupportOf(node.m_uShapeKind);
  const i32 result = MprCollide(scratch, &node, &s, direction, support, &SupportSegment);
  if (result == 0) return false;
  Vec3 entry = scratch.m_vPointA;
  if (result == -1) {
    if (MprOverlap(scratch, &node, &s, direction, support, &SupportSegment) == 0) return false;
    support(&node, -direction, entry);
  }
  const float distance = Dot(entry - s.m_vStart, direction);
  return distance >= 0 && distance <= length;
}

void BM_DirectionalCastBruteForce(benchmark::State& state) {
  SLevel* level = ReadyLevel(state);
  if (!level) return;
  const CTriangleArray& triangles = *level->collision->GetTriangles();
  SMprResult scratch;
  u32 hits = 0;
  for (auto _ : state) {
    hits = 0;
    for (const SSegment& s : level->segments) {
      bool hit = NearestCrossing(triangles, s) != FLT_MAX;
      const float length = (s.m_vEnd - s.m_vStart).Length();
      const Vec3 direction = (s.m_vEnd - s.m_vStart) * (1 / length);
      for (CPhysicsNode* node : level->nodes) hit = CastMeetsNode(scratch, *node, s, direction, length) || hit;
      hits += hit;
    }
  }
  state.counters["hits"] = hits;
  state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(BM_DirectionalCastBruteForce)->Unit(benchmark::kMillisecond);

VOST_BENCH_RATIO(BM_DirectionalCast, BM_DirectionalCastBruteForce, 20);

// --- Volume queries ------------------------------------------------------------------

void VolumeQueries(benchmark::State& state, const SLevelShape& shape) {
  SLevel* level = ReadyLevel(state, shape);
  if (!level) return;
  u32 hits = 0;
  for (auto _ : state) {
    hits = 0;
    for (const SLevel::SSphere& s : level->spheres) {
      hits +=
          level->world->VolumeQuery(s.centre, true, true, true, CCollisionWorld::kQueryExact, false, false, s.radius);
    }
  }
  state.counters["hits"] = hits;
  state.SetItemsProcessed(state.iterations() * kQueries);
}
void BM_VolumeQuery(benchmark::State& state) { VolumeQueries(state, kLargeLevel); }
BENCHMARK(BM_VolumeQuery)->Unit(benchmark::kMillisecond);
void BM_VolumeQuery64Buckets(benchmark::State& state) { VolumeQueries(state, kLargeLevel64); }
BENCHMARK(BM_VolumeQuery64Buckets)->Unit(benchmark::kMillisecond);
void BM_VolumeQuerySmall(benchmark::State& state) { VolumeQueries(state, kSmallLevel); }
BENCHMARK(BM_VolumeQuerySmall)->Unit(benchmark::kMillisecond);

void BM_VolumeQueryBruteForce(benchmark::State& state) {
  SLevel* level = ReadyLevel(state);
  if (!level) return;
  const CTriangleArray& triangles = *level->collision->GetTriangles();
  SMprResult scratch;
  auto probe = test::MakeNode<CPhysicsSphere>(1.0f);
  u32 hits = 0;
  for (auto _ : state) {
    hits = 0;
    for (const SLevel::SSphere& s : level->spheres) {
      bool hit = false;
      for (u32 i = 0; i < triangles.GetCount(); ++i) {
        const CTriangle& t = triangles[i];
        hit = DistanceToTriangle(s.centre, t.m_vVertices[0], t.m_vVertices[1], t.m_vVertices[2]) <= s.radius || hit;
      }
      probe->m_fRadius = s.radius;
      probe->SetTransform(test::Placement(s.centre));
      for (const CPhysicsNode* node : level->nodes) {
        const Vec3 axis = node->GetPosition() - s.centre;
        const Vec3 unit = axis.LengthSquared() > 1e-8f ? Normalise(axis) : Vec3{0, 1, 0};
        hit = MprOverlap(scratch, node, probe.get(), unit, test::SupportOf(node->m_uShapeKind), &SupportSphere) != 0 ||
              hit;
      }
      hits += hit;
    }
  }
  state.counters["hits"] = hits;
  state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(BM_VolumeQueryBruteForce)->Unit(benchmark::kMillisecond);

VOST_BENCH_RATIO(BM_VolumeQuery, BM_VolumeQueryBruteForce, 20);

// The cells' hash: against the 64-chain file, and the growth from 6,250 to
// 100,000 triangles (the small level's time over the large one's: a query
// costing less than 1.5 times as much is a ratio above 1 / 1.5).
VOST_BENCH_RATIO(BM_SegmentCast, BM_SegmentCast64Buckets, 2);
VOST_BENCH_RATIO(BM_DirectionalCast, BM_DirectionalCast64Buckets, 2);
VOST_BENCH_RATIO(BM_VolumeQuery, BM_VolumeQuery64Buckets, 2);
VOST_BENCH_RATIO(BM_SegmentCast, BM_SegmentCastSmall, 1 / 1.5);
VOST_BENCH_RATIO(BM_DirectionalCast, BM_DirectionalCastSmall, 1 / 1.5);
VOST_BENCH_RATIO(BM_VolumeQuery, BM_VolumeQuerySmall, 1 / 1.5);

// --- The portal test against libccd --------------------------------------------------

struct SPair {
  test::NodePtr<CPhysicsNode> a;
  test::NodePtr<CPhysicsNode> b;
  Vec3 axis;
};

test::NodePtr<CPhysicsNode> RandomShape(std::mt19937& random) {
  std::uniform_real_distribution<float> size(1.0f, 2.0f);
  switch (random() % 5) {
    case 0:
      return test::MakeNode<CPhysicsSphere>(size(random));
    case 1:
      return test::MakeNode<CPhysicsBox>(Vec3{size(random), size(random), size(random)});
    case 2:
      return test::MakeNode<CPhysicsRoundedBox>(Vec3{size(random) + 0.5f, size(random) + 0.5f, size(random) + 0.5f},
                                                0.5f);
    case 3:
      return test::MakeNode<CPhysicsCylinder>(size(random), size(random));
    default:
      return test::MakeNode<CPhysicsCapsule>(size(random), size(random));
  }
}

const std::vector<SPair>& Pairs() {
  static const std::vector<SPair> pairs = [] {
    std::vector<SPair> made;
    std::mt19937 random(2024);
    std::uniform_real_distribution<float> distance(0.2f, 7.0f);
    for (u32 i = 0; i < kQueries; ++i) {
      SPair pair{RandomShape(random), RandomShape(random), {}};
      pair.a->SetTransform(test::RandomPlacement(random, test::RandomDirection(random) * distance(random)));
      pair.b->SetTransform(test::RandomPlacement(random, Vec3{}));
      pair.axis = Normalise(pair.a->GetPosition() - pair.b->GetPosition());
      made.push_back(std::move(pair));
    }
    return made;
  }();
  return pairs;
}

void BM_MprCollide(benchmark::State& state) {
  const std::vector<SPair>& pairs = Pairs();
  SMprResult result;
  u32 hits = 0;
  for (auto _ : state) {
    hits = 0;
    for (const SPair& p : pairs) {
      hits += MprCollide(result, p.a.get(), p.b.get(), p.axis, test::SupportOf(p.a->m_uShapeKind),
                         test::SupportOf(p.b->m_uShapeKind)) != 0;
      benchmark::DoNotOptimize(result);
    }
  }
  state.counters["hits"] = hits;
  state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(BM_MprCollide)->Unit(benchmark::kMicrosecond);

void CcdSupport(const void* object, const ccd_vec3_t* dir, ccd_vec3_t* out) {
  const auto* node = static_cast<const CPhysicsNode*>(object);
  const Vec3 d = Normalise(Vec3{float(dir->v[0]), float(dir->v[1]), float(dir->v[2])});
  Vec3 p;
  test::SupportOf(node->m_uShapeKind)(node, d, p);
  ccdVec3Set(out, p.x, p.y, p.z);
}

void CcdCentre(const void* object, ccd_vec3_t* centre) {
  const Vec3& p = static_cast<const CPhysicsNode*>(object)->GetPosition();
  ccdVec3Set(centre, p.x, p.y, p.z);
}

void BM_CcdMprPenetration(benchmark::State& state) {
  const std::vector<SPair>& pairs = Pairs();
  ccd_t ccd;
  CCD_INIT(&ccd);
  ccd.support1 = &CcdSupport;
  ccd.support2 = &CcdSupport;
  ccd.center1 = &CcdCentre;
  ccd.center2 = &CcdCentre;
  ccd.mpr_tolerance = 0.001;
  u32 hits = 0;
  for (auto _ : state) {
    hits = 0;
    for (const SPair& p : pairs) {
      ccd_real_t depth;
      ccd_vec3_t direction, position;
      hits += ccdMPRPenetration(p.a.get(), p.b.get(), &ccd, &depth, &direction, &position) == 0;
      benchmark::DoNotOptimize(depth);
    }
  }
  state.counters["hits"] = hits;
  state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(BM_CcdMprPenetration)->Unit(benchmark::kMicrosecond);

VOST_BENCH_RATIO(BM_MprCollide, BM_CcdMprPenetration, 1 / 1.5);

}  // namespace
