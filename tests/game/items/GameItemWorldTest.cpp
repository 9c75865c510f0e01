// The item set up from its definition in a game world with a collision
// world: set-up and its spheres, the ground flag of the spawn, taking and
// dropping, the use effect, and the drop flight over a small floor and
// wedged between two walls.

#include "../gameworld/InstanceTestSupport.h"
#include "characters/GameCharacter.h"
#include "effects/DBGameFX.h"
#include "effects/GameEffects.h"
#include "files/DBResource.h"
#include "gameworld/GameCollisionWorld.h"
#include "gameworld/GameWorld.h"
#include "items/GameItem.h"
#include "scenegraph/SGCullContext.h"
#include "scenegraph/SGNode.h"
#include "scenegraph/SGSpatialBlock.h"
#include "world/PhysicsNode.h"
#include "world/StaticCollision.h"
#include "world/WorldLocator.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vost::test {
namespace {

/// A game collision world that counts its segment casts.
class CCountingCollision : public CGameCollisionWorld {
 public:
  using CGameCollisionWorld::CGameCollisionWorld;
  // Counts and then forwards, so the flight gets the same answers as in a plain game collision
  // world.
  bool SegmentCast(const Vec3& from, const Vec3& to, bool groupA, bool groupB) override {
    ++m_uCasts;
    return CGameCollisionWorld::SegmentCast(from, to, groupA, groupB);
  }
  u32 m_uCasts = 0;
};

/// A game world whose collision world holds only the triangles a test
/// files into the cell around the origin (x, y and z from -2 to 5).
class CFloorWorld : public CGameWorld {
 public:
  explicit CFloorWorld(IGameServices& services) : CGameWorld(services) {
    m_spCollisionWorld = TSmartPtr<CCollisionWorld>(new CCountingCollision(*this));
    m_spStatic = new CStaticCollision();
    // Cells are 7 units wide and counted from the lower corner: in x, -100 + 14 * 7 = -2 is where
    // the cell holding the origin begins.
    EXPECT_TRUE(m_spStatic->Setup(Vec3{7, 7, 7}, Vec3{-100, -100, -40}, Vec3{100, 100, 40}));
    EXPECT_TRUE(m_spCollisionWorld->SetStaticCollision(m_spStatic.Get()));
  }
  // Clear runs in the destructor's body, while the triangles and the static collision still exist.
  // The members are destroyed after it, and the inherited collision world pointer only with the
  // base class.
  ~CFloorWorld() override { m_spCollisionWorld->Clear(); }

  /// A triangle with the corners in that order (its face by their winding).
  void AddTriangle(const Vec3& a, const Vec3& b, const Vec3& c) {
    // There is room for four triangles in one world and the index is not checked, so a test that
    // needs more must enlarge m_aTriangles first.
    CTriangle& triangle = m_aTriangles[m_uTriangles++];
    triangle.m_vVertices[0] = a;
    triangle.m_vVertices[1] = b;
    triangle.m_vVertices[2] = c;
    // The plane comes from the corners and must be computed after all three are set.
    triangle.ComputePlane();
    triangle.m_uFlags = 1;
    u32 index[3];
    float fraction[3];
    m_spStatic->PointToCell(Vec3{0, 0, 0}, index, fraction);
    // The triangle is filed in this one cell although it reaches far beyond it, so a flight meets
    // it only near the origin. The cell keeps its address, which is why the triangles live in a
    // fixed array that does not move them.
    m_spStatic->GetOrCreateCell(index[0], index[1], index[2])->m_ExtraTriangles.Append(&triangle);
  }
  /// The floor y = 0, facing up.
  void AddFloor() { AddTriangle({-50, 0, -50}, {-50, 0, 150}, {150, 0, -50}); }
  /// Walls in x = -w (facing +x) and x = w (facing -x).
  void AddWalls(float w) {
    // The face follows (b - a) x (c - a): here (0, 200, 0) x (0, 0, 200) points along +x. The
    // second wall swaps its last two corners, which turns its face to -x.
    AddTriangle({-w, -50, -50}, {-w, 150, -50}, {-w, -50, 150});
    AddTriangle({w, -50, -50}, {w, -50, 150}, {w, 150, -50});
  }
  // The cast holds because the constructor installs a CCountingCollision.
  u32 Casts() const { return static_cast<CCountingCollision*>(m_spCollisionWorld.Get())->m_uCasts; }

