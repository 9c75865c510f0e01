#pragma once

// The engine's own shader programs on Mesa: a device fixture whose data
// folder holds the engine's GLSL sources (as "shaders.bar" ships them), so
// Init builds the real program tables; a full-viewport quad with every
// attribute the programs read; and a two-texel texture whose halves tell
// which uv was sampled.

#include "RenderGLESSupport.h"
#include "gles/ShaderGLES.h"
#include "gles/TextureGLES.h"
#include "render/Image.h"
#include "render/PixelFormat.h"
#include "render/ShaderManager.h"
#include "render/Texture.h"
#include "render/TextureManager.h"

#include <cmath>
#include <filesystem>

namespace vost::test {

/// Position as two floats, float normal, colour bytes, float uv 0.
inline constexpr u32 kFullFormat = 0x2123;

struct SQuadVertex {
  float x, y;
  float nx, ny, nz;
  u8 rgba[4];
  float u, v;
};
static_assert(sizeof(SQuadVertex) == 32, "the stride of kFullFormat");

class CEngineShaderTest : public CRenderGLESTest {
 protected:
  void SetUp() override {
    const std::filesystem::path sources = std::filesystem::path(VOST_SOURCE_DIR) / "data/archives/shaders/shaders";
    std::filesystem::create_directories(m_Scratch.GetPath() / "data");
    std::filesystem::copy(sources, m_Scratch.GetPath() / "data" / "shaders", std::filesystem::copy_options::recursive);
    CRenderGLESTest::SetUp();
  }
  void TearDown() override {
    m_spTexture.Reset();
    CRenderGLESTest::TearDown();
  }

  /// A quad over the whole view, normal +z, one vertex colour, uv 0..1.
  void FillQuad(CVertexStream& stream, const u8 (&rgba)[4]) {
    const float corners[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    ASSERT_TRUE(stream.Create(kFullFormat, 4, u16(kPrimitiveTriangleStrip), 0));
    auto* v = static_cast<SQuadVertex*>(stream.Lock(0, 4));
    ASSERT_NE(v, nullptr);
    for (const auto& c : corners) {
      *v++ = {c[0], c[1], 0, 0, 1, {rgba[0], rgba[1], rgba[2], rgba[3]}, c[0] * 0.5f + 0.5f, c[1] * 0.5f + 0.5f};
    }
    stream.Unlock();
  }

  /// A 2x1 texture, nearest filtered and repeating: `left` then `right`.
  CTexture* TwoTexels(const u8 (&left)[4], const u8 (&right)[4]) {
    TSmartPtr<CImage> image = new CImage(2, 1, PixelFormat::RGBA8888, String("two"));
    for (int c = 0; c < 4; ++c) {
      image->GetPixels()[c] = left[c];
      image->GetPixels()[4 + c] = right[c];
    }
    m_spTexture = m_Manager.CreateTextureFromImage(image.Get(), String("two"), Rect{0, 0, 1, 1}, 0);
    return m_spTexture.Get();
  }

  CTextureManager m_Manager{0xA, &CTextureBackEndGLES::Get()};
  TSmartPtr<CTexture> m_spTexture;
};

/// A shader that draws with the default table entry it is told, whatever
/// the record would pick (as a game's shader does).
class CIndexShader : public CShader {
 public:
  bool BeginGL(CRenderCall& record) override {
    CShaderBackEndGLES::ApplyBaseState(record);
    CShaderBackEndGLES::ApplyBlendMode(record);
    return UseProgramGL(m_uIndex, record);
  }
  u32 m_uIndex = 0;
};

inline u8 ToByte(float f) { return u8(std::lround(std::fmin(std::fmax(f, 0.0f), 1.0f) * 255.0f)); }

}  // namespace vost::test
