#include "NodeFixtures.h"

#include "world/CollisionWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <random>
#include <vector>

namespace vost {
namespace {

using test::MakeNode;
using test::Placement;
using test::RandomPlacement;

TEST(PhysicsNode, ShapesStartWithTheirKindsAndBoundingRadii) {
  struct Case {
    test::NodePtr<CPhysicsNode> node;
    u32 kind;
    float radius;
  } cases[] = {
      {MakeNode<CPhysicsSphere>(2.0f), 0, 2},
      {MakeNode<CPhysicsBox>(Vec3{1, 2, 2}), 1, 3},
      {MakeNode<CPhysicsRoundedBox>(Vec3{1, 2, 2}, 0.5f), 2, 3.5f},
      {MakeNode<CPhysicsCylinder>(3.0f, 4.0f), 3, 5},
      {MakeNode<CPhysicsCapsule>(1.0f, 2.0f), 4, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.node->m_uShapeKind, c.kind);
    EXPECT_FLOAT_EQ(c.node->m_fBoundingRadius, c.radius);
    EXPECT_EQ(c.node->m_uFlags, 0x50u);
    EXPECT_EQ(c.node->m_uCollisionMask, 1u);
    EXPECT_EQ(c.node->m_Transform, Placement(Vec3{}));
  }
  EXPECT_EQ(static_cast<CPhysicsRoundedBox*>(cases[2].node.get())->m_vHalfExtents, (Vec3{0.5f, 1.5f, 1.5f}));
  EXPECT_EQ(CPhysicsNode::GetOwnerObject(nullptr), nullptr);
}

// A character places its two nodes again every tick, sets and clears their
// flags and reads its hit cylinder's height: all of that must stay on the
// three lines after the first of a node that starts a line.
TEST(PhysicsNode, WhatATickTouchesLiesOnTheNodesSecondToFourthLines) {
  auto sphere = MakeNode<CPhysicsSphere>(0.5f);
  auto cylinder = MakeNode<CPhysicsCylinder>(0.5f, 1.0f);
  auto capsule = MakeNode<CPhysicsCapsule>(0.5f, 1.0f);
  struct Field {
    const void* at;
    size_t size;
    const char* name;
  };
  const auto shapeFields = [&](const CPhysicsNode* node) -> std::vector<Field> {
    if (node == sphere.get()) return {{&sphere->m_fRadius, 4, "sphere radius"}};
    if (node == cylinder.get())
      return {{&cylinder->m_fRadius, 4, "cylinder radius"}, {&cylinder->m_fHalfHeight, 4, "height"}};
    return {{&capsule->m_fRadius, 4, "capsule radius"}, {&capsule->m_fHalfLength, 4, "length"}};
  };
  for (CPhysicsNode* node : {static_cast<CPhysicsNode*>(sphere.get()), static_cast<CPhysicsNode*>(cylinder.get()),
                             static_cast<CPhysicsNode*>(capsule.get())}) {
    node->SetTransformOverride(Placement(Vec3{0, 1, 0}));
    const auto* base = reinterpret_cast<const char*>(node);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(base) % 64, 0u);
    std::vector<Field> fields = {
        {&node->m_pChain, sizeof node->m_pChain, "chain"},
        {&node->m_pWorld, sizeof node->m_pWorld, "world"},
        {&node->m_pLinks, sizeof node->m_pLinks, "links"},
        {&node->m_uFlags, sizeof node->m_uFlags, "flags"},
        {&node->m_uShapeKind, sizeof node->m_uShapeKind, "shape kind"},
        {node->GetTransformOverride(), sizeof(Matrix43), "override"},
        {&node->m_vPreviousPosition, sizeof(Vec3), "previous position"},
        {&node->m_fLinkedRadius, sizeof node->m_fLinkedRadius, "linked radius"},
        {node->m_afLinkedSpan, sizeof node->m_afLinkedSpan, "linked span"},
        {&node->m_vInsertedPosition, sizeof(Vec3), "inserted position"},
        {&node->m_fBoundingRadius, sizeof node->m_fBoundingRadius, "bounding radius"},
        {&node->m_Transform, sizeof(Matrix43), "transform"},
    };
    for (const Field& field : shapeFields(node)) fields.push_back(field);
    for (const Field& field : fields) {
      const auto* at = static_cast<const char*>(field.at);
      EXPECT_GE(at - base, 64) << field.name;
      EXPECT_LE(at + field.size - base, 256) << field.name;
    }
  }
}

TEST(PhysicsNode, PointInsideEachShape) {
  auto sphere = MakeNode<CPhysicsSphere>(1.0f);
  auto box = MakeNode<CPhysicsBox>(Vec3{1, 2, 3});
  auto rounded = MakeNode<CPhysicsRoundedBox>(Vec3{2, 2, 2}, 0.5f);
  auto cylinder = MakeNode<CPhysicsCylinder>(1.0f, 2.0f);
  auto capsule = MakeNode<CPhysicsCapsule>(1.0f, 2.0f);
  struct Case {
    const CPhysicsNode* node;
    Vec3 q;
    bool inside;
  } cases[] = {
      {sphere.get(), {0, 0.99f, 0}, true},
      {sphere.get(), {0, 1, 0}, false},
      {box.get(), {0.99f, 1.99f, 2.99f}, true},
      {box.get(), {1, 0, 0}, false},  // on a face: strict
      {rounded.get(), {1.8f, 1.8f, 0}, true},
      {rounded.get(), {1.9f, 1.9f, 0}, false},  // in the outer box, outside the rounding
      {rounded.get(), {1.99f, 0, 0}, true},
      {cylinder.get(), {0, 2, 0}, true},  // exactly at the cap
      {cylinder.get(), {0.5f, 2, 0.5f}, true},
      {cylinder.get(), {0, 2.01f, 0}, false},
      {cylinder.get(), {1, 0, 0}, false},
      {capsule.get(), {0, 1.5f, 0}, true},
      {capsule.get(), {0, -2.5f, 0}, true},
      {capsule.get(), {0, 3.5f, 0}, false},
      {capsule.get(), {0.9f, 2.5f, 0}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.node->PointInside(c.q), c.inside)
        << "kind " << c.node->m_uShapeKind << " at " << c.q.x << ", " << c.q.y;
  }
  // Lying on its side (local Y along world X) at (5, 0, 0).
  capsule->SetTransform(Matrix43{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}, {5, 0, 0}}});
  EXPECT_TRUE(capsule->PointInside(Vec3{7.5f, 0, 0}));
  EXPECT_FALSE(capsule->PointInside(Vec3{5, 1.5f, 0}));
}

