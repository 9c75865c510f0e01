#include "SoupFixtures.h"

#include "world/ContactCluster.h"
#include "world/PhysicsWorld.h"

namespace vost {
namespace {

using test::Placement;
using test::SoupTriangle;

/// A rigid body for the tests (the game makes none): a position-based
/// (Verlet) step under gravity, without turning of its own; the contacts may
/// turn it when it has the inertia of a unit cube. It owns its node.
class VerletBody : public CRigidbody {
 public:
  VerletBody(CPhysicsWorld& world, CPhysicsNode* node, const Vec3& position, float mass = 1, bool turns = true) {
    m_pPhysicsWorld = &world;
    m_pNode = node;
    if (node) node->m_pOwner = this;
    m_fMass = mass;
    m_fInverseMass = 1 / mass;
    const float inverse = turns ? 6 / mass : 0;
    m_State.m_InverseInertia = Matrix33{{{inverse, 0, 0}, {0, inverse, 0}, {0, 0, inverse}}};
    m_fFriction = 0.5f;
    m_fMarkedFriction = 0.5f;
    m_vProbe = Vec3{0, -0.5f, 0};
    world.GetActiveBodies().Append(this);
    ResetState(position, Quat{});
  }
  ~VerletBody() override {
    if (m_pNode) m_pNode->Destroy();
  }

  void Integrate(float step) override {
    ++m_iSteps;
    m_fLastStep = step;
    const Vec3 velocity = m_State.m_vPosition - m_PreviousState.m_vPosition;
    m_PreviousState = m_State;
    m_State.m_vPosition += velocity + m_pPhysicsWorld->m_vGravity * (step * step);
    m_State.m_Transform.rows[3] = m_State.m_vPosition;
    const Vec3 perSecond = velocity * (1 / step);
    m_State.m_afMotion[0] = perSecond.x;
    m_State.m_afMotion[1] = perSecond.y;
    m_State.m_afMotion[2] = perSecond.z;
    if (m_pNode) m_pNode->MoveTo(m_State.m_Transform);
  }

  int m_iSteps = 0;
  float m_fLastStep = 0;
};

/// A floor at y = 0 over x, z = -20 .. 20 of two triangles, with a
/// collision world and a physics world of one sub-step.
class PhysicsWorldTest : public ::testing::Test {
 protected:
  PhysicsWorldTest() {
    test::SoupGrid grid;
    grid.size = Vec3{4, 4, 4};
    grid.offset = Vec3{4096, 2048, 4096};
    m_spCollision = test::BuildSoup(grid, {SoupTriangle{{{-20, 0, -20}, {-20, 0, 20}, {20, 0, -20}}},
                                           SoupTriangle{{{20, 0, -20}, {-20, 0, 20}, {20, 0, 20}}}});
    m_spCollision->BuildNeighbours();
    m_spWorld = new CCollisionWorld();
    EXPECT_TRUE(m_spWorld->SetStaticCollision(m_spCollision.Get()));
    m_pPhysics = std::make_unique<CPhysicsWorld>();
    EXPECT_TRUE(m_pPhysics->SetCollisionWorld(m_spWorld.Get(), 1));
  }
  ~PhysicsWorldTest() override {
    m_pPhysics.reset();
    m_spWorld->Clear();
  }

  CTriangle* Floor() { return &(*m_spCollision->GetTriangles())[0]; }
  CPhysicsContacts& Contacts() { return *m_pPhysics->GetContacts(); }

  /// A contact with the floor below `point` (on the floor), pushing up.
  static SCollisionContact FloorContact(const Vec3& point, float depth, CTriangle* triangle) {
    return SCollisionContact{point, Vec3{0, 1, 0}, depth, 0, triangle};
  }

