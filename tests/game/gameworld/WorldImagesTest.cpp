// The world's images in the game's data: the front end's plate, loaded as
// start-up loads the nodes flagged "load_plates", holds the light blobs of
// the UI image table, the soldier's dialogue portraits and the pictures of
// every piece of equipment, the new player's outfit too, and icons for the
// weapons and combo specials as large as the HUD shows them; and the
// committed plate is what its script (tools/plates/ui_plate.py) makes.

#include "../../foundation/ExternalTool.h"
#include "LevelTestSupport.h"
#include "draw2d/PlateTile.h"
#include "draw2d/TileMap.h"
#include "draw2d/UIAtlas.h"
#include "files/FactoryContext.h"
#include "gameworld/Dialogue.h"
#include "items/DBGameEquipmentDef.h"
#include "render/RenderDevice.h"

#include <algorithm>
#include <string>

namespace vost::test {
namespace {

/// Files from the front end's archive folder.
class CFrontEndPlatform : public CLevelTestPlatform {
 public:
  CFileSystem* GetFileDevice() override { return &m_Files; }
  CFileDevice m_Files{VOST_SOURCE_DIR "/data/archives/frontend", nullptr};
};

class WorldImagesTest : public ::testing::Test {
 protected:
  WorldImagesTest() {
    CRenderDevice::Set(&device);
    RegisterEngineFactoryHolders();
    app.SetFactoryContext(new CFactoryContext());
    app.SetPlateRegistry(tiles.Get());
  }
  ~WorldImagesTest() override {
    UIAtlas_Clear();
    app.SetPlateRegistry(nullptr);
    CRenderDevice::Set(nullptr);
  }

  CRenderDevice device;
  CFrontEndPlatform platform;
  CLevelTestApp app{&platform};
  TSmartPtr<CTileMap> tiles{new CTileMap(true)};
};

TEST_F(WorldImagesTest, TheFlaggedUIPlateHoldsTheLightBlobsAndThePortraits) {
  app.Load(VOST_SOURCE_DIR "/data/db", "plates.hxx");
  app.Load(VOST_SOURCE_DIR "/data/db", "ui_anim.hxx");
  TArray<CDBNodePtr> flagged;
  app.Root().CollectByFlag("load_plates", true, flagged);
  ASSERT_EQ(flagged.GetCount(), 2u);
  EXPECT_EQ(flagged[0].Get(), app.Root().ResolveString(String("/game.plates")).Get());
  const CDBNodePtr atlas = app.Root().ResolveString(String("/game.ui.atlas"));
  EXPECT_EQ(flagged[1].Get(), atlas.Get());

  // The font plates of "/game.plates" are another archive's.
  ASSERT_TRUE(atlas.LoadResources(app.GetFactoryContext(), 0));
  UIAtlas_Load(tiles.Get());
  for (EUIImage image : {EUIImage::LIGHTBLOB_ADD, EUIImage::LIGHTBLOB}) {
    const CPlateTile* tile = UIAtlas_GetTile(image);
    ASSERT_NE(tile, nullptr) << UIAtlas_GetName(image);
    EXPECT_EQ(tile->GetWidth(), 64u);
    EXPECT_EQ(tile->GetHeight(), 64u);
  }

  TSmartPtr<CGameWorld> world(new CGameWorld(app.Services()));
  world->m_Dialogue.SetWorld(world.Get());  // as the world's load does
  world->m_Dialogue.SetActor(String("guard"), String(), String("soldier"), String("name.guard"));
  const CDialogueSpeaker* speaker = world->m_Dialogue.FindOrAddSpeaker(String("guard"));
  ASSERT_NE(speaker->m_PortraitTile.Get(), nullptr);
  EXPECT_EQ(speaker->m_PortraitTile.Get(), tiles->FindTile("soldier_NEUTRAL"));
  EXPECT_NE(speaker->m_OrbTile.Get(), nullptr);
  const CPlateTile* angry = speaker->GetPortrait(String("angry"));
  EXPECT_NE(angry, speaker->m_PortraitTile.Get());
  EXPECT_EQ(angry, tiles->FindTile("soldier_angry"));
}

TEST_F(WorldImagesTest, EveryPieceOfEquipmentHasItsPictureOnTheUIPlate) {
  for (const char* source : {"plates.hxx", "ui_anim.hxx", "player.hxx", "items.hxx"}) {
    app.Load(VOST_SOURCE_DIR "/data/db", source);
  }
  ASSERT_TRUE(app.Root().ResolveString(String("/game.ui.atlas")).LoadResources(app.GetFactoryContext(), 0));
  for (const char* list : {"/game.outfit", "/game.hats", "/game.gadgets", "/game.perk"}) {
    TArray<CDBGameEquipmentDef*> defs;
    CDBGameEquipmentDef::CollectDefs(defs, app.Root().ResolveString(String(list)));
    ASSERT_FALSE(defs.IsEmpty()) << list;
    for (CDBGameEquipmentDef* def : defs) {
      EXPECT_NE(KindCast<CPlateTile>(def->GetIcon()), nullptr) << list << "." << def->GetName().GetCStr();
    }
  }
  // What a new player wears shows as the player without plates, not as the
  // empty slot's placeholder.
  CDBGameEquipmentDef* bare = CDBGameEquipmentDef::FindOutfitDef(app.GetDBManager(), String("no_armor"));
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(KindCast<CPlateTile>(bare->GetIcon()), tiles->FindTile("ICON_NO_ARMOR"));
}

TEST_F(WorldImagesTest, WeaponAndComboIconsAreAsLargeAsTheHudShowsThem) {
  for (const char* source : {"plates.hxx", "ui_anim.hxx", "weapons.hxx", "combo.hxx"}) {
    app.Load(VOST_SOURCE_DIR "/data/db", source);
  }
  ASSERT_TRUE(app.Root().ResolveString(String("/game.ui.atlas")).LoadResources(app.GetFactoryContext(), 0));
  // Each icon in reference-screen units at the scale the HUD draws it, and
  // the space it has there: a weapon's at 0.7 on its card of 400 x 120
  // units, a special's at 0.7 in its 100-unit slice of the combo ring.
  const struct {
    const char* list;
    float scale;
    float least;
    float most;
  } lists[] = {{"/game.weapon1h", 0.7f, 60.0f, 400.0f},
               {"/game.weapon2h", 0.7f, 60.0f, 400.0f},
               {"/game.grenade", 0.7f, 60.0f, 400.0f},
               {"/game.combo.specials", 0.7f, 50.0f, 100.0f}};
  for (const auto& l : lists) {
    const CDBNodePtr list = app.Root().ResolveString(String(l.list));
    ASSERT_GT(list.GetChildCount(), 0u) << l.list;
    for (u32 i = 0; i < list.GetChildCount(); ++i) {
      const CDBNodePtr def = list.GetChild(i);
      SCOPED_TRACE(std::string(l.list) + "." + def->GetName().GetCStr());
      const CPlateTile* icon = KindCast<CPlateTile>(def.GetBoxObject("icon", nullptr));
      ASSERT_NE(icon, nullptr);
      const float shown = l.scale * static_cast<float>(std::max(icon->GetWidth(), icon->GetHeight()));
      EXPECT_GE(shown, l.least) << "too small to read";
      EXPECT_LE(shown, l.most) << "larger than its place";
    }
  }
}

TEST(WorldImagesScriptTest, TheCommittedPlateIsWhatItsScriptMakes) {
  RunTool("/usr/bin/python3 " VOST_SOURCE_DIR "/tools/plates/ui_plate.py --check");
}

}  // namespace
}  // namespace vost::test
