// The grid queries (CGridQueries): the cell walk (also against an independent
// walker, data/cell_walk.py), the face operations against independent
// geometry, ray casts and lines of sight over data/queries.tiles, the step
// tests and the obstacle ahead.

#include "../../foundation/ExternalTool.h"
#include "QueryFixtures.h"
#include "foundation/FastMath.h"

#include <cmath>
#include <random>
#include <sstream>
#include <utility>
#include <vector>

namespace vost::test {
namespace {

using Cells = std::vector<std::pair<i32, i32>>;

Cells Walk(const Vec3& from, const Vec3& to, std::vector<std::pair<i32, i32>>* signs = nullptr) {
  Cells cells;
  WalkGridCells(from, to, to - from, [&](u32 key, i32 sx, i32 sz) {
    cells.emplace_back(CWorldGrid::CellX(key), CWorldGrid::CellZ(key));
    if (signs) signs->emplace_back(sx, sz);
    return false;
  });
  return cells;
}

TEST(CellWalkTest, TheWalkVisitsTheCellsOfItsRules) {
  std::vector<std::pair<i32, i32>> signs;
  EXPECT_EQ(Walk({0.5f, 0, 0.5f}, {3.5f, 0, -1.5f}, &signs),
            (Cells{{0, 0}, {1, 0}, {1, -1}, {2, -1}, {2, -2}, {3, -2}}));
  EXPECT_EQ(signs, (std::vector<std::pair<i32, i32>>(6, {1, -1})));
  EXPECT_EQ(Walk({0.2f, 5, 0.3f}, {0.7f, -5, 0.9f}), (Cells{{0, 0}}));
  // Ties move in z first.
  EXPECT_EQ(Walk({0.5f, 0, 0.5f}, {1.5f, 0, 1.5f}), (Cells{{0, 0}, {0, 1}, {1, 1}}));
  const Cells alongX = Walk({-2.5f, 0, 7.25f}, {4.75f, 0, 7.25f});
  ASSERT_EQ(alongX.size(), 8u);
  for (u32 i = 0; i < 8; ++i) EXPECT_EQ(alongX[i], (std::pair<i32, i32>(i32(i) - 3, 7)));
  // A visit that answers true ends the walk there.
  u32 visits = 0;
  EXPECT_TRUE(WalkGridCells(Vec3{0.5f, 0, 0.5f}, Vec3{9.5f, 0, 0.5f}, Vec3{1, 0, 0},
                            [&](u32, i32, i32) { return ++visits == 3; }));
  EXPECT_EQ(visits, 3u);
}

TEST(CellWalkTest, RandomSegmentsWalkTheCellsOfTheIndependentWalker) {
  std::mt19937 random(72);
  std::uniform_real_distribution<float> start(-40.0f, 40.0f);
  std::uniform_real_distribution<float> offset(-15.0f, 15.0f);
  std::vector<std::pair<Vec3, Vec3>> segments;
  std::ostringstream text;
  text.precision(9);
  for (int i = 0; i < 10000; ++i) {
    const Vec3 from{start(random), 0, start(random)};
    const Vec3 to{from.x + offset(random), 0, from.z + offset(random)};
    segments.emplace_back(from, to);
    text << from.x << ' ' << from.z << ' ' << to.x << ' ' << to.z << '\n';
  }
  ScratchDir dir;
  const std::string path = (dir.GetPath() / "segments.txt").string();
  std::ofstream(path) << text.str();
  std::istringstream lines(
      RunTool(std::string("'") + VOST_REFERENCE_PYTHON + "' '" + kTileDataDir + "/cell_walk.py' '" + path + "'"));
  u32 compared = 0;
  for (const auto& [from, to] : segments) {
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    std::istringstream words(line);
    std::string gap;
    words >> gap;
    Cells expected;
    for (std::string cell; words >> cell;) {
      const size_t comma = cell.find(',');
      expected.emplace_back(std::stoi(cell.substr(0, comma)), std::stoi(cell.substr(comma + 1)));
    }
    // Near a tie the rounding of single precision may take the other cell.
    if (gap != "inf" && std::stod(gap) < 1e-4) continue;
    ++compared;
    ASSERT_EQ(Walk(from, to), expected) << from.x << ' ' << from.z << " -> " << to.x << ' ' << to.z;
  }
  EXPECT_GT(compared, 9800u);
}

// --- Faces ----------------------------------------------------------------------------------

SGridFace Face(Vec3 centre, float a, float b, u32 orientation, u32 flags = 0x51, u32 surface = 0) {
  return SGridFace{centre, a, b, orientation, 0, flags, surface};
}

/// The face's normal axis k and its a and b axes (x 0, y 1, z 2).
void FaceAxes(u32 orientation, int& k, int& a, int& b) {
  if (orientation == 2 || orientation == 3) {
    k = 1, a = 0, b = 2;
  } else if (orientation == 4 || orientation == 5) {
    k = 2, a = 0, b = 1;
  } else {
    k = 0, a = 2, b = 1;
  }
}

double Component(const Vec3& v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

TEST(GridFaceTest, RayHitsFaceAgreesWithARayRectangleTest) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::uniform_real_distribution<float> half(0.1f, 2.0f);
  std::uniform_real_distribution<float> reach(0.5f, 5.0f);
  u32 hits = 0;
  u32 misses = 0;
  for (int i = 0; i < 10000; ++i) {
    const u32 orientation = u32(i % 6);
    const SGridFace face =
        Face({unit(random) * 5, unit(random) * 5, unit(random) * 5}, half(random), half(random), orientation);
    const Vec3 origin = face.m_vCentre + Vec3{unit(random) * 3, unit(random) * 3, unit(random) * 3};
    // Half the rays aim near the face, at a parameter of about 0.5 to 5.
    Vec3 dir{unit(random) * 2, unit(random) * 2, unit(random) * 2};
    if (i % 2) {
      const Vec3 target = face.m_vCentre + Vec3{unit(random) * 2.5f, unit(random) * 2.5f, unit(random) * 2.5f};
      dir = (target - origin) * (1 / reach(random));
    }
    const float maxT = reach(random);
    int k, a, b;
    FaceAxes(orientation, k, a, b);
    // The plane k = c.k seen from the side the normal points to.
    const double sign = orientation == 1 || orientation == 3 || orientation == 5 ? -1 : 1;
    const double facing = Component(dir, k) * sign;
    const double height = (Component(origin, k) - Component(face.m_vCentre, k)) * sign;
    if (std::fabs(facing) < 1e-3 || std::fabs(height) < 1e-3) continue;
    const double t = height / -facing;
    const double pa = Component(origin, a) + Component(dir, a) * t - Component(face.m_vCentre, a);
    const double pb = Component(origin, b) + Component(dir, b) * t - Component(face.m_vCentre, b);
    if (std::fabs(t - maxT) < 1e-3 || std::fabs(std::fabs(pa) - face.m_fHalfA) < 1e-3 ||
        std::fabs(std::fabs(pb) - face.m_fHalfB) < 1e-3) {
      continue;
    }
    const bool expected =
        facing < 0 && height > 0 && t <= maxT && std::fabs(pa) <= face.m_fHalfA && std::fabs(pb) <= face.m_fHalfB;
    float out[4] = {};
    ASSERT_EQ(CGridQueries::RayHitsFace(face, origin, dir, out, maxT), expected) << i;
    if (!expected) {
      ++misses;
      continue;
    }
    ++hits;
    EXPECT_NEAR(out[2] / out[3], t, 1e-3);
    EXPECT_NEAR(out[0] / out[3], pa, 1e-3);
    EXPECT_NEAR(out[1] / out[3], pb, 1e-3);
  }
  EXPECT_GT(hits, 300u);
  EXPECT_GT(misses, 3000u);
}

TEST(GridFaceTest, CornersRunRoundTheFace) {
  const SGridFace up = Face({0, 0, 0}, 1, 2, SGridFace::kFacesUp);
  const Vec3 expected[4] = {{-1, 0, -2}, {1, 0, -2}, {1, 0, 2}, {-1, 0, 2}};
  SGridFace down = up;
  down.m_uOrientation = SGridFace::kFacesDown;
  for (u32 i = 0; i < 4; ++i) {
    EXPECT_EQ(CGridQueries::GetFaceCorner(up, i), expected[i]) << i;
    EXPECT_EQ(CGridQueries::GetFaceCorner(down, i), expected[3 - i]) << i;
  }
  // An x face: a along z, b along y; a z face: a along x, b along y.
  EXPECT_EQ(CGridQueries::GetFaceCorner(Face({5, 1, 2}, 1, 2, SGridFace::kFacesPlusX), 1), (Vec3{5, -1, 3}));
  EXPECT_EQ(CGridQueries::GetFaceCorner(Face({5, 1, 2}, 1, 2, SGridFace::kFacesMinusZ), 1), (Vec3{6, -1, 2}));
  EXPECT_EQ(CGridQueries::GetFaceCorner(Face({5, 1, 2}, 1, 2, SGridFace::kFacesPlusZ), 1), (Vec3{6, 3, 2}));
}

TEST(GridFaceTest, ASphereTouchesAFaceAsArvosTestSays) {
  const SGridFace face = Face({10, 0, 20}, 1, 0.5f, SGridFace::kFacesUp);
  // 0.1 beyond the corner (11, 20.5) on both axes: sqrt(0.02) away.
  EXPECT_TRUE(CGridQueries::FaceTouchesSphere(face, {11.1f, 0, 20.6f}, 0.2f));
  EXPECT_FALSE(CGridQueries::FaceTouchesSphere(face, {11.1f, 0, 20.6f}, 0.14f));
  EXPECT_FALSE(CGridQueries::FaceTouchesSphere(face, {10, 0.6f, 20}, 0.5f));
  EXPECT_TRUE(CGridQueries::FaceTouchesSphere(face, {10, 0.4f, 20}, 0.5f));

  std::mt19937 random(11);
  std::uniform_real_distribution<float> around(-3.0f, 3.0f);
  std::uniform_real_distribution<float> size(0.05f, 2.0f);
  u32 touching = 0;
  u32 compared = 0;
  for (int i = 0; i < 10000; ++i) {
    const SGridFace f = Face({0, 0, 0}, size(random), size(random), u32(i % 6));
    const Vec3 centre{around(random), around(random), around(random)};
    const float radius = size(random) * 1.5f;
    int k, a, b;
    FaceAxes(f.m_uOrientation, k, a, b);
    const double dn = Component(centre, k);
    const double ea = std::max(0.0, std::fabs(Component(centre, a)) - f.m_fHalfA);
    const double eb = std::max(0.0, std::fabs(Component(centre, b)) - f.m_fHalfB);
    const double cut = double(radius) * radius - dn * dn;
    if (cut < 1e-4) continue;
    // Arvo: the squared distance from the centre to the rectangle against r².
    const double reach = std::sqrt(cut);
    if (std::fabs(std::sqrt(ea * ea + eb * eb) - reach) <= 0.002 * reach) continue;
    const bool expected = ea * ea + eb * eb <= cut;
    ASSERT_EQ(CGridQueries::FaceTouchesSphere(f, centre, radius), expected) << i;
    touching += expected;
    ++compared;
  }
  EXPECT_GT(touching, 500u);
  EXPECT_GT(compared - touching, 500u);
}

// --- Ray casts and lines of sight ------------------------------------------------------------

class GridQueryTest : public ::testing::Test, public SQueryWorld {
 protected:
  bool Cast(const Vec3& from, const Vec3& towards, u32 mask, float length) {
    m_Hit = SGridHit();
    return queries.RayCastGrid(from, Unit(towards), m_Hit, mask, length);
  }
  SGridHit m_Hit;
};

TEST_F(GridQueryTest, VerticalOnlyCastsPassFloorsAndOccupantTops) {
  // Into the pit, over its block (top at -1.5) toward its far wall at x 15.
  const Vec3 from{11.5f, 0.5f, 3.5f};
  const Vec3 down{1, -0.9f, 0};
  ASSERT_TRUE(Cast(from, down, 0, 10));
  EXPECT_EQ(m_Hit.m_Face.m_uFlags, SGridFace::kKindOccupant);
  EXPECT_EQ(m_Hit.m_Face.m_uOrientation, SGridFace::kFacesUp);
  EXPECT_FLOAT_EQ(m_Hit.m_Face.m_vCentre.y, -1.5f);
  EXPECT_EQ(m_Hit.m_Face.m_uSurface, 88u);
  EXPECT_EQ(m_Hit.m_uCell, Key(13, 3));
  ASSERT_TRUE(Cast(from, down, kGridVerticalOnly, 10));
  EXPECT_EQ(m_Hit.m_Face.m_uOrientation, SGridFace::kFacesMinusX);
  EXPECT_EQ(m_Hit.m_Face.m_uFlags, 0x51u);
  EXPECT_NEAR(m_Hit.m_fT, 3.5 * std::sqrt(1.81), 1e-4);
  EXPECT_NEAR(m_Hit.m_fV, 0.5f - 0.9f * 3.5f + 1.5f, 1e-4);  // from the wall's centre at y -1.5
  // Down onto the room's floor: hit without the mask, nothing with it.
  ASSERT_TRUE(Cast({3.5f, 1, 3.5f}, {1, -1, 0}, 0, 3));
  EXPECT_EQ(m_Hit.m_uCell, Key(4, 3));
  EXPECT_EQ(m_Hit.m_Face.m_uSurface, 1u);
  EXPECT_FALSE(Cast({3.5f, 1, 3.5f}, {1, -1, 0}, kGridVerticalOnly, 3));
}

TEST_F(GridQueryTest, LedgeFacesStopOnlyCastsThatAskForThem) {
  const Vec3 from{11.5f, 0.5f, 3.5f};
  ASSERT_TRUE(Cast(from, {1, 0, 0}, kGridMaskLedgeProbe, 3));
  EXPECT_EQ(m_Hit.m_Face.m_uFlags, 0xD1u);
  EXPECT_FLOAT_EQ(m_Hit.m_fT, 0.5f);
  EXPECT_FALSE(Cast(from, {1, 0, 0}, kGridMaskWallProbe, 3));
  EXPECT_FALSE(Cast(from, {1, 0, 0}, kGridMaskCollision, 3));
}

TEST_F(GridQueryTest, SimpleFacesAreTheFloorsAndWallsOnly) {
  // The block at (5, 3): its side, or a plain wall of its cell's floor.
  ASSERT_TRUE(Cast({2.5f, 0.5f, 3.5f}, {1, 0, 0}, 0, 6));
  EXPECT_EQ(m_Hit.m_Face.m_uFlags, 0x52u);
  EXPECT_EQ(m_Hit.m_Face.m_uSurface, 2u);
  EXPECT_EQ(m_Hit.m_Face.m_uCellKey, Key(5, 3));
  EXPECT_EQ(m_Hit.m_uCell, Key(4, 3));
  EXPECT_FLOAT_EQ(m_Hit.m_fT, 2.5f);
  ASSERT_TRUE(Cast({2.5f, 0.5f, 3.5f}, {1, 0, 0}, kGridSimpleFaces, 6));
  EXPECT_EQ(m_Hit.m_Face.m_uFlags, 0x51u);
  EXPECT_EQ(m_Hit.m_Face.m_uSurface, 1u);
  EXPECT_FLOAT_EQ(m_Hit.m_fT, 2.5f);
  // The edge wall on row 4 stands in the full list only.
  ASSERT_TRUE(Cast({2.5f, 0.5f, 4.5f}, {1, 0, 0}, 0, 6));
  EXPECT_EQ(m_Hit.m_Face.m_uFlags, 0x58u);
  EXPECT_FLOAT_EQ(m_Hit.m_fT, 4.4f);
  ASSERT_TRUE(Cast({2.5f, 0.5f, 4.5f}, {1, 0, 0}, 0x11, 6));
  EXPECT_EQ(m_Hit.m_uCell, Key(7, 4));
  EXPECT_FLOAT_EQ(m_Hit.m_fT, 5.5f);
}

TEST_F(GridQueryTest, TheFirstFaceOfACellsListWinsOverANearerOne) {
  // In (6, 4) the floor comes first in the list; the edge wall at x 6.9 is
  // met first along the ray.
  const Vec3 from{6.01f, 0.09f, 4.5f};
  const Vec3 dir = Unit({1, -0.1f, 0});
  const SGridFaceList& faces = world.m_Grid.GetFaces(Key(6, 4), 1, 0);
  float nearest = 1e9f;
  for (u32 i = 0; i < faces.GetCount(); ++i) {
    float out[4];
    if (faces.GetFace(i).m_uFlags == 0x58u && CGridQueries::RayHitsFace(faces.GetFace(i), from, dir, out, 2)) {
      nearest = out[2] / out[3];
    }
  }
  EXPECT_NEAR(nearest, 0.89 * std::sqrt(1.01), 1e-3);
  ASSERT_TRUE(queries.RayCastGrid(from, dir, m_Hit, 0, 2));
  EXPECT_EQ(m_Hit.m_Face.m_uOrientation, SGridFace::kFacesUp);
  EXPECT_NEAR(m_Hit.m_fT, 0.9 * std::sqrt(1.01), 1e-3);
  EXPECT_GT(m_Hit.m_fT, nearest);
}

TEST_F(GridQueryTest, ARayInAFacesPlaneRecordsNoParameter) {
  ASSERT_TRUE(Cast({2.5f, 0, 3.5f}, {1, 0, 0}, 0, 2));
  EXPECT_EQ(m_Hit.m_fT, 0.0f);
  EXPECT_EQ(m_Hit.m_fU, 0.0f);
  EXPECT_EQ(m_Hit.m_fV, 0.0f);
  EXPECT_EQ(m_Hit.m_Face.m_uOrientation, SGridFace::kFacesUp);
  EXPECT_EQ(m_Hit.m_uCell, Key(2, 3));
  EXPECT_EQ(m_Hit.m_Face.m_uCellKey, Key(2, 3));
}

TEST(GridQueriesTest, ReadTheGridTheyAreMadeWithAsItChanges) {
  STileDatabase tiles;
  CWorldGrid grid;
  CGridQueries queries(grid);
  // Across the room's wall (queries.map) once the tiles are read.
  const Vec3 from{2.5f, 0.5f, 6.5f};
  const Vec3 to{9.5f, 0.5f, 6.5f};
  const Vec3 intoWall{1.5f, 0, 6.5f};
  SGridHit hit;
  // Nothing stands on a grid without tiles.
  EXPECT_FALSE(queries.LineOfSight(from, to, kGridMaskSight));
  EXPECT_FALSE(queries.RayCastGrid(from, {1, 0, 0}, hit, kGridMaskCollision, 7));
  EXPECT_TRUE(queries.TraceMove(nullptr, {2.5f, 0, 6.5f}, intoWall));
  grid.ReadTiles(tiles.MakeTiles(TileFixture("queries.tiles")), Key(0, 0), 20, {1, 0}, {0, 1});
  EXPECT_TRUE(queries.LineOfSight(from, to, kGridMaskSight));
  EXPECT_TRUE(queries.RayCastGrid(from, {1, 0, 0}, hit, kGridMaskCollision, 7));
  EXPECT_FALSE(queries.TraceMove(nullptr, {2.5f, 0, 6.5f}, intoWall));
}

TEST_F(GridQueryTest, ALineOfSightIsBlockedByWallsAndAtItsEnd) {
  EXPECT_TRUE(queries.LineOfSight({2.5f, 0.5f, 6.5f}, {9.5f, 0.5f, 6.5f}, kGridMaskSight));
  EXPECT_FALSE(queries.LineOfSight({2.5f, 0.5f, 6.5f}, {7.5f, 0.5f, 6.5f}, kGridMaskSight));
  EXPECT_TRUE(queries.LineOfSight({2.5f, 0.5f, 3.5f}, {5.0f, 0.5f, 3.5f}, kGridMaskSight));
  EXPECT_FALSE(queries.LineOfSight({2.5f, 0.5f, 3.5f}, {4.99f, 0.5f, 3.5f}, kGridMaskSight));
  // Over the occupant wall, not through it.
  EXPECT_FALSE(queries.LineOfSight({2.5f, 1.5f, 6.5f}, {9.5f, 1.5f, 6.5f}, kGridMaskSight));
}

// --- Steps ---------------------------------------------------------------------------------------

TEST_F(GridQueryTest, StepsUpDownAndOverEdges) {
  struct SCase {
    i32 row;
    bool move;
    bool drop;
  };
  // Up 76/256, up 77/256, down 1.0, down 1.5, an edge of 1/256.
  const SCase cases[] = {{11, true, true}, {13, false, false}, {15, true, true}, {17, false, true}, {19, false, false}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.row);
    const Vec3 from{1.5f, 0, c.row + 0.5f};
    const Vec3 to{2.5f, 0, c.row + 0.5f};
    EXPECT_EQ(queries.TraceMove(nullptr, from, to), c.move);
    EXPECT_EQ(queries.TraceMoveAllowDrop(nullptr, from, to), c.drop);
  }
  // What stands on the next cell is climbed like a step: the room's wall.
  EXPECT_FALSE(queries.TraceMove(nullptr, {2.5f, 0, 6.5f}, {1.5f, 0, 6.5f}));
  EXPECT_FALSE(queries.TraceMove(nullptr, {2.5f, 0, 2.5f}, {2.5f, 0, 2.5f + 0.007f}));
  EXPECT_FALSE(queries.TraceMoveAllowDrop(nullptr, {2.5f, 0, 2.5f}, {2.5f, 0.009f, 2.5f}));
  // TraceMove looks only along the floor; the drop keeps the height.
  EXPECT_FALSE(queries.TraceMove(nullptr, {2.5f, 0, 2.5f}, {2.5f, 5, 2.5f}));
  EXPECT_TRUE(queries.TraceMoveAllowDrop(nullptr, {2.5f, 0, 2.5f}, {2.5f, 5, 2.5f}));

