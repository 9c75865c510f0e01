// The game's collision world over data/queries.tiles: segment tests and
// casts that meet grid faces, the nearer of a grid face and an engine
// triangle, pool triangle 0 and the hit object, volume queries with grid
// faces, the objects within a radius, and the guard that hides nodes.

#include "QueryFixtures.h"
#include "gameworld/GameCollisionWorld.h"
#include "world/PhysicsNode.h"
#include "world/StaticCollision.h"

#include <cfloat>
#include <memory>

namespace vost::test {
namespace {

struct DestroyNode {
  void operator()(CPhysicsNode* node) const { node->Destroy(); }
};
using SphereNode = std::unique_ptr<CPhysicsSphere, DestroyNode>;

class GameCollisionWorldTest : public ::testing::Test, public SQueryWorld {
 protected:
  GameCollisionWorldTest() : m_spCollisionWorld(new CGameCollisionWorld(world)) {
    m_spStatic = new CStaticCollision();
    EXPECT_TRUE(m_spStatic->Setup(Vec3{7, 7, 7}, Vec3{-100, -100, -40}, Vec3{100, 100, 40}));
    EXPECT_TRUE(m_spCollisionWorld->SetStaticCollision(m_spStatic.Get()));
  }
  ~GameCollisionWorldTest() override {
    m_Nodes.clear();
    m_spCollisionWorld->Clear();
  }

  CGameCollisionWorld& Collision() { return *m_spCollisionWorld; }

  /// An engine wall (second group) in the plane x = `x`, facing -x, filed in
  /// the cell holding `at`.
  void AddEngineWall(float x, const Vec3& at) {
    m_Wall.m_vVertices[0] = Vec3{x, -50, -50};
    m_Wall.m_vVertices[1] = Vec3{x, -50, 150};
    m_Wall.m_vVertices[2] = Vec3{x, 150, -50};
    m_Wall.ComputePlane();
    m_Wall.m_uFlags = 2;
    u32 index[3];
    float fraction[3];
    m_spStatic->PointToCell(at, index, fraction);
    SStaticCell* cell = m_spStatic->GetOrCreateCell(index[0], index[1], index[2]);
    ASSERT_NE(cell, nullptr);
    cell->m_ExtraTriangles.Append(&m_Wall);
  }
  /// A sphere node of `owner` at `position`, in the collision world.
  CPhysicsSphere* AddNode(CWorldObject* owner, const Vec3& position, float radius, u32 mask = 1) {
    m_Nodes.emplace_back(new CPhysicsSphere(radius));
    CPhysicsSphere* node = m_Nodes.back().get();
    node->m_pOwner = owner;
    node->m_uCollisionMask = mask;
    node->SetTransform(Matrix43{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, position}});
    m_spCollisionWorld->AddNode(node, true);
    return node;
  }
  bool Cast(SDirectionalCast& cast, const Vec3& from, const Vec3& to, bool groupA, bool groupB, bool nodes = false) {
    cast = SDirectionalCast();
    cast.m_vFrom = from;
    cast.m_vTo = to;
    cast.m_bGroupA = groupA;
    cast.m_bGroupB = groupB;
    cast.m_bTestNodes = nodes;
    cast.m_uNodeMask = 1;
    return Collision().DirectionalCast(cast);
  }

