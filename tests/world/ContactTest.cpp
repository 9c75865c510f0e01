#include "SoupFixtures.h"

namespace vost {
namespace {

using test::MakeNode;
using test::Placement;
using test::SoupTriangle;

/// A floor at y = 0 over x, z = -5 .. 5, made of two triangles that share
/// the diagonal x + z = 0; its outer edges are open (a ledge).
class ContactWorld : public ::testing::Test {
 protected:
  ContactWorld() {
    test::SoupGrid grid;
    grid.size = Vec3{2, 2, 2};
    grid.offset = Vec3{2048, 1024, 2048};
    m_spCollision = test::BuildSoup(
        grid, {SoupTriangle{{{-5, 0, -5}, {-5, 0, 5}, {5, 0, -5}}}, SoupTriangle{{{5, 0, -5}, {-5, 0, 5}, {5, 0, 5}}}});
    m_spCollision->BuildNeighbours();
    m_spWorld = new CCollisionWorld();
    EXPECT_TRUE(m_spWorld->SetStaticCollision(m_spCollision.Get()));
    m_pLog = std::make_unique<test::ContactLog>(*m_spWorld);
  }
  ~ContactWorld() override {
    m_pLog.reset();
    m_spWorld->Clear();
  }

  CTriangle& Floor(u32 i) { return (*m_spCollision->GetTriangles())[i]; }

  /// Puts the node at `from`, moves it to `to` and processes the move.
  void Sweep(CPhysicsNode& node, const Vec3& from, const Vec3& to) {
    node.SetTransform(Placement(from));
    m_spWorld->AddNode(&node, true);
    node.MoveTo(Placement(to));
    m_pLog->entries.clear();
    m_spWorld->ProcessMoved();
  }

