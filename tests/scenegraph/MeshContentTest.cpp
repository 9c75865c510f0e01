// The game's first meshes: a cube and a floor with an "RMAR" material on a
// PNG texture, under data/archives/data/. The meshes are what the engine's
// own writers make of the shapes built here (run with VOST_UPDATE_CONTENT=1
// to write them again, and the PNG through libpng); the test checks that the
// files in the tree are exactly that, and that they read back and draw.

#include "MeshTestSupport.h"
#include "database/ObjectStream.h"
#include "foundation/MemoryStream.h"
#include "foundation/Stream.h"
#include "render/Image.h"
#include "render/PNGLoader.h"
#include "scenegraph/SGPolyShape.h"

#include <png.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace vost {
namespace {

using test::Bytes;

const std::string kContent = std::string(VOST_SOURCE_DIR) + "/data/archives/data/";
constexpr const char* kTextureName = "textures/checker.png";
constexpr u32 kCheckerSide = 16;

/// A vertex of format 0x2121: position, normal, colour bytes, UV.
struct SVertex {
  Vec3 position;
  Vec3 normal;
  u8 colour[4];
  float uv[2];
};
static_assert(sizeof(SVertex) == 36, "the stride of format 0x2121");
constexpr u32 kFormat = 0x2121;

struct SFace {
  Vec3 normal, u, v;
  u8 colour[4];
};

/// The quads of `faces` (centre at normal x `offset`, half sides `half`) as
/// one vertex and one index stream, with UVs spanning `tiles`.
void FillQuads(CPolyMesh& mesh, const std::vector<SFace>& faces, float offset, float half, float tiles) {
  const u32 count = static_cast<u32>(faces.size());
  ASSERT_TRUE(mesh.CreateStreams(1, 1));
  ASSERT_TRUE(mesh.GetVertexStream(0)->Create(kFormat, count * 4, kPrimitiveTriangles, kUsageStatic));
  ASSERT_TRUE(mesh.GetIndexStream(0)->Create(kDataUInt16, count * 6, kPrimitiveTriangles, kUsageStatic));
  auto* vertices = static_cast<SVertex*>(mesh.GetVertexStream(0)->Lock(0, count * 4));
  auto* indices = static_cast<u16*>(mesh.GetIndexStream(0)->Lock(0, count * 6));
  ASSERT_TRUE(vertices && indices);
  const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};  // counter-clockwise seen from outside
  for (u32 f = 0; f < count; ++f) {
    const SFace& face = faces[f];
    for (u32 c = 0; c < 4; ++c) {
      SVertex& vertex = vertices[f * 4 + c];
      vertex.position = face.normal * offset + face.u * (corners[c][0] * half) + face.v * (corners[c][1] * half);
      vertex.normal = face.normal;
      std::memcpy(vertex.colour, face.colour, 4);
      vertex.uv[0] = (corners[c][0] + 1) * 0.5f * tiles;
      vertex.uv[1] = (1 - corners[c][1]) * 0.5f * tiles;
    }
    const u16 base = static_cast<u16>(f * 4);
    const u16 quad[6] = {base, static_cast<u16>(base + 1), static_cast<u16>(base + 2),
                         base, static_cast<u16>(base + 2), static_cast<u16>(base + 3)};
    std::memcpy(indices + f * 6, quad, sizeof quad);
  }
  mesh.GetVertexStream(0)->Unlock();
  mesh.GetIndexStream(0)->Unlock();
  ASSERT_TRUE(mesh.SetPartCount(1));
  mesh.GetPart(0) = {kPrimitiveTriangles, 0, count * 6, 0, 0, 0, 0, count * 4 - 1};
}

/// One material on the checker texture.
TSmartPtr<CRenderMaterialArray> CheckerMaterial(u32 colourMode, u16 flags, u32 colour) {
  TSmartPtr<CRenderMaterialArray> materials(new CRenderMaterialArray());
  EXPECT_TRUE(materials->Resize(1));
  CRenderMaterial& entry = *materials->GetEntry(0);
  entry.m_spTexture = new test::CNamedTexture(kTextureName, kTextureLinear);
  entry.m_aspTextures[0] = entry.m_spTexture;
  entry.m_eColorMode = colourMode;
  entry.m_uFlags = flags;
  entry.m_uColor = colour;
  return materials;
}

/// A 2 x 2 cube whose faces carry their own colours: +x red, -x green, +y
/// blue, -y yellow, +z white, -z magenta.
TSmartPtr<CPolyMesh> MakeCube() {
  TSmartPtr<CPolyMesh> cube(new CPolyMesh());
  const std::vector<SFace> faces = {
      {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}, {255, 0, 0, 255}},    {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 255, 0, 255}},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}, {0, 0, 255, 255}},    {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}, {255, 255, 0, 255}},
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {255, 255, 255, 255}}, {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}, {255, 0, 255, 255}},
  };
  FillQuads(*cube, faces, 1, 1, 1);
  cube->m_Sphere = CBoundSphere({0, 0, 0}, std::sqrt(3.0f));
  cube->m_Box.m_vMax = {1, 1, 1};
  cube->m_spMaterials = CheckerMaterial(0, 0, 0);  // vertex colours only
  return cube;
}

