// Locators' stream form, actors' controller and the animated object's model.

#include "WorldFixtures.h"

#include "files/DBResource.h"
#include "foundation/ChunkReader.h"
#include "foundation/ChunkWriter.h"
#include "foundation/MathConstants.h"
#include "foundation/MemoryStream.h"
#include "scenegraph/SGAnimation.h"
#include "world/PhysicsNode.h"
#include "world/WorldActor.h"
#include "world/WorldAnimation.h"
#include "world/WorldContact.h"

using namespace vost;
using namespace vost::test;

namespace {

using Bytes = std::vector<u8>;

// Writes the low byte first, so 0x18000 goes out as 00 80 01 00, the byte order the locator's
// stream form uses.
void Put32(Bytes& b, u32 v) {
  for (int i = 0; i < 4; ++i) b.push_back(u8(v >> (8 * i)));
}

/// "spawn_a" at (1.5, -2, 0.25), identity rotation, then the count and its
/// values.
Bytes LocatorBytes(std::initializer_list<u32> countAndValues) {
  // The length takes two bytes and counts the closing zero: seven characters and the zero make 8.
  Bytes b = {8, 0, 's', 'p', 'a', 'w', 'n', '_', 'a', 0};
  // Nine rotation words come first, row by row, then the translation, all in 16.16 fixed point:
  // 1.5 * 65536 is 0x18000, -2 becomes 0xFFFE0000 and 0.25 becomes 0x4000.
  for (u32 w : {0x10000u, 0u, 0u, 0u, 0x10000u, 0u, 0u, 0u, 0x10000u, 0x18000u, 0xFFFE0000u, 0x4000u}) Put32(b, w);
  for (u32 w : countAndValues) Put32(b, w);
  return b;
}

// Takes the bytes by value, since the stream works on a mutable buffer that has to last until the
// read is done. If asked for, left receives the number of bytes after the read position, whether
// or not the read succeeded.
bool ReadLocator(Bytes bytes, CWorldLocator& out, u32* left = nullptr) {
  CStream stream(bytes.data(), u32(bytes.size()), false);
  CChunkReader reader;
  reader.Begin(&stream, true);
  const bool ok = out.Read(reader);
  if (left) *left = stream.GetLength() - u32(stream.Tell());
  return ok;
}

// Counts the calls an actor passes on and keeps the arguments of the latest contact. The two
// pointers are compared and never followed, so tests may hand in made-up addresses.
class CCountingController : public IWorldActorController {
 public:
  void OnActorSpawned() override { ++m_iSpawned; }
  void OnActorDestroyed() override { ++m_iDestroyed; }
  void OnActorContact(SCollisionContact* contact, CRigidbody* other) override {
    m_pContact = contact;
    m_pOther = other;
    ++m_iContacts;
  }
  int m_iSpawned = 0, m_iDestroyed = 0, m_iContacts = 0;
  SCollisionContact* m_pContact = nullptr;
  CRigidbody* m_pOther = nullptr;
};

class WorldLocatorTest : public SWorldFixture {};

}  // namespace

TEST_F(WorldLocatorTest, TheStreamFormIsNameFixedTransformCountAndFlags) {
  CWorldLocator locator;
  locator.m_strName = "spawn_a";
  locator.m_Transform.rows[3] = Vec3{1.5f, -2.0f, 0.25f};
  locator.m_uiInstanceFlags = CWorldLocator::kInstanceRuntime;
  // Set so that the check on the copy read back means something: the definition is not part of the
  // stream form and comes back empty.
  locator.m_Def = defs;
  CMemoryStream stream;
  CChunkWriter writer;
  writer.Attach(&stream);
  ASSERT_TRUE(locator.Write(writer));
  const Bytes written(stream.GetData(), stream.GetData() + stream.GetLength());
  // The pair {1, 1} is a count of one value followed by that value, the runtime flag.
  EXPECT_EQ(written, LocatorBytes({1, 1}));

  CWorldLocator back;
  ASSERT_TRUE(ReadLocator(written, back));
  EXPECT_STREQ(back.GetName().GetCStr(), "spawn_a");
  EXPECT_EQ(back.m_Transform, locator.m_Transform);
  EXPECT_EQ(back.m_uiInstanceFlags, 1u);
  EXPECT_FALSE(back.m_Def);
  EXPECT_EQ(back.m_Source.Get(), nullptr);
}