TEST(PhysicsNode, SupportPointsMeetTheAnalyticSupport) {
  std::mt19937 random(7);
  auto sphere = MakeNode<CPhysicsSphere>(1.5f);
  auto box = MakeNode<CPhysicsBox>(Vec3{1, 2, 3});
  auto rounded = MakeNode<CPhysicsRoundedBox>(Vec3{2, 1.5f, 1}, 0.25f);
  auto cylinder = MakeNode<CPhysicsCylinder>(1.25f, 2.0f);
  auto capsule = MakeNode<CPhysicsCapsule>(0.75f, 1.5f);
  CPhysicsNode* nodes[] = {sphere.get(), box.get(), rounded.get(), cylinder.get(), capsule.get()};
  for (int trial = 0; trial < 200; ++trial) {
    for (CPhysicsNode* node : nodes) node->SetTransform(test::RandomPlacement(random, Vec3{1, -2, 3}));
    const Vec3 d = test::RandomDirection(random);
    const Vec3& p = sphere->GetPosition();
    auto along = [&](const CPhysicsNode& n, int axis) { return std::fabs(Dot(d, n.m_Transform.rows[axis])); };
    const float dy = Dot(d, cylinder->m_Transform.rows[1]);
    const float expected[] = {
        Dot(d, p) + 1.5f,
        Dot(d, p) + along(*box, 0) * 1 + along(*box, 1) * 2 + along(*box, 2) * 3,
        Dot(d, p) + along(*rounded, 0) * 1.75f + along(*rounded, 1) * 1.25f + along(*rounded, 2) * 0.75f + 0.25f,
        Dot(d, p) + std::fabs(dy) * 2 + 1.25f * std::sqrt(std::max(0.0f, 1 - dy * dy)),
        Dot(d, p) + along(*capsule, 1) * 1.5f + 0.75f,
    };
    for (int k = 0; k < 5; ++k) {
      Vec3 support;
      test::SupportOf(k)(nodes[k], d, support);
      EXPECT_NEAR(Dot(d, support), expected[k], 1e-4) << k;
    }
  }
  // Straight along a cylinder's axis only the cap centre is reached.
  cylinder->SetTransform(Placement(Vec3{0, 1, 0}));
  Vec3 cap;
  SupportCylinder(cylinder.get(), Vec3{0, 1, 0}, cap);
  EXPECT_EQ(cap, (Vec3{0, 3, 0}));
  SupportCylinder(cylinder.get(), Vec3{0, -1, 0}, cap);
  EXPECT_EQ(cap, (Vec3{0, -1, 0}));
}

