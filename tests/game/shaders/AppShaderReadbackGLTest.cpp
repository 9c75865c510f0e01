// A matte cube drawn through "aMAT" on Mesa and read back: the face turned
// to the light shows the light colour and the other the shadow colour, the
// shadow map darkens the lit face where it holds something nearer, the
// highlighted program adds the highlight colour, and the x-ray silhouette
// shows only where a wall hides the cube.

#include "AppShaderTestSupport.h"

#include <array>
#include <cmath>

namespace vost {
namespace {

using test::AppShaderGL;

/// Three float coordinates, a float normal and a float UV pair.
constexpr u32 kCubeFormat = 0x2021;

struct SCubeVertex {
  float x, y, z;
  float nx, ny, nz;
  float u, v;
};
static_assert(sizeof(SCubeVertex) == 32, "the stride of kCubeFormat");

/// A cube of side 2 round the origin, each face two triangles wound
/// counter-clockwise seen from outside.
void FillCube(CVertexStream& stream) {
  ASSERT_TRUE(stream.Create(kCubeFormat, 36, u16(kPrimitiveTriangles), 0));
  auto* out = static_cast<SCubeVertex*>(stream.Lock(0, 36));
  ASSERT_NE(out, nullptr);
  const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const Vec3& n : normals) {
    const Vec3 u = std::fabs(n.y) > 0.5f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
    const Vec3 v = Cross(n, u);
    const float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
    for (const auto& c : corners) {
      const Vec3 p = n + u * c[0] + v * c[1];
      *out++ = {p.x, p.y, p.z, n.x, n.y, n.z, c[0] * 0.5f + 0.5f, c[1] * 0.5f + 0.5f};
    }
  }
  stream.Unlock();
}

/// A wall nearer to the viewer over the left half of the view.
void FillWall(CVertexStream& stream) {
  ASSERT_TRUE(stream.Create(0x1, 6, u16(kPrimitiveTriangles), 0));
  auto* out = static_cast<float*>(stream.Lock(0, 6));
  ASSERT_NE(out, nullptr);
  const float corners[6][2] = {{-5, -3}, {0, -3}, {0, 3}, {-5, -3}, {0, 3}, {-5, 3}};
  for (const auto& c : corners) {
    *out++ = c[0];
    *out++ = c[1];
    *out++ = 3.0f;
  }
  stream.Unlock();
}

using Rgb = std::array<u8, 3>;

/// The view onto a cube lit from the right, with the render environment's
/// lighting and shadow map. World x from -4 to 4 and y from -2 to 2 fill the
/// 32 x 16 view; depth falls as z grows towards the viewer.
class CCubeScene {
 public:
  CCubeScene(CRenderGLES& device, CWorldRenderEnv& env, CShader& matte, CLinuxGLSurface& surface)
      : m_Device(device), m_Env(env), m_Matte(matte), m_Surface(surface) {
    m_Device.SetView(kMatrix43Identity);
    m_Device.SetProjection(Mat44::Ortho(0.25f, 0.5f, -0.1f, 0.0f));
    // Turned 45 degrees about y: the -x face shows on the left of the view
    // and the +z face on the right, which faces the light.
    const float h = std::sqrt(0.5f);
    m_CubeWorld = {{{h, 0, -h}, {0, 1, 0}, {h, 0, h}, {0, 0, 0}}};
    m_Env.m_vLightDirection = {h, 0, h};
    m_Env.m_LightColour = {1, 0.8f, 0.8f, 0.8f};
    m_Env.m_ShadowColour = {1, 0.2f, 0.2f, 0.2f};
    // The shadow map covers the cube's world with room to spare.
    m_Env.m_ShadowMatrix = Mat44::Ortho(0.25f, 0.25f, 0.25f, 0.0f);
    SRenderTargetDesc desc;
    desc.m_uWidth = desc.m_uHeight = 8;
    m_Env.m_spShadowTarget = m_Device.CreateRenderTarget(desc);
    EXPECT_TRUE(m_Env.m_spShadowTarget);
    FillCube(m_Cube);
    FillWall(m_Wall);
  }
  ~CCubeScene() {
    m_Device.SetView(kMatrix43Identity);
    m_Device.SetProjection(kMat44Identity);
  }

