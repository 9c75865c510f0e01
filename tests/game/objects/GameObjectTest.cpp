// Object definitions and the game object in a game world: defaults, the
// footprint rectangle and blocking, heights and cells written, placement,
// breaking with and without a countdown, auto repair, the verbs and the
// queries.

#include "../gameworld/InstanceTestSupport.h"
#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "characters/UIFloatingMessages.h"
#include "draw2d/PlateTile.h"
#include "effects/DamageMessage.h"
#include "gameworld/GameWorld.h"
#include "gameworld/GridQuery.h"
#include "objects/DBGameObjectDef.h"
#include "objects/GameObject.h"
#include "scenegraph/SGCullContext.h"
#include "scenegraph/SGNode.h"
#include "scenegraph/SGSpatialBlock.h"
#include "shaders/ASInstanceEnv.h"
#include "world/WorldLocator.h"

#include <gtest/gtest.h>

#include <vector>

namespace vost::test {
namespace {

// Word lists as the script calls take them. A command carries its verb in the third word, after
// two leading words, while a query carries its name in the second.
TArray<String> Words(std::initializer_list<const char*> words) {
  TArray<String> out;
  for (const char* word : words) out.Append(String(word));
  return out;
}

class CTestCharacter : public CGameCharacter {
 public:
  // The world pointer is set directly, so the character needs neither a definition nor a set-up of
  // its own.
  explicit CTestCharacter(CWorld* world) { m_pWorld = world; }
};

/// Notes the colours of the instance block each time it is culled.
class CColourNode : public CSGNode {
 public:
  // The colours are copied during the cull itself, because the object clears them from the shared
  // block again before its own Cull returns.
  void Cull(CSGCamera* camera, CSGCullContext* context) override {
    if (CASInstanceEnv* env = KindCast<CASInstanceEnv>(context->m_SubmitRef)) {
      m_Tints.push_back(env->m_TintColour);
      m_Highlights.push_back(env->m_HighlightColour);
    } else {
      // A tint of -1 stands for a cull without an instance block. No highlight is noted then, so
      // the two lists match index by index only while a block is present.
      m_Tints.push_back(Color4{-1, -1, -1, -1});
    }
    CSGNode::Cull(camera, context);
  }
  std::vector<Color4> m_Tints;
  std::vector<Color4> m_Highlights;
};

/// Notes the objects reported as drawn.
class CDrawnList : public IWorldRenderListener {
 public:
  void OnWorldRendered() override {}
  void OnObjectRendered(CWorldObject* object) override { m_Drawn.push_back(object); }
  std::vector<CWorldObject*> m_Drawn;
};

class GameObjectTest : public ::testing::Test {
 protected:
  // The order matters. The world's hold on the player and the player itself go first, then the
  // objects leave the world while it still exists, and the world is released last. An object that
  // is in no world is skipped.
  ~GameObjectTest() override {
    if (m_World) m_World->m_LocalPlayer.Reset();
    m_Player.Reset();
    for (TSmartPtr<CGameObject>& object : m_Objects) {
      TSmartPtr<CWorldObject> gone(object.Get());
      if (object->GetWorld()) m_World->Remove(gone);
    }
    m_Objects.clear();
    m_World.Reset();
  }

  // Asking twice for one name within a test gives the same node, so a change made through one
  // pointer shows through the other. The cast gives null if the node is of another class.
  CDBGameObjectDef* Def(const char* name) {
    return KindCast<CDBGameObjectDef>(m_App.Path("game.obj").FindOrCreateChild("game_obj_def", name).Get());
  }
  // Set-up comes before the instance, since the instance's transform is what places an object that
  // already has its definition and world. The object is also kept in m_Objects, which the
  // destructor uses to take it out of the world.
  TSmartPtr<CGameObject> Spawn(CDBGameObjectDef* def, const Vec3& at, const char* name = "obj") {
    TSmartPtr<CGameObject> object(new CGameObject());
    // The id is taken from the list's size before the object is added, so the first object gets 1,
    // the second 2 and so on.
    EXPECT_TRUE(object->Setup(CDBNodePtr(def), 1 + static_cast<u32>(m_Objects.size()), m_World.Get()));
    TSmartPtr<CWorldLocator> instance(new CWorldLocator());
    instance->m_Transform[3] = at;
    instance->m_strName = name;
    object->ApplyInstance(instance.Get());
    m_Objects.push_back(object);
    return object;
  }
  // Damage arrives as a message, so a hit runs the object's own message handling instead of
  // changing its health directly.
  static void Hit(CGameObject& object, float amount, i32 type = 0) {
    WMsg_Damage damage;
    damage.SetAmount(amount);
    damage.SetDamageType(type);
    object.OnMessage(&damage);
  }

