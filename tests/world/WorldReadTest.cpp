// Reading a world from its definition: the cloned scene and its culler, the
// empty static collision, the spawn search path, which scene objects become
// locators, the failures; the collision nodes that collision properties make,
// and an animated object's nodes kept, dropped and moved.

#include "../scenegraph/SGTestSupport.h"
#include "WorldFixtures.h"
#include "files/DBResource.h"
#include "kinds/EngineDBKinds.h"
#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGCuller.h"
#include "scenegraph/SGMeta.h"
#include "scenegraph/SGNode.h"
#include "scenegraph/SGUtil.h"
#include "world/CollisionWorld.h"
#include "world/PhysicsNode.h"
#include "world/StaticCollision.h"
#include "world/WorldAnimation.h"

namespace vost::test {
namespace {

TSmartPtr<CSGMetaRef> MetaRef(const char* name, const char* ref, const Vec3& position) {
  TSmartPtr<CSGMetaRef> marker(new CSGMetaRef());
  marker->SetNameFromCString(name);
  marker->m_strRef = ref;
  Matrix43 transform = kMatrix43Identity;
  transform.Translation() = position;
  marker->m_Spatial.SetLocalTransform(transform);
  return marker;
}

/// The engine's node kinds, registered before the fixture's database is
/// made.
struct SEngineKinds {
  SEngineKinds() { RegisterEngineDBKinds(); }
};

struct WorldReadTest : SEngineKinds, SWorldFixture {
  WorldReadTest() {
    // Two search path entries that both hold "crate": the first wins.
    for (const char* folder : {"first", "second"}) {
      CDBNodePtr crate = db.GetRoot().GetOrAddChild(folder).GetOrAddChild("crate");
      crate->SetString("type", "testspatial");
      crate->SetString("from", folder);
    }
    level = db.GetRoot().GetOrAddChild("level");
    CDBNodePtr path = level.GetOrAddChild("spawn_searchpath");
    path.GetOrAddChild("a")->SetString("url", "/first");
    path.GetOrAddChild("missing")->SetString("url", "/nowhere");
    path.GetOrAddChild("b")->SetString("url", "/second");
  }

  /// The level's "scene" resource holding `scene`.
  void SetScene(CSGObject* scene) {
    CDBResource* resource = KindCast<CDBResource>(level.FindOrCreateChild("res", "scene").GetNode());
    ASSERT_NE(resource, nullptr);
    resource->SetObject(scene);
  }

  /// A root with a culler holding a visible marker, a hidden group with a
  /// typed hidden marker, an untyped meta object and a typed spatial.
  TSmartPtr<CSGGroup> MakeScene() {
    TSmartPtr<CSGGroup> root(new CSGGroup());
    TSmartPtr<CSGCuller> culler(new CSGCuller());
    culler->AddChild(MetaRef("visible", "crate", {1, 2, 3}).Get());
    TSmartPtr<CSGGroup> hidden(new CSGGroup());
    hidden->SetHidden(true);
    TSmartPtr<CSGMetaRef> typed = MetaRef("hidden_typed", "crate", {4, 5, 6});
    typed->SetString("type", "testobject");
    hidden->AddChild(typed.Get());
    root->AddChild(hidden.Get());
    TSmartPtr<CSGMeta> meta(new CSGMeta());
    meta->SetNameFromCString("meta");
    meta->SetString("type", "testobject");
    culler->AddChild(meta.Get());
    root->AddChild(culler.Get());
    return root;
  }

