// The game's item content as it ships: data/db/items.hxx, player.hxx and
// weapons.hxx read beside the puppets, the item meshes sgbuild writes, and
// items set up from those definitions; the player's figure in each outfit
// and the hats.

#include "../characters/CharacterFixtures.h"
#include "characters/GamePuppet.h"
#include "effects/DBGameFX.h"
#include "gameworld/GameWorld.h"
#include "items/DBGameEquipmentDef.h"
#include "items/DBGameWeaponDef.h"
#include "items/GameEquipment.h"
#include "items/GameItem.h"
#include "scenegraph/SGUtil.h"
#include "world/PhysicsNode.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace vost::test {
namespace {

class ItemContentTest : public PuppetFixture {
 protected:
  ItemContentTest() {
    m_App.Load(VOST_SOURCE_DIR "/data/db", "items.hxx");
    m_App.Load(VOST_SOURCE_DIR "/data/db", "player.hxx");
    m_App.Load(VOST_SOURCE_DIR "/data/db", "weapons.hxx");
  }
  CDBNodePtr Item(const char* name) { return m_App.Root().ResolveString(String("/game.item.") + name); }

  TSmartPtr<CGameWorld> m_World{new CGameWorld(m_App.m_Services)};
};

TEST_F(ItemContentTest, EveryItemSetsUpWithItsMesh) {
  for (const char* name : {"PU_HEAL", "PU_CREDITS", "PU_AMMO", "PU_WEAPON_UPGRADE", "KEY_CARD", "TRAP_MINE"}) {
    const CDBNodePtr def = Item(name);
    ASSERT_TRUE(def.IsValid()) << name;
    TSmartPtr<CGameItem> item(new CGameItem());
    EXPECT_TRUE(item->Setup(def, 1, m_World.Get())) << name;
    EXPECT_TRUE(item->m_PickupFx.IsValid()) << name;
    EXPECT_TRUE(m_App.Root().ResolveString(def->GetString("fx", "/game.fx.default")).ResolveChild("instance").IsValid())
        << name;
  }
  const CDBNodePtr heal = Item("PU_HEAL");
  EXPECT_STREQ(heal->GetString("pickup_effect", String()).GetCStr(), "heal");
  EXPECT_EQ(heal->GetReal("pickup_value", 0), 0.25f);
  EXPECT_TRUE(heal->GetBool("consumable", false));
  EXPECT_TRUE(Item("KEY_CARD").ResolveChild("locked_icon").IsValid());

  TSmartPtr<CGameItem> trap(new CGameItem());
  ASSERT_TRUE(trap->Setup(Item("TRAP_MINE"), 2, m_World.Get()));
  EXPECT_EQ(trap->m_iFiringsLeft, 3);
  EXPECT_NE(trap->m_pDamageSphere, nullptr);
  EXPECT_TRUE(trap->m_IntersectionFx.IsValid());
}

TEST_F(ItemContentTest, TheListsHoldEquipmentAndTheOutfitHasStats) {
  for (const char* list : {"/game.hats", "/game.outfit", "/game.gadgets", "/game.perk"}) {
    TArray<CDBGameEquipmentDef*> defs;
    CDBGameEquipmentDef::CollectDefs(defs, m_App.Root().ResolveString(list));
    EXPECT_GE(defs.GetCount(), 1u) << list;
  }
  CDBGameEquipmentDef* outfit = CDBGameEquipmentDef::FindOutfitDef(m_App.GetDBManager(), "no_armor");
  ASSERT_NE(outfit, nullptr);
  EXPECT_EQ(outfit->GetMaxHealth(), 100.0f);
  EXPECT_EQ(outfit->GetMovementSpeed(), 1.0f);
}

TEST_F(ItemContentTest, EachOutfitAndHatIsWornAsItsPictureShowsIt) {
  // The player's figure in each outfit wears the armour its picture shows,
  // has the head a hat goes on and faces its aim.
  const struct {
    const char* m_pOutfit;
    std::vector<std::string_view> m_aPieces;
  } kOutfits[] = {
      {"no_armor", {}},
      {"light_armor", {"helmet", "chest_plate", "pad_left", "pad_right"}},
      {"heavy_armor", {"helmet", "visor", "cuirass", "pad_left", "pad_right", "shin_left", "shin_right"}},
  };
  for (const auto& outfit : kOutfits) {
    SCOPED_TRACE(outfit.m_pOutfit);
    const CDBNodePtr player = CDBNode::GetLinkByURL(
        CDBGameEquipmentDef::FindOutfit(m_App.GetDBManager(), String(outfit.m_pOutfit)), CDBURL("def"), CDBNodePtr());
    ASSERT_TRUE(player.IsValid());
    TSmartPtr<CGamePuppet> puppet = Build(player);
    ASSERT_TRUE(puppet);
    CSGObject* figure = puppet->GetScene();
    for (const char* piece : {"helmet", "visor", "chest_plate", "cuirass", "pad_left", "pad_right", "shin_left"}) {
      const bool worn = std::find(outfit.m_aPieces.begin(), outfit.m_aPieces.end(), piece) != outfit.m_aPieces.end();
      EXPECT_EQ(SG::FindByName(figure, piece) != nullptr, worn) << piece;
    }
    EXPECT_NE(SG::FindByName(figure, "head"), nullptr);
    // No waist to twist: standing, the figure turns to its aim at once, so
    // its gun points where it shoots.
    EXPECT_LE(puppet->m_fAimRotLBThreshold, 45.0f);
  }
  // Every hat is a mesh worn on the head.
  TArray<CDBGameEquipmentDef*> hats;
  CDBGameEquipmentDef::CollectDefs(hats, m_App.Root().ResolveString("/game.hats"));
  for (CDBGameEquipmentDef* hat : hats) {
    SCOPED_TRACE(hat->GetName().GetCStr());
    EXPECT_STREQ(hat->m_sMeshAttach.GetCStr(), "head");
    TSmartPtr<CGameEquipment> worn(new CGameEquipment());
    ASSERT_TRUE(worn->Setup(CDBNodePtr(hat), 3, m_World.Get()));
    EXPECT_NE(worn->GetSceneNode(), nullptr);
  }
}

TEST_F(ItemContentTest, TheLoadoutsWeaponsAndOutfitsHavePricesAndFigures) {
  // The loadout page rates a weapon by its damage rate and the seconds it
  // fires before it overheats: a weapon that never overheats would read as
  // the largest number there is.
  const TArray<CDBGameWeaponDef*> weapons = CDBGameWeaponDef::GetLoadoutWeapons(m_App.GetDBManager());
  EXPECT_EQ(weapons.GetCount(), 5u);
  for (const CDBGameWeaponDef* weapon : weapons) {
    SCOPED_TRACE(weapon->GetName().GetCStr());
    EXPECT_GT(weapon->GetCost(), 0);
    for (const float u : {0.0f, 0.5f, 1.0f}) {
      EXPECT_LT(weapon->GetTimeToOverheat(u), 60.0f) << u;
      EXPECT_GT(weapon->GetTimeToOverheat(u), 1.0f) << u;
      EXPECT_GT(weapon->GetUIDamageRate(u), 0.0f) << u;
    }
  }
  TArray<CDBGameEquipmentDef*> outfits;
  CDBGameEquipmentDef::CollectDefs(outfits, m_App.Root().ResolveString("/game.outfit"));
  EXPECT_GE(outfits.GetCount(), 3u);
  for (CDBGameEquipmentDef* outfit : outfits) {
    SCOPED_TRACE(outfit->GetName().GetCStr());
    EXPECT_GT(outfit->GetCost(), 0);
    EXPECT_GT(outfit->GetMaxHealth(), 0.0f);
    EXPECT_GT(outfit->GetMovementSpeed(), 0.0f);
    const CDBNodePtr specials = outfit->GetStatsDef().ResolveChild("combo_specials");
    ASSERT_TRUE(specials.IsValid());
    for (const char* slot : {"slot0", "slot1", "slot2", "slot3", "slot4"}) {
      EXPECT_FALSE(specials->GetString(slot, String()).IsEmpty()) << slot;
    }
  }
}

}  // namespace
}  // namespace vost::test
