// Object definitions and the game object in a game world: defaults, the
// footprint rectangle and blocking, heights and cells written, placement,
// breaking with and without a countdown, auto repair, the verbs and the
// queries.

#include "../world/InstanceTestSupport.h"
#include "effects/DamageMessage.h"
#include "gameworld/GameWorld.h"
#include "objects/DBGameObjectDef.h"
#include "objects/GameObject.h"
#include "world/WorldLocator.h"

#include <gtest/gtest.h>

#include <vector>

namespace vost::test {
namespace {

TArray<String> Words(std::initializer_list<const char*> words) {
  TArray<String> out;
  for (const char* word : words) out.Append(String(word));
  return out;
}

class GameObjectTest : public ::testing::Test {
 protected:
  ~GameObjectTest() override {
    for (TSmartPtr<CGameObject>& object : m_Objects) {
      TSmartPtr<CWorldObject> gone(object.Get());
      if (object->GetWorld()) m_World->Remove(gone);
    }
    m_Objects.clear();
    m_World.Reset();
  }

  CDBGameObjectDef* Def(const char* name) {
    return KindCast<CDBGameObjectDef>(m_App.Path("game.obj").FindOrCreateChild("game_obj_def", name).Get());
  }
  TSmartPtr<CGameObject> Spawn(CDBGameObjectDef* def, const Vec3& at, const char* name = "obj") {
    TSmartPtr<CGameObject> object(new CGameObject());
    EXPECT_TRUE(object->Setup(CDBNodePtr(def), 1 + static_cast<u32>(m_Objects.size()), m_World.Get()));
    TSmartPtr<CWorldLocator> instance(new CWorldLocator());
    instance->m_Transform[3] = at;
    instance->m_strName = name;
    object->ApplyInstance(instance.Get());
    m_Objects.push_back(object);
    return object;
  }
  static void Hit(CGameObject& object, float amount, i32 type = 0) {
    WMsg_Damage damage;
    damage.SetAmount(amount);
    damage.SetDamageType(type);
    object.OnMessage(&damage);
  }

  CInstanceTestApp m_App;
  TSmartPtr<CGameWorld> m_World{new CGameWorld()};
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
  def->SetString("break_fx", "-");
  TSmartPtr<CGameObject> object = Spawn(def, {0, 0, 0});
  EXPECT_FALSE(object->m_BreakFx);
}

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
  grid.GetCell(CWorldGrid::MakeKey(2, 1))->m_iOccupantHeight = 1;
  EXPECT_TRUE(def->IsFootprintBlocked(grid, at, 0));

  CDBGameObjectDef* thin = Def("thin");
  thin->m_vExtent = Vec3{2.7f, 1, 0.9f};
  EXPECT_FALSE(thin->IsFootprintBlocked(grid, at, 0));
}

TEST_F(GameObjectTest, HeightsAndOriginCells) {
  const struct {
    float height;
    i16 stored;
  } cases[] = {{200, 32512}, {127, 32512}, {-300, -32768}, {1.5f, 384}};
  for (const auto& c : cases) EXPECT_EQ(CGameObject::EncodeHeight(c.height), c.stored) << c.height;
  EXPECT_EQ(CGameObject::PackCell(Vec3{-0.5f, 7, 3.25f}), 0x80027FFEu);
}

TEST_F(GameObjectTest, PlacementWritesCellsAndCentreAndRemovalLeavesOthersCells) {
  CDBGameObjectDef* def = Def("crate");
  def->m_vExtent = Vec3{3, 2, 2};
  TSmartPtr<CGameObject> object = Spawn(def, {10, 0, 20});
  EXPECT_EQ(*object->GetCenter(), (Vec3{11, 1, 20.5f}));
  const CWorldGrid::SGridCell& cell = m_World->m_Grid.FindCell(CWorldGrid::MakeKey(12, 21));
  EXPECT_EQ(cell.m_iOccupantHeight, 512);
  EXPECT_EQ(cell.m_Occupant.Get(), object.Get());
  TSmartPtr<CGameObject> other = Spawn(Def("other"), {10, 0, 20});
  object->RemoveFootprint();
  EXPECT_EQ(m_World->m_Grid.FindCell(CWorldGrid::MakeKey(10, 20)).m_Occupant.Get(), other.Get());
  EXPECT_EQ(m_World->m_Grid.FindCell(CWorldGrid::MakeKey(12, 21)).m_Occupant.Get(), nullptr);
}

TEST_F(GameObjectTest, TwoHitsBreakAndAThirdDoesNothing) {
  TSmartPtr<CGameObject> object = Spawn(Def("crate"), {0, 0, 0});
  Hit(*object, 60);
  EXPECT_FALSE(object->m_bBroken);
  EXPECT_EQ(object->m_fHitFlash, 1.0f);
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
  Hit(*object, 150);
  EXPECT_EQ(object->m_fHealth, -50.0f);
  EXPECT_EQ(object->m_fCountdownLeft, 3.0f);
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
  def->m_fHealth = 0;
  TSmartPtr<CGameObject> object = Spawn(def, {0, 0, 0});
  Hit(*object, 500);
  EXPECT_TRUE(object->OnScriptCommand(Words({"signal", "obj", "off"})));
  EXPECT_FALSE(object->m_bBroken);
  EXPECT_FALSE(object->OnScriptQuery(Words({"obj", "IsBroken"})));
}

TEST_F(GameObjectTest, VerbsAndQueries) {
  TSmartPtr<CGameObject> object = Spawn(Def("crate"), {0, 0, 0});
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
  EXPECT_FALSE(object->OnScriptQuery(Words({"o", "IsInteractable"})));
  EXPECT_FALSE(object->OnScriptQuery(Words({"o", "Xs"})));
  EXPECT_FALSE(object->OnScriptQuery(Words({"o", "I"})));

  const struct {
    std::initializer_list<const char*> words;
    float shake;
  } rumbles[] = {{{"s", "o", "rumble"}, 0.0f}, {{"s", "o", "rumble", "50%"}, 0.5f}, {{"s", "o", "rumble", "3"}, 1.0f}};
  for (const auto& c : rumbles) {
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
  const u32 writes = object->m_uFootprintWrites;
  for (int i = 0; i < 100; ++i) object->Update(1.0f / 60);
  EXPECT_EQ(object->m_uFootprintWrites, writes);
  EXPECT_TRUE(m_World->IsActiveObject(object.Get()));
}

}  // namespace
}  // namespace vost::test