  /// The local player, living, with floating messages, standing at `at`.
  CTestCharacter& Player(const Vec3& at) {
    // The character is made at the first call only. Later calls just move it, so its floating
    // messages carry over between calls within one test.
    if (!m_Player) {
      m_Player = new CTestCharacter(m_World.Get());
      m_Player->SetSceneNode(TSmartPtr<CSGNode>(new CSGNode()).Get());
      m_Player->SetPuppet(new CGamePuppet());
      m_Player->m_pFloatingMessages = new UIFloatingMessages(m_Player.Get());
      m_World->m_LocalPlayer = m_Player.Get();
    }
    // The world transform is written directly, so the new place counts at once, without an update
    // of the scene tree.
    m_Player->GetSpatial()->m_World.m_Transform[3] = at;
    return *m_Player;
  }
  bool Listed(const CGameObject& object) const { return m_World->IsActiveObject(&object); }
  /// A draw of `object` in the passes `mask` with the world's instance block.
  void Draw(CGameObject& object, u32 mask) {
    // The camera is null and the block is the fixture's m_Env, shared by all draws made here.
    // Colours left in it by one draw would therefore show in the next.
    CSGCullContext context;
    context.m_uiLayerMask = mask;
    context.m_SubmitRef = &m_Env;
    object.Cull(nullptr, &context);
  }
  /// The object's scene node replaced by one that notes its colours.
  CColourNode& Recorder(CGameObject& object) {
    // The local pointer ends with this method, so the returned reference is good only as long as
    // the object keeps the node.
    TSmartPtr<CColourNode> node(new CColourNode());
    object.SetSceneNode(node.Get());
    return *node;
  }

