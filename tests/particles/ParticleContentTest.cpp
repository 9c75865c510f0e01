// The game's particle content: the atlas tools/particles draws and packs,
// and the materials and emitters of data/db/particles.hxx, loaded as the
// game loads them.

#include "../draw2d/PlateTestSupport.h"
#include "database/DBKindRegistry.h"
#include "database/DBManager.h"
#include "draw2d/DrawPlate.h"
#include "draw2d/PlateTile.h"
#include "kinds/EngineDBKinds.h"
#include "particles/DBParticleEmitter.h"
#include "particles/ParticleManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace vost {
namespace {

// Points into the source tree, so the tests run on the real game data and fail when that data
// changes in a way they do not expect.
const std::filesystem::path kData = std::filesystem::path(VOST_SOURCE_DIR) / "data";

class ParticleContent : public test::PlateFixture {
 protected:
  void SetUp() override {
    PlateFixture::SetUp();
    // Both atlas files are copied into the fixture's textures folder before any resource is
    // loaded, because the atlas needs the description and the image.
    for (const char* name : {"particles.plate", "particles.png"}) {
      Write(std::string("textures/") + name, test::ReadFile(kData / "archives/data/textures" / name));
    }
    // Has to come before the load: the emitter nodes are later cast to their kind, which works
    // only if they were created as that kind.
    RegisterEngineDBKinds();
    m_spDatabase = std::make_unique<CDBManager>();
    m_spDatabase->SetFileSystem(&m_Sources);
    ASSERT_TRUE(m_spDatabase->LoadFile("particles.hxx", m_spDatabase->GetRoot()));
    m_Particles = m_spDatabase->GetRoot().ResolveChild("particles");
    ASSERT_TRUE(m_Particles.IsValid());
  }
  void TearDown() override {
    // Taken down in reverse order: the node handle first, then the database it came from, and the
    // kinds last.
    m_Particles.Reset();
    m_spDatabase.reset();
    CDBKindRegistry::Clear();
    PlateFixture::TearDown();
  }

  // The database keeps using this device through a pointer. Declared before the database, it is
  // also destroyed after it.
  CFileDevice m_Sources{(kData / "db").c_str(), (kData / "db").c_str()};
  std::unique_ptr<CDBManager> m_spDatabase;
  CDBNodePtr m_Particles;
};

TEST_F(ParticleContent, TheAtlasHoldsTheFiveImagesAndTheSolidTile) {
  ASSERT_TRUE(m_Particles.LoadResources(m_pContext, 0));
  auto* plate = KindCast<CDrawPlate>(m_Particles.ResolveChild("atlas").GetResource());
  ASSERT_NE(plate, nullptr);
  EXPECT_NE(plate->GetTexture(), nullptr);
  EXPECT_NE(plate->GetFlatTile(), nullptr);
  for (const char* name : {"dot", "spark", "smoke", "flash", "ember"}) {
    const CPlateTile* tile = m_spShared->FindTile(name);
    ASSERT_NE(tile, nullptr) << name;
    // Comparing the plate pointers shows that the tile found by name comes from this atlas and not
    // from another plate.
    EXPECT_EQ(tile->GetPlate(), plate) << name;
  }
  // The solid tile is reached through GetFlatTile and is not part of this count.
  EXPECT_EQ(m_spShared->GetTileCount(), 5u);
}

TEST_F(ParticleContent, EveryEmitterFindsItsTilesAndMaterial) {
  ASSERT_TRUE(m_Particles.LoadResources(m_pContext, 0));
  CParticleManager manager;
  for (const char* name : {"mat0", "mat1", "mat2"})
    manager.AddMaterial(m_Particles.ResolveString(String("materials.") + name));
  // Materials are added in the order of their names, so index 1 below is mat1.
  ASSERT_EQ(manager.GetMaterialCount(), 3u);
  const CTexture* atlas = KindCast<CDrawPlate>(m_Particles.ResolveChild("atlas").GetResource())->GetTexture();
  // All three materials have to draw from the one atlas, whose texture sits in their first slot.
  for (u32 i = 0; i < 3; ++i) EXPECT_EQ(manager.GetMaterial(i)->m_RenderCall.m_apTextures[0], atlas) << i;
  EXPECT_EQ(manager.GetMaterial(1)->m_RenderCall.m_eBlendMode, 3u);

  const CDBNodePtr emitters = m_Particles.ResolveChild("emitters");
  // Fixes the number of emitters, so the loop below cannot pass by running over an empty list.
  ASSERT_EQ(emitters.GetChildCount(), 6u);
  for (u32 i = 0; i < emitters.GetChildCount(); ++i) {
    const CDBNodePtr node = emitters.GetChild(i);
    ASSERT_NE(KindCast<CDBParticleEmitter>(node.Get()), nullptr) << node.GetName().GetCStr();
    // The instance is released at the end of each pass, before the manager goes out of scope.
    TSmartPtr<CParticleEmitterInstance> instance = manager.CreateEmitter(node, nullptr);
    ASSERT_NE(instance.Get(), nullptr);
    // At least one tile means that a tile name and its material were both found; an instance is
    // created even when none match, so the null check alone would miss that.
    EXPECT_GE(instance->GetTileCount(), 1u) << node.GetName().GetCStr();
    EXPECT_GT(instance->m_fLifeTime, 0.0f) << node.GetName().GetCStr();
  }
}

}  // namespace
}  // namespace vost