  TSmartPtr<CGameCollisionWorld> m_spCollisionWorld;
  TSmartPtr<CStaticCollision> m_spStatic;
  CTriangle m_Wall;
  std::vector<SphereNode> m_Nodes;
};

// Row 3 of the room: from x 2.5 the block's side stands at x 5.
const Vec3 kFrom{2.5f, 0.5f, 3.5f};
const Vec3 kTo{10.5f, 0.5f, 3.5f};

TEST_F(GameCollisionWorldTest, SegmentsMeetGridWallsWhateverTheirGroups) {
  EXPECT_TRUE(Collision().SegmentTest(kFrom, kTo, false, false));
  EXPECT_FALSE(Collision().SegmentTest({2.5f, 0.5f, 6.5f}, {7.5f, 0.5f, 6.5f}, true, true));
  EXPECT_FALSE(Collision().SegmentTest(kFrom, kFrom + Vec3{0.00005f, 0, 0}, true, true));
  ASSERT_TRUE(Collision().SegmentCast(kFrom, kTo, false, true));
  const SCollisionContact& record = Collision().GetHitRecord();
  EXPECT_EQ(record.m_pTriangle, &Collision().GetPool()[0]);
  EXPECT_EQ(record.m_vPoint, (Vec3{5, 0.5f, 3.5f}));
  EXPECT_EQ(record.m_vNormal, (Vec3{-1, 0, 0}));
  EXPECT_FLOAT_EQ(record.m_fDepth, 0.3125f);
  EXPECT_FALSE(Collision().SegmentCast(kFrom, kTo, false, false));
  EXPECT_EQ(Collision().GetHitRecord().m_pTriangle, nullptr);
}

TEST_F(GameCollisionWorldTest, ACastTakesTheNearerOfAGridFaceAndAnEngineTriangle) {
  SDirectionalCast cast;
  // Without static geometry admitted the grid is not asked.
  EXPECT_FALSE(Cast(cast, kFrom, kTo, false, false));
  EXPECT_EQ(Collision().GetGridHit(), nullptr);

  // Only the grid: the block's side, 2.5 of 8 along.
  for (bool groupA : {true, false}) {
    ASSERT_TRUE(Cast(cast, kFrom, kTo, groupA, !groupA));
    const CAppTriangle& t = Collision().GetPool().At(0);
    EXPECT_EQ(cast.m_pTriangle, &t);
    EXPECT_EQ(cast.m_pNode, nullptr);
    EXPECT_EQ(cast.m_fFraction, 0.3125f);
    EXPECT_EQ(t.m_vNormal, (Vec3{-1, 0, 0}));
    EXPECT_EQ(t.m_fOffset, 5.0f);
    for (const Vec3& v : t.m_vVertices) EXPECT_EQ(v.x, 5.0f);
    EXPECT_EQ(t.m_uFlags, 8u);
    EXPECT_EQ(t.m_uValue, 0xFFFFFFFFu);
    EXPECT_EQ(t.m_uId, 0x80000000u);
    ASSERT_NE(Collision().GetGridHit(), nullptr);
    EXPECT_EQ(Collision().GetGridHit()->m_Face.m_uSurface, 2u);
    // The block's cell holds no object.
    EXPECT_EQ(Collision().GetHitObject(), nullptr);
  }

  // An engine wall behind the block loses, one in front wins, one in the
  // block's plane keeps the engine's hit.
  AddEngineWall(6.0f, {5, 0.5f, 3.5f});
  const struct {
    float x;
    bool engineWins;
  } cases[] = {{6.0f, false}, {4.0f, true}, {5.0f, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    for (Vec3& v : m_Wall.m_vVertices) v.x = c.x;
    m_Wall.ComputePlane();
    ASSERT_TRUE(Cast(cast, kFrom, kTo, false, true));
    EXPECT_EQ(cast.m_pTriangle, c.engineWins ? &m_Wall : &Collision().GetPool()[0]);
    EXPECT_EQ(cast.m_fFraction, c.engineWins ? (c.x - 2.5f) / 8 : 0.3125f);
    EXPECT_EQ(Collision().GetGridHit() != nullptr, !c.engineWins);
    EXPECT_EQ(Collision().GetHitObject(), nullptr);
  }
}

TEST_F(GameCollisionWorldTest, TheHitTriangleIsTheCornerNearestTheHitWithItsNeighbours) {
  // The block's -x side: centre (5, 0.5, 3.5), u along z, v along y.
  SGridFace side;
  side.m_vCentre = Vec3{5, 0.5f, 3.5f};
  side.m_fHalfA = side.m_fHalfB = 0.5f;
  side.m_uOrientation = SGridFace::kFacesMinusX;
  const struct {
    float u, v;
    u32 corners[3];
  } cases[] = {{-0.2f, -0.2f, {0, 1, 3}}, {-0.2f, 0.2f, {1, 2, 0}}, {-0.2f, 0, {1, 2, 0}}, {0.2f, 0.2f, {2, 3, 1}},
               {0.2f, -0.2f, {3, 0, 2}},  {0, 0, {3, 0, 2}},        {0, 0.2f, {2, 3, 1}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.u << ", " << c.v);
    SDirectionalCast cast;
    const Vec3 from{2.5f, 0.5f + c.v, 3.5f + c.u};
    ASSERT_TRUE(Cast(cast, from, from + Vec3{8, 0, 0}, true, false));
    const CTriangle& t = *cast.m_pTriangle;
    for (u32 i = 0; i < 3; ++i) EXPECT_EQ(t.m_vVertices[i], CGridQueries::GetFaceCorner(side, c.corners[i])) << i;
  }
}

TEST_F(GameCollisionWorldTest, TheHitObjectIsTheOccupantOrTheNodesOwner) {
  TSmartPtr<CWorldObject> door(new CWorldObject());
  Cell(4, 1).m_Occupant = door.Get();
  SDirectionalCast cast;
  // Toward -z onto the door's side at z 2.
  ASSERT_TRUE(Cast(cast, {4.5f, 0.5f, 3.5f}, {4.5f, 0.5f, -1.5f}, true, true));
  EXPECT_EQ(Collision().GetHitObject(), door.Get());
  EXPECT_EQ(Collision().GetGridHit()->m_Face.m_uCellKey, Key(4, 1));
  EXPECT_FLOAT_EQ(cast.m_fFraction, 0.3f);

  // A node's owner; the node is nearer than the block.
  TSmartPtr<CWorldObject> owner(new CWorldObject());
  CPhysicsSphere* node = AddNode(owner.Get(), {4, 0.5f, 3.5f}, 0.3f);
  ASSERT_TRUE(Cast(cast, kFrom, kTo, true, true, true));
  EXPECT_EQ(cast.m_pNode, node);
  EXPECT_EQ(Collision().GetHitObject(), owner.Get());
  EXPECT_EQ(Collision().GetGridHit(), nullptr);
  // Nodes not asked for: the block again.
  ASSERT_TRUE(Cast(cast, kFrom, kTo, true, true, false));
  EXPECT_EQ(Collision().GetHitObject(), nullptr);

  // Only the engine's wall, in the open: no object.
  AddEngineWall(6.0f, {5, 0.5f, 6.5f});
  ASSERT_TRUE(Cast(cast, {2.5f, 0.5f, 6.5f}, {7.5f, 0.5f, 6.5f}, false, true));
  EXPECT_EQ(cast.m_pTriangle, &m_Wall);
  EXPECT_EQ(Collision().GetHitObject(), nullptr);
  EXPECT_EQ(Collision().GetGridHit(), nullptr);
}

TEST_F(GameCollisionWorldTest, VolumeQueriesAddTheGridFacesAroundThePoint) {
  TSmartPtr<CWorldObject> owner(new CWorldObject());
  AddNode(owner.Get(), {11.5f, 0.5f, 3.5f}, 0.3f);
  // No triangles asked for: the engine's lists alone.
  EXPECT_TRUE(
      Collision().VolumeQuery({11.5f, 0, 3.5f}, false, false, true, CCollisionWorld::kQueryExact, false, false, 0.5f));
  EXPECT_EQ(Collision().GetTriangleResultCount(), 0);
  EXPECT_EQ(Collision().GetNodeResultCount(), 1);

  // Beside the pit: the ledge faces of the 3 x 3 cells come with groupA
  // only, among them the one toward the pit at x 12.
  i32 ledgeFaces = 0;
  for (i32 dz = -1; dz <= 1; ++dz) {
    for (i32 dx = -1; dx <= 1; ++dx) {
      const SGridFaceList& faces = world.m_Grid.GetFaces(Key(11 + dx, 3 + dz), dx, dz);
      for (u32 i = 0; i < faces.GetCount(); ++i) ledgeFaces += (faces.GetFace(i).m_uFlags & SGridFace::kLedge) != 0;
    }
  }
  auto towardPit = [&]() {
    i32 count = 0;
    for (i32 i = 0; i < Collision().GetTriangleResultCount(); ++i) {
      const CTriangle& t = *Collision().GetTriangleResult(i);
      bool onLedge = t.m_vNormal == Vec3{-1, 0, 0};
      for (const Vec3& v : t.m_vVertices) onLedge = onLedge && v.x == 12.0f && v.y >= 0.0f;
      count += onLedge;
    }
    return count;
  };
  ASSERT_TRUE(Collision().VolumeQuery({11.5f, 0, 3.5f}, false, true, false, 0, false, false, 0.5f));
  const i32 withoutLedges = Collision().GetTriangleResultCount();
  EXPECT_EQ(towardPit(), 0);
  ASSERT_TRUE(Collision().VolumeQuery({11.5f, 0, 3.5f}, true, false, false, 0, false, false, 0.5f));
  EXPECT_EQ(towardPit(), 2);
  EXPECT_GT(ledgeFaces, 0);
  EXPECT_EQ(Collision().GetTriangleResultCount(), withoutLedges + 2 * ledgeFaces);
  // Each face is two triangles of its corners 0, 1, 3 and 2, 3, 1.
  const CTriangle& first = *Collision().GetTriangleResult(0);
  const CTriangle& second = *Collision().GetTriangleResult(1);
  EXPECT_EQ(first.m_vVertices[1], second.m_vVertices[2]);
  EXPECT_EQ(first.m_vVertices[2], second.m_vVertices[1]);
  EXPECT_NE(first.m_vVertices[0], second.m_vVertices[0]);

  // Far out in the open every cell has a floor: 512 faces, then it stops.
  EXPECT_TRUE(Collision().VolumeQuery({1000, 0, 1000}, false, true, false, 0, false, false, 30));
  EXPECT_EQ(Collision().GetTriangleResultCount(), 1024);
  EXPECT_EQ(Collision().GetPool().At(1023).m_uFlags, 8u);
}

TEST_F(GameCollisionWorldTest, PoolTrianglesAreCrossedOnlyInsideThemFromTheirFront) {
  ASSERT_TRUE(Collision().VolumeQuery({4.5f, 0, 3.5f}, true, true, false, 0, false, false, 0.2f));
  // The square of cells from (3, 2) on: the floor of (3, 2) first, crossed
  // downward inside its square only.
  const CTriangle& floor = *Collision().GetTriangleResult(0);
  ASSERT_EQ(floor.m_vNormal, (Vec3{0, 1, 0}));
  CTriangle& a = const_cast<CTriangle&>(floor);
  CTriangle& b = *Collision().GetTriangleResult(1);
  auto crossed = [&](float x, float z) {
    return Collision().SegmentVsTriangle({x, 1, z}, {x, -1, z}, a) ||
           Collision().SegmentVsTriangle({x, 1, z}, {x, -1, z}, b);
  };
  EXPECT_TRUE(crossed(3.1f, 2.1f));
  EXPECT_TRUE(crossed(3.9f, 2.9f));
  EXPECT_TRUE(crossed(3.1f, 2.9f));
  EXPECT_FALSE(crossed(4.1f, 2.5f));
  EXPECT_FALSE(crossed(3.5f, 3.1f));
  EXPECT_FALSE(crossed(2.9f, 2.5f));
  EXPECT_FALSE(Collision().SegmentVsTriangle({3.5f, -1, 2.5f}, {3.5f, 1, 2.5f}, a));
}

TEST_F(GameCollisionWorldTest, ObjectsInARadiusAreListedOnce) {
  TSmartPtr<CWorldObject> door(new CWorldObject());
  TSmartPtr<CWorldObject> other(new CWorldObject());
  TSmartPtr<CWorldObject> masked(new CWorldObject());
  // The door stands on (4, 1), its side at z 2 is 0.5 from the centre, and
  // it has two nodes beside it; a node of another mask stands there too.
  Cell(4, 1).m_Occupant = door.Get();
  AddNode(door.Get(), {4.5f, 0.5f, 2.3f}, 0.2f, 2);
  AddNode(door.Get(), {4.6f, 0.5f, 2.4f}, 0.2f, 2);
  AddNode(masked.Get(), {4.4f, 0.5f, 2.5f}, 0.2f, 1);
  // The block at (5, 3) holds the other object: its edge is 0.64 away.
  Cell(5, 3).m_Occupant = other.Get();
  const Vec3 centre{4.6f, 0.5f, 2.5f};
  TArray<CWorldObject*> found;
  Collision().CollectObjectsInRadius(centre, 2, found, 0.7f);
  ASSERT_EQ(found.GetCount(), 2u);
  EXPECT_EQ(found[0], door.Get());
  EXPECT_EQ(found[1], other.Get());
  found.Clear();
  Collision().CollectObjectsInRadius(centre, 2, found, 0.3f);
  ASSERT_EQ(found.GetCount(), 1u);
  EXPECT_EQ(found[0], door.Get());
  // By the grid alone: the door's side reaches, the block does not.
  found.Clear();
  Collision().CollectObjectsInRadius(centre, 4, found, 0.55f);
  ASSERT_EQ(found.GetCount(), 1u);
  EXPECT_EQ(found[0], door.Get());
}

TEST(AttachmentGuardTest, GuardsNestAndLeaveEarlierHiddenNodesHidden) {
  CPhysicsSphere* a = new CPhysicsSphere(1);
  CPhysicsSphere* b = new CPhysicsSphere(1);
  CPhysicsNode* const nodes[2] = {a, b};
  b->m_uFlags |= CPhysicsNode::kFlagDisabled;
  SAttachmentGuard outer;
  outer.Hide(nodes);
  EXPECT_TRUE(a->m_uFlags & CPhysicsNode::kFlagDisabled);
  SAttachmentGuard inner;
  inner.Hide(nodes);
  inner.Restore(nodes);
  EXPECT_TRUE(a->m_uFlags & CPhysicsNode::kFlagDisabled);
  outer.Restore(nodes);
  EXPECT_FALSE(a->m_uFlags & CPhysicsNode::kFlagDisabled);
  EXPECT_TRUE(b->m_uFlags & CPhysicsNode::kFlagDisabled);
  // An empty guard changes nothing; null nodes are skipped.
  SAttachmentGuard empty;
  empty.Restore(nodes);
  EXPECT_TRUE(b->m_uFlags & CPhysicsNode::kFlagDisabled);
  CPhysicsNode* const none[2] = {nullptr, nullptr};
  empty.Hide(none);
  empty.Restore(none);
  a->Destroy();
  b->Destroy();
}

TEST(GameCollisionWorldMadeTest, TheWorldMakesItsCollisionWorldOverItsGrid) {
  SQueryWorld level;
  EXPECT_EQ(level.world.GetCollisionWorld(), nullptr);
  TSmartPtr<CCollisionWorld> made = level.world.CreateCollisionWorld();
  ASSERT_TRUE(made);
  EXPECT_TRUE(made->SegmentTest(kFrom, kTo, false, false));
}

}  // namespace
}  // namespace vost::test