TEST_F(WorldLocatorTest, ExtraValuesAreSkippedAndBadCountsFail) {
  CWorldLocator locator;
  u32 left = 0;
  // The count of 3 covers 0x20, 0x21 and 0x22. The first becomes the flags and the other two are
  // passed over; 0xAB lies beyond the count, so its four bytes stay unread.
  ASSERT_TRUE(ReadLocator(LocatorBytes({3, 0x20, 0x21, 0x22, 0xAB}), locator, &left));
  EXPECT_EQ(locator.m_uiInstanceFlags, 0x20u);
  EXPECT_EQ(left, 4u);  // only the sentinel after the three values

  // In turn: a count of zero, which leaves no room for the flags; a count of 2 with one value
  // behind it; no count at all; and a name that claims 8 bytes but has one.
  for (const Bytes& bad : {LocatorBytes({0, 1}), LocatorBytes({2, 1}), LocatorBytes({}), Bytes{8, 0, 's'}}) {
    CWorldLocator failing;
    EXPECT_FALSE(ReadLocator(bad, failing));
  }
}

TEST_F(WorldLocatorTest, ACopyKeepsEverythingButTheCounts) {
  TSmartPtr<CSGNode> source(new CSGNode());
  CWorldLocator locator;
  locator.m_strName = "door";
  locator.m_Def = defs;
  locator.m_Source = source.Get();
  locator.m_uiInstanceFlags = 5;
  // A property set on the locator as metadata, to show that a copy takes these along as well as
  // the plain fields.
  locator.SetString("team", "red");
  // Held while the copy is made, so that the checks for a zero count and a null proxy in the copy
  // run with a reference to the original outstanding.
  TWeakPtr<CWorldLocator> weak(&locator);

  TArray<CWorldLocator> array;
  ASSERT_NE(array.Append(locator), nullptr);
  const CWorldLocator& copy = array[0];
  EXPECT_STREQ(copy.GetName().GetCStr(), "door");
  EXPECT_EQ(copy.m_Def, defs);
  EXPECT_EQ(copy.m_Source.Get(), source.Get());
  EXPECT_EQ(copy.m_uiInstanceFlags, 5u);
  EXPECT_STREQ(copy.GetString("team", String()).GetCStr(), "red");
  EXPECT_EQ(copy.m_uiRefCnt, 0u);
  EXPECT_EQ(copy.m_pProxy, nullptr);

  // This drops the last owning reference to the node. The copied m_Source does not keep the node
  // alive and reads as null from here on.
  source.Reset();
  EXPECT_EQ(copy.m_Source.Get(), nullptr);
}

