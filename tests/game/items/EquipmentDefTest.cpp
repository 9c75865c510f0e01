// Item and equipment definitions: their kinds and parameters, the stats
// definition and its cache, the stat maxima, the four lists' look-ups and
// CollectDefs.

#include "../gameworld/InstanceTestSupport.h"
#include "items/DBGameEquipmentDef.h"
#include "items/DBGameItemDef.h"
#include "items/DBGameWeaponDef.h"

#include <gtest/gtest.h>

namespace vost::test {
namespace {

// Each test builds a small node tree in code and checks the equipment definitions against it. Make
// puts a definition into a list, Stats fills a node with the two stat values, and a definition's
// "def" string holds the path that joins the two. The tree belongs to the fixture's application,
// which is built anew for each test, so one test's nodes never reach another. The stat maxima are
// static and outlive it, so their test depends on what ran before in the process.
class EquipmentDefTest : public ::testing::Test {
 protected:
  // The node stays in its list after the temporary pointer is gone, so the raw result can be used
  // for the rest of the test. The cast gives null when the node's kind is not an equipment
  // definition.
  CDBGameEquipmentDef* Make(const char* list, const char* name, const char* kind = "game_equip_def") {
    return KindCast<CDBGameEquipmentDef>(m_App.Path(list).FindOrCreateChild(kind, name).Get());
  }
  // The dotted path given here is the one a "def" string names with a leading slash: "stats.a" is
  // reached as "/stats.a".
  CDBNodePtr Stats(const char* path, float health, float speed) {
    CDBNodePtr node = m_App.Path(path);
    node->SetReal("max_health", health);
    node->SetReal("movement_speed", speed);
    return node;
  }