TEST(PhysicsNode, OverrideAppliesBeforeEveryTransform) {
  auto node = MakeNode<CPhysicsCylinder>(0.5f, 1.0f);
  ASSERT_TRUE(node->SetTransformOverride(Placement(Vec3{0, 1, 0})));
  const Matrix43 m{{{1, 0, 0}, {0, 0, 1}, {0, -1, 0}, {5, 0, 0}}};
  node->SetTransform(m);
  EXPECT_EQ(node->GetPosition(), (Vec3{5, 0, 1}));
  EXPECT_EQ(node->m_Transform.rows[1], (Vec3{0, 0, 1}));
  EXPECT_EQ(node->m_vPreviousPosition, (Vec3{5, 0, 1}));

  // A rotated override turns the node's axes before the transform's.
  ASSERT_TRUE(node->SetTransformOverride(Matrix43{{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, 0}}}));
  node->MoveTo(m);
  EXPECT_EQ(node->m_vPreviousPosition, (Vec3{5, 0, 1}));
  EXPECT_EQ(node->GetPosition(), (Vec3{5, 0, 0}));
  EXPECT_EQ(node->m_Transform.rows[0], (Vec3{0, 0, 1}));
  EXPECT_EQ(node->m_Transform.rows[1], (Vec3{-1, 0, 0}));
}

TEST(PhysicsNode, ATransformGivenAgainComposesAsAFreshNodeDoes) {
  // A node with an override given the same transform again, or one that
  // differs only in a zero's sign, or given it after the override changed,
  // must give a fresh node's answer, bit for bit.
  std::mt19937 random(132);
  std::vector<Matrix43> transforms;
  for (int i = 0; i < 4; ++i) transforms.push_back(RandomPlacement(random, Vec3{1.5f * i, -0.25f, 3.0f - i}));
  transforms.push_back(Placement(Vec3{0.0f, 1.0f, 0.0f}));
  transforms.push_back(Placement(Vec3{-0.0f, 1.0f, 0.0f}));
  const Matrix43 overrides[] = {RandomPlacement(random, Vec3{0, 1.05f, 0}), Placement(Vec3{0, 0.95f, 0})};
  auto node = MakeNode<CPhysicsCylinder>(0.5f, 1.0f);
  u32 local = 0;
  ASSERT_TRUE(node->SetTransformOverride(overrides[local]));
  u32 given = 0;
  for (int step = 0; step < 400; ++step) {
    const u32 kind = static_cast<u32>(random() % 8);
    if (kind == 0) {
      local ^= 1;
      ASSERT_TRUE(node->SetTransformOverride(overrides[local]));
    }
    if (kind == 1 || kind == 2) given = static_cast<u32>(random() % transforms.size());
    const Matrix43& m = transforms[given];
    if (kind % 3 == 0) {
      node->SetTransform(m);
    } else if (kind % 3 == 1) {
      node->MoveTo(m);
    } else {
      node->Reinsert(m);
    }
    auto fresh = MakeNode<CPhysicsCylinder>(0.5f, 1.0f);
    ASSERT_TRUE(fresh->SetTransformOverride(overrides[local]));
    fresh->SetTransform(m);
    ASSERT_EQ(std::memcmp(&node->m_Transform, &fresh->m_Transform, sizeof(Matrix43)), 0) << "step " << step;
  }
}

TEST(PhysicsNode, ChainsFollowEveryTransform) {
  auto node = MakeNode<CPhysicsSphere>(1.0f);
  CPhysicsBox* chained = new CPhysicsBox(Vec3{1, 1, 1});
  node->m_pChain = chained;
  ASSERT_TRUE(chained->SetTransformOverride(Placement(Vec3{0, 2, 0})));
  node->SetTransform(Placement(Vec3{1, 0, 0}));
  EXPECT_EQ(chained->GetPosition(), (Vec3{1, 2, 0}));
  node->MoveTo(Placement(Vec3{3, 0, 0}));
  EXPECT_EQ(chained->m_vPreviousPosition, (Vec3{1, 2, 0}));
  EXPECT_EQ(chained->GetPosition(), (Vec3{3, 2, 0}));
  node->Reinsert(Placement(Vec3{4, 0, 0}));  // no world: the transform only
  EXPECT_EQ(chained->m_vPreviousPosition, (Vec3{4, 2, 0}));
  // Destroying the node ends the chain too (the leak check would see it).
}