  TSmartPtr<CStaticCollision> m_spStatic;
  CTriangle m_aTriangles[4];
  u32 m_uTriangles = 0;
};

/// A scene node that counts its culls.
class CCountingNode : public CSGNode {
 public:
  void Cull(CSGCamera* camera, CSGCullContext* context) override {
    ++m_uCulls;
    CSGNode::Cull(camera, context);
  }
  u32 m_uCulls = 0;
};

/// Notes the objects reported as drawn.
class CDrawnList : public IWorldRenderListener {
 public:
  void OnWorldRendered() override {}
  void OnObjectRendered(CWorldObject* object) override { m_Drawn.push_back(object); }
  std::vector<CWorldObject*> m_Drawn;
};

class GameItemWorldTest : public ::testing::Test {
 protected:
  GameItemWorldTest() {
    // The effect definitions must exist before an item is spawned, because items find them by
    // path: the standing effect through the key set in Def, the use effect without any key in
    // these tests.
    for (const char* fx : {"game.fx.item.pu_standard_use", "game.fx.stand", "game.fx.spark"}) {
      m_App.Path(fx).FindOrCreateChild("CDBGameFX", "instance");
    }
  }
  ~GameItemWorldTest() override {
    // Items leave the world before the references to them are dropped, and the world goes before
    // m_App, whose services it was built with. An item that is no longer in a world is skipped.
    for (TSmartPtr<CGameItem>& item : m_Items) {
      TSmartPtr<CWorldObject> gone(item.Get());
      if (item->GetWorld()) m_World->Remove(gone);
    }
    m_Items.clear();
    m_World.Reset();
  }

  /// An item definition under "/game.item" with a mesh, unless `mesh` is
  /// false, and a standing effect.
  CDBNodePtr Def(const char* name, bool mesh = true) {
    CDBNodePtr def = m_App.Path("game.item").FindOrCreateChild("game_item_def", name);
    def->SetString("fx", "/game.fx.stand");
    if (mesh) {
      CDBResource* resource = KindCast<CDBResource>(def.FindOrCreateChild("res", "mesh").Get());
      EXPECT_NE(resource, nullptr);
      if (resource) resource->SetObject(TSmartPtr<CSGNode>(new CSGNode()).Get());
    }
    return def;
  }
  /// An item of the definition, set up; null when the set-up fails.
  TSmartPtr<CGameItem> Make(const CDBNodePtr& def) {
    TSmartPtr<CGameItem> item(new CGameItem());
    // Ids count up from 1 with the items kept. A failed set-up is not kept, so its id is used
    // again by the next item.
    if (!item->Setup(def, 1 + static_cast<u32>(m_Items.size()), m_World.Get())) return TSmartPtr<CGameItem>();
    m_Items.push_back(item);
    return item;
  }
  /// An item of the definition spawned at `at` with the instance flags.
  TSmartPtr<CGameItem> Spawn(const CDBNodePtr& def, const Vec3& at, u32 flags = 0) {
    TSmartPtr<CGameItem> item = Make(def);
    // ASSERT_TRUE cannot be used in a function that returns a value, so a failure is recorded here
    // and the null item is handed back.
    EXPECT_TRUE(item);
    if (!item) return item;
    TSmartPtr<CWorldLocator> instance(new CWorldLocator());
    instance->m_Transform[3] = at;
    instance->m_uiInstanceFlags = flags;
    item->ApplyInstance(instance.Get());
    return item;
  }
  CGameEffects& Effects() { return *m_World->m_spEffects; }