/// A 20 x 20 floor at y = 0 facing up, the checker repeated ten times, in
/// the material's grey.
TSmartPtr<CPolyMesh> MakeFloor() {
  TSmartPtr<CPolyMesh> floor(new CPolyMesh());
  FillQuads(*floor, {{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}, {255, 255, 255, 255}}}, 0, 10, 10);
  floor->m_Sphere = CBoundSphere({0, 0, 0}, std::sqrt(200.0f));
  floor->m_Box.m_vMax = {10, 0, 10};
  floor->m_spMaterials = CheckerMaterial(2, kMaterialUseColor, 0xFFB0B0B0);
  return floor;
}

/// The checker: 8 x 8 squares of white and light grey.
std::vector<u8> CheckerPixels() {
  std::vector<u8> pixels(kCheckerSide * kCheckerSide * 4);
  for (u32 y = 0; y < kCheckerSide; ++y) {
    for (u32 x = 0; x < kCheckerSide; ++x) {
      const u8 level = ((x / 8) + (y / 8)) % 2 ? 200 : 255;
      u8* p = &pixels[(y * kCheckerSide + x) * 4];
      p[0] = p[1] = p[2] = level;
      p[3] = 255;
    }
  }
  return pixels;
}

Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class MeshContentTest : public test::MeshTest {
 protected:
  Bytes WriteFile(const CPolyMesh& mesh) {
    CMemoryStream stream(1024);
    EXPECT_TRUE(CObjectStream::WriteRoot(&m_pFactory->m_Registry, &mesh, &stream));
    return Bytes(stream.GetData(), stream.GetData() + stream.GetLength());
  }
  TSmartPtr<CPolyMesh> ReadFile(const std::string& path) {
    Bytes bytes = ReadBytes(path);
    CStream stream(bytes.data(), static_cast<u32>(bytes.size()), false);
    return TSmartPtr<CPolyMesh>(KindCast<CPolyMesh>(CObjectStream::ReadRoot(&m_pFactory->m_Registry, &stream)));
  }
  /// The committed file equals `bytes`; with VOST_UPDATE_CONTENT set it is
  /// written first.
  void CheckContent(const char* name, const Bytes& bytes) {
    const std::string path = kContent + name;
    if (std::getenv("VOST_UPDATE_CONTENT")) {
      std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    EXPECT_EQ(ReadBytes(path), bytes) << path << " is not what the writers make; VOST_UPDATE_CONTENT=1 rewrites it";
  }
};

TEST_F(MeshContentTest, TheMeshFilesAreWhatTheWritersMake) {
  CheckContent("meshes/cube.mesh", WriteFile(*MakeCube()));
  CheckContent("meshes/floor.mesh", WriteFile(*MakeFloor()));
}

TEST_F(MeshContentTest, TheCheckerTextureDecodesToItsPixels) {
  const std::string path = kContent + kTextureName;
  if (std::getenv("VOST_UPDATE_CONTENT")) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kCheckerSide;
    image.height = kCheckerSide;
    image.format = PNG_FORMAT_RGBA;
    const std::vector<u8> pixels = CheckerPixels();
    ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr));
  }
  Bytes bytes = ReadBytes(path);
  CStream stream(bytes.data(), static_cast<u32>(bytes.size()), false);
  TSmartPtr<CImage> image = CPNGLoader().Load(&stream, String(kTextureName));
  ASSERT_TRUE(image);
  ASSERT_EQ(image->GetWidth(), kCheckerSide);
  const std::vector<u8> expected = CheckerPixels();
  ASSERT_EQ(image->GetDataSize(), expected.size());
  EXPECT_EQ(std::memcmp(image->GetPixels(), expected.data(), expected.size()), 0);
}

TEST_F(MeshContentTest, TheCubeReadsBackAndDrawsInOnePart) {
  TSmartPtr<CPolyMesh> cube = ReadFile(kContent + "meshes/cube.mesh");
  ASSERT_TRUE(cube);
  EXPECT_EQ(cube->GetVertexStream(0)->m_uFormat, kFormat);
  EXPECT_EQ(cube->GetVertexStream(0)->m_uCount, 24u);
  EXPECT_EQ(cube->GetIndexStream(0)->m_uCount, 36u);
  ASSERT_TRUE(cube->m_spMaterials);
  const CTexture* texture = cube->m_spMaterials->GetEntry(0)->m_spTexture.Get();
  ASSERT_TRUE(texture);
  EXPECT_STREQ(texture->GetFileName().GetCStr(), kTextureName);

  TSmartPtr<CSGPolyShape> shape(new CSGPolyShape());
  shape->m_spMesh = cube;
  shape->m_uiFlags |= CSGObject::kFlagAlwaysInside;
  shape->UpdateTransformRoot(nullptr, 0);
  CSGCullContext context;
  shape->Cull(nullptr, &context);
  ASSERT_EQ(Device().m_aDraws.size(), 1u);
  EXPECT_EQ(Device().m_aDraws[0].m_uCount, 36u);
  EXPECT_EQ(Device().m_aDraws[0].m_Call.m_apTextures[0], texture);
  EXPECT_EQ(Device().m_aDraws[0].m_Call.m_eColorMode, 0u);

  TSmartPtr<CPolyMesh> floor = ReadFile(kContent + "meshes/floor.mesh");
  ASSERT_TRUE(floor);
  EXPECT_EQ(floor->GetIndexStream(0)->m_uCount, 6u);
}

}  // namespace
}  // namespace vost