  /// Clears the shadow map to `depth` (its red channel).
  void ClearShadowMap(float depth) {
    m_Device.SetClearColor({1, depth, depth, depth});
    m_Device.SetRenderTarget(m_Env.m_spShadowTarget.Get(), true, false);
    m_Device.SetRenderTarget(nullptr, false, false);
  }
  void ClearView() {
    m_Device.SetClearColor({1, 0, 0, 0});
    m_Device.SetRenderTarget(nullptr, true, true);
  }
  void DrawCube(CASInstanceEnv& instance) {
    CRenderCall record;
    record.m_pShader = &m_Matte;
    record.m_pVertexStream = &m_Cube;
    // Back faces culled: the silhouette is that of the faces in front.
    record.m_pWorld = &m_CubeWorld;
    record.m_pAuxMatrix1 = &kMatrix43Identity;
    record.m_wpContextObject = &instance;
    m_Device.DrawEntry(record, 0, 36, 0);
  }
  void DrawWall(CShader& shader) {
    CRenderCall record;
    record.m_pShader = &shader;
    record.m_pVertexStream = &m_Wall;
    record.m_pWorld = &kMatrix43Identity;
    record.m_Color = {1, 0, 1, 0};
    record.m_uFlags = RCF_TWO_SIDED;
    m_Device.DrawEntry(record, 0, 6, 0);
  }
  Rgb Pixel(u32 x, u32 y) {
    u8 rgba[4] = {};
    EXPECT_TRUE(m_Surface.ReadPixels(x, y, 1, 1, rgba));
    return {rgba[0], rgba[1], rgba[2]};
  }

 private:
  CRenderGLES& m_Device;
  CWorldRenderEnv& m_Env;
  CShader& m_Matte;
  CLinuxGLSurface& m_Surface;
  Matrix43 m_CubeWorld;
  CVertexStream m_Cube;
  CVertexStream m_Wall;
};

/// Within one step of `expected` in each channel (GL may round either way).
void ExpectColour(const Rgb& actual, const Rgb& expected, const char* what) {
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(actual[c], expected[c], 1) << what << ", channel " << c;
}

// A pixel of the face in shadow and of the face towards the light.
constexpr u32 kLeftX = 13, kRightX = 19, kY = 8;

TEST_F(AppShaderGL, AMatteCubeShowsItsLitAndShadowedFacesAndItsHighlight) {
  CCubeScene scene(Device(), *m_spRenderEnv, Manager().m_Matte, Surface());
  scene.ClearShadowMap(1.0f);
  scene.ClearView();
  scene.DrawCube(*m_spInstance);
  ExpectColour(scene.Pixel(kLeftX, kY), Rgb{51, 51, 51}, "the shadow colour");
  ExpectColour(scene.Pixel(kRightX, kY), Rgb{204, 204, 204}, "the light colour");
  ExpectColour(scene.Pixel(2, kY), Rgb{0, 0, 0}, "the background");

  // The shadow map holds something nearer to the light everywhere.
  scene.ClearShadowMap(0.0f);
  scene.ClearView();
  scene.DrawCube(*m_spInstance);
  ExpectColour(scene.Pixel(kRightX, kY), Rgb{51, 51, 51}, "in the shadow map's shadow");

  // Highlighted: the highlight colour times its alpha is added.
  scene.ClearShadowMap(1.0f);
  m_spInstance->m_HighlightColour = {0.5f, 0.4f, 0, 0.2f};
  scene.ClearView();
  scene.DrawCube(*m_spInstance);
  ExpectColour(scene.Pixel(kLeftX, kY), Rgb{102, 51, 77}, "shadow colour and highlight");
  ExpectColour(scene.Pixel(kRightX, kY), Rgb{255, 204, 230}, "light colour and highlight");
}

TEST_F(AppShaderGL, TheXRaySilhouetteShowsOnlyWhereTheWallHidesTheCube) {
  CCubeScene scene(Device(), *m_spRenderEnv, Manager().m_Matte, Surface());
  scene.ClearShadowMap(1.0f);
  scene.ClearView();
  scene.DrawCube(*m_spInstance);
  scene.DrawWall(Manager().m_DefaultSkinning);

  TSmartPtr<CASInstanceEnv> silhouette = new CASInstanceEnv();
  silhouette->m_wpRenderEnv = m_spRenderEnv.Get();
  silhouette->m_bXRay = 1;
  silhouette->m_uStencilRef = 1;
  silhouette->m_HighlightColour = {1, 1, 0, 1};
  scene.DrawCube(*silhouette);
  ExpectColour(scene.Pixel(kLeftX, kY), Rgb{255, 0, 255}, "hidden by the wall");
  ExpectColour(scene.Pixel(kRightX, kY), Rgb{204, 204, 204}, "in sight: the cube as it was");
  ExpectColour(scene.Pixel(4, kY), Rgb{0, 255, 0}, "the wall");
  ExpectColour(scene.Pixel(28, kY), Rgb{0, 0, 0}, "the background");
}

}  // namespace
}  // namespace vost
