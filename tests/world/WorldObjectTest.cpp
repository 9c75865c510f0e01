// World objects: forwarding to the scene node, set-up from the definition,
// naming from the spawn instance and the list link.

#include "WorldFixtures.h"

using namespace vost;
using namespace vost::test;

namespace {

/// A scene node that counts what reaches it.
class CCountingNode : public CSGObject {
 public:
  // The overrides ignore their arguments, which lets the tests pass null for the camera and the
  // cull context.
  void Animate(float) override { ++m_iAnimated; }
  void Cull(CSGCamera*, CSGCullContext*) override { ++m_iCulled; }
  void Render() override { ++m_iRendered; }
  // Returns 1 so that a forwarded call can be told from the 0 an object returns itself when it is
  // hidden or has no scene node.
  u32 UpdateTransformFrom(CSGCamera*, const CBoundVolume&, u32) override { return 1; }
  int m_iAnimated = 0;
  int m_iCulled = 0;
  int m_iRendered = 0;
};

class WorldObjectTest : public SWorldFixture {};

}  // namespace

TEST_F(WorldObjectTest, TheSceneNodeIsReachedOnlyThroughTheForwardingRules) {
  struct SCase {
    bool updateScene;
    bool hidden;
    int animated, culled, rendered;
    u32 transform;
  };
  const SCase cases[] = {
      {false, false, 0, 1, 1, 1},
      {true, false, 1, 1, 1, 1},
      {true, true, 1, 0, 0, 0},  // hidden: still animated
      {false, true, 0, 0, 0, 0},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.updateScene << c.hidden);
    // The two settings use definitions of different names, so "update_scene" set on one does not
    // reach the cases that need it off.
    CDBNodePtr def = Def("testobject", c.updateScene ? "animated" : "still");
    // Has to be set before Setup, which turns the property into the object's update flag.
    if (c.updateScene) def->SetBool("update_scene", true);
    TSmartPtr<CTestObject> object(new CTestObject());
    ASSERT_TRUE(object->Setup(def, 9, nullptr));
    TSmartPtr<CCountingNode> node(new CCountingNode());
    object->SetSceneNode(node.Get());
    object->SetHidden(c.hidden);

    object->Animate(0.1f);
    object->Cull(nullptr, nullptr);
    object->Render();
    EXPECT_EQ(object->UpdateTransformFrom(nullptr, CBoundVolume(), 0), c.transform);
    EXPECT_EQ(node->m_iAnimated, c.animated);
    EXPECT_EQ(node->m_iCulled, c.culled);
    EXPECT_EQ(node->m_iRendered, c.rendered);
  }
}

TEST_F(WorldObjectTest, WithoutASceneNodeNothingIsForwarded) {
  TSmartPtr<CTestObject> object(new CTestObject());
  EXPECT_EQ(object->GetSpatial(), nullptr);
  EXPECT_EQ(object->UpdateTransformFrom(nullptr, CBoundVolume(), 0), 0u);
  object->Animate(1);
  object->Cull(nullptr, nullptr);
  EXPECT_FALSE(object->GetDef());
  EXPECT_FALSE(object->FindDefNode("loot"));

  // A spatial scene node lends its block; OnDestroy lets it go.
  object->SetSceneNode(new CSGNode());
  // The object holds the node's only reference here, and GetSpatial hands out the node's own
  // block, so a pointer taken from it must not be used after OnDestroy.
  EXPECT_NE(object->GetSpatial(), nullptr);
  // The qualified name calls the base version directly and bypasses any override, so what is
  // checked is that CWorldObject itself lets the node go.
  object->CWorldObject::OnDestroy();
  EXPECT_EQ(object->GetSceneNode(), nullptr);
}

TEST_F(WorldObjectTest, SetupReadsTheDefinitionAndFindsItsSubNodes) {
  CDBNodePtr def = Def("testobject");
  CDBNodePtr loot = def.GetOrAddChild("loot");
  TSmartPtr<CTestObject> object(new CTestObject());
  ASSERT_TRUE(object->Setup(def, 12, nullptr));
  EXPECT_EQ(object->GetId(), 12u);
  EXPECT_EQ(object->GetDef(), def);
  EXPECT_EQ(object->FindDefNode("loot"), loot);
  EXPECT_FALSE(object->FindDefNode("nothing"));
  // The definition has no "update_scene", and a missing property leaves the flag clear.
  EXPECT_EQ(object->GetWorldFlags() & CWorldObject::kFlagUpdateScene, 0u);
  EXPECT_FALSE(object->IsActive());
}

TEST_F(WorldObjectTest, TheInstanceNamesTheObjectUnlessItsNameIsEmpty) {
  CTestWorld world(db);
  CDBNodePtr def = Def("testobject");
  CWorldLocator locator;
  locator.m_strName = "door_01";
  CWorldObject* object = world.Spawn(def, &locator, 0);
  EXPECT_STREQ(object->GetName().GetCStr(), "door_01");

  CWorldLocator unnamed;
  // An instance with an empty name and no instance at all are both applied; neither may wipe the
  // name given at the spawn.
  object->ApplyInstance(&unnamed);
  object->ApplyInstance(nullptr);
  EXPECT_STREQ(object->GetName().GetCStr(), "door_01");
}

TEST_F(WorldObjectTest, DestroyingALinkedObjectLeavesItsListConsistent) {
  CWorldObjectList list;
  TSmartPtr<CTestObject> a(new CTestObject()), b(new CTestObject()), c(new CTestObject());
  // The list takes no references. Each object lives by its smart pointer alone and has to unlink
  // itself when it is destroyed, or the list would keep a dangling neighbour.
  for (CTestObject* o : {a.Get(), b.Get(), c.Get()}) list.Append(o);
  // The three removals cover a middle, a last and a sole element: a and c are joined, then a
  // becomes the last, and finally both ends turn null.
  b.Reset();
  EXPECT_EQ(list.GetCount(), 2u);
  EXPECT_EQ(a->CWorldObjectLink::GetNext(), c.Get());
  EXPECT_EQ(c->CWorldObjectLink::GetPrev(), a.Get());
  c.Reset();
  EXPECT_EQ(list.GetLast(), a.Get());
  a.Reset();
  EXPECT_EQ(list.GetCount(), 0u);
  EXPECT_EQ(list.GetFirst(), nullptr);
  EXPECT_EQ(list.GetLast(), nullptr);
}