  CDBNodePtr level;
};

TEST_F(WorldReadTest, ClonesTheSceneAndSpawnsAtItsLocators) {
  TSmartPtr<CSGGroup> scene = MakeScene();
  SetScene(scene.Get());
  level->SetBool("dont_spawn_hidden", true);
  CWorld world;
  ASSERT_TRUE(world.Read(level));
  ASSERT_NE(world.GetSceneRoot(), nullptr);
  EXPECT_NE(world.GetSceneRoot(), scene.Get());
  ASSERT_TRUE(KindCast<CSGCuller>(world.GetSceneGroup()));

  const TArray<CWorldLocator>& locators = world.GetLocators();
  ASSERT_EQ(locators.GetCount(), 2u);
  EXPECT_STREQ(locators[0].m_strName.GetCStr(), "visible");
  EXPECT_EQ(locators[0].m_Transform.Translation(), (Vec3{1, 2, 3}));
  EXPECT_STREQ(locators[0].m_Def->GetString("from", String()).GetCStr(), "first");
  EXPECT_STREQ(locators[1].m_strName.GetCStr(), "meta");
  EXPECT_EQ(locators[1].m_Def.Get(), locators[1].m_Source.Get());  // its own properties
  // The spatial object hangs under the culler, not under the root.
  CWorldObject* crate = world.FindWorldObjectById(1);
  ASSERT_NE(crate, nullptr);
  EXPECT_EQ(crate->GetParentGroup(), world.GetSceneGroup());

  // No collision in the scene: an empty one of 7-unit cells.
  ASSERT_NE(world.GetCollisionWorld(), nullptr);
  const CStaticCollision* collision = world.GetCollisionWorld()->GetStaticCollision();
  ASSERT_NE(collision, nullptr);
  EXPECT_EQ(collision->GetCellSize(), (Vec3{7, 7, 7}));
  EXPECT_EQ(world.GetCullContext().m_pCollisionWorld, world.GetCollisionWorld());
  EXPECT_EQ(world.GetCullContext().m_Color3, (Color4{1.0f, 1.0f, 0.8f, 0.3f}));
}

TEST_F(WorldReadTest, HiddenMarkersCountAsTypedObjectsUnlessAskedToSkipThem) {
  SetScene(MakeScene().Get());
  CWorld world;
  ASSERT_TRUE(world.Read(level));
  const TArray<CWorldLocator>& locators = world.GetLocators();
  ASSERT_EQ(locators.GetCount(), 3u);
  EXPECT_STREQ(locators[0].m_strName.GetCStr(), "hidden_typed");
  EXPECT_EQ(locators[0].m_Def.Get(), locators[0].m_Source.Get());
  EXPECT_EQ(locators[0].m_Transform, kMatrix43Identity);
}

TEST_F(WorldReadTest, ADefinitionWithoutAGroupSceneIsRefused) {
  CWorld world;
  CDBNodePtr none;
  EXPECT_FALSE(world.Read(none));
  EXPECT_FALSE(world.Read(level));  // no "scene"
  CDBNodePtr plain = db.GetRoot().GetOrAddChild("plain");
  plain.GetOrAddChild("scene");  // not a resource
  EXPECT_FALSE(world.Read(plain));
  TSmartPtr<CSGSpatial> leaf = MakeSpatial("leaf", {});
  SetScene(leaf.Get());  // not a group
  EXPECT_FALSE(world.Read(level));
  EXPECT_EQ(world.GetSceneRoot(), nullptr);
}

/// A spatial object with a collision box of half extents `e` centred at `c`
/// in its own frame, placed at `position` below its parent.
TSmartPtr<CSGSpatial> CollisionObject(const char* name, i32 type, const Vec3& c, const Vec3& e, const Vec3& position) {
  TSmartPtr<CSGSpatial> object = MakeSpatial(name, position);
  object->SetI32("vost_eCollisionType", type);
  object->m_Spatial.m_Box.m_vMin = c;
  object->m_Spatial.m_Box.m_vMax = e;
  return object;
}

struct CollisionNodesTest : WorldReadTest {
  CollisionNodesTest() {
    SetScene(TSmartPtr<CSGGroup>(new CSGGroup()).Get());
    EXPECT_TRUE(world.Read(level));
  }
  ~CollisionNodesTest() override {
    if (head) head->Destroy();
  }

  /// The nodes of `object` below a parent node at (10, 0, 0).
  void Build(CSGObject* object) {
    parent = new CSGNode();
    Matrix43 transform = kMatrix43Identity;
    transform.Translation() = {10, 0, 0};
    parent->m_Spatial.SetLocalTransform(transform);
    parent->AddChild(object);
    parent->UpdateTransform(nullptr, 0);
    world.BuildCollisionNodes(object, &head, parent.Get(), false, 0);
  }

