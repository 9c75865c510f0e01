// Contact dispatch: overlaps between two world objects (B's hook first),
// between an object and a rigid body, static contacts and node contacts with
// the second party's negated copy, and the physics-callback bit around each
// hook.

#include "WorldFixtures.h"
#include "world/CollisionWorld.h"
#include "world/PhysicsNode.h"
#include "world/Rigidbody.h"
#include "world/WorldContact.h"

namespace vost::test {
namespace {

/// "touchobject": logs its contact hooks and what they saw.
class CTouchObject : public CTestObject {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  // The log puts the other object first: "touch1:2" is object 2 hearing of object 1. The flag is
  // sampled before the test's action runs, so the action cannot affect it.
  void OnTouch(CWorldObject* other) override {
    Note(("touch" + std::to_string(other->GetId())).c_str(), m_uiId);
    m_bGuarded = (m_pWorld->GetFlags() & CWorld::kFlagPhysicsCallbacks) != 0;
    if (m_OnTouch) m_OnTouch(this);
  }
  void OnBodyContact(CRigidbody* body) override { Note(body ? "body" : "nobody", m_uiId); }
  // Keeps the contact by value for later checks; m_pLastContact is kept to compare addresses,
  // which shows who got the caller's own contact.
  void OnContact(const SWorldContact& contact) override {
    Note("contact", m_uiId);
    m_Last = contact;
    m_LastContact = *contact.m_pContact;
    m_pLastContact = contact.m_pContact;
  }
  bool m_bGuarded = false;
  std::function<void(CTouchObject*)> m_OnTouch;
  SWorldContact m_Last;
  SCollisionContact m_LastContact;
  const SCollisionContact* m_pLastContact = nullptr;
};
VOST_DEFINE_RTTI(CTouchObject, "CTouchObject", CTestObject);
VOST_DEFINE_CLASS_RECORD(CTouchObject, "WOTC", "touchobject");

// The empty Integrate keeps the body still; it serves only as a node's owner.
class CTestBody : public CRigidbody {
 public:
  void Integrate(float) override {}
};

// Makes OnCollisionEvent public, so tests can hand in events without stepping physics.
class CContactWorld : public CTestWorld {
 public:
  using CTestWorld::CTestWorld;
  using CWorld::OnCollisionEvent;
};

/// A sphere node owned by `owner`, moved from `from` to `to`.
struct SNode {
  // The two positions give the node's movement for the frame, `to` minus `from`; left at their
  // defaults, the node has not moved.
  SNode(IObject* owner, const Vec3& from = {}, const Vec3& to = {}) : m_pNode(new CPhysicsSphere(1.0f)) {
    m_pNode->m_pOwner = owner;
    m_pNode->m_vPreviousPosition = from;
    m_pNode->m_Transform.Translation() = to;
  }
  // Tests declare nodes after the world and the body, so the nodes are destroyed before the owners
  // they point to.
  ~SNode() { m_pNode->Destroy(); }
  CPhysicsNode* m_pNode;
};

struct WorldContactTest : SWorldFixture {
  // The base fixture has already registered the factories, so the registry exists and Make can
  // create this kind.
  WorldContactTest() { CDBFactory::GetRegistry(db, "worldobject")->Insert(&CTouchObject::ms_ClassRecord); }
  // The id is chosen by the caller, so that expected log entries can name it.
  CTouchObject* Make(CWorld& world, u32 id) {
    CDBNodePtr def = Def("touchobject");
    return static_cast<CTouchObject*>(world.CreateObject(def, nullptr, id, 0));
  }
};

TEST_F(WorldContactTest, OverlappingObjectsTouchEachOtherBFirst) {
  CContactWorld world(db);
  CTouchObject* x = Make(world, 1);
  CTouchObject* y = Make(world, 2);
  SNode a(x), b(y);
  world.OnCollisionEvent({a.m_pNode, b.m_pNode, nullptr}, nullptr);
  EXPECT_EQ(HookLog(), (std::vector<std::string>{"touch1:2", "touch2:1"}));
  EXPECT_TRUE(x->m_bGuarded);
  EXPECT_EQ(world.GetFlags() & CWorld::kFlagPhysicsCallbacks, 0u);
}

TEST_F(WorldContactTest, ObjectAndRigidBodyBothHearOfTheContact) {
  CContactWorld world(db);
  CTouchObject* x = Make(world, 1);
  CTouchObject* z = Make(world, 3);
  CTestBody body;
  // The node's owner is the body; the dispatch reaches z through this link.
  body.m_pObject = z;
  SNode a(x), b(&body);
  world.OnCollisionEvent({a.m_pNode, b.m_pNode, nullptr}, nullptr);
  // Z receives X's rigid body, which no world object of the engine has.
  EXPECT_EQ(HookLog(), (std::vector<std::string>{"body:1", "nobody:3"}));

  // A body whose owner is no world object reaches only the object.
  HookLog().clear();
  body.m_pObject = nullptr;
  // The parties are swapped here, with the body first, yet the object is still told.
  world.OnCollisionEvent({b.m_pNode, a.m_pNode, nullptr}, nullptr);
  EXPECT_EQ(HookLog(), (std::vector<std::string>{"body:1"}));
}

TEST_F(WorldContactTest, NodeContactGivesTheSecondPartyANegatedCopy) {
  CContactWorld world(db);
  CTouchObject* x = Make(world, 1);
  CTouchObject* y = Make(world, 2);
  SNode a(x, {0, 0, 0}, {0.3f, 0, 0}), b(y, {1, 0, 0}, {1, 0.1f, 0});
  SCollisionContact contact;
  contact.m_vNormal = {0, 1, 0};
  world.OnCollisionEvent({a.m_pNode, b.m_pNode, &contact}, nullptr);
  EXPECT_EQ(HookLog(), (std::vector<std::string>{"contact:1", "contact:2"}));
  EXPECT_EQ(x->m_pLastContact, &contact);
  EXPECT_EQ(x->m_LastContact.m_vNormal, (Vec3{0, 1, 0}));
  EXPECT_EQ(y->m_LastContact.m_vNormal, (Vec3{0, -1, 0}));
  // Displacement is A's movement relative to B's: (0.3, 0, 0) - (0, 0.1, 0) = (0.3, -0.1, 0). B
  // receives the negative, hence -0.3 for y below.
  EXPECT_NEAR(x->m_Last.m_vDisplacement.x, 0.3f, 1e-6f);
  EXPECT_NEAR(x->m_Last.m_vDisplacement.y, -0.1f, 1e-6f);
  EXPECT_NEAR(y->m_Last.m_vDisplacement.x, -0.3f, 1e-6f);
  // Velocity is the displacement times 30, so 0.3 becomes 9.
  EXPECT_NEAR(x->m_Last.m_vVelocity.x, 0.3f * 30, 1e-4f);
  EXPECT_EQ(y->m_Last.m_PartyA.m_pObject, x);  // parties are not swapped
  EXPECT_EQ(y->m_Last.m_PartyB.m_pNode, b.m_pNode);

  HookLog().clear();
  // With no second node there is one party to tell, and PartyB's node stays null.
  world.OnCollisionEvent({a.m_pNode, nullptr, &contact}, nullptr);
  EXPECT_EQ(HookLog(), (std::vector<std::string>{"contact:1"}));
  EXPECT_EQ(x->m_Last.m_PartyB.m_pNode, nullptr);
}

TEST_F(WorldContactTest, RemovalInsideAHookWaitsForTheNextUpdate) {
  CContactWorld world(db);
  CTouchObject* x = Make(world, 1);
  CTouchObject* y = Make(world, 2);
  world.AttachObject(x);
  world.AttachObject(y);
  // y is B, so its hook runs first and asks for its own removal while the callback bit is set.
  y->m_OnTouch = [&world](CTouchObject*) { world.RemoveById(2, 0); };
  SNode a(x), b(y);
  world.OnCollisionEvent({a.m_pNode, b.m_pNode, nullptr}, nullptr);
  EXPECT_EQ(y->m_iDestroyed, 0);
  // The id stops resolving at once, although the object is not destroyed until the update.
  EXPECT_EQ(world.FindObjectById(2), nullptr);
  world.Update(0.0f);
  // x still hears of object 2 after the removal request; the update then destroys 2 before it
  // walks the objects, so only 1 is updated.
  EXPECT_EQ(HookLog(), (std::vector<std::string>{"touch1:2", "touch2:1", "destroy:2", "update:1"}));
}

}  // namespace
}  // namespace vost::test
