// The slab scenes sgbuild makes of the kit's tile maps: the entry slab's
// scene shows its tiles where they are (walls three units high on the
// border, no floor under a wall, the lift's deck a quarter unit up on the
// elevator's moving platform over a shaft instead of in the still ground),
// on the layers the world's passes draw (colour and shadow; the ambient
// light alone on the light layer, dimmer indoors), and the floor's outside
// mass stands at the walls' height.

#include "../characters/CharacterFixtures.h"
#include "objects/DBGameObjectDef.h"
#include "render/RenderTypes.h"
#include "scenegraph/PolyMesh.h"
#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGNode.h"
#include "scenegraph/SGPolyShape.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace vost::test {
namespace {

struct SDeviceScope {
  SDeviceScope() { CRenderDevice::Set(&m_Device); }
  ~SDeviceScope() { CRenderDevice::Set(nullptr); }
  CRenderDevice m_Device;
};

struct SCorner {
  Vec3 m_vPosition;
  u8 m_auColour[4];
};

/// The corners of `shape`'s mesh: positions and colours.
std::vector<SCorner> Corners(const CSGPolyShape& shape) {
  std::vector<SCorner> corners;
  CVertexStream* stream = shape.m_spMesh ? shape.m_spMesh->GetVertexStream(0) : nullptr;
  if (!stream) return corners;
  const u32 count = stream->m_uCount;
  const u8* v = static_cast<const u8*>(stream->Lock(0, count));
  if (!v) return corners;
  for (u32 i = 0; i < count; ++i, v += stream->m_uStride) {
    SCorner corner{};
    std::memcpy(&corner.m_vPosition, v, sizeof corner.m_vPosition);
    std::memcpy(corner.m_auColour, v + stream->GetAttributeOffset(2), 4);
    corners.push_back(corner);
  }
  stream->Unlock();
  return corners;
}

/// Whether a corner of `corners` lies at (x, y, z).
bool HasCorner(const std::vector<SCorner>& corners, float x, float y, float z) {
  for (const SCorner& c : corners) {
    if (Distance(c.m_vPosition, Vec3{x, y, z}) < 1e-4f) return true;
  }
  return false;
}

class SlabSceneTest : public ::testing::Test {
 protected:
  /// The scene that slab definition or node `name` under "/game.slabs"
  /// names.
  TSmartPtr<CSGObject> Scene(const char* name) {
    CDBGameObjectDef* def = KindCast<CDBGameObjectDef>(m_App.Root().ResolveString(String("/game.slabs.") + name).Get());
    if (def) {
      EXPECT_TRUE(CDBNodePtr(def).LoadResources(m_App.GetFactoryContext(), 0)) << name;
      return def->CreateMeshInstance();
    }
    const CDBNodePtr node = m_App.Root().ResolveString(String("/game.slabs.") + name);
    EXPECT_TRUE(node.LoadResources(m_App.GetFactoryContext(), 0)) << name;
    const CSGObject* mesh = KindCast<CSGObject>(node.GetResourceByURL(CDBURL("mesh")));
    return mesh ? mesh->Clone() : TSmartPtr<CSGObject>();
  }