class NodeWorldTest : public ::testing::Test {
 protected:
  NodeWorldTest() {
    m_pCollision = new CStaticCollision();
    m_spHeld = m_pCollision;
    EXPECT_TRUE(m_pCollision->Setup(Vec3{7, 7, 7}, Vec3{-100, -100, -40}, Vec3{100, 100, 40}));
    m_pWorld = new CCollisionWorld();
    EXPECT_TRUE(m_pWorld->SetStaticCollision(m_pCollision));
  }
  ~NodeWorldTest() override { m_pWorld->Clear(); }

  /// How many cells hold a link to `node`.
  u32 LinkedCells(const CPhysicsNode* node) {
    u32 count = 0;
    for (u32 x = 1020; x < 1030; ++x) {
      for (u32 y = 1020; y < 1030; ++y) {
        for (u32 z = 508; z < 518; ++z) {
          SStaticCell* cell = m_pCollision->FindCell(m_pCollision->ComposeKey(x, y, z));
          for (SNodeLink* link = cell ? cell->m_pLinks : nullptr; link; link = link->m_pNext) {
            count += link->m_pNode == node;
          }
        }
      }
    }
    return count;
  }

  CStaticCollision* m_pCollision;
  TSmartPtr<CStaticCollision> m_spHeld;
  TSmartPtr<CCollisionWorld> m_pWorld;
};

TEST_F(NodeWorldTest, NodesEnterMoveAndLeaveTheirWorld) {
  auto node = MakeNode<CPhysicsSphere>(1.0f);
  CPhysicsSphere* chained = new CPhysicsSphere(0.5f);
  node->m_pChain = chained;
  node->SetTransform(Placement(Vec3{3.5f, 3.5f, 3.5f}));
  m_pWorld->AddNode(node.get(), true);
  EXPECT_EQ(node->m_pWorld, m_pWorld.Get());
  EXPECT_EQ(chained->m_pWorld, m_pWorld.Get());
  EXPECT_EQ(LinkedCells(node.get()), 1u);  // inside one cell of size 7
  EXPECT_EQ(m_pWorld->GetPoolUsed(), 2u);

  node->MoveTo(Placement(Vec3{7, 3.5f, 3.5f}));
  EXPECT_EQ(m_pWorld->GetMovedList().GetCount(), 2u);
  EXPECT_EQ(m_pWorld->GetMovedList().GetLast(), node.get());
  EXPECT_EQ(node->m_vInsertedPosition, (Vec3{3.5f, 3.5f, 3.5f}));  // cells follow at the next processing

  node->Reinsert(Placement(Vec3{7, 3.5f, 3.5f}));
  EXPECT_EQ(LinkedCells(node.get()), 2u);  // now across the border at x = 7
  EXPECT_EQ(node->m_vPreviousPosition, node->GetPosition());
  EXPECT_EQ(m_pWorld->GetMovedList().GetCount(), 0u);

  node->RemoveFromWorld();
  EXPECT_EQ(node->m_pWorld, nullptr);
  EXPECT_EQ(chained->m_pWorld, nullptr);
  EXPECT_EQ(LinkedCells(node.get()), 0u);
  EXPECT_EQ(m_pWorld->GetPoolUsed(), 0u);
}

TEST_F(NodeWorldTest, ClearingTheWorldDestroysTheNodesStillLinked) {
  CPhysicsCapsule* left = new CPhysicsCapsule(0.5f, 1.0f);
  left->Reinsert(Placement(Vec3{1, 1, 1}));
  m_pWorld->AddNode(left, true);
  EXPECT_GT(m_pWorld->GetPoolUsed(), 0u);
  m_pWorld->Clear();  // the leak check sees the capsule if it stays
  EXPECT_EQ(m_pWorld->GetPoolSize(), 0u);
  EXPECT_EQ(m_pCollision->GetRunTimeCellCount(), 0u);
}