  CInstanceTestApp m_App;
  // Built from m_App's services, so it must stay declared after m_App: members are initialised in
  // the order of their declaration and destroyed in reverse.
  TSmartPtr<CGameWorld> m_World{new CGameWorld(m_App.Services())};
  TSmartPtr<CTestCharacter> m_Player;
  CASInstanceEnv m_Env;
  std::vector<TSmartPtr<CGameObject>> m_Objects;
};

TEST_F(GameObjectTest, ADefinitionWithoutKeysHasTheDefaults) {
  CDBGameObjectDef* def = Def("bare");
  EXPECT_EQ(def->GetString("type", String()), String("game_obj"));
  EXPECT_EQ(def->m_vExtent, (Vec3{1, 1, 1}));
  EXPECT_EQ(def->m_iMaterial, 1);
  EXPECT_EQ(def->m_fHealth, 100.0f);
  EXPECT_EQ(def->m_fInteractRadius, 0.0f);
  EXPECT_EQ(def->m_fAutoRepair, -1.0f);
  EXPECT_EQ(def->m_HitColorStart, (Color4{0.75f, 1, 1, 1}));
  EXPECT_EQ(def->GetMesh(), nullptr);
  EXPECT_FALSE(def->CreateMeshInstance());
  EXPECT_EQ(def->GetBoundSphere(kMatrix43Identity).m_fRadius, 0.0f);
  // Both "-" and "0" name no effect, so the object made from this definition ends up with empty
  // effect references. The keys are set before the spawn, so that they are there when the object
  // reads its definition.
  def->SetString("break_fx", "-");
  def->SetString("after_break_fx", "0");
  TSmartPtr<CGameObject> object = Spawn(def, {0, 0, 0});
  EXPECT_FALSE(object->m_BreakFx);
  EXPECT_FALSE(object->m_AfterBreakFx);
}

// The extent counts cells along the object's own axes, and the rectangle follows the turn. Here
// local x points along world z and local z along world -x. The 3 cells of x become z 20 to 22, and
// the 2 cells of z run back from cell 10 to 9, which gives a corner at (9, 20), width 2 and height
// 3.
TEST_F(GameObjectTest, FootprintRectAndBlocking) {
  CDBGameObjectDef* def = Def("turned");
  def->m_vExtent = Vec3{3, 1, 2};
  Matrix43 m = kMatrix43Identity;
  m[0] = Vec3{0, 0, 1};
  m[1] = Vec3{0, 1, 0};
  m[2] = Vec3{-1, 0, 0};
  m[3] = Vec3{10.5f, 0, 20.5f};
  const CDBGameObjectDef::SRect rect = def->GetFootprintRect(m, false);
  EXPECT_EQ(rect.m_iX, 9);
  EXPECT_EQ(rect.m_iZ, 20);
  EXPECT_EQ(rect.m_iWidth, 2);
  EXPECT_EQ(rect.m_iHeight, 3);

  CWorldGrid& grid = m_World->m_Grid;
  Matrix43 at = kMatrix43Identity;
  EXPECT_FALSE(def->IsFootprintBlocked(grid, at, 0));  // missing chunks read empty
  // Unturned at the origin, a 3 by 2 footprint covers x 0 to 2 and z 0 to 1, so this is its far
  // corner. A stored height of 1, which is 1/256 of a unit, is already enough to block.
  grid.GetCell(CWorldGrid::MakeKey(2, 1))->m_iOccupantHeight = 1;
  EXPECT_TRUE(def->IsFootprintBlocked(grid, at, 0));

  CDBGameObjectDef* thin = Def("thin");
  // Only whole cells count. A depth of 0.9 covers none, so this object is not blocked by the
  // occupied cell, and spawning it writes no occupant into the cells around its position.
  thin->m_vExtent = Vec3{2.7f, 1, 0.9f};
  EXPECT_FALSE(thin->IsFootprintBlocked(grid, at, 0));
  Spawn(thin, {20.5f, 0, 20.5f});
  EXPECT_FALSE(grid.FindCell(CWorldGrid::MakeKey(20, 20)).m_Occupant.Get());
  EXPECT_FALSE(grid.FindCell(CWorldGrid::MakeKey(21, 20)).m_Occupant.Get());
}

// Heights are stored in 1/256 of a unit: 1.5 becomes 384. The input is held to what 16 bits can
// carry, so 200 is cut to 127 (127 * 256 = 32512) and -300 to -128 (-32768).
TEST_F(GameObjectTest, HeightsAndOriginCells) {
  const struct {
    float height;
    i16 stored;
  } cases[] = {{200, 32512}, {127, 32512}, {-300, -32768}, {1.5f, 384}};
  for (const auto& c : cases) EXPECT_EQ(CGameObject::EncodeHeight(c.height), c.stored) << c.height;
  // The cell's x goes into the low half and its z into the high half, both offset by 0x7FFF, and y
  // is ignored. -0.5 lies in cell -1, giving 0x7FFE, and 3.25 lies in cell 3, giving 0x8002.
  EXPECT_EQ(CGameObject::PackCell(Vec3{-0.5f, 7, 3.25f}), 0x80027FFEu);
}

TEST_F(GameObjectTest, PlacementWritesCellsAndCentreAndRemovalLeavesOthersCells) {
  CDBGameObjectDef* def = Def("crate");
  def->m_vExtent = Vec3{3, 2, 2};
  TSmartPtr<CGameObject> object = Spawn(def, {10, 0, 20});
  // The centre lies (extent - 1) / 2 from the position in x and z and half the height above it: 10
  // + 1, 0 + 1 and 20 + 0.5.
  EXPECT_EQ(*object->GetCenter(), (Vec3{11, 1, 20.5f}));
  // The far corner of the footprint, x 10 to 12 and z 20 to 21. A height of 2 units is stored as
  // 512.
  const CWorldGrid::SGridCell& cell = m_World->m_Grid.FindCell(CWorldGrid::MakeKey(12, 21));
  EXPECT_EQ(cell.m_iOccupantHeight, 512);
  EXPECT_EQ(cell.m_Occupant.Get(), object.Get());
  // One cell in size, this object takes over (10, 20) from the crate. Removing the crate
  // afterwards must clear only those cells that still name the crate as their occupant, or the
  // newcomer would lose its own.
  TSmartPtr<CGameObject> other = Spawn(Def("other"), {10, 0, 20});
  // The removal is a write of the cells' ground, which the grid counts.
  const u64 writes = m_World->m_Grid.GetGroundWrites();
  object->RemoveFootprint();
  EXPECT_GT(m_World->m_Grid.GetGroundWrites(), writes);
  EXPECT_EQ(m_World->m_Grid.FindCell(CWorldGrid::MakeKey(10, 20)).m_Occupant.Get(), other.Get());
  EXPECT_EQ(m_World->m_Grid.FindCell(CWorldGrid::MakeKey(12, 21)).m_Occupant.Get(), nullptr);
}

TEST_F(GameObjectTest, ARemovedObjectLeavesNoFacesForTheRaysThroughItsCells) {
  CDBGameObjectDef* def = Def("crate");
  def->m_vExtent = Vec3{3, 2, 2};
  TSmartPtr<CGameObject> object = Spawn(def, {10, 0, 20});
  // A ray along x at height 1 through the crate's cells, and a line of
  // sight along the same segment, first while it stands: both cache the
  // face lists of the cells they walk.
  const Vec3 from{5.5f, 1, 20.5f};
  const Vec3 to{15.5f, 1, 20.5f};
  SGridHit hit;
  ASSERT_TRUE(m_World->m_GridQueries.RayCastGrid(from, Vec3{1, 0, 0}, hit, kGridMaskCollision, 10));
  // The low four bits of the flags hold the kind of face, so they are masked out before the
  // comparison.
  EXPECT_EQ(hit.m_Face.m_uFlags & 0xFu, SGridFace::kKindOccupant);
  // LineOfSight answers true when something blocks the segment, so it is true with the crate
  // standing and false after the removal.
  EXPECT_TRUE(m_World->m_GridQueries.LineOfSight(from, to, kGridMaskSight));
  // The same ray and segment are asked again on purpose. If the removal left the cached face lists
  // of these cells in place, both queries would still find the crate.
  object->RemoveFootprint();
  EXPECT_FALSE(m_World->m_GridQueries.RayCastGrid(from, Vec3{1, 0, 0}, hit, kGridMaskCollision, 10));
  EXPECT_FALSE(m_World->m_GridQueries.LineOfSight(from, to, kGridMaskSight));
}

TEST_F(GameObjectTest, TwoHitsBreakAndAThirdDoesNothing) {
  TSmartPtr<CGameObject> object = Spawn(Def("crate"), {0, 0, 0});
  Hit(*object, 60);
  EXPECT_FALSE(object->m_bBroken);
  EXPECT_EQ(object->m_fHitFlash, 1.0f);
  // Damage of type 10 takes no health from this object: it stays at the 40 left by the first hit.
  // The next 60 then breaks it, and the health ends at 0, not at -20.
  Hit(*object, 60, 10);
  EXPECT_EQ(object->m_fHealth, 40.0f);
  Hit(*object, 60);
  EXPECT_TRUE(object->m_bBroken);
  EXPECT_TRUE(object->OnScriptQuery(Words({"obj", "isbroken"})));
  Hit(*object, 60);
  EXPECT_EQ(object->m_fHealth, 0.0f);
}

TEST_F(GameObjectTest, CountdownBreaksAfterItsTime) {
  CDBGameObjectDef* def = Def("charge");
  def->SetReal("break_countdown", 3.0f);
  TSmartPtr<CGameObject> object = Spawn(def, {0, 0, 0});
  // With a countdown the breaking hit leaves the health below zero, 100 - 150 = -50, and only
  // starts the clock. The health is set to 0 when the object really breaks.
  Hit(*object, 150);
  EXPECT_EQ(object->m_fHealth, -50.0f);
  EXPECT_EQ(object->m_fCountdownLeft, 3.0f);
  // 29 steps of 0.1 leave about 0.1 of the 3 seconds. The last step is 0.11, so that rounding in
  // the sum can't leave a trace of time over.
  for (int i = 0; i < 29; ++i) object->Update(0.1f);
  EXPECT_FALSE(object->m_bBroken);
  object->Update(0.11f);
  EXPECT_TRUE(object->m_bBroken);
  EXPECT_EQ(object->m_fHealth, 0.0f);
}

TEST_F(GameObjectTest, AutoRepairRestoresHealthAndFootprint) {
  CDBGameObjectDef* def = Def("crate");
  def->m_fAutoRepair = 5.0f;
  TSmartPtr<CGameObject> object = Spawn(def, {0, 0, 0});
  // Breaking empties the cell's height at once. After 49 steps of 0.1, 4.9 of the 5 seconds have
  // passed and the object is still broken. The step of 0.2 goes past the limit and brings back
  // full health and the height of one unit, 256.
  object->Break(true, nullptr);
  EXPECT_EQ(m_World->m_Grid.FindCell(CWorldGrid::MakeKey(0, 0)).m_iOccupantHeight, 0);
  for (int i = 0; i < 49; ++i) object->Update(0.1f);
  EXPECT_TRUE(object->m_bBroken);
  object->Update(0.2f);
  EXPECT_FALSE(object->m_bBroken);
  EXPECT_EQ(object->m_fHealth, 100.0f);
  EXPECT_EQ(m_World->m_Grid.FindCell(CWorldGrid::MakeKey(0, 0)).m_iOccupantHeight, 256);
}

TEST_F(GameObjectTest, UnbreakableObjectsIgnoreOnAndOff) {
  CDBGameObjectDef* def = Def("wall");
  // A health of 0 in the definition means that damage can't break the object. The verb "off" is
  // still accepted and returns true, but it changes nothing here.
  def->m_fHealth = 0;
  TSmartPtr<CGameObject> object = Spawn(def, {0, 0, 0});
  Hit(*object, 500);
  EXPECT_TRUE(object->OnScriptCommand(Words({"signal", "obj", "off"})));
  EXPECT_FALSE(object->m_bBroken);
  EXPECT_FALSE(object->OnScriptQuery(Words({"obj", "IsBroken"})));
}

TEST_F(GameObjectTest, VerbsAndQueries) {
  TSmartPtr<CGameObject> object = Spawn(Def("crate"), {0, 0, 0});
  // A number is read in hexadecimal too, and a missing argument means on. The row with "0" stands
  // in the middle so that the last row has to switch the flag back on. Upper and lower case are
  // alike in verbs and queries.
  const struct {
    std::initializer_list<const char*> words;
    bool autoInteract;
  } autos[] = {{{"s", "o", "auto", "0x10"}, true}, {{"s", "o", "AUTO", "0"}, false}, {{"s", "o", "auto"}, true}};
  for (const auto& c : autos) {
    EXPECT_TRUE(object->OnScriptCommand(Words(c.words)));
    EXPECT_EQ(object->m_bAutoInteract, c.autoInteract);
  }
  EXPECT_FALSE(object->OnScriptCommand(Words({"s", "o"})));
  EXPECT_TRUE(object->OnScriptQuery(Words({"o", "ISSTATEON"})));
  // False because the definition's interact radius is the default 0.
  EXPECT_FALSE(object->OnScriptQuery(Words({"o", "IsInteractable"})));
  // A name that starts with another letter, or one cut off after its first, gets the answer false.
  EXPECT_FALSE(object->OnScriptQuery(Words({"o", "Xs"})));
  EXPECT_FALSE(object->OnScriptQuery(Words({"o", "I"})));

  // No argument gives no shake, a percentage is taken as a fraction, and a plain number above 1 is
  // held to 1.
  const struct {
    std::initializer_list<const char*> words;
    float shake;
  } rumbles[] = {{{"s", "o", "rumble"}, 0.0f}, {{"s", "o", "rumble", "50%"}, 0.5f}, {{"s", "o", "rumble", "3"}, 1.0f}};
  for (const auto& c : rumbles) {
    // Cleared for each row so that the shake of the row before can't be mistaken for this one. The
    // focus is put on the object's centre so that distance plays no part in the strength.
    m_World->m_spChaseCamera->m_fShakeStrength = 0;
    m_World->m_spChaseCamera->m_vFocus = *object->GetCenter();
    object->OnScriptCommand(Words(c.words));
    EXPECT_FLOAT_EQ(m_World->m_spChaseCamera->m_fShakeStrength, c.shake);
  }
}

TEST_F(GameObjectTest, IdleFramesWriteNoFootprint) {
  CDBGameObjectDef* def = Def("terminal");
  def->m_fInteractRadius = 1.5f;
  TSmartPtr<CGameObject> object = Spawn(def, {0, 0, 0});
  // Read after the spawn, because placing the object is itself a write of the footprint.
  const u32 writes = object->m_uFootprintWrites;
  for (int i = 0; i < 100; ++i) object->Update(1.0f / 60);
  EXPECT_EQ(object->m_uFootprintWrites, writes);
  // An interact radius above 0 keeps the object on the active list even though it is neither drawn
  // nor changed here.
  EXPECT_TRUE(m_World->IsActiveObject(object.Get()));
}

TEST_F(GameObjectTest, AnObjectWithNothingToUpdateIsNeverListed) {
  TSmartPtr<CGameObject> object = Spawn(Def("inert"), {0, 0, 0});
  // Ten frames of 1/16 s make 0.625 s, well over the quarter second after which idle objects leave
  // the list, so a late listing would show as well. The mask 0 still runs Cull but draws no pass.
  for (int i = 0; i < 10; ++i) {
    Draw(*object, 0);
    object->Update(1.0f / 16);
    EXPECT_FALSE(Listed(*object));
  }
}

TEST_F(GameObjectTest, AHitFlashKeepsADrawnObjectListedUntilAQuarterSecondAfterItFades) {
  TSmartPtr<CGameObject> object = Spawn(Def("crate"), {0, 0, 0});
  Hit(*object, 10);
  Draw(*object, 0);
  ASSERT_TRUE(Listed(*object));
  // Frames of 1/16 s, each updated and drawn: the flash fades in the second
  // (15/16 a frame), then five frames of idle time pass.
  object->Update(1.0f / 16);
  EXPECT_EQ(object->m_fHitFlash, 1.0f / 16);
  Draw(*object, 0);
  object->Update(1.0f / 16);
  EXPECT_EQ(object->m_fHitFlash, 0.0f);
  // With the flash out, drawing no longer resets the idle time. It stands at 1/16 after the second
  // frame and at 4/16 after the fifth, which still keeps the object listed. At 5/16, after the
  // sixth, it is dropped. Sixteenths are exact in floating point, so the comparisons can be exact
  // too.
  for (int frame = 3; frame <= 6; ++frame) {
    Draw(*object, 0);
    object->Update(1.0f / 16);
    EXPECT_EQ(Listed(*object), frame < 6) << frame;
  }
  // Without a flash a draw alone doesn't put the object back on the list.
  Draw(*object, 0);
  EXPECT_FALSE(Listed(*object));
}

TEST_F(GameObjectTest, ATargetStaysListedAQuarterSecondAfterItsLastDrawing) {
  CDBGameObjectDef* def = Def("target");
  def->m_bTarget = true;
  TSmartPtr<CGameObject> object = Spawn(def, {0, 0, 0});
  EXPECT_FALSE(Listed(*object));
  // Being a target isn't enough to be listed; the first draw does it, even with an empty mask.
  Draw(*object, 0);
  EXPECT_TRUE(Listed(*object));
  for (int i = 1; i <= 5; ++i) {
    object->Update(1.0f / 16);
    // The limit must be passed, not just reached: 4/16 s is exactly a quarter and keeps the object
    // listed, and the fifth update drops it.
    EXPECT_EQ(Listed(*object), i < 5) << i;
  }
  Draw(*object, 0);
  EXPECT_TRUE(Listed(*object));
  EXPECT_EQ(object->m_fIdleTime, 0.0f);
}

TEST_F(GameObjectTest, CandidatesLieWithinTwentyUnitsHorizontally) {
  CDBGameObjectDef* def = Def("terminal");
  def->m_fInteractRadius = 1.5f;
  TSmartPtr<CGameObject> object = Spawn(def, {0, 0, 0});
  // The distance ignores height (the first player stands 5 units up) and must be below 20, so
  // exactly 20 is out. It is measured as a circle: 14.2 along both axes is about 20.08 away.
  const struct {
    Vec3 player;
    u32 candidates;
  } cases[] = {{{19.99f, 5, 0}, 1}, {{20.0f, 0, 0}, 0}, {{0, 0, -19.99f}, 1}, {{14.2f, 0, 14.2f}, 0}};
  for (const auto& c : cases) {
    // An update adds to this list, so a candidate from the row before would be counted again
    // without the clearing.
    m_World->m_aInteractionCandidates.Clear();
    Player(c.player);
    object->Update(0.01f);
    EXPECT_EQ(m_World->GetInteractCandidates().GetCount(), c.candidates) << c.player.x << " " << c.player.z;
  }
}

TEST_F(GameObjectTest, DisablingRemovesIconsAndCandidacyUnlessTarget) {
  CDBGameObjectDef* usable = Def("terminal");
  usable->m_fInteractRadius = 1.5f;
  CDBGameObjectDef* target = Def("target");
  target->m_fInteractRadius = 1.5f;
  target->m_bTarget = true;
  Player({1, 0, 0});
  TSmartPtr<CPlateTile> icon(new CPlateTile());
  for (CDBGameObjectDef* def : {usable, target}) {
    SCOPED_TRACE(def->m_bTarget);
    TSmartPtr<CGameObject> object = Spawn(def, {0, 0, 0});
    object->m_pHudIcon = icon.Get();
    // Disabling hides the icon without dropping it: m_pHudIcon keeps its value, and "enable"
    // further down shows the same icon with nothing set again.
    EXPECT_TRUE(object->OnScriptCommand(Words({"s", "o", "disable"})));
    EXPECT_EQ(object->GetHudIcon(), nullptr);
    EXPECT_FALSE(object->CanBeUsed());
    m_World->m_aInteractionCandidates.Clear();
    object->Update(0.01f);
    // Only a target stays a candidate while it is disabled. The object of the first round is still
    // in the world, but it isn't updated here and so can't add to the count.
    EXPECT_EQ(m_World->GetInteractCandidates().GetCount(), def->m_bTarget ? 1u : 0u);
    EXPECT_TRUE(object->OnScriptCommand(Words({"s", "o", "enable"})));
    EXPECT_EQ(object->GetHudIcon(), icon.Get());
  }
}

TEST_F(GameObjectTest, TheIconRulesInTheirOrder) {
  CDBGameObjectDef* def = Def("locker");
  def->SetReal("break_countdown", 3.0f);
  TSmartPtr<CPlateTile> own(new CPlateTile());
  TSmartPtr<CGameObject> object = Spawn(def, {0, 0, 0});
  const CDBNodePtr key = m_App.Path("game.item.key");
  // Each row sets all the fields the rules read, so nothing is carried over from the row before. A
  // countdown of -1 means none is running, while 0 already counts as running: that alone makes the
  // difference between the third row and the fourth.
  const struct {
    const char* rule;
    bool broken, disabled, consumes;
    float countdown;
    CPlateTile* icon;
    CPlateTile* shown;
  } cases[] = {
      {"broken", true, false, false, -1, own.Get(), nullptr},
      {"disabled", false, true, false, -1, own.Get(), nullptr},
      {"consumed item, counting down", false, false, true, 0, own.Get(), nullptr},
      {"consumed item without an icon of its own", false, false, true, -1, own.Get(), own.Get()},
      {"own icon", false, false, false, -1, own.Get(), own.Get()},
      {"none (not usable, so no light blob)", false, false, false, -1, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    object->m_bBroken = c.broken;
    object->m_bDisabled = c.disabled;
    object->m_ConsumedItem = c.consumes ? key : CDBNodePtr();
    object->m_fCountdownLeft = c.countdown;
    object->m_pHudIcon = object->m_pWorldIcon = c.icon;
    EXPECT_EQ(object->GetHudIcon(), c.shown) << c.rule;
    EXPECT_EQ(object->GetWorldIcon(), c.shown) << c.rule;
  }
}

TEST_F(GameObjectTest, IconAndItemVerbsClearWithoutAKnownArgument) {
  TSmartPtr<CGameObject> object = Spawn(Def("terminal"), {0, 0, 0});
  TSmartPtr<CPlateTile> icon(new CPlateTile());
  object->m_pHudIcon = object->m_pWorldIcon = icon.Get();
  object->m_ConsumedItem = m_App.Path("game.item.key");
  // An image name that can't be found clears the icon, like a missing argument. The verb touches
  // the HUD icon only and leaves the world icon alone.
  EXPECT_TRUE(object->OnScriptCommand(Words({"s", "o", "hud_icon", "NO_SUCH_IMAGE"})));
  EXPECT_EQ(object->m_pHudIcon, nullptr);
  EXPECT_EQ(object->m_pWorldIcon, icon.Get());
  EXPECT_TRUE(object->OnScriptCommand(Words({"s", "o", "consume", "key"})));
  EXPECT_EQ(object->m_ConsumedItem, m_App.Path("game.item.key"));
  EXPECT_TRUE(object->OnScriptCommand(Words({"s", "o", "consume"})));
  EXPECT_FALSE(object->m_ConsumedItem);
}

TEST_F(GameObjectTest, CountdownDigitsShowAtEachHalfSecond) {
  CDBGameObjectDef* def = Def("charge");
  def->SetReal("break_countdown", 3.0f);
  TSmartPtr<CGameObject> object = Spawn(def, {0, 0, 0});
  // A reference to the player's live list, so its count grows as the updates below add messages.
  const TArray<UIFloatingMessages::SMessage>& shown = Player({5, 0, 0}).m_pFloatingMessages->GetMessages();
  Hit(*object, 150);
  std::vector<std::pair<char16_t, float>> digits;
  while (!object->m_bBroken) {
    const u32 before = shown.GetCount();
    object->Update(0.125f);
    // Each new message is paired with the time left after the update that made it. The digit is
    // twice that time, so 2.5 s shows 5 and 0.5 s shows 1. Steps of 0.125 meet the half seconds
    // exactly, and reaching 0 breaks the object without a digit.
    for (u32 i = before; i < shown.GetCount(); ++i) digits.emplace_back(shown[i].m_sText[0], object->m_fCountdownLeft);
  }
  const std::vector<std::pair<char16_t, float>> expected = {
      {u'5', 2.5f}, {u'4', 2.0f}, {u'3', 1.5f}, {u'2', 1.0f}, {u'1', 0.5f}};
  EXPECT_EQ(digits, expected);
  const UIFloatingMessages::SMessage& last = shown[shown.GetCount() - 1];
  EXPECT_EQ(last.m_vPosition, *object->GetCenter());
  EXPECT_EQ(last.m_fScale, 2.0f);
  EXPECT_EQ(last.m_fLife, 1.0f);
  EXPECT_EQ(last.m_fRing, 6.0f);

  // One long frame across two half seconds shows only the later digit.
  TSmartPtr<CGameObject> other = Spawn(def, {3, 0, 0});
  Hit(*other, 150);
  // Set after the hit, which starts the clock at 3. From 2.6 the step of 0.7 leads to 1.9, past
  // both 2.5 and 2.0, and only the 4 of the later mark appears.
  other->m_fCountdownLeft = 2.6f;
  const u32 before = shown.GetCount();
  other->Update(0.7f);
  ASSERT_EQ(shown.GetCount(), before + 1);
  EXPECT_EQ(shown[before].m_sText[0], u'4');
}

TEST_F(GameObjectTest, DrawingSetsTheFlashAndHighlightOnlyInTheColourPass) {
  TSmartPtr<CGameObject> object = Spawn(Def("crate"), {0, 0, 0});
  CColourNode& node = Recorder(*object);
  constexpr Color4 kNone{0, 0, 0, 0};
  // Drawn once before the hit and the focus, so the first entries hold the colours of a plain
  // object, all zero.
  Draw(*object, CGameObject::kPassColour);
  Hit(*object, 10);
  m_World->SetFocusObject(object.Get());
  Draw(*object, CGameObject::kPassColour);
  ASSERT_EQ(node.m_Tints.size(), 2u);
  EXPECT_EQ(node.m_Tints[0], kNone);
  EXPECT_EQ(node.m_Highlights[0], kNone);
  EXPECT_EQ(node.m_Tints[1], object->m_HitColor);
  EXPECT_EQ(node.m_Highlights[1], CGameObject::kHighlight);
  // The block is shared with whatever is drawn next, so the object must take its highlight out
  // again once its node is culled.
  EXPECT_EQ(m_Env.m_HighlightColour, kNone);

  CDrawnList listener;
  m_World->m_pRenderListener = &listener;
  // A pass either reports the object to the listener or culls its node, and the last two masks do
  // neither. The first mask is the one that reports, without touching the node.
  const struct {
    u32 mask;
    size_t culls;
    size_t reports;
  } passes[] = {{0x1000001, 0, 1}, {0x2, 1, 0}, {0x4, 1, 0}, {0x8, 0, 0}, {0, 0, 0}};
  for (const auto& pass : passes) {
    node.m_Tints.clear();
    listener.m_Drawn.clear();
    Draw(*object, pass.mask);
    EXPECT_EQ(node.m_Tints.size(), pass.culls) << pass.mask;
    EXPECT_EQ(listener.m_Drawn.size(), pass.reports) << pass.mask;
  }
  // The listener lives on this test's stack and the world outlives it, so it has to be detached
  // before the test ends.
  m_World->m_pRenderListener = nullptr;

  // Without the world's instance block the colour pass draws nothing.
  node.m_Tints.clear();
  CSGCullContext bare;
  bare.m_uiLayerMask = CGameObject::kPassColour;
  object->Cull(nullptr, &bare);
  EXPECT_TRUE(node.m_Tints.empty());
}

TEST_F(GameObjectTest, OwnersBlockWhileTheyLiveAndATieWalksAlongX) {
  CWorldGrid& grid = m_World->m_Grid;
  CDBGameObjectDef* def = Def("pair");
  def->m_vExtent = Vec3{2, 1, 1};
  // The occupant needs no set-up, since only its existence counts. The cell's height stays 0, so
  // the owner alone blocks.
  TSmartPtr<CGameObject> owner(new CGameObject());
  grid.GetCell(CWorldGrid::MakeKey(1, 0))->m_Occupant = owner.Get();
  EXPECT_TRUE(def->IsFootprintBlocked(grid, kMatrix43Identity, 0));
  // The cell doesn't keep its occupant alive. Once the last reference is gone the cell reads as
  // free, without anyone clearing it.
  owner.Reset();
  EXPECT_FALSE(def->IsFootprintBlocked(grid, kMatrix43Identity, 0));

  // Rows at 45 degrees: both axes tie and the columns step along world x.
  Matrix43 turned = kMatrix43Identity;
  turned[0] = Vec3{0.70710677f, 0, 0.70710677f};
  turned[2] = Vec3{-0.70710677f, 0, 0.70710677f};
  // The footprint of two cells covers (0, 0) and (1, 0) on a tie. This cell would belong to it
  // only if the step went along z, so its height must not block.
  grid.GetCell(CWorldGrid::MakeKey(0, 1))->m_iOccupantHeight = 256;
  EXPECT_FALSE(def->IsFootprintBlocked(grid, turned, 0));
  grid.GetCell(CWorldGrid::MakeKey(1, 0))->m_iOccupantHeight = 1;
  EXPECT_TRUE(def->IsFootprintBlocked(grid, turned, 0));
}

TEST_F(GameObjectTest, PlacementHeightsAndTheGroundSnap) {
  // Each case stands in a cell of its own, x = 4 + 2i, of ground height 2.
  auto setGround = [&](i16 floor) {
    for (i32 i = 0; i < 4; ++i) m_World->m_Grid.GetCell(CWorldGrid::MakeKey(4 + 2 * i, 4))->m_iFloor = floor;
  };
  setGround(512);
  CDBGameObjectDef* ground = Def("rug");
  ground->m_bAlwaysGround = true;
  ground->m_vOffset = Vec3{0, 0.25f, 0};
  CDBGameObjectDef* standing = Def("box");
  // An always-ground object takes its height from its offset alone, 0.25, whatever the instance's
  // height, flags or floor. The other one keeps the instance's height of 5 unless the flag puts it
  // on the floor, which is 512 / 256 = 2.
  const struct {
    CDBGameObjectDef* def;
    u32 flags;
    float y;
  } cases[] = {{ground, 0, 0.25f},
               {ground, CGameObject::kInstanceOnGround, 0.25f},
               {standing, 0, 5.0f},
               {standing, CGameObject::kInstanceOnGround, 2.0f}};
  for (const auto& c : cases) {
    TSmartPtr<CGameObject> object(new CGameObject());
    ASSERT_TRUE(object->Setup(CDBNodePtr(c.def), 99, m_World.Get()));
    TSmartPtr<CWorldLocator> instance(new CWorldLocator());
    // The list is empty when the loop starts, so the objects stand at x 4.5, 6.5, 8.5 and 10.5,
    // one in each of the prepared cells.
    instance->m_Transform[3] = Vec3{4.5f + 2.0f * static_cast<float>(m_Objects.size()), 5, 4.5f};
    instance->m_uiInstanceFlags = c.flags;
    object->ApplyInstance(instance.Get());
    m_Objects.push_back(object);
    EXPECT_EQ(object->GetPosition().y, c.y) << c.def->GetName().GetCStr() << " " << c.flags;
  }
  // A ground change under the objects: the standing ones snap at their next
  // update, the ground ones stay.
  setGround(768);
  for (TSmartPtr<CGameObject>& object : m_Objects) {
    // The request is carried out by the update, so both are needed. It also brings down the object
    // placed at 5 without the flag: both standing ones end at 768 / 256 = 3.
    object->RequestGroundSnap();
    object->Update(0.01f);
  }
  EXPECT_EQ(m_Objects[0]->GetPosition().y, 0.25f);
  EXPECT_EQ(m_Objects[2]->GetPosition().y, 3.0f);
  EXPECT_EQ(m_Objects[3]->GetPosition().y, 3.0f);
  EXPECT_EQ(m_Objects[1]->GetPosition().y, 0.25f);
}

TEST_F(GameObjectTest, BreakOnInteractBreaksAnUnhealthyObjectAfterItsCountdown) {
  CDBGameObjectDef* def = Def("fuse");
  // With a health of 0 damage can't break the fuse, but an interaction still can, and it needs no
  // character. It puts the object on the active list, and the break comes when the full second has
  // run down, at exactly 0.5 + 0.5.
  def->m_fHealth = 0;
  def->SetBool("break_on_interact", true);
  def->SetReal("break_countdown", 1.0f);
  TSmartPtr<CGameObject> object = Spawn(def, {0, 0, 0});
  EXPECT_TRUE(object->Interact(nullptr));
  EXPECT_TRUE(Listed(*object));
  object->Update(0.5f);
  EXPECT_FALSE(object->OnScriptQuery(Words({"o", "IsBroken"})));
  object->Update(0.5f);
  EXPECT_TRUE(object->OnScriptQuery(Words({"o", "IsBroken"})));
}

}  // namespace
}  // namespace vost::test