  TSmartPtr<CStaticCollision> m_spCollision;
  TSmartPtr<CCollisionWorld> m_spWorld;
  std::unique_ptr<CPhysicsWorld> m_pPhysics;
};

TEST_F(PhysicsWorldTest, AStepRunsItsSubSteps) {
  VerletBody body(*m_pPhysics, nullptr, Vec3{0, 1, 0});
  m_pPhysics->m_vGravity = Vec3{};
  m_pPhysics->m_uSubSteps = 2;
  m_pPhysics->Step(0.05f);
  EXPECT_EQ(body.m_iSteps, 2);
  EXPECT_FLOAT_EQ(body.m_fLastStep, 0.025f);
  EXPECT_FLOAT_EQ(m_pPhysics->m_fStep, 0.025f);
  EXPECT_FLOAT_EQ(m_pPhysics->m_fStepScale, 0.75f);
  EXPECT_FLOAT_EQ(Contacts().GetSlidingLimit(), 19.6f * 0.025f * 0.025f);
  EXPECT_FLOAT_EQ(Contacts().GetSeparationLimit(), -0.1f);
  EXPECT_FLOAT_EQ(body.m_fGroundDistance, 1.0f);  // the probe found the floor 1 below
  EXPECT_EQ(body.m_pGround, Floor());

  // Stopped, with one step asked for: exactly one step.
  m_pPhysics->m_uFlags = CPhysicsWorld::kFlagStepOnce;
  m_pPhysics->Step(0.05f);
  m_pPhysics->Step(0.05f);
  EXPECT_EQ(body.m_iSteps, 4);
  EXPECT_EQ(m_pPhysics->m_uFlags, 0u);
  m_pPhysics->m_uFlags = CPhysicsWorld::kFlagRunning;
  m_pPhysics->m_uSubSteps = 0;
  m_pPhysics->Step(0.05f);
  EXPECT_EQ(body.m_iSteps, 4);
}

TEST_F(PhysicsWorldTest, TheGroundProbeMeasuresFromTheBodysPosition) {
  struct Case {
    float height;
    bool never;  // the body is never deactivated
    float distance;
    bool active;
  } cases[] = {
      {0.0f, false, 0.0f, true},  // hit at 1/21 of the probe
      {3.0f, false, 3.0f, true},
      {-5.0f, false, 0, false},  // below the floor: nothing ahead
      {-5.0f, true, 0, true},
  };
  for (const Case& c : cases) {
    VerletBody body(*m_pPhysics, nullptr, Vec3{1, c.height, 1});
    body.m_uFlags = c.never ? CRigidbody::kFlagNeverDeactivate : 0;
    m_pPhysics->m_vGravity = Vec3{};
    m_pPhysics->Step(1.0f / 30);
    EXPECT_EQ(m_pPhysics->IsActive(&body), c.active) << c.height;
    EXPECT_EQ((body.m_uFlags & CRigidbody::kFlagNoGround) != 0, c.height < 0) << c.height;
    if (c.height >= 0) {
      EXPECT_NEAR(body.m_fGroundDistance, c.distance, 1e-5) << c.height;
    }
  }
}

TEST_F(PhysicsWorldTest, ADroppedBoxComesToRestAndFallsAsleep) {
  CPhysicsBox* box = new CPhysicsBox(Vec3{0.5f, 0.5f, 0.5f});
  box->m_uFlags |= CPhysicsNode::kFlagTestGround;
  // Kept upright: this body turns only through contacts, which for a box
  // landing flat make it rock on its edges.
  VerletBody body(*m_pPhysics, box, Vec3{0.3f, 1.0f, -0.2f}, 1, false);
  struct Sleepers {
    std::vector<CRigidbody*> bodies;
    void OnDeactivated(CRigidbody* const& body, CContext*) { bodies.push_back(body); }
  } sleepers;
  TEventListener<CRigidbody*> listener;
  ASSERT_TRUE(listener.Bind(&sleepers, &Sleepers::OnDeactivated));
  ASSERT_TRUE(m_pPhysics->GetDeactivationEvent().Connect(listener));

  float time = 0;
  bool touched = false;
  while (m_pPhysics->IsActive(&body) && time < 3) {
    m_pPhysics->Step(1.0f / 30);
    time += 1.0f / 30;
    touched = touched || !body.m_aConstraints.IsEmpty();
  }
  EXPECT_TRUE(touched);
  EXPECT_FALSE(m_pPhysics->IsActive(&body));
  EXPECT_GT(time, 1.0f);
  EXPECT_LT(time, 1.1f);  // at the first sleep check
  EXPECT_EQ(sleepers.bodies, std::vector<CRigidbody*>{&body});
  // Frozen where the step left it, before the floor pushed it back out.
  EXPECT_NEAR(body.m_State.m_vPosition.y, 0.5f - 9.8f / 900, 1e-3);
  EXPECT_NEAR(body.m_State.m_vPosition.x, 0.3f, 1e-3);
  EXPECT_NEAR(body.m_State.m_qOrientation.w, 1, 1e-3);
  // Asleep it keeps no clusters, and its node sits where it rests.
  EXPECT_TRUE(body.m_aConstraints.IsEmpty());
  EXPECT_TRUE(Contacts().GetWorldClusters().IsEmpty());
  EXPECT_EQ(box->m_vInsertedPosition, body.m_State.m_vPosition);
  EXPECT_EQ(body.m_PreviousState.m_vPosition, body.m_State.m_vPosition);
}

TEST_F(PhysicsWorldTest, ContactsReachTheClustersOfTheirBodies) {
  VerletBody a(*m_pPhysics, nullptr, Vec3{0, 1, 0});
  VerletBody b(*m_pPhysics, nullptr, Vec3{0, 2, 0});
  auto nodeA = test::MakeNode<CPhysicsSphere>(1.0f);
  auto nodeB = test::MakeNode<CPhysicsSphere>(1.0f);
  auto plain = test::MakeNode<CPhysicsSphere>(1.0f);
  nodeA->m_pOwner = &a;
  nodeB->m_pOwner = &b;
  SCollisionContact contact = FloorContact(Vec3{0, 0, 0}, 0.1f, Floor());
  SCollisionContact pair{Vec3{0, 1.5f, 0}, Vec3{0, -1, 0}, 0.1f, 0, nullptr};
  struct Case {
    const char* name;
    CPhysicsNode* node;
    u32 nodeFlags;
    CPhysicsNode* other;
    u32 otherFlags;
    SCollisionContact* contact;
    u32 triangleFlags;
    int worldA, worldB, pairs;  // clusters afterwards
  } cases[] = {
      {"triangle", nodeA.get(), 0, nullptr, 0, &contact, 1, 1, 0, 0},
      {"no contact data", nodeA.get(), 0, nullptr, 0, nullptr, 1, 0, 0, 0},
      {"triangle bit 2", nodeA.get(), 0, nullptr, 0, &contact, 5, 0, 0, 0},
      {"not a body", plain.get(), 0, nullptr, 0, &contact, 1, 0, 0, 0},
      {"two bodies", nodeA.get(), 0, nodeB.get(), 0, &pair, 1, 0, 0, 1},
      {"static node", nodeA.get(), 0x80, nodeB.get(), 0, &pair, 1, 0, 1, 0},
      {"static other", nodeA.get(), 0, nodeB.get(), 0x80, &pair, 1, 1, 0, 0},
  };
  for (const Case& c : cases) {
    c.node->m_uFlags = c.nodeFlags;
    if (c.other) c.other->m_uFlags = c.otherFlags;
    Floor()->m_uFlags = c.triangleFlags;
    Contacts().OnContact(SCollisionEvent{c.node, c.other, c.contact}, nullptr);
    auto count = [](const TLinkedList<CConstraint>& list, CRigidbody* body) {
      int n = 0;
      for (CConstraint* k = list.GetFirst(); k; k = k->GetNext()) n += k->m_pBodyA == body;
      return n;
    };
    EXPECT_EQ(count(Contacts().GetWorldClusters(), &a), c.worldA) << c.name;
    EXPECT_EQ(count(Contacts().GetWorldClusters(), &b), c.worldB) << c.name;
    EXPECT_EQ(int(Contacts().GetPairClusters().GetCount()), c.pairs) << c.name;
    if (c.worldB) {
      const auto* cluster = static_cast<CContactCluster*>(b.m_aConstraints[0]);
      EXPECT_EQ(cluster->GetContact(0).m_vNormal, (Vec3{0, 1, 0})) << "turned to push B";
    }
    Contacts().DropBodyClusters(&a);
    Contacts().DropBodyClusters(&b);
  }
  Floor()->m_uFlags = 1;
  EXPECT_EQ(CPhysicsNode::GetOwnerObject(nodeA.get()), nullptr);
  IObject object;
  a.m_pObject = &object;
  EXPECT_EQ(CPhysicsNode::GetOwnerObject(nodeA.get()), &object);
  plain->m_pOwner = &object;
  EXPECT_EQ(CPhysicsNode::GetOwnerObject(plain.get()), &object);
}

// --- Clusters --------------------------------------------------------------------------

TEST_F(PhysicsWorldTest, NearContactsBlendAndFarOnesTakeNewSlots) {
  VerletBody body(*m_pPhysics, nullptr, Vec3{0, 0.5f, 0});
  Contacts().AddWorldContact(FloorContact(Vec3{0, 0, 0}, 0.1f, Floor()), &body);
  ASSERT_EQ(body.m_aConstraints.GetCount(), 1u);
  const auto& cluster = *static_cast<CContactCluster*>(body.m_aConstraints[0]);
  struct Case {
    Vec3 point;
    float depth;
    u32 count;
    Vec3 slot0;  // world B of slot 0
  } cases[] = {
      {{0.05f, 0, 0}, 0.2f, 1, {0.025f, 0, 0}},     // 0.0025 away: blended half and half
      {{0.2f, 0, 0}, 0.05f, 2, {0.025f, 0, 0}},     // 0.04 away: a slot of its own
      {{0.2f, 0, 0.2f}, 0.3f, 3, {0.2f, 0, 0.2f}},  // deeper: slot 0
  };
  for (const Case& c : cases) {
    Contacts().AddWorldContact(FloorContact(c.point, c.depth, Floor()), &body);
    EXPECT_EQ(cluster.GetContactCount(), c.count);
    EXPECT_EQ(cluster.GetContact(0).m_vWorldB, c.slot0);
  }
  EXPECT_FLOAT_EQ(cluster.GetContact(2).m_fDepth, 0.15f);  // the old slot 0
  EXPECT_FLOAT_EQ(cluster.GetDeepestDepth(), 0.3f);
  EXPECT_EQ(body.m_aConstraints.GetCount(), 1u);
}

TEST_F(PhysicsWorldTest, AFifthContactReplacesOneOnlyWhenTheSpreadGrowsByATenth) {
  VerletBody body(*m_pPhysics, nullptr, Vec3{0, 0.5f, 0});
  for (const Vec3& p : {Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{0, 0, 1}, Vec3{1, 0, 1}}) {
    Contacts().AddWorldContact(FloorContact(p, p == Vec3{} ? 0.2f : 0.1f, Floor()), &body);
  }
  const auto& cluster = *static_cast<CContactCluster*>(body.m_aConstraints[0]);
  ASSERT_EQ(cluster.GetContactCount(), 4u);
  EXPECT_FLOAT_EQ(cluster.GetArea(), 0.25f);
  // Best in place of (1, 1): the same area, dropped.
  Contacts().AddWorldContact(FloorContact(Vec3{1.1f, 0, 0.9f}, 0.1f, Floor()), &body);
  EXPECT_EQ(cluster.GetContact(3).m_vWorldB, (Vec3{1, 0, 1}));
  // Farther out: taken.
  Contacts().AddWorldContact(FloorContact(Vec3{1, 0, 1.6f}, 0.1f, Floor()), &body);
  EXPECT_EQ(cluster.GetContact(3).m_vWorldB, (Vec3{1, 0, 1.6f}));
  EXPECT_NEAR(cluster.GetArea(), 0.64f, 1e-5);
  // A deeper one becomes slot 0; the old slot 0, deeper than the others,
  // spreads them a little wider in place of (0, 1).
  Contacts().AddWorldContact(FloorContact(Vec3{0.5f, 0, 0.5f}, 0.4f, Floor()), &body);
  EXPECT_EQ(cluster.GetContact(0).m_vWorldB, (Vec3{0.5f, 0, 0.5f}));
  EXPECT_FLOAT_EQ(cluster.GetDeepestDepth(), 0.4f);
  EXPECT_EQ(cluster.GetContact(2).m_vWorldB, (Vec3{0, 0, 0}));
  EXPECT_NEAR(cluster.GetArea(), 0.25f * (0.16f * 0.16f + 1.6f * 1.6f), 1e-5);
  EXPECT_EQ(cluster.GetContactCount(), 4u);
}

TEST_F(PhysicsWorldTest, SeparatedSlotsGoAndTheirClusterWithThem) {
  struct Case {
    bool triangle;
    float rise;  // how far the body rose after the contact
    bool kept;
  } cases[] = {
      {false, 0.15f, true},   // separation -0.05
      {false, 0.25f, false},  // separation -0.15
      {true, 0.05f, true},
      {true, 0.25f, false},
  };
  for (const Case& c : cases) {
    VerletBody body(*m_pPhysics, nullptr, Vec3{0, 0.4f, 0});
    Contacts().AddWorldContact(FloorContact(Vec3{0.5f, 0, 0.5f}, 0.1f, c.triangle ? Floor() : nullptr), &body);
    static_cast<CContactCluster*>(body.m_aConstraints[0])->RunPositionPass();  // no longer fresh
    body.m_State.m_vPosition.y += c.rise;
    body.m_State.m_Transform.rows[3] = body.m_State.m_vPosition;
    Contacts().Update(1.0f / 30);
    EXPECT_EQ(body.m_aConstraints.GetCount(), c.kept ? 1u : 0u) << c.rise;
    EXPECT_EQ(Contacts().GetWorldClusters().GetCount(), c.kept ? 1u : 0u) << c.rise;
  }
}

TEST_F(PhysicsWorldTest, FreshSlotsTurnTheBodyGently) {
  VerletBody body(*m_pPhysics, nullptr, Vec3{0, 0.45f, 0});
  // Below a corner of the body: the push turns it.
  Contacts().AddWorldContact(FloorContact(Vec3{0.5f, 0, 0.3f}, 0.05f, Floor()), &body);
  auto& cluster = *static_cast<CContactCluster*>(body.m_aConstraints[0]);
  Vec3 full;
  body.GetRotationResponse(cluster.GetContact(0).m_vWorldA, Vec3{0, 1, 0}, full, 0.05f);
  ASSERT_GT(full.Length(), 0.01f);
  for (float strength : {0.25f, 0.5f, 0.75f, 1.0f, 1.0f}) {
    cluster.RunRotationPass();
    const Vec3 turn = cluster.m_A.m_vRotation;
    EXPECT_NEAR(turn.x, full.x * 0.5f * strength, 1e-6);
    EXPECT_NEAR(turn.z, full.z * 0.5f * strength, 1e-6);
    cluster.RunPositionPass();  // ages the slot
  }
}

TEST_F(PhysicsWorldTest, TwoBodiesArePushedApartByTheirMassShares) {
  VerletBody a(*m_pPhysics, nullptr, Vec3{0, 3, 0}, 1);
  VerletBody b(*m_pPhysics, nullptr, Vec3{0, 1.1f, 0}, 3);
  // A above B, overlapping by 0.1: the normal points from B to A.
  Contacts().AddBodyContact(SCollisionContact{Vec3{0, 2.05f, 0}, Vec3{0, 1, 0}, 0.1f, 0, nullptr}, &a, &b);
  ASSERT_EQ(Contacts().GetPairClusters().GetCount(), 1u);
  Contacts().Solve();
  EXPECT_NEAR(a.m_State.m_vPosition.y, 3 + 0.075f, 1e-5);
  EXPECT_NEAR(b.m_State.m_vPosition.y, 1.1f - 0.025f, 1e-5);
  // The same pair the other way round finds the cluster.
  Contacts().AddBodyContact(SCollisionContact{Vec3{0, 2.05f, 0}, Vec3{0, -1, 0}, 0.1f, 0, nullptr}, &b, &a);
  EXPECT_EQ(Contacts().GetPairClusters().GetCount(), 1u);
  // Deactivating one drops the cluster from both.
  m_pPhysics->Deactivate(&a);
  EXPECT_TRUE(a.m_aConstraints.IsEmpty());
  EXPECT_TRUE(b.m_aConstraints.IsEmpty());
  EXPECT_TRUE(Contacts().GetPairClusters().IsEmpty());
}

}  // namespace
}  // namespace vost