  TSmartPtr<CStaticCollision> m_spCollision;
  TSmartPtr<CCollisionWorld> m_spWorld;
  std::unique_ptr<test::ContactLog> m_pLog;
};

void ExpectNear(const Vec3& a, const Vec3& b, float tolerance) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST_F(ContactWorld, ASphereSinkingIntoTheFloorReportsOneContact) {
  auto sphere = MakeNode<CPhysicsSphere>(1.0f);
  sphere->m_uFlags |= CPhysicsNode::kFlagTestGround;
  Sweep(*sphere, Vec3{1, 2, 2}, Vec3{1, 0.5f, 2});
  ASSERT_EQ(m_pLog->entries.size(), 1u);
  const auto& entry = m_pLog->entries[0];
  EXPECT_EQ(entry.node, sphere.get());
  EXPECT_EQ(entry.other, nullptr);
  ASSERT_TRUE(entry.hasContact);
  ExpectNear(entry.contact.m_vNormal, Vec3{0, 1, 0}, 1e-4f);
  EXPECT_NEAR(entry.contact.m_fDepth, 0.5f, 1e-3);
  ExpectNear(entry.contact.m_vPoint, Vec3{1, 0, 2}, 0.01f);
  EXPECT_EQ(entry.contact.m_pTriangle, &Floor(1));
  EXPECT_EQ(entry.contact.m_uTriangleId, 1001u);
  // Linked in again where it is now, off the moved list.
  EXPECT_EQ(sphere->m_vInsertedPosition, (Vec3{1, 0.5f, 2}));
  EXPECT_TRUE(m_spWorld->GetMovedList().IsEmpty());
}

TEST_F(ContactWorld, TheFloorIsOneSided) {
  auto sphere = MakeNode<CPhysicsSphere>(1.0f);
  sphere->m_uFlags |= CPhysicsNode::kFlagTestGround;
  Sweep(*sphere, Vec3{1, -0.5f, 2}, Vec3{1, 0.5f, 2});  // out through the face from behind
  EXPECT_TRUE(m_pLog->entries.empty());
  Sweep(*sphere, Vec3{1, -0.2f, 2}, Vec3{1, -0.6f, 2});  // behind at both ends
  EXPECT_TRUE(m_pLog->entries.empty());
  // Without the ground flag the floor is not looked at.
  sphere->m_uFlags &= ~CPhysicsNode::kFlagTestGround;
  Sweep(*sphere, Vec3{1, 2, 2}, Vec3{1, 0.5f, 2});
  EXPECT_TRUE(m_pLog->entries.empty());
}

TEST_F(ContactWorld, SlidingAlongTheSharedEdgeKeepsTheFaceNormal) {
  // Along the diagonal x + z = 0, a little to either side of it: the edge is
  // flat, so neither triangle's contact is turned to an edge normal.
  auto sphere = MakeNode<CPhysicsSphere>(1.0f);
  sphere->m_uFlags |= CPhysicsNode::kFlagTestGround;
  for (float side : {-0.05f, 0.0f, 0.05f}) {
    const Vec3 across = Vec3{1, 0, 1} * (side / std::sqrt(2.0f));
    Sweep(*sphere, Vec3{-1, 0.8f, 1} + across, Vec3{-0.5f, 0.8f, 0.5f} + across);
    ASSERT_EQ(m_pLog->entries.size(), 2u) << side;
    for (const auto& entry : m_pLog->entries) {
      EXPECT_GT(entry.contact.m_vNormal.y, 0.995f) << side;
      EXPECT_NEAR(entry.contact.m_fDepth, 0.2f, 0.01f) << side;
    }
  }
}

TEST_F(ContactWorld, ALedgeSeenFromBesidePushesAlongItsEdgeNormal) {
  // Level with the floor and half a radius beyond its open edge at x = 5.
  auto sphere = MakeNode<CPhysicsSphere>(1.0f);
  sphere->m_uFlags |= CPhysicsNode::kFlagTestGround;
  Sweep(*sphere, Vec3{5.6f, 0.05f, 0}, Vec3{5.5f, 0.05f, 0});
  ASSERT_EQ(m_pLog->entries.size(), 1u);
  const SCollisionContact& contact = m_pLog->entries[0].contact;
  EXPECT_EQ(contact.m_pTriangle, &Floor(1));
  EXPECT_GT(contact.m_vNormal.x, 0.95f);
  EXPECT_NEAR(contact.m_fDepth, 0.5f, 0.02f);
}

// --- Node pairs --------------------------------------------------------------------

TEST_F(ContactWorld, NodePairsReportByTheirFlags) {
  IObject owner;
  IObject otherOwner;
  struct Case {
    const char* name;
    u32 moverFlags;
    u32 standFlags;
    IObject* standOwner;
    std::vector<bool> events;  // with contact data or not, in order
  } cases[] = {
      {"contact", 0x40, 0x40, nullptr, {true}},
      {"same owner", 0x40, 0x40, &owner, {}},
      {"overlap only", 0x41, 0x40, nullptr, {false}},
      {"overlap only, same owner", 0x41, 0x40, &owner, {}},
      {"contact event first", 0x40, 0x140, nullptr, {false, true}},
      {"stand not in node tests", 0x40, 0x00, nullptr, {}},
      {"stand disabled", 0x40, 0x60, nullptr, {}},
      {"both static", 0xC0, 0xC0, nullptr, {}},
      {"one static", 0xC0, 0x40, &otherOwner, {true}},
      {"mover disabled", 0x60, 0x40, nullptr, {}},
  };
  for (const Case& c : cases) {
    auto mover = MakeNode<CPhysicsSphere>(1.0f);
    auto stand = MakeNode<CPhysicsBox>(Vec3{1, 1, 1});
    mover->m_uFlags = c.moverFlags;
    mover->m_pOwner = &owner;
    stand->m_uFlags = c.standFlags;
    stand->m_pOwner = c.standOwner;
    stand->Reinsert(Placement(Vec3{0, 3, 0}));
    m_spWorld->AddNode(stand.get(), true);
    Sweep(*mover, Vec3{3, 3, 0}, Vec3{1.8f, 3, 0});
    std::vector<bool> events;
    for (const auto& entry : m_pLog->entries) {
      EXPECT_EQ(entry.node, mover.get()) << c.name;
      EXPECT_EQ(entry.other, stand.get()) << c.name;
      events.push_back(entry.hasContact);
    }
    EXPECT_EQ(events, c.events) << c.name;
    if (!m_pLog->entries.empty() && m_pLog->entries.back().hasContact) {
      const SCollisionContact& contact = m_pLog->entries.back().contact;
      ExpectNear(contact.m_vNormal, Vec3{1, 0, 0}, 1e-3f);
      EXPECT_NEAR(contact.m_fDepth, 0.2f, 1e-3) << c.name;
      EXPECT_EQ(contact.m_pTriangle, nullptr);
      EXPECT_EQ(contact.m_uTriangleId, 0u);
    }
  }
}

TEST_F(ContactWorld, TwoMovedNodesMeetOnceAndCoincidentCentresPushAlongX) {
  auto a = MakeNode<CPhysicsSphere>(1.0f);
  auto b = MakeNode<CPhysicsSphere>(0.5f);
  a->SetTransform(Placement(Vec3{0, 3, 0}));
  b->SetTransform(Placement(Vec3{0, 5, 0}));
  m_spWorld->AddNode(a.get(), true);
  m_spWorld->AddNode(b.get(), true);
  a->MoveTo(Placement(Vec3{0, 4, 0}));
  b->MoveTo(Placement(Vec3{0, 4, 0}));
  m_spWorld->ProcessMoved();
  // a waited for b; b then met a where a had been linked in again.
  ASSERT_EQ(m_pLog->entries.size(), 1u);
  EXPECT_EQ(m_pLog->entries[0].node, b.get());
  EXPECT_EQ(m_pLog->entries[0].other, a.get());
  EXPECT_EQ(m_pLog->entries[0].contact.m_vNormal, (Vec3{1, 0, 0}));
  EXPECT_EQ(m_pLog->entries[0].contact.m_fDepth, 0.5f);
  EXPECT_EQ(m_pLog->entries[0].contact.m_vPoint, (Vec3{0, 4, 0}));
}

TEST_F(ContactWorld, AMoveMadeByAListenerWaitsForTheNextMove) {
  auto sphere = MakeNode<CPhysicsSphere>(1.0f);
  sphere->m_uFlags |= CPhysicsNode::kFlagTestGround;
  struct Mover {
    CPhysicsNode* node;
    void OnContact(const SCollisionEvent&, CContext*) { node->MoveTo(Placement(Vec3{1, 3, 2})); }
  } mover{sphere.get()};
  TEventListener<SCollisionEvent> listener;
  ASSERT_TRUE(listener.Bind(&mover, &Mover::OnContact));
  ASSERT_TRUE(m_spWorld->GetContactEvent().Connect(listener));
  Sweep(*sphere, Vec3{1, 2, 2}, Vec3{1, 0.5f, 2});
  EXPECT_EQ(m_pLog->entries.size(), 1u);
  EXPECT_TRUE(m_spWorld->GetMovedList().IsEmpty());
  EXPECT_EQ(sphere->m_vInsertedPosition, (Vec3{1, 3, 2}));  // linked where the listener put it
}

}  // namespace
}  // namespace vost
