// The engine's built-in programs on Mesa: every source passes the reference
// GLSL ES 1.00 front end and links; every default table entry draws the
// colour its sources compute; the record's colour source picks the program.

#include "ShaderSupportGLES.h"
#include "gles/ProgramBinderGLES.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace vost {
namespace {

using test::CEngineShaderTest;
using test::CIndexShader;
using test::ToByte;

// Points at the source tree itself, not at the scratch copy the fixture makes, so this check needs
// neither a device nor a data folder.
const std::filesystem::path kSources = std::filesystem::path(VOST_SOURCE_DIR) / "data/archives/shaders/shaders/vost";

TEST(EngineShaderSources, PassTheReferenceCompilerAsGLSLES100) {
  // Each stage collects its quoted paths into one command line. A file whose extension is not .vsh
  // goes to the fragment list, so a stray file in the folder is compiled as a fragment shader and
  // also upsets the count.
  std::string vertex, fragment;
  u32 count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kSources)) {
    (entry.path().extension() == ".vsh" ? vertex : fragment) += " '" + entry.path().string() + "'";
    ++count;
  }
  EXPECT_EQ(count, 30u);
  // No #version line: the reference front end reads them as ES 100.
  test::RunTool("glslangValidator -S vert" + vertex);
  // The stage is named with -S because the validator does not know it from the extension .fsh.
  test::RunTool("glslangValidator -S frag" + fragment);
}

using ShaderGLES = CEngineShaderTest;

TEST_F(ShaderGLES, EveryBuiltInProgramLinksOnMesa) {
  for (u32 index = 0; index < 20; ++index) {
    CProgramBinderGLES* binder = CShaderBackEndGLES::GetDefaultBinder(index);
    ASSERT_NE(binder, nullptr) << index;
    EXPECT_NE(binder->GetProgram(), nullptr) << index << " " << CProgramCacheGLES::GetLastInfoLog();
  }
  // The table has 20 entries, 0 to 19; the indices above must answer null rather than a binder.
  for (u32 index = 20; index < 32; ++index) EXPECT_EQ(CShaderBackEndGLES::GetDefaultBinder(index), nullptr);
  for (u32 index : {1u, 2u}) {
    ASSERT_NE(CShaderBackEndGLES::GetLightMapBinder(index), nullptr);
    EXPECT_NE(CShaderBackEndGLES::GetLightMapBinder(index)->GetProgram(), nullptr) << index;
  }
  EXPECT_TRUE(CShaderBackEndGLES::UseBlurProgram());
  EXPECT_TRUE(CShaderBackEndGLES::UseCopyProgram());
  EXPECT_TRUE(CShaderBackEndGLES::UseEnvMapProgram());
  // A line the platform logged while the programs were built fails the test, even when each
  // program linked.
  for (const std::string& line : m_spPlatform->m_Lines) ADD_FAILURE() << line;
}

