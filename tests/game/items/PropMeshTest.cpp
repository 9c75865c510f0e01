// The props' meshes as sgbuild writes them (items, weapons, objects, the
// test slab's doors, the elevator screen's leaves): every part is lit by the
// main pass in a colour of its own under the props' panel texture, or, for
// the few that give light, drawn unlit in a colour; none is left a plain
// white box. A firearm's muzzle flash is a flare whose texture gives its
// shape, never a flat box.

#include "../characters/CharacterFixtures.h"
#include "database/ObjectStream.h"
#include "files/FactoryContext.h"
#include "foundation/FourCC.h"
#include "foundation/Stream.h"
#include "render/RenderTypes.h"
#include "scenegraph/PolyMesh.h"
#include "scenegraph/RenderMaterialArray.h"
#include "scenegraph/SGPolyShape.h"
#include "scenegraph/SGUtil.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace vost::test {
namespace {

void CollectShapes(CSGObject* object, void* user) {
  if (CSGPolyShape* shape = KindCast<CSGPolyShape>(object)) {
    static_cast<std::vector<CSGPolyShape*>*>(user)->push_back(shape);
  }
}

class PropMeshTest : public PuppetFixture {
 protected:
  /// The scene sgbuild wrote as `file`, its bytes in `bytes`; null when it
  /// cannot be read.
  TSmartPtr<CSGObject> Read(const char* file, std::string& bytes) {
    std::ifstream in(SgbuildFolder() + "/" + file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (bytes.empty()) return TSmartPtr<CSGObject>();
    CStream stream(bytes.data(), static_cast<u32>(bytes.size()), false);
    TSmartPtr<CSerializable> read(CObjectStream::ReadRoot(&m_App.GetFactoryContext()->m_Registry, &stream));
    return TSmartPtr<CSGObject>(KindCast<CSGObject>(read.Get()));
  }
};

TEST_F(PropMeshTest, EveryPartIsALitColouredPanelOrAColouredGlow) {
  const char* const files[] = {
      "pu_heal.sg",      "pu_credits.sg",      "pu_ammo.sg",        "pu_weapon_upgrade.sg", "key_card.sg",
      "trap_mine.sg",    "weapon_pistol.sg",   "weapon_shotgun.sg", "weapon_rifle.sg",      "weapon_flamethrower.sg",
      "weapon_blade.sg", "weapon_grenade.sg",  "weapon_tracer.sg",  "weapon_claws.sg",      "crate.sg",
      "charge.sg",       "vending_machine.sg", "pressure_plate.sg", "terminal.sg",          "alarm.sg",
      "ship.sg",         "gorran_nest.sg",     "door_slab.sg",      "level_end_doors.sg",   "level_end_transitions.sg"};
  // The parts that give light rather than take it (the muzzle flash has a
  // test of its own).
  const std::set<std::string> glows = {"beacon_0_box", "weapon_tracer_0_box", "cover_box"};
  std::set<u32> colours;
  for (const char* file : files) {
    SCOPED_TRACE(file);
    std::string bytes;
    TSmartPtr<CSGObject> scene = Read(file, bytes);
    ASSERT_TRUE(scene);
    // The panel texture is named in the file; the test's folder has no
    // textures to load, so the read material holds none.
    bool lit = false;
    std::vector<CSGPolyShape*> shapes;
    SG::ForEach(scene.Get(), CollectShapes, &shapes);
    ASSERT_FALSE(shapes.empty());
    for (CSGPolyShape* shape : shapes) {
      const std::string name = shape->GetName().GetCStr();
      SCOPED_TRACE(name);
      ASSERT_TRUE(shape->m_spMesh && shape->m_spMesh->m_spMaterials);
      const CVertexStream* vertices = shape->m_spMesh->GetVertexStream(0);
      ASSERT_NE(vertices, nullptr);
      EXPECT_TRUE(vertices->m_uFormat & kVertexNormalFloat);
      EXPECT_TRUE(vertices->m_uFormat & kVertexUV0Float);
      const CRenderMaterial* material = shape->m_spMesh->m_spMaterials->GetEntry(0);
      ASSERT_TRUE(material->m_uFlags & kMaterialUseColor);
      colours.insert(material->m_uColor);
      if (name == "flash_box") continue;
      if (glows.count(name)) {
        EXPECT_EQ(material->m_uShaderType, 0u);
        continue;
      }
      EXPECT_EQ(material->m_uShaderType, FourCC("aMAT"));
      EXPECT_NE(material->m_uColor, 0xFFFFFFFFu);
      lit = true;
    }
    if (lit) {
      EXPECT_NE(bytes.find("textures/prop_panel.png"), std::string::npos);
    }
  }
  // A palette, not one tint for everything.
  EXPECT_GE(colours.size(), 20u);
  EXPECT_TRUE(std::filesystem::is_regular_file(VOST_SOURCE_DIR "/data/archives/data/textures/prop_panel.png"));
}

TEST_F(PropMeshTest, AFirearmsMuzzleFlashIsATexturedFlareAddedToTheScene) {
  for (const char* file : {"weapon_pistol.sg", "weapon_shotgun.sg", "weapon_rifle.sg", "weapon_flamethrower.sg"}) {
    SCOPED_TRACE(file);
    std::string bytes;
    TSmartPtr<CSGObject> scene = Read(file, bytes);
    ASSERT_TRUE(scene);
    CSGObject* muzzle = SG::FindByName(scene.Get(), "muzzle");
    CSGObject* flash = SG::FindByName(scene.Get(), "flash");
    ASSERT_TRUE(muzzle && flash && muzzle->GetSpatial() && flash->GetSpatial());
    // The flare starts at the muzzle and reaches forward along the barrel.
    const Vec3 from = muzzle->GetSpatial()->m_Local.m_Transform.Translation();
    const Vec3 at = flash->GetSpatial()->m_Local.m_Transform.Translation();
    EXPECT_FLOAT_EQ(at.z, from.z);
    const auto* shape = KindCast<CSGPolyShape>(SG::FindByName(scene.Get(), "flash_box"));
    ASSERT_TRUE(shape && shape->m_spMesh && shape->m_spMesh->m_spMaterials);
    const CRenderMaterial* material = shape->m_spMesh->m_spMaterials->GetEntry(0);
    EXPECT_EQ(material->m_uShaderType, 0u);
    // Added by its texture's alpha, seen from both sides, leaving the depth
    // to what lies behind it.
    const u16 flags = kMaterialTransparent | kMaterialTwoSided | kMaterialNoDepthWrite;
    EXPECT_EQ(material->m_uFlags & flags, flags);
    EXPECT_EQ(material->m_eBlendMode, 3u);
    EXPECT_NE(bytes.find("textures/muzzle_flash.png"), std::string::npos);
    EXPECT_GT(shape->m_spMesh->m_Sphere.m_vCentre.z, 0.0f);
  }
  // Its texture's border is clear, so no edge of the quads shows; its core
  // at the muzzle's edge is bright.
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, VOST_SOURCE_DIR "/data/archives/data/textures/muzzle_flash.png"));
  image.format = PNG_FORMAT_RGBA;
  std::vector<u8> pixels(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
  const u32 w = image.width, h = image.height;
  ASSERT_GE(w, 16u);
  ASSERT_GE(h, 16u);
  const auto alpha = [&](u32 x, u32 y) { return pixels[(y * w + x) * 4 + 3]; };
  for (u32 i = 0; i < w; ++i) {
    EXPECT_EQ(alpha(i, 0), 0) << i;
    EXPECT_EQ(alpha(i, h - 1), 0) << i;
  }
  for (u32 i = 0; i < h; ++i) {
    EXPECT_EQ(alpha(0, i), 0) << i;
    EXPECT_EQ(alpha(w - 1, i), 0) << i;
  }
  EXPECT_GT(alpha(w / 2, h / 8), 200);
}

// The states' and screens' tests read copies of sgbuild's scenes from
// their fixture folder; a copy left behind when sgbuild changes tests a
// scene the game no longer has. Refresh with
//   sgbuild <folder> data/slabs/*/ and copy the three files over.
TEST(SgbuildCopiesTest, TheFixtureScenesAreWhatSgbuildWrites) {
  for (const char* file : {"level_end_doors.sg", "level_end_transitions.sg", "rating_star.sg"}) {
    SCOPED_TRACE(file);
    std::ifstream built(SgbuildFolder() + "/" + file, std::ios::binary);
    std::ifstream copy(std::string(VOST_SOURCE_DIR "/tests/game/states/data/ui/") + file, std::ios::binary);
    const std::string want((std::istreambuf_iterator<char>(built)), std::istreambuf_iterator<char>());
    const std::string have((std::istreambuf_iterator<char>(copy)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(want.empty());
    EXPECT_TRUE(have == want) << "tests/game/states/data/ui/" << file << " differs from sgbuild's";
  }
}

}  // namespace
}  // namespace vost::test