  CInstanceTestApp m_App;
  // Declared after m_App because its initializer already asks m_App for the services.
  TSmartPtr<CFloorWorld> m_World{new CFloorWorld(m_App.Services())};
  std::vector<TSmartPtr<CGameItem>> m_Items;
};

TEST_F(GameItemWorldTest, SetUpNeedsAMeshAndMakesTheSpheresItsKeysAskFor) {
  EXPECT_FALSE(Make(Def("bare", false)));

  const struct {
    const char* name;
    i32 max;
    bool onDamage;
    bool damageSphere;
  } cases[] = {{"plain", 0, true, false}, {"trap", 3, true, true}, {"touch_trap", 3, false, false}};
  // The damage sphere needs both a positive intersection_max and intersection_on_dmg: "plain" has
  // no firings and "touch_trap" ignores damage, so only "trap" gets one. All three get the pickup
  // sphere.
  for (const auto& c : cases) {
    CDBNodePtr def = Def(c.name);
    def->SetI32("intersection_max", c.max);
    def->SetBool("intersection_on_dmg", c.onDamage);
    TSmartPtr<CGameItem> item = Make(def);
    ASSERT_TRUE(item) << c.name;
    const auto* pickup = static_cast<const CPhysicsSphere*>(item->m_pPickupSphere);
    ASSERT_NE(pickup, nullptr);
    EXPECT_EQ(pickup->m_uFlags, 0x41u);
    EXPECT_EQ(pickup->m_uCollisionMask, 1u);
    EXPECT_EQ(pickup->m_fRadius, 0.75f);
    EXPECT_EQ(pickup->m_pOwner, item.Get());
    EXPECT_EQ(pickup->m_pWorld, m_World->GetCollisionWorld());
    const auto* damage = static_cast<const CPhysicsSphere*>(item->m_pDamageSphere);
    ASSERT_EQ(damage != nullptr, c.damageSphere) << c.name;
    if (!damage) continue;
    EXPECT_EQ(damage->m_uFlags, 0u);
    EXPECT_EQ(damage->m_uCollisionMask, 2u);
    EXPECT_EQ(damage->m_fRadius, 0.25f);
  }
}

TEST_F(GameItemWorldTest, TheGroundFlagPutsTheItemOnTheGridsFloor) {
  // Cell indices round down, so x 3.5 and z -1.5 fall in cell (3, -2). Floor heights are stored in
  // 1/256 units: 512 gives the height 2 expected below.
  m_World->m_Grid.GetCell(CWorldGrid::MakeKey(3, -2))->m_iFloor = 512;
  const CDBNodePtr def = Def("crate");
  EXPECT_EQ(Spawn(def, {3.5f, 7, -1.5f}, CGameItem::kInstanceOnGround)->GetPosition(), (Vec3{3.5f, 2, -1.5f}));
  EXPECT_EQ(Spawn(def, {3.5f, 7, -1.5f})->GetPosition(), (Vec3{3.5f, 7, -1.5f}));
  // An absent cell reads as the default cell, at height 0.
  EXPECT_EQ(Spawn(def, {40, 7, 40}, CGameItem::kInstanceOnGround)->GetPosition(), (Vec3{40, 0, 40}));
}

TEST_F(GameItemWorldTest, TakingRemovesSpheresAndEffectAndDroppingPutsThemBack) {
  CDBNodePtr def = Def("trap");
  // With firings set and the damage key left at its default, the item has both spheres, which the
  // checks below dereference.
  def->SetI32("intersection_max", 2);
  TSmartPtr<CGameItem> item = Spawn(def, {1, 0, 2});
  CCollisionWorld* collision = m_World->GetCollisionWorld();
  ASSERT_TRUE(item->GetStandingFx());
  EXPECT_EQ(item->GetStandingFx()->GetPosition(), (Vec3{1, 0, 2}));
  EXPECT_EQ(item->m_pPickupSphere->GetPosition(), (Vec3{1, 0, 2}));

  TSmartPtr<CGameCharacter> owner(new CGameCharacter());
  item->SetOwner(owner.Get());
  // Taking only detaches the spheres from the collision world. The objects stay with the item, so
  // that dropping can file them again.
  EXPECT_EQ(item->m_pPickupSphere->m_pWorld, nullptr);
  EXPECT_EQ(item->m_pDamageSphere->m_pWorld, nullptr);
  EXPECT_FALSE(item->GetStandingFx());

  // Carried elsewhere, then dropped.
  item->GetSpatial()->SetLocalTransform(Matrix43{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {4, 0, 3}}});
  item->SetOwner(nullptr);
  for (CPhysicsNode* sphere : {item->m_pPickupSphere, item->m_pDamageSphere}) {
    EXPECT_EQ(sphere->m_pWorld, collision);
    EXPECT_EQ(sphere->GetPosition(), (Vec3{4, 0, 3}));
  }
  ASSERT_TRUE(item->GetStandingFx());
  EXPECT_EQ(item->GetStandingFx()->GetPosition(), (Vec3{4, 0, 3}));