// A reinsertion relinks a node that stays in its cells without the cell
// query; a query's answers follow the cells' link order, so the lists must
// be what removing and adding the node gives. Two worlds take the same
// placements, one through Reinsert, the other removed and added.
struct SRelinkWorld {
  TSmartPtr<CStaticCollision> collision{new CStaticCollision()};
  TSmartPtr<CCollisionWorld> world{new CCollisionWorld()};
  std::vector<CPhysicsNode*> nodes;
  SRelinkWorld() {
    EXPECT_TRUE(collision->Setup(Vec3{2, 2, 2}, Vec3{-20, -20, -20}, Vec3{20, 20, 20}));
    EXPECT_TRUE(world->SetStaticCollision(collision.Get()));
  }
  ~SRelinkWorld() {
    for (CPhysicsNode* node : nodes) node->Destroy();
    world->Clear();
  }
  /// Every cell's links as node numbers, front first (the cell's key
  /// leading); last the query's record. Each link must name the one
  /// before it.
  std::vector<std::vector<int>> Snapshot() const {
    std::vector<std::vector<int>> lists;
    u32 lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
      lo[a] = collision->GetCellIndex(a, -8.0f);
      hi[a] = collision->GetCellIndex(a, 8.0f);
    }
    for (u32 x = lo[0]; x <= hi[0]; ++x) {
      for (u32 y = lo[1]; y <= hi[1]; ++y) {
        for (u32 z = lo[2]; z <= hi[2]; ++z) {
          const SStaticCell* cell = collision->FindCell(collision->ComposeKey(x, y, z));
          std::vector<int> list{static_cast<int>(collision->ComposeKey(x, y, z))};
          const SNodeLink* before = nullptr;
          for (const SNodeLink* link = cell ? cell->m_pLinks : nullptr; link; link = link->m_pNext) {
            list.push_back(static_cast<int>(std::find(nodes.begin(), nodes.end(), link->m_pNode) - nodes.begin()));
            EXPECT_EQ(link->m_pPrev, before);
            before = link;
          }
          if (list.size() > 1) lists.push_back(list);
        }
      }
    }
    std::vector<int> record{world->GetTriangleResultCount(), world->GetNodeResultCount()};
    for (i32 i = 0; i < world->GetCellResultCount(); ++i)
      record.push_back(static_cast<int>(world->GetCellResult(i)->m_uKey));
    lists.push_back(record);
    return lists;
  }
};

TEST(PhysicsNodeRelink, ReinsertLeavesTheCellsAsRemovingAndAddingDoes) {
  SRelinkWorld relinked, added;
  std::mt19937 random(7);
  std::uniform_real_distribution<float> place(-3.0f, 3.0f);
  // Radii from inside one cell to more than kCellTestThreshold cells; one
  // node with a chain, which always takes the query.
  const float radii[] = {0.3f, 0.6f, 0.9f, 1.5f, 2.5f, 0.3f, 0.6f, 0.9f};
  for (SRelinkWorld* w : {&relinked, &added}) {
    for (const float radius : radii) w->nodes.push_back(new CPhysicsSphere(radius));
    w->nodes[2]->m_pChain = new CPhysicsSphere(0.4f);
  }
  std::uniform_real_distribution<float> walk(-0.4f, 0.4f);
  std::vector<Vec3> at(std::size(radii));
  for (u32 step = 0; step < 600; ++step) {
    const u32 n = step < std::size(radii) ? step : random() % std::size(radii);
    // Mostly where it stands or a step away (within its cells or into the
    // next), sometimes a cell away or onto a cell border, sometimes grown or
    // shrunk.
    const u32 kind = step < std::size(radii) ? 1 : random() % 8;
    if (kind == 1) at[n] = Vec3{place(random), place(random), place(random)};
    if (kind == 2) at[n] = at[n] + Vec3{0.05f, 0, -0.05f};
    if (kind == 5 || kind == 6) at[n] = at[n] + Vec3{walk(random), walk(random), walk(random)};
    if (kind == 7) {
      // Onto a border of the cells of size 2, or just before or past it.
      const float side = random() % 2 ? radii[n] : -radii[n];
      at[n].x =
          2.0f * std::round(at[n].x / 2.0f) + side + 0.004f * static_cast<float>(static_cast<int>(random() % 3) - 1);
    }
    const float radius = kind == 3 ? radii[n] * 1.25f : radii[n];
    relinked.nodes[n]->m_fBoundingRadius = added.nodes[n]->m_fBoundingRadius = radius;
    relinked.nodes[n]->Reinsert(Placement(at[n]));
    if (step < std::size(radii)) relinked.world->AddNode(relinked.nodes[n], true);
    added.nodes[n]->RemoveFromWorld();
    added.nodes[n]->SetTransform(Placement(at[n]));
    added.world->AddNode(added.nodes[n], true);
    if (kind == 4) {
      // A node queued as moved leaves the list either way.
      relinked.nodes[n]->MoveTo(Placement(at[n]));
      added.nodes[n]->MoveTo(Placement(at[n]));
      relinked.nodes[n]->Reinsert(Placement(at[n]));
      added.nodes[n]->RemoveFromWorld();
      added.nodes[n]->SetTransform(Placement(at[n]));
      added.world->AddNode(added.nodes[n], true);
    }
    ASSERT_EQ(relinked.Snapshot(), added.Snapshot()) << "step " << step;
    ASSERT_EQ(relinked.world->GetMovedList().GetCount(), added.world->GetMovedList().GetCount());
    ASSERT_EQ(relinked.nodes[n]->m_vInsertedPosition, added.nodes[n]->m_vInsertedPosition);
    ASSERT_EQ(relinked.world->GetPoolUsed(), added.world->GetPoolUsed());
  }
}