  CInstanceTestApp m_App;
};

TEST_F(EquipmentDefTest, TheDefinitionsHaveTheirKindsAndDefaults) {
  TSmartPtr<CDBGameItemDef> item(new CDBGameItemDef());
  EXPECT_STREQ(item->GetString("fx_pickup", String()).GetCStr(), "/game.fx.item.pu_standard_use");
  EXPECT_STREQ(item->GetString("type", String()).GetCStr(), "game_item");
  EXPECT_EQ(CDBGameItemDef::ms_ClassRecord.m_uTag, FourCC("dbIT"));
  // Comparing record addresses checks the direct parent; a class slipped in between the two would
  // fail here.
  EXPECT_EQ(CDBGameItemDef::ms_RTTI.m_pParent, &IDBGameDef::ms_RTTI);
  EXPECT_NE(KindCast<CDBGameItemDef>(item->Allocate().Get()), nullptr);

  CDBGameEquipmentDef* hat = Make("game.hats", "cap");
  ASSERT_NE(hat, nullptr);
  EXPECT_EQ(CDBGameEquipmentDef::ms_RTTI.m_pParent, &CDBGameItemDef::ms_RTTI);
  EXPECT_STREQ(hat->m_sMeshAttach.GetCStr(), "weapon");
  EXPECT_STREQ(hat->GetString("type", String()).GetCStr(), "game_equip");
  EXPECT_STREQ(hat->GetString("fx_pickup", String()).GetCStr(), "/game.fx.item.pu_standard_use");
  EXPECT_EQ(hat->m_fHighlight, 0.0f);
  EXPECT_STREQ(hat->GetNameAt(0), "type");
  EXPECT_EQ(hat->Count(), 9u);
  // The cast fails if Allocate is left to the item class, since a plain item is not equipment.
  EXPECT_NE(KindCast<CDBGameEquipmentDef>(hat->Allocate().Get()), nullptr);
}

TEST_F(EquipmentDefTest, TheStatsDefinitionIsCachedUntilATouch) {
  // The database's own look-ups are made after the nodes exist.
  const CDBNodePtr first = Stats("game.armour.thick", 150, 0.9f);
  const CDBNodePtr second = Stats("game.armour.light", 80, 1.2f);
  m_App.Path("game.armour.empty");
  CDBGameEquipmentDef* armour = Make("game.outfit", "heavy");
  EXPECT_TRUE(armour->GetStatsDef().IsNull());
  EXPECT_EQ(armour->GetMaxHealth(), 0.0f);  // "def" is empty
  // No Touch is needed here: the null result above was not kept, so the next call resolves the new
  // path.
  armour->SetString("def", "/game.armour.thick");
  EXPECT_EQ(armour->GetStatsDef(), first);
  EXPECT_EQ(armour->GetMaxHealth(), 150.0f);
  EXPECT_EQ(armour->GetMovementSpeed(), 0.9f);

  armour->SetString("def", "/game.armour.light");
  EXPECT_EQ(armour->GetStatsDef(), first);  // cached
  // Changing "def" alone leaves the old node in use; Touch makes the next call resolve the path
  // again.
  armour->Touch();
  EXPECT_EQ(armour->GetStatsDef(), second);
  armour->SetString("def", "/game.armour.empty");
  armour->Touch();
  EXPECT_EQ(armour->GetMovementSpeed(), 0.0f);  // missing reads 0
}

TEST_F(EquipmentDefTest, StatMaximaOnlyRise) {
  // The maxima are process-wide: 0 at start, and never lowered.
  const float health = CDBGameEquipmentDef::GetHighestMaxHealth();
  // Both values are read first because an earlier test may have raised them; the list without
  // equipment must leave them as they were.
  const float speed = CDBGameEquipmentDef::GetHighestMovementSpeed();
  m_App.Path("lists.none").GetOrAddChild("plain");
  CDBGameEquipmentDef::UpdateStatMaxima(m_App.Path("lists.none"));
  EXPECT_EQ(CDBGameEquipmentDef::GetHighestMaxHealth(), health);
  EXPECT_EQ(CDBGameEquipmentDef::GetHighestMovementSpeed(), speed);

  Stats("stats.a", 150, 0.8f);
  Stats("stats.b", 100, 1.5f);
  Make("lists.outfits", "a")->SetString("def", "/stats.a");
  Make("lists.outfits", "b")->SetString("def", "/stats.b");
  // Each maximum is taken on its own: 150 comes from "a" and 1.5 from "b". The exact values hold
  // only while nothing else in the process has raised them higher.
  CDBGameEquipmentDef::UpdateStatMaxima(m_App.Path("lists.outfits"));
  EXPECT_EQ(CDBGameEquipmentDef::GetHighestMaxHealth(), 150.0f);
  EXPECT_EQ(CDBGameEquipmentDef::GetHighestMovementSpeed(), 1.5f);
  Stats("stats.low", 10, 0.1f);
  Make("lists.low", "low")->SetString("def", "/stats.low");
  CDBGameEquipmentDef::UpdateStatMaxima(m_App.Path("lists.low"));
  EXPECT_EQ(CDBGameEquipmentDef::GetHighestMaxHealth(), 150.0f);
  EXPECT_EQ(CDBGameEquipmentDef::GetHighestMovementSpeed(), 1.5f);
}

TEST_F(EquipmentDefTest, ListLookUpsResolveBelowTheirListAndCollectKeepsOrder) {
  CDBGameEquipmentDef* nested = Make("game.outfit.a", "b");
  CDBGameEquipmentDef* first = Make("game.outfit", "first");
  m_App.Path("game.outfit.plain");
  // A weapon is an equipment definition too, so it must pass Make's cast and be collected with the
  // outfits.
  CDBGameEquipmentDef* last = Make("game.outfit", "last", "game_weapon_def");
  m_App.Path("game.hats.notahat");
  CDBGameEquipmentDef* gadget = Make("game.gadgets", "scanner");
  CDBGameEquipmentDef* perk = Make("game.perk", "lucky");

  EXPECT_EQ(CDBGameEquipmentDef::FindOutfit(m_App.GetDBManager(), "a.b").Get(), nested);
  EXPECT_EQ(CDBGameEquipmentDef::FindOutfitDef(m_App.GetDBManager(), "first"), first);
  EXPECT_EQ(CDBGameEquipmentDef::FindGadget(m_App.GetDBManager(), "scanner").Get(), gadget);
  EXPECT_EQ(CDBGameEquipmentDef::FindPerk(m_App.GetDBManager(), "lucky").Get(), perk);
  EXPECT_TRUE(CDBGameEquipmentDef::FindHat(m_App.GetDBManager(), "missing").IsNull());
  // FindHat returns a node of whatever kind bears the name; FindHatDef also casts it and so gives
  // null for a plain one.
  EXPECT_TRUE(CDBGameEquipmentDef::FindHat(m_App.GetDBManager(), "notahat").IsValid());
  EXPECT_EQ(CDBGameEquipmentDef::FindHatDef(m_App.GetDBManager(), "notahat"), nullptr);
  EXPECT_EQ(CDBGameEquipmentDef::FindOutfitDef(m_App.GetDBManager(), "plain"), nullptr);
  EXPECT_EQ(CDBGameEquipmentDef::GetPerkList(m_App.GetDBManager()), m_App.Path("game.perk"));

  TArray<CDBGameEquipmentDef*> all;
  // Of the children "a", "first", "plain" and "last", the two plain nodes are skipped, which
  // leaves "first" and "last" in list order.
  CDBGameEquipmentDef::GetAllOutfits(m_App.GetDBManager(), all);
  ASSERT_EQ(all.GetCount(), 2u);  // "a" is a plain node: its child is not listed
  EXPECT_EQ(all[0], first);
  EXPECT_EQ(all[1], last);
}

}  // namespace
}  // namespace vost::test
