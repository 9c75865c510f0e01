// The item in a game world without set-up: its kind, spin, the trap's
// firings and removal, what arms it, the collectible count, and taking and
// dropping it.

#include "characters/GameCharacter.h"
#include "database/DBFactory.h"
#include "database/DBManager.h"
#include "database/ObjectRegistry.h"
#include "effects/DamageMessage.h"
#include "gameapp/GameKinds.h"
#include "gameworld/GameWorld.h"
#include "items/GameItem.h"
#include "kinds/EngineDBKinds.h"
#include "scenegraph/SGNode.h"
#include "scenegraph/SGSpatialBlock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vost::test {
namespace {

/// An item placed in a world by hand, with a bare scene node.
class CTestItem : public CGameItem {
 public:
  // Supplies by hand the world pointer and the scene node that the tests rely on. Setup is not
  // called, so the item has no definition behind it.
  explicit CTestItem(CGameWorld* world) {
    m_pWorld = world;
    SetSceneNode(TSmartPtr<CSGNode>(new CSGNode()).Get());
  }
};

class GameItemTest : public ::testing::Test {
 protected:
  ~GameItemTest() override { m_World.Reset(); }
  TSmartPtr<CTestItem> Place() {
    TSmartPtr<CTestItem> item(new CTestItem(m_World.Get()));
    // A null instance leaves the item at the origin, where the position checks below expect it.
    item->ApplyInstance(nullptr);
    return item;
  }
  TSmartPtr<CGameWorld> m_World{new CGameWorld()};
};

TEST_F(GameItemTest, TheKindIsAWorldObject) {
  RegisterEngineDBKinds();
  CDBManager database;
  RegisterGameKinds(database);
  CObjectRegistry* registry = CDBFactory::GetRegistry(database, "worldobject");
  ASSERT_NE(registry, nullptr);
  EXPECT_EQ(registry->FindByName("game_item"), &CGameItem::ms_ClassRecord);
  EXPECT_EQ(CGameItem::ms_ClassRecord.m_uTag, FourCC("gmIT"));
}

TEST_F(GameItemTest, AConsumableSpinsTwiceAsFastAndARestingItemDoesNotFall) {
  for (bool consumable : {false, true}) {
    TSmartPtr<CTestItem> item = Place();
    item->m_bConsumable = consumable;
    item->Update(0.5f);
    const Matrix43& at = item->GetSpatial()->m_World.m_Transform;
    // The spin is 1 radian a second, doubled for a consumable, so a step of 0.5 s turns the two
    // items by 0.5 and 1.0.
    const float angle = consumable ? 1.0f : 0.5f;
    EXPECT_NEAR(at[0].x, std::cos(angle), 1e-6f);
    EXPECT_NEAR(at[2].x, std::sin(angle), 1e-6f);
    EXPECT_EQ(item->GetPosition(), (Vec3{0, 0, 0}));
    EXPECT_TRUE(item->IsAtRest());
    TSmartPtr<CWorldObject> gone(item.Get());
    m_World->Remove(gone);
  }
}

TEST_F(GameItemTest, ATinyStepMovesNothing) {
  TSmartPtr<CTestItem> item = Place();
  item->SetLaunchVector(Vec3{2, 3, 0});
  // The whole step is skipped, not just the movement: gravity would otherwise have changed the
  // velocity, which is compared exactly.
  item->Update(0.0001f);
  EXPECT_EQ(item->GetPosition(), (Vec3{0, 0, 0}));
  EXPECT_EQ(item->GetVelocity(), (Vec3{2, 3, 0}));
  item->Update(0.1f);  // no collision world: it flies freely
  EXPECT_GT(item->GetPosition().y, 0.0f);
  EXPECT_FALSE(item->IsAtRest());
}

TEST_F(GameItemTest, ATrapFiresThreeTimesASecondApartThenLeaves) {
  TSmartPtr<CTestItem> item = Place();
  item->m_iFiringsLeft = 3;
  std::vector<int> firings;
  WMsg_Damage hit;
  for (int frame = 1; frame <= 60; ++frame) {
    // The hit is sent before every update, so only the item's age limits how soon it arms.
    item->OnMessage(&hit);
    const i32 before = item->m_iFiringsLeft;
    item->Update(0.1f);
    if (item->m_iFiringsLeft < before) firings.push_back(frame);
    // Leaving is noted as a negative frame number, which keeps it apart from a firing in the same
    // list.
    if (item->IsRemoved() || !item->IsActive()) {
      firings.push_back(-frame);
      break;
    }
  }
  // Armed at an age of 1 s, fired at the next update; the age starts again.
  EXPECT_EQ(firings, (std::vector<int>{11, 22, 33, -34}));
}

TEST_F(GameItemTest, OnlyALivingToucherOrAHitArmsAndNoFiringsMeansNoTrap) {
  TSmartPtr<CTestItem> item = Place();
  item->m_iFiringsLeft = 1;
  // Well past the 1 s needed for arming, so only the kind of trigger decides the outcome.
  item->m_fAge = 5.0f;
  TSmartPtr<CGameCharacter> dead(new CGameCharacter());  // no puppet: dead
  item->OnTouch(dead.Get());
  EXPECT_FALSE(item->m_bArmed);
  WMsg_Damage hit;
  item->OnMessage(&hit);
  EXPECT_TRUE(item->m_bArmed);

  TSmartPtr<CTestItem> plain = Place();
  plain->m_fAge = 5.0f;
  plain->OnMessage(&hit);
  EXPECT_FALSE(plain->m_bArmed);
  // Ten more seconds do not remove it either: an item without firings does not expire by age.
  for (int i = 0; i < 10; ++i) plain->Update(1.0f);
  EXPECT_TRUE(plain->IsActive());
}

TEST_F(GameItemTest, TakingAndDroppingMovesItOutOfAndBackIntoItsOwnersLists) {
  TSmartPtr<CTestItem> item = Place();
  TSmartPtr<CGameCharacter> owner(new CGameCharacter());
  // The list is filled by hand before SetOwner. The count of 1 further down shows that neither
  // SetOwner call files the item a second time.
  owner->GetGear().m_aItems.Append(TSmartPtr<CGameItem>(item.Get()));
  item->SetOwner(owner.Get());
  EXPECT_EQ(item->GetOwner(), owner.Get());
  item->SetOwner(owner.Get());  // the same owner: nothing
  EXPECT_EQ(owner->GetGear().m_aItems.GetCount(), 1u);
  item->SetOwner(nullptr);
  EXPECT_EQ(item->GetOwner(), nullptr);
  EXPECT_EQ(owner->GetGear().m_aItems.GetCount(), 0u);
}

}  // namespace
}  // namespace vost::test