// Nodes sharing a cell swap its front as each is placed again, and a node
// that went to another cell and came back must take the front again; a link
// heading its cell is known by having none before it.
TEST(PhysicsNodeRelink, ANodeMovedAwayAndBackRelinksAsRemovingAndAddingDoes) {
  SRelinkWorld relinked, added;
  for (SRelinkWorld* w : {&relinked, &added}) {
    for (const float radius : {0.3f, 0.3f, 0.3f, 0.9f}) w->nodes.push_back(new CPhysicsSphere(radius));
  }
  const Vec3 home[] = {{0.5f, 0.5f, 0.5f}, {0.7f, 0.5f, 0.5f}, {0.5f, 0.7f, 0.5f}, {1.8f, 0.5f, 0.5f}};
  const Vec3 away{4.5f, 0.5f, 0.5f};
  struct Step {
    u32 node;
    bool home;
    /// Node 2 is queued as moved first, so that the moved list is not empty.
    bool queued;
  } steps[] = {{0, true, false},  {1, true, false},  {2, true, false}, {3, true, false},  {0, true, false},
               {1, false, false}, {1, true, false},  {0, true, false}, {3, false, false}, {3, true, false},
               {1, false, true},  {0, false, false}, {2, true, false}, {1, true, true},   {0, true, false},
               {2, true, false},  {1, true, false}};
  for (u32 i = 0; i < std::size(steps); ++i) {
    const Step& step = steps[i];
    const Matrix43 at = Placement(step.home ? home[step.node] : away);
    if (step.queued) {
      relinked.nodes[2]->MoveTo(Placement(home[2]));
      added.nodes[2]->MoveTo(Placement(home[2]));
    }
    CPhysicsNode* node = relinked.nodes[step.node];
    node->Reinsert(at);
    if (!node->m_pWorld) relinked.world->AddNode(node, true);
    added.nodes[step.node]->RemoveFromWorld();
    added.nodes[step.node]->SetTransform(at);
    added.world->AddNode(added.nodes[step.node], true);
    ASSERT_EQ(relinked.Snapshot(), added.Snapshot()) << "step " << i;
    ASSERT_EQ(relinked.world->GetMovedList().GetCount(), added.world->GetMovedList().GetCount()) << "step " << i;
  }
}

TEST_F(NodeWorldTest, OverlapTestSkipsOneOwnerAndUsesThePortalTest) {
  auto a = MakeNode<CPhysicsBox>(Vec3{1, 1, 1});
  auto b = MakeNode<CPhysicsSphere>(1.0f);
  a->SetTransform(Placement(Vec3{0, 0, 0}));
  b->SetTransform(Placement(Vec3{1.9f, 1.9f, 0}));  // bounding spheres meet, shapes do not
  EXPECT_FALSE(m_pWorld->TestNodeOverlap(*a, *b));
  b->SetTransform(Placement(Vec3{1.5f, 1.5f, 0}));
  EXPECT_TRUE(m_pWorld->TestNodeOverlap(*a, *b));
  EXPECT_FALSE(m_pWorld->TestNodeOverlap(*a, *a));
  IObject owner;
  a->m_pOwner = b->m_pOwner = &owner;
  EXPECT_FALSE(m_pWorld->TestNodeOverlap(*a, *b));
}

}  // namespace
}  // namespace vost