  // Without spheres the effect still comes back.
  for (CPhysicsNode** sphere : {&item->m_pPickupSphere, &item->m_pDamageSphere}) {
    (*sphere)->Destroy();
    *sphere = nullptr;
  }
  item->SetOwner(owner.Get());
  item->SetOwner(nullptr);
  EXPECT_TRUE(item->GetStandingFx());
}

TEST_F(GameItemWorldTest, TheUseEffectPlaysAtTheUserOrAtTheItem) {
  TSmartPtr<CGameItem> item = Spawn(Def("medkit"), {1, 0, 1});
  const CDBNodePtr use = m_App.Root().ResolveString("/game.fx.item.pu_standard_use");
  TSmartPtr<CGameCharacter> owner(new CGameCharacter());
  TSmartPtr<CGameCharacter> user(new CGameCharacter());
  TSmartPtr<CSGNode> body(new CSGNode());
  // The world transform is written directly, because no scene update runs here to derive it from
  // the local one.
  body->m_Spatial.m_World.m_Transform[3] = Vec3{5, 0, 6};
  user->SetSceneNode(body.Get());

  item->PlayUseFX(nullptr);
  // The tiny search radius makes this a check of the position as well: an effect played anywhere
  // else is not found.
  CDBGameFX* fx = Effects().FindNearest(use, Vec3{1, 0, 1}, 0.001f);
  ASSERT_NE(fx, nullptr);
  EXPECT_EQ(fx->GetSource(), item.Get());

  item->SetOwner(owner.Get());
  item->PlayUseFX(user.Get());
  fx = Effects().FindNearest(use, Vec3{5, 0, 6}, 0.001f);
  ASSERT_NE(fx, nullptr);
  // Place and source are separate: the effect plays at the user, yet its source is the item's
  // owner.
  EXPECT_EQ(fx->GetSource(), owner.Get());

  // An empty "fx_pickup" plays nothing.
  CDBNodePtr silent = Def("silent");
  silent->SetString("fx_pickup", "");
  // Counted before the spawn, so the standing effect that spawning starts accounts for the one
  // extra.
  const u32 before = Effects().GetCount();
  Spawn(silent, {0, 0, 0})->PlayUseFX(nullptr);
  EXPECT_EQ(Effects().GetCount(), before + 1);  // only its standing effect
}

TEST_F(GameItemWorldTest, ADroppedItemFallsBouncesAndRestsOnTheFloor) {
  m_World->AddFloor();
  TSmartPtr<CGameItem> item = Spawn(Def("credits"), {0, 1, 0});
  item->SetLaunchVector(Vec3{2, 3, 0});
  const float dt = 1.0f / 60.0f;
  bool bounced = false;
  int frames = 0;
  // The limit of 600 frames, 10 s of flight, ends the loop if the item never comes to rest. The
  // check after the loop then fails.
  for (; frames < 600 && !item->IsAtRest(); ++frames) {
    const Vec3 before = item->GetVelocity();
    item->Update(dt);
    const Vec3 after = item->GetVelocity();
    ASSERT_GE(item->GetPosition().y, 0.0f) << frames;
    // The frame that brings the item to rest sets its velocity to zero and would not fit the free
    // flight formula below.
    if (item->IsAtRest()) break;
    // A change from falling to rising can only come from the floor, so this frame is left out of
    // the free flight check too.
    if (before.y < 0 && after.y > 0) {
      bounced = true;
      continue;
    }
    // A free frame: gravity and the drag on the horizontal speed.
    const float f = 1.0f - 1.2f * dt;
    EXPECT_NEAR(after.x, before.x * f, 1e-5f);
    EXPECT_NEAR(after.y, before.y * f - 9.8f * dt, 1e-4f);
  }
  EXPECT_TRUE(bounced);
  ASSERT_TRUE(item->IsAtRest());
  EXPECT_EQ(item->GetVelocity(), (Vec3{0, 0, 0}));
  // The item may rest slightly above the floor, so the height is bounded and not compared with 0.
  EXPECT_LT(item->GetPosition().y, 0.012f);
  // Drag alone would end the sideways travel near 2 / 1.2 = 1.67, so passing 1 shows that the item
  // kept moving across the floor's cell without leaving it.
  EXPECT_GT(item->GetPosition().x, 1.0f);
  // At rest it stays.
  const Vec3 rest = item->GetPosition();
  item->Update(dt);
  EXPECT_EQ(item->GetPosition(), rest);
}