// Texel colours, vertex colour, record colour and light as fractions.
struct SColor {
  float r, g, b, a;
  // Multiplies channel by channel, alpha included, as a GLSL vec4 product does.
  SColor operator*(const SColor& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
};

SColor Fraction(const u8 (&c)[4]) { return {c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f}; }

TEST_F(ShaderGLES, EachDefaultEntryDrawsWhatItsSourcesCompute) {
  const u8 kLeft[4] = {255, 255, 128, 255};
  const u8 kRight[4] = {128, 255, 255, 255};
  const u8 kVertex[4] = {128, 128, 64, 255};
  const Color4 kRecord{1.0f, 0.5f, 1.0f, 1.0f};  // alpha, red, green, blue
  CVertexStream quad;
  FillQuad(quad, kVertex);
  CTexture* texture = TwoTexels(kLeft, kRight);

  // Light 0 shines straight at the quad: ambient + diffuse, no specular.
  SRenderLight light;
  // For kind 0 the position is the direction the light travels. (0, 0, -1) reversed is +z, the
  // quad's normal, so the diffuse factor is exactly 1.
  light.m_uKind = 0;
  light.m_vPosition = {0, 0, -1};
  light.m_Ambient = {1, 0.25f, 0.25f, 0.25f};
  light.m_Diffuse = {1, 0.5f, 0.5f, 0.5f};
  light.m_Specular = {1, 0, 0, 0};
  Device().SetLight(0, &light);
  // Ambient plus diffuse times the diffuse material set below, which is red 1, green 0.5, blue 1.
  // That gives (0.75, 0.5, 0.75).
  const SColor lit{0.25f + 0.5f * 1.0f, 0.25f + 0.5f * 0.5f, 0.25f + 0.5f * 1.0f, 1.0f};

  const SColor record{kRecord.r, kRecord.g, kRecord.b, kRecord.a};
  const SColor vertex = Fraction(kVertex);
  CIndexShader shader;
  for (u32 index = 0; index < 20; ++index) {
    // Bit 3 of a textured entry means uv animation. The offset of 0.5 moves the sample from uv
    // 0.25 to 0.75, from the left texel to the right one.
    const bool animated = (index & 8) && index < 16;
    const SColor texel = Fraction(animated ? kRight : kLeft);
    SColor expected;
    if (index >= 16) {
      expected = index == 16 ? record : index == 18 ? vertex * record : lit;
    } else {
      // The low two bits pick the colour source, and bit 2 changes nothing expected here: entries
      // 1 and 5 must draw the same colour.
      switch (index & 3) {
        case 0:
          expected = texel * record;
          break;
        case 1:
          expected = texel * lit;
          break;
        case 2:
          expected = texel * vertex * record;
          break;
        default: {
          // Colours add and saturate while alpha multiplies. With the left texel, red is 1 + 0.25,
          // cut to 1, and blue is 128/255 + 64/255, so 192 as a byte.
          const SColor v = vertex * record;
          expected = {std::fmin(texel.r + v.r, 1.0f), std::fmin(texel.g + v.g, 1.0f), std::fmin(texel.b + v.b, 1.0f),
                      texel.a * v.a};
        }
      }
    }
    CRenderCall call;
    call.m_pVertexStream = &quad;
    call.m_pShader = &shader;
    call.m_uFlags = RCF_TWO_SIDED | (animated ? static_cast<u32>(RCF_UVANIM) : 0u);
    call.m_vUVOffset = {0.5f, 0.0f};
    call.m_Color = kRecord;
    call.m_aContextColors[0] = {1, 1, 1, 1};     // ambient material
    call.m_aContextColors[1] = {1, 1, 0.5f, 1};  // diffuse material
    call.m_apTextures[0] = index < 16 ? texture : nullptr;
    // BeginGL reads the index during the draw, so it is set before Submit; RQ_IMMEDIATE has the
    // quad drawn before the pixel is read.
    shader.m_uIndex = index;
    ClearView();
    Device().Submit(call, 0, 4, 0, RQ_IMMEDIATE);
    // A quarter in from the left: uv 0.25, the left texel (0.75 animated).
    const std::array<u8, 4> got = Pixel(test::CGLTest::kWidth / 4, test::CGLTest::kHeight / 2);
    const u8 want[4] = {ToByte(expected.r), ToByte(expected.g), ToByte(expected.b), ToByte(expected.a)};
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(got[c], want[c], 2) << "entry " << index << " channel " << c;
  }
}

TEST_F(ShaderGLES, VertexColourAndRecordColourSourcesBothDraw) {
  const u8 kVertex[4] = {255, 128, 0, 255};
  CVertexStream quad;
  FillQuad(quad, kVertex);
  // Alpha comes first, so this is red 0, green 1, blue 0.5. Times the vertex colour (255, 128, 0)
  // it leaves (0, 128, 0); alone it gives (0, 255, 128).
  const Color4 kRecord{1.0f, 0.0f, 1.0f, 0.5f};
  const struct {
    u32 colorMode;
    std::array<u8, 4> expected;
  } kCases[] = {
      {0, {0, 128, 0, 255}},    // index 18: vertex colour times the record's
      {2, {0, 255, 128, 255}},  // index 16: the record's colour
  };
  for (const auto& c : kCases) {
    CRenderCall call;
    call.m_pVertexStream = &quad;
    call.m_pShader = &CShaderManager::Get()->m_Default;
    call.m_uFlags = RCF_TWO_SIDED;
    call.m_eColorMode = c.colorMode;
    call.m_Color = kRecord;
    ClearView();
    Device().Submit(call, 0, 4, 0, RQ_IMMEDIATE);
    const std::array<u8, 4> got = Pixel(4, 4);
    for (int ch = 0; ch < 4; ++ch) EXPECT_NEAR(got[ch], c.expected[ch], 1) << "colour source " << c.colorMode;
  }
}

}  // namespace
}  // namespace vost