  CWorld world;
  TSmartPtr<CSGNode> parent;
  CPhysicsNode* head = nullptr;
};

TEST_F(CollisionNodesTest, ANamedCollisionObjectIsHiddenAndPlacedFromItsParent) {
  TSmartPtr<CSGSpatial> object = CollisionObject("Door_CoLLision_1", 1, {0, 1, 0}, {1, 1, 0.1f}, {0, 0, 2});
  object->SetBool("vost_bTestRoad", true);
  Build(object.Get());
  ASSERT_NE(head, nullptr);
  EXPECT_TRUE(object->IsHidden());
  EXPECT_EQ(head->m_uShapeKind, CPhysicsNode::kShapeBox);
  EXPECT_EQ(head->GetPosition(), (Vec3{10, 1, 2}));  // the parent's place, the local offset, the centre
  EXPECT_EQ(head->m_pOwner, parent.Get());
  EXPECT_EQ(head->m_uFlags & (CPhysicsNode::kFlagTestGround | CPhysicsNode::kFlagTestWalls),
            CPhysicsNode::kFlagTestGround);
  EXPECT_EQ(head->m_pWorld, world.GetCollisionWorld());
}

TEST_F(CollisionNodesTest, OtherObjectsUseTheirOwnPlaceAndOnlyTheCentreAsOffset) {
  TSmartPtr<CSGSpatial> centred = CollisionObject("crate", 1, {}, {1, 1, 1}, {0, 0, 2});
  Build(centred.Get());
  ASSERT_NE(head, nullptr);
  EXPECT_FALSE(centred->IsHidden());
  EXPECT_EQ(head->GetPosition(), (Vec3{10, 0, 2}));
  EXPECT_EQ(head->GetTransformOverride(), nullptr);  // nothing to offset
  EXPECT_EQ(head->m_pOwner, centred.Get());
}

TEST_F(CollisionNodesTest, ShapesFollowTheTypeAndUnknownTypesStillVisitChildren) {
  struct Case {
    i32 type;
    Vec3 e;
    u32 kind;
    float rounding;
  } cases[] = {{0, {2, 0, 0}, CPhysicsNode::kShapeSphere, 0},
               {2, {1, 0.3f, 2}, CPhysicsNode::kShapeRoundedBox, 0.2f},
               {2, {3, 3, 3}, CPhysicsNode::kShapeRoundedBox, 0.35f},
               {3, {1, 2, 0}, CPhysicsNode::kShapeCylinder, 0},
               {4, {1, 2, 0}, CPhysicsNode::kShapeCapsule, 0}};
  TSmartPtr<CSGNode> group(new CSGNode());
  group->SetI32("vost_eCollisionType", 9);  // no node, but its children
  for (const Case& c : cases) group->AddChild(CollisionObject("shape", c.type, {}, c.e, {}).Get());
  TSmartPtr<CSGObject> bare(new CSGObject());  // no spatial block: no node
  bare->SetI32("vost_eCollisionType", 1);
  group->AddChild(bare.Get());
  Build(group.Get());
  std::vector<CPhysicsNode*> nodes;
  for (CPhysicsNode* n = head; n; n = n->m_pChain) nodes.push_back(n);
  ASSERT_EQ(nodes.size(), std::size(cases));
  for (size_t i = 0; i < nodes.size(); ++i) {
    const Case& c = cases[std::size(cases) - 1 - i];  // pushed at the front
    EXPECT_EQ(nodes[i]->m_uShapeKind, c.kind);
    if (c.kind == CPhysicsNode::kShapeRoundedBox) {
      EXPECT_NEAR(static_cast<CPhysicsRoundedBox*>(nodes[i])->m_fRadius, c.rounding, 1e-6f);
    }
  }
}

TEST_F(CollisionNodesTest, AnAnimationKeepsItsNodesDropsTriggersAndSweepsShortMoves) {
  CDBFactory::GetRegistry(db, "worldobject")->Insert(&CWorldAnimation::ms_ClassRecord);
  TSmartPtr<CSGAnimation> model(new CSGAnimation());
  TSmartPtr<CSGNode> panel(new CSGNode());
  panel->SetNameFromCString("panel");
  panel->AddChild(CollisionObject("panel_collision", 1, {}, {1, 1, 1}, {}).Get());
  TSmartPtr<CSGSpatial> trigger = CollisionObject("sensor", 0, {}, {1, 0, 0}, {});
  trigger->SetString("type", "Trigger");
  TSmartPtr<CSGSpatial> triggers = CollisionObject("sensors", 0, {}, {1, 0, 0}, {});
  triggers->SetString("type", "triggers");
  model->AddChild(panel.Get());
  model->AddChild(trigger.Get());
  model->AddChild(triggers.Get());
  CSGAnimClip* clip = new CSGAnimClip();
  clip->m_strName = "idle";
  model->m_apClips.Append(clip);
  CDBNodePtr def = Def("animation", "door");
  KindCast<CDBResource>(def.FindOrCreateChild("res", "model").GetNode())->SetObject(model.Get());

  CWorldLocator instance;
  auto* door = KindCast<CWorldAnimation>(world.CreateObject(def, &instance, CWorld::kNewId, 0));
  ASSERT_NE(door, nullptr);
  ASSERT_EQ(door->GetCollisionNodes().GetCount(), 2u);  // the panel's and "triggers"'
  CPhysicsNode* node = door->GetCollisionNodes()[1];
  EXPECT_NE(node->m_uFlags & CPhysicsNode::kFlagStatic, 0u);

  // Moves of up to 5 units are swept from where the node was; longer ones
  // place it at once.
  door->GetAnimation()->GetClip(0)->SetState(ANIMCLIP_PLAYING);
  CSGObject* clonedPanel = SG::FindByName(door->GetAnimation(), "panel");
  ASSERT_NE(clonedPanel, nullptr);
  for (float step : {4.9f, 5.1f}) {
    const Vec3 before = node->GetPosition();
    Matrix43 transform = kMatrix43Identity;
    transform.Translation() = before + Vec3{step, 0, 0};
    clonedPanel->GetSpatial()->SetLocalTransform(transform);
    door->Update(0.0f);
    EXPECT_NEAR(node->GetPosition().x, before.x + step, 1e-4f);
    EXPECT_EQ(node->m_vPreviousPosition, step < 5 ? before : node->GetPosition()) << step;
  }
}

}  // namespace
}  // namespace vost::test