TEST_F(GameItemWorldTest, AWedgedItemStopsAfterEightCasts) {
  m_World->AddWalls(0.05f);
  TSmartPtr<CGameItem> item = Spawn(Def("wedged"), {0, 1, 0});
  // At 600 units a second one frame covers 10 units, while the walls stand 0.1 apart. The item
  // would have to bounce about a hundred times, far more than the casts allowed for one update.
  item->SetLaunchVector(Vec3{600, 0, 0});
  const u32 before = m_World->Casts();
  item->Update(1.0f / 60.0f);
  EXPECT_EQ(m_World->Casts() - before, CGameItem::kMaxCasts);
  EXPECT_TRUE(item->IsAtRest());
  EXPECT_EQ(item->GetVelocity(), (Vec3{0, 0, 0}));
  // When the casts run out the whole step is dropped: the item is back at its starting point,
  // without even the fall of that frame.
  EXPECT_EQ(item->GetPosition(), (Vec3{0, 1, 0}));
}

TEST_F(GameItemWorldTest, TheReportingPassHandsTheItemToTheRenderListener) {
  TSmartPtr<CGameItem> item = Spawn(Def("drawn"), {0, 1, 0});
  ASSERT_TRUE(item);
  TSmartPtr<CCountingNode> node(new CCountingNode());
  item->SetSceneNode(node.Get());
  CDrawnList listener;
  m_World->m_pRenderListener = &listener;
  // Each row gives a layer mask, the expected culls of the node and the expected reports. Mask
  // 0x1000001 reports without drawing, 0x3 does neither, and the others draw without reporting.
  const struct {
    u32 mask;
    u32 culls;
    size_t reports;
  } passes[] = {{0x1000001, 0, 1}, {0x1, 1, 0}, {0x4, 1, 0}, {0x3, 0, 0}, {0, 1, 0}};
  for (const auto& pass : passes) {
    node->m_uCulls = 0;
    listener.m_Drawn.clear();
    CSGCullContext context;
    context.m_uiLayerMask = pass.mask;
    item->Cull(nullptr, &context);
    EXPECT_EQ(node->m_uCulls, pass.culls) << pass.mask;
    // Stops the test on a wrong count, so that the first entry is read only when there is one.
    ASSERT_EQ(listener.m_Drawn.size(), pass.reports) << pass.mask;
    if (pass.reports) {
      EXPECT_EQ(listener.m_Drawn[0], item.Get());
    }
  }

  // Hidden, it is neither drawn nor reported.
  node->m_uCulls = 0;
  listener.m_Drawn.clear();
  item->SetHidden(true);
  CSGCullContext context;
  // Both kinds of pass are tried, the reporting one and then mask 1, which drew the node above.
  context.m_uiLayerMask = CGameItem::kPassReport;
  item->Cull(nullptr, &context);
  context.m_uiLayerMask = 1;
  item->Cull(nullptr, &context);
  EXPECT_EQ(node->m_uCulls, 0u);
  EXPECT_TRUE(listener.m_Drawn.empty());
  // The listener is a local of this test and ends before the fixture takes the items out of the
  // world, so the world must not keep its address.
  m_World->m_pRenderListener = nullptr;
}

}  // namespace
}  // namespace vost::test