  SStepTest test;
  test.m_pGrid = &world.m_Grid;
  EXPECT_FALSE(CGridQueries::CanStepBetween(test, Key(1, 11), Key(2, 11)));
  EXPECT_EQ(test.m_uResult, 1);
  EXPECT_TRUE(CGridQueries::CanStepBetween(test, Key(1, 13), Key(2, 13)));
  EXPECT_EQ(test.m_uResult, 0);
}

TEST(StepTest, AMoveTestsTheStepsItsDirectionReaches) {
  // The four steps of a move from (0, 0) toward +x and +z, each blocked on
  // its own by an edge wall; the edge's cell and direction per step.
  struct SStep {
    const char* name;
    i32 x, z;
    CWorldGrid::SStep direction;
  };
  const SStep steps[] = {
      {"K0 -> Kx", 0, 0, {1, 0}}, {"Kx -> Kxz", 1, 0, {0, 1}}, {"K0 -> Kz", 0, 0, {0, 1}}, {"Kz -> Kxz", 0, 1, {1, 0}}};
  const float angle = 20.0f * 3.14159265f / 180.0f;
  const Vec3 from{0.5f, 0, 0.5f};
  const Vec3 diagonal{1.5f, 0, 1.5f};
  const Vec3 shallow{0.5f + std::cos(angle), 0, 0.5f + std::sin(angle)};
  for (const SStep& step : steps) {
    SCOPED_TRACE(step.name);
    CGameWorld world;
    for (i32 z = 0; z < 2; ++z) {
      for (i32 x = 0; x < 2; ++x) world.m_Grid.GetCell(CWorldGrid::MakeKey(x, z));
    }
    EXPECT_TRUE(world.m_GridQueries.TraceMove(nullptr, from, diagonal));
    world.m_Grid.SetEdge(CWorldGrid::MakeKey(step.x, step.z), step.direction, true, false, 0, 0.5f);
    EXPECT_FALSE(world.m_GridQueries.TraceMove(nullptr, from, diagonal));
    EXPECT_EQ(world.m_GridQueries.TraceMove(nullptr, from, shallow), &step != &steps[0]);
  }
}

TEST_F(GridQueryTest, TheObstacleAheadIsTheHigherOfTopAndEdge) {
  EXPECT_FLOAT_EQ(world.m_GridQueries.GetObstacleHeight({10.5f, 0, 11.5f}, {11.5f, 0, 11.5f}), 1.5f);
  EXPECT_FLOAT_EQ(world.m_GridQueries.GetObstacleHeight({10.5f, 0, 13.5f}, {11.5f, 0, 13.5f}), 0.5f);
  // A direction at 45 degrees has no component above 0.75.
  EXPECT_EQ(world.m_GridQueries.GetObstacleHeight({10.5f, 0, 11.5f}, {11.5f, 0, 12.5f}), 0.0f);
  EXPECT_EQ(world.m_GridQueries.GetObstacleHeight({10.5f, 0, 11.5f}, {10.5f, 3, 11.5f}), 0.0f);
  // Toward the room's wall from inside: its top, 1 above the floor.
  EXPECT_FLOAT_EQ(world.m_GridQueries.GetObstacleHeight({2.5f, 0, 6.5f}, {1.5f, 0, 6.4f}), 1.0f);
}

// The step test as it was before it read an edge wall from the step's two
// cells: the wall's owner looked up through GetEdgeHeight. No doors stand on
// the grids below, so its door branch is left out.
bool StepBlockedByOwnerLookup(SStepTest& test, u32 fromKey, u32 toKey) {
  const CWorldGrid& grid = *test.m_pGrid;
  const CWorldGrid::SGridCell& a = grid.FindCell(fromKey);
  const float hA = a.m_iFloor / 256.0f;
  const float topA = hA + a.m_iOccupantHeight / 256.0f;
  const CWorldGrid::SGridCell& b = grid.FindCell(toKey);
  const float hB = b.m_iFloor / 256.0f;
  const float tB = b.m_iOccupantHeight / 256.0f;
  bool blocked = hB > topA + 0.3f;
  if (!blocked && tB > 0) blocked = hB + tB > topA + 0.3f;
  const CWorldGrid::SStep step{static_cast<i16>(static_cast<u16>((toKey & 0xFFFFu) - (fromKey & 0xFFFFu))),
                               static_cast<i16>(static_cast<u16>((toKey >> 16) - (fromKey >> 16)))};
  if (!blocked) blocked = grid.GetEdgeHeight(fromKey, step) > 0;
  if (!blocked && test.m_uMode == SStepTest::kDeepDropsBlock) blocked = !(hA <= hB + 1.0f);
  if (blocked) test.m_uResult = 0;
  return blocked;
}

/// TraceMove's steps as they were, through the reference step test.
bool TraceByOwnerLookup(CWorldGrid& grid, const Vec3& from, const Vec3& to, u8 mode) {
  Vec3 d = to - from;
  if (mode == SStepTest::kDeepDropsBlock) d.y = 0;
  const float s = d.LengthSquared();
  if (!(s > 0.0001f)) return false;
  const Vec3 dir = d * FastRSqrt(s);
  const u32 k0 = CWorldGrid::KeyFromPoint(from.x, from.z);
  const i32 sx = dir.x < 0 ? -1 : 1;
  const i32 sz = dir.z < 0 ? -1 : 1;
  const u32 kx = CWorldGrid::StepKey(k0, sx, 0);
  const u32 kz = CWorldGrid::StepKey(k0, 0, sz);
  const u32 kxz = CWorldGrid::StepKey(k0, sx, sz);
  SStepTest test;
  test.m_uMode = mode;
  test.m_pGrid = &grid;
  const bool alongX = std::fabs(dir.x) > 0.6f;
  const bool alongZ = std::fabs(dir.z) > 0.6f;
  if (alongX) {
    if (StepBlockedByOwnerLookup(test, k0, kx)) return false;
    if (alongZ && StepBlockedByOwnerLookup(test, kx, kxz)) return false;
  }
  if (!alongZ) return true;
  if (StepBlockedByOwnerLookup(test, k0, kz)) return false;
  if (!alongX) return true;
  return !StepBlockedByOwnerLookup(test, kz, kxz);
}

TEST(StepTest, StepsAndMovesAnswerAsTheEdgeOwnersLookupDid) {
  // A seeded patch of floors, things standing, walls of both signs and
  // none, across the chunk edge at 0 and with cells of no chunk round it.
  CGameWorld world;
  std::mt19937 random(132);
  std::uniform_int_distribution<int> floor(-400, 400);
  std::uniform_int_distribution<int> tenth(0, 9);
  for (i32 z = -6; z < 6; ++z) {
    for (i32 x = -6; x < 6; ++x) {
      CWorldGrid::SGridCell& cell = *world.m_Grid.GetCell(CWorldGrid::MakeKey(x, z));
      cell.m_iFloor = static_cast<i16>(floor(random));
      cell.m_iOccupantHeight = static_cast<i16>(tenth(random) < 7 ? 0 : floor(random));
      cell.m_iEdgeX = static_cast<i16>(tenth(random) < 6 ? 0 : floor(random));
      cell.m_iEdgeZ = static_cast<i16>(tenth(random) < 6 ? 0 : floor(random));
    }
  }
  u32 blocked = 0;
  u32 steps = 0;
  for (i32 z = -8; z < 8; ++z) {
    for (i32 x = -8; x < 8; ++x) {
      for (i32 dz = -2; dz <= 2; ++dz) {
        for (i32 dx = -2; dx <= 2; ++dx) {
          for (const u8 mode : {SStepTest::kDropsNeverBlock, SStepTest::kDeepDropsBlock}) {
            const u32 fromKey = CWorldGrid::MakeKey(x, z);
            const u32 toKey = CWorldGrid::MakeKey(x + dx, z + dz);
            SStepTest test;
            test.m_uMode = mode;
            test.m_pGrid = &world.m_Grid;
            SStepTest reference = test;
            const bool answer = CGridQueries::CanStepBetween(test, fromKey, toKey);
            ASSERT_EQ(answer, StepBlockedByOwnerLookup(reference, fromKey, toKey))
                << x << ", " << z << " by " << dx << ", " << dz;
            ASSERT_EQ(test.m_uResult, reference.m_uResult);
            blocked += answer;
            ++steps;
          }
        }
      }
    }
  }
  // Both answers are common.
  EXPECT_GT(blocked, steps / 5);
  EXPECT_LT(blocked, steps * 4 / 5);
  std::uniform_real_distribution<float> place(-7.0f, 7.0f);
  std::uniform_real_distribution<float> reach(-1.5f, 1.5f);
  u32 moved = 0;
  for (int n = 0; n < 20000; ++n) {
    const Vec3 from{place(random), reach(random), place(random)};
    const Vec3 to{from.x + reach(random), reach(random), from.z + reach(random)};
    const bool move = world.m_GridQueries.TraceMove(nullptr, from, to);
    ASSERT_EQ(move, TraceByOwnerLookup(world.m_Grid, from, to, SStepTest::kDeepDropsBlock)) << n;
    ASSERT_EQ(world.m_GridQueries.TraceMoveAllowDrop(nullptr, from, to),
              TraceByOwnerLookup(world.m_Grid, from, to, SStepTest::kDropsNeverBlock))
        << n;
    moved += move;
  }
  EXPECT_GT(moved, 2000u);
  EXPECT_LT(moved, 18000u);
}

}  // namespace
}  // namespace vost::test