TEST_F(WorldLocatorTest, AnActorTellsItsControllerWhileItLives) {
  CTestWorld world(db);
  TSmartPtr<CWorldActor> actor(new CWorldActor());
  // Without a controller it is a plain world object.
  actor->ApplyInstance(nullptr);
  // An empty contact record has no parties, and with no controller set the actor has nobody to
  // pass it to; the call simply has to return.
  actor->OnContact(SWorldContact());
  actor->OnDestroy();

  TSmartPtr<CCountingController> controller(new CCountingController());
  actor->SetController(controller.Get());
  actor->ApplyInstance(nullptr);
  // Made-up, distinct addresses: the test compares them to see which one arrives, and nothing here
  // looks behind them.
  SCollisionContact* contact = reinterpret_cast<SCollisionContact*>(0x10);
  CRigidbody* bodyA = reinterpret_cast<CRigidbody*>(0x20);
  CRigidbody* bodyB = reinterpret_cast<CRigidbody*>(0x30);
  SWorldContact record;
  record.m_pContact = contact;
  // The actor is party A, so the controller must be given the body of party B.
  record.m_PartyA = {actor.Get(), bodyA, nullptr};
  record.m_PartyB = {nullptr, bodyB, nullptr};
  actor->OnContact(record);
  EXPECT_EQ(controller->m_pOther, bodyB);
  EXPECT_EQ(controller->m_pContact, contact);
  // Now the actor is party B and its own body moved along with it. The other body is still bodyB,
  // which shows that the actor looks for itself in the record and does not take a fixed side.
  std::swap(record.m_PartyA, record.m_PartyB);
  actor->OnContact(record);
  EXPECT_EQ(controller->m_pOther, bodyB);
  actor->OnDestroy();
  // One spawn, two contacts and one destruction: the calls made before SetController left no
  // trace, and nothing is replayed when a controller is set.
  EXPECT_EQ(controller->m_iSpawned, 1);
  EXPECT_EQ(controller->m_iContacts, 2);
  EXPECT_EQ(controller->m_iDestroyed, 1);

  // The actor does not own its controller. Releasing the test's reference destroys it,
  // GetController turns null, and the OnDestroy after that must do without it.
  controller.Reset();
  EXPECT_EQ(actor->GetController(), nullptr);
  actor->OnDestroy();
}

TEST_F(WorldLocatorTest, AnimatedObjectsPlayTheirOwnCloneOfTheModel) {
  // Entered before the "res" child is made, because the static_cast further down relies on that
  // child really being a CDBResource.
  db.GetRegistry().Insert(&CDBResource::ms_ClassRecord);
  TSmartPtr<CSGAnimation> model(new CSGAnimation());
  CDBNodePtr def = Def("animation");
  CDBNodePtr res = def.FindOrCreateChild("res", "model");
  ASSERT_TRUE(res);
  static_cast<CDBResource*>(res.GetNode())->SetObject(model.Get());

  CTestWorld world(db);
  CWorldLocator at;
  auto* a = static_cast<CWorldAnimation*>(world.Spawn(def, &at, 0));
  auto* b = static_cast<CWorldAnimation*>(world.Spawn(def, &at, 0));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // The two objects share neither an animation with each other nor the model itself, so playing a
  // clip on one cannot move the other or change the resource.
  EXPECT_NE(a->GetAnimation(), b->GetAnimation());
  EXPECT_NE(a->GetAnimation(), model.Get());
  EXPECT_EQ(a->GetSceneNode(), a->GetAnimation());
  EXPECT_TRUE(a->IsActive());
  // Both clones hang in the scene group, one child for each spawned object.
  EXPECT_EQ(world.GetSceneGroup()->GetChildCount(), 2u);

  // No model and no animation of its own: nothing is made.
  CDBNodePtr bare = Def("animation", "bare");
  EXPECT_EQ(world.Spawn(bare, &at, 0), nullptr);

  // A definition that is itself an animation node is played in place.
  TSmartPtr<CWorldAnimation> inPlace(new CWorldAnimation());
  // Set up directly, without a world or an instance. The definition node is the animation itself,
  // so GetAnimation returns that same object and no clone is made.
  ASSERT_TRUE(inPlace->Setup(CDBNodePtr(static_cast<CMetaData*>(model.Get())), 9, nullptr));
  EXPECT_EQ(inPlace->GetAnimation(), model.Get());
  EXPECT_EQ(inPlace->GetSpatial(), nullptr);
}