  SDeviceScope m_Device;
  CCharacterPlatform m_Platform{SgbuildFolder()};
  CCharacterTestApp m_App{&m_Platform};
};

TEST_F(SlabSceneTest, TheEntrySlabShowsItsTilesOnTheWorldsLayers) {
  m_App.Load(VOST_SOURCE_DIR "/data/db", "slabs.hxx");
  TSmartPtr<CSGObject> scene = Scene("slab_entry");
  ASSERT_TRUE(scene);
  const auto shape = [&](const char* name) { return KindCast<CSGPolyShape>(scene->FindChild(name)); };
  CSGPolyShape* ground = shape("ground");
  CSGPolyShape* walls = shape("walls");
  CSGPolyShape* light = shape("light");
  ASSERT_TRUE(ground && walls && light);
  EXPECT_EQ(ground->m_uiLayerMask, 0x3u);
  EXPECT_EQ(walls->m_uiLayerMask, 0x3u);
  EXPECT_EQ(light->m_uiLayerMask, 0x4u);
  EXPECT_TRUE(scene->FindChild("elevator"));

  // Tile (0, 0) is border wall ('#', 3 units); tiles (8, 8) to (11, 11) the
  // lift's deck ('=', 0.25, indoors); (3, 3) open floor outdoors. Tile
  // (i, j) is centred on (i, 0, j).
  const std::vector<SCorner> wallCorners = Corners(*walls);
  EXPECT_TRUE(HasCorner(wallCorners, -0.5f, 3.0f, -0.5f));
  EXPECT_TRUE(HasCorner(wallCorners, 0.5f, 3.0f, 0.5f));
  const std::vector<SCorner> groundCorners = Corners(*ground);
  EXPECT_TRUE(HasCorner(groundCorners, 2.5f, 0.0f, 2.5f));
  EXPECT_FALSE(HasCorner(groundCorners, -0.5f, 0.0f, -0.5f));  // no floor under the wall
  // The deck is not in the still ground: the shaft's walls go from the
  // floor around it down below the platform at the bottom of the ride.
  EXPECT_FALSE(HasCorner(groundCorners, 8.5f, 0.25f, 8.5f));
  EXPECT_TRUE(HasCorner(wallCorners, 7.5f, 0.0f, 7.5f));
  EXPECT_TRUE(HasCorner(wallCorners, 11.5f, 0.25f - 10.0f - 0.3f, 11.5f));

  // The deck rides on the elevator's "platform", drawn in the elevator's
  // frame (the slab's middle across), its top at the deck's height.
  CSGAnimation* elevator = KindCast<CSGAnimation>(scene->FindChild("elevator"));
  ASSERT_NE(elevator, nullptr);
  CSGNode* platform = KindCast<CSGNode>(elevator->FindChild("platform"));
  ASSERT_NE(platform, nullptr);
  CSGPolyShape* deck = KindCast<CSGPolyShape>(platform->FindChild("deck"));
  ASSERT_NE(deck, nullptr);
  EXPECT_EQ(deck->m_uiLayerMask, 0x3u);
  const std::vector<SCorner> deckCorners = Corners(*deck);
  EXPECT_TRUE(HasCorner(deckCorners, -2.5f, 0.25f, -2.5f));
  EXPECT_TRUE(HasCorner(deckCorners, 1.5f, 0.25f - 0.3f, 1.5f));
  EXPECT_FALSE(HasCorner(deckCorners, 2.5f, 0.25f, 2.5f));

  // The ground blends into the deck indoors; the light is dimmer there.
  const auto at = [](const std::vector<SCorner>& corners, float x, float y, float z) {
    for (const SCorner& c : corners) {
      if (Distance(c.m_vPosition, Vec3{x, y, z}) < 1e-4f) return c;
    }
    return SCorner{};
  };
  EXPECT_EQ(at(deckCorners, -1.5f, 0.25f, -1.5f).m_auColour[3], 255);
  EXPECT_EQ(at(groundCorners, 3.5f, 0.0f, 3.5f).m_auColour[3], 0);
  const std::vector<SCorner> lightCorners = Corners(*light);
  EXPECT_LT(at(lightCorners, 8.5f, 0.25f, 8.5f).m_auColour[0], at(lightCorners, 3.5f, 0.0f, 3.5f).m_auColour[0]);

  TSmartPtr<CSGObject> outside = Scene("outside_a");
  ASSERT_TRUE(outside);
  CSGPolyShape* top = KindCast<CSGPolyShape>(outside->FindChild("walls"));
  ASSERT_TRUE(top);
  EXPECT_TRUE(HasCorner(Corners(*top), 20.0f, 3.0f, 20.0f));
  EXPECT_TRUE(KindCast<CSGPolyShape>(outside->FindChild("light")));
}

}  // namespace
}  // namespace vost::test
