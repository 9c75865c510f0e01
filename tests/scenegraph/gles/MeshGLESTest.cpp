// The game's cube mesh loaded from its resource file, with its checker
// texture, and drawn by a poly shape through the OpenGL ES device and the
// engine's own programs: the face turned to the viewer shows its colour at
// the centre of the view.

#include "../../gles/ShaderSupportGLES.h"
#include "files/FactoryContext.h"
#include "files/FactoryHolders.h"
#include "scenegraph/PolyMesh.h"
#include "scenegraph/RenderMaterialArray.h"
#include "scenegraph/SGCullContext.h"
#include "scenegraph/SGHolders.h"
#include "scenegraph/SGPolyShape.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>

namespace vost {
namespace {

class MeshGLES : public test::CEngineShaderTest {
 protected:
  void SetUp() override {
    // The meshes and textures as the game's data folder holds them.
    const std::filesystem::path content = std::filesystem::path(VOST_SOURCE_DIR) / "data/archives/data";
    const std::filesystem::path data = m_Scratch.GetPath() / "data";
    for (const char* folder : {"meshes", "textures"}) {
      std::filesystem::create_directories(data / folder);
      std::filesystem::copy(content / folder, data / folder, std::filesystem::copy_options::recursive);
    }
    test::CEngineShaderTest::SetUp();
    if (HasFatalFailure()) return;
    RegisterSceneGraphFactoryHolders();
  }
  void TearDown() override {
    test::CEngineShaderTest::TearDown();
    CFactoryHolders::Clear();
  }
};

/// Row-vector turn about y by `quarters` quarter turns.
Matrix43 TurnAboutY(int quarters) {
  Matrix43 m = kMatrix43Identity;
  const float c[4] = {1, 0, -1, 0};
  const float s[4] = {0, 1, 0, -1};
  const int q = ((quarters % 4) + 4) % 4;
  m.rows[0] = {c[q], 0, -s[q]};
  m.rows[2] = {s[q], 0, c[q]};
  return m;
}

TEST_F(MeshGLES, TheCubeShowsTheColourOfTheFaceTurnedToTheViewer) {
  CFactoryContext context;
  TSmartPtr<CPolyMesh> cube(KindCast<CPolyMesh>(context.LoadFile("meshes/cube.mesh")));
  ASSERT_TRUE(cube);
  ASSERT_TRUE(cube->m_spMaterials);
  CTexture* texture = cube->m_spMaterials->GetEntry(0)->m_spTexture.Get();
  ASSERT_TRUE(texture && texture->IsValid()) << "the checker texture loads through the factory";

  // Looking down -z at half scale: the 2 x 2 cube spans the middle of the view.
  Mat44 projection = {};
  projection.m[0][0] = projection.m[1][1] = projection.m[2][2] = 0.5f;
  projection.m[3][3] = 1;
  Device().SetView(kMatrix43Identity);
  Device().SetProjection(projection);

  // Faces: +z white, +x red, -z magenta, -x green (texel 200 or 255 under them).
  const struct {
    int quarters;
    std::array<bool, 3> lit;
  } kCases[] = {
      {0, {true, true, true}}, {-1, {true, false, false}}, {2, {true, false, true}}, {1, {false, true, false}}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.quarters);
    TSmartPtr<CSGPolyShape> shape(new CSGPolyShape());
    shape->m_spMesh = cube;
    shape->m_uiFlags |= CSGObject::kFlagAlwaysInside;
    shape->m_Spatial.SetLocalTransform(TurnAboutY(c.quarters));
    shape->UpdateTransformRoot(nullptr, 0);
    ClearView();
    CSGCullContext cull;
    shape->Cull(nullptr, &cull);
    Device().FlushAll();

    const std::array<u8, 4> centre = Pixel(kWidth / 2, kHeight / 2);
    for (int ch = 0; ch < 3; ++ch) {
      if (c.lit[ch]) {
        EXPECT_GE(centre[ch], 195) << "channel " << ch;
      } else {
        EXPECT_LE(centre[ch], 2) << "channel " << ch;
      }
    }
    EXPECT_EQ(centre[3], 255);
    EXPECT_EQ(Pixel(1, 1), (std::array<u8, 4>{0, 0, 0, 255})) << "outside the cube: the clear colour";
  }
}

}  // namespace
}  // namespace vost