TEST_F(WorldLocatorTest, TriggerNodesAreDroppedAndTheOthersKeptStatic) {
  struct SCase {
    const char* type;
    bool kept;
  };
  // The type is compared as a whole word and without regard to letter case: "trigger" is dropped
  // like "Trigger", while "triggers" and a node with no type stay.
  const SCase cases[] = {{"Trigger", false}, {"trigger", false}, {"triggers", true}, {nullptr, true}};
  std::vector<TSmartPtr<CSGNode>> owners;
  CPhysicsNode* chain = nullptr;
  for (const SCase& c : cases) {
    owners.emplace_back(new CSGNode());
    if (c.type) owners.back()->SetString("type", c.type);
    CPhysicsNode* node = new CPhysicsSphere(1.0f);
    node->m_pOwner = owners.back().Get();
    // Pushing at the front reverses the order: the last case ends up as the head of the chain.
    // That is why kept[0] belongs to owners[3] and kept[1] to owners[2].
    node->m_pChain = chain;
    chain = node;
  }
  TSmartPtr<CWorldAnimation> object(new CWorldAnimation());
  // From here the nodes are the object's business; the test neither destroys them nor walks the
  // chain again.
  object->TakeCollisionNodes(chain);
  const TArray<CPhysicsNode*>& kept = object->GetCollisionNodes();
  ASSERT_EQ(kept.GetCount(), 2u);
  for (CPhysicsNode* node : kept) {
    EXPECT_NE(node->m_uFlags & CPhysicsNode::kFlagStatic, 0u);
    // Kept nodes are unlinked from the chain they came in, so the array is the one way to reach
    // them.
    EXPECT_EQ(node->m_pChain, nullptr);
  }
  EXPECT_EQ(kept[0]->m_pOwner, owners[3].Get());
  EXPECT_EQ(kept[1]->m_pOwner, owners[2].Get());
  object->OnDestroy();
  EXPECT_EQ(object->GetCollisionNodes().GetCount(), 0u);
}

TEST_F(WorldLocatorTest, CollisionNodesFollowTheirPartsOnlyWhileAClipPlays) {
  TSmartPtr<CSGAnimation> animation(new CSGAnimation());
  TSmartPtr<CWorldAnimation> object(new CWorldAnimation());
  ASSERT_TRUE(object->Setup(CDBNodePtr(static_cast<CMetaData*>(animation.Get())), 1, nullptr));
  // One part moves 4.9 units, the other 5.1.
  const float moves[] = {4.9f, 5.1f};
  // The two distances lie on either side of the 5-unit limit for swept moves.
  CPhysicsNode* chain = nullptr;
  for (float x : moves) {
    TSmartPtr<CSGNode> part(new CSGNode());
    animation->AddChild(part.Get());
    Matrix43 to = kMatrix43Identity;
    to.rows[3] = Vec3{x, 0, 0};
    // The parts are moved before the nodes are handed over, while the nodes themselves still stand
    // at the origin. The distance to cover is therefore waiting from the first update.
    part->m_Spatial.SetLocalTransform(to);
    CPhysicsNode* node = new CPhysicsSphere(0.5f);
    node->m_pOwner = part.Get();
    node->m_pChain = chain;
    chain = node;
  }
  object->TakeCollisionNodes(chain);
  // The chain was built front first, so the part that moved 5.1 comes out at index 0 and the one
  // that moved 4.9 at index 1.
  CPhysicsNode* far = object->GetCollisionNodes()[0];
  CPhysicsNode* near = object->GetCollisionNodes()[1];

  // No clip is playing yet, so the node stays at the origin although its part is already 4.9 units
  // away.
  object->Update(0.1f);
  EXPECT_EQ(near->GetPosition(), Vec3{});

  CSGAnimClip* clip = new CSGAnimClip();
  clip->SetState(ANIMCLIP_PLAYING);
  animation->m_apClips.Append(clip);
  object->Update(0.1f);
  // Swept: the move starts where the node was. Placed: no sweep at all.
  EXPECT_EQ(near->GetPosition(), (Vec3{4.9f, 0, 0}));
  EXPECT_EQ(near->m_vPreviousPosition, Vec3{});
  EXPECT_EQ(far->GetPosition(), (Vec3{5.1f, 0, 0}));
  EXPECT_EQ(far->m_vPreviousPosition, (Vec3{5.1f, 0, 0}));
  object->OnDestroy();
}
