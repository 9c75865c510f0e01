// 1,000 draw records cycling four states through the OpenGL ES device on
// Mesa (EGL surfaceless, llvmpipe), as the GL tests draw.
//
// The four records differ in what a scene's records differ in: program
// (textured with the record's colour; vertex colour with alpha blending and
// no depth writes; the dynamic light, two-sided; untextured, additive, no
// depth test), texture, vertex buffer and blending. Each draws a small quad
// with the engine's own programs (its GLSL sources, read from a scratch data
// folder as the shipped archive holds them) into a 256 x 256 view.
//
// BM_RecordCycle: one frame of the 1,000 records, then glFinish so that the
// driver's work is in the frame; wall time, since llvmpipe rasterises on
// threads of its own. After the timing, one more frame runs through a GL
// table that keeps its own copy of the state (GLRedundancy.h) and counts
// the GL calls that set what is already set ("redundant": goal 1, the
// glDepthMask the device's clear sends at once, whatever the shadow holds); the
// uniforms the binders send with every draw by design ("u_color",
// "u_v3ViewPos", "u_mtxTex0", "u_mtxTex1") are counted apart as
// "every_draw". "calls" is the GL calls a record takes.

#include "BenchRatio.h"
#include "GLRedundancy.h"
#include "foundation/MathConstants.h"
#include "foundation/Matrix.h"
#include "gles/RenderGLES.h"
#include "gles/TextureGLES.h"
#include "platform/linux/LinuxGLContext.h"
#include "platform/linux/LinuxGLSurface.h"
#include "platform/linux/LinuxPlatform.h"
#include "render/Image.h"
#include "render/PixelFormat.h"
#include "render/RenderCall.h"
#include "render/RenderTypes.h"
#include "render/ShaderManager.h"
#include "render/Texture.h"
#include "render/TextureManager.h"
#include "render/VertexStream.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

using namespace vost;

namespace {

constexpr u32 kRecords = 1000;
constexpr u32 kViewSize = 256;

/// Position as two floats, float normal, colour bytes, float uv 0.
constexpr u32 kQuadFormat = 0x2123;

struct SQuadVertex {
  float x, y;
  float nx, ny, nz;
  u8 rgba[4];
  float u, v;
};
static_assert(sizeof(SQuadVertex) == 32, "the stride of the quad format");

/// The device on Mesa over a scratch data folder holding the engine's
/// shader sources, with the four records.
class CRecordScene {
 public:
  CRecordScene() {
    char pattern[] = "/tmp/vost_record_bench_XXXXXX";
    if (!mkdtemp(pattern)) return;
    m_Folder = pattern;
    std::error_code error;
    std::filesystem::create_directories(m_Folder / "data", error);
    std::filesystem::copy(std::filesystem::path(VOST_SOURCE_DIR) / "data/archives/shaders/shaders",
                          m_Folder / "data" / "shaders", std::filesystem::copy_options::recursive, error);
    if (error) return;
    SLinuxSettings settings = SLinuxSettings::FromEnvironment();
    settings.m_sDataFolder = (m_Folder / "data").c_str();
    settings.m_sUserFolder = (m_Folder / "user").c_str();
    m_spPlatform = std::make_unique<CLinuxPlatform>(settings);
    if (CLinuxGLContext::GetShared().SetCurrentContext() == EGL_NO_CONTEXT) return;
    if (!m_Surface.Create(kViewSize, kViewSize)) return;
    // Three queues of records make a large object: on the heap.
    m_spDevice = std::make_unique<CRenderGLES>();
    m_spDevice->Init();
    m_spTextures = std::make_unique<CTextureManager>(0xA, &CTextureBackEndGLES::Get());

    SRenderLight light;
    light.m_vPosition = {0, 0, -1};
    light.m_Ambient = {1, 0.25f, 0.25f, 0.25f};
    light.m_Diffuse = {1, 0.5f, 0.5f, 0.5f};
    m_spDevice->SetLight(0, &light);
    m_Eye = kMatrix43Identity;
    m_Eye.Translation() = {0, 0, -5};

    const bool made = FillQuad(m_Quads[0], -0.2f) && FillQuad(m_Quads[1], 0.1f) &&
                      (m_spTexture[0] = MakeTexture(0xFF, 0x80)) && (m_spTexture[1] = MakeTexture(0x40, 0xFF));
    if (!made) return;
    CShader* shader = &CShaderManager::Get()->m_Default;
    for (CRenderCall& record : m_Records) record.m_pShader = shader;
    // Textured, the record's colour, opaque.
    m_Records[0].m_pVertexStream = &m_Quads[0];
    m_Records[0].m_apTextures[0] = m_spTexture[0].Get();
    m_Records[0].m_Color = {1, 1, 0.5f, 0.25f};
    // Textured, vertex colour, alpha blended without depth writes.
    m_Records[1].m_pVertexStream = &m_Quads[1];
    m_Records[1].m_apTextures[0] = m_spTexture[1].Get();
    m_Records[1].m_eColorMode = 0;
    m_Records[1].m_uFlags = RCF_TRANSPARENT | RCF_NO_DEPTH_WRITE;
    m_Records[1].m_eBlendMode = 1;
    // The dynamic light, two-sided; the eye is the camera's matrix.
    m_Records[2].m_pVertexStream = &m_Quads[0];
    m_Records[2].m_apTextures[0] = m_spTexture[0].Get();
    m_Records[2].m_uFlags = RCF_LIT | RCF_TWO_SIDED;
    m_Records[2].m_bContextColors = 1;
    m_Records[2].m_aContextColors[0] = {1, 1, 1, 1};
    m_Records[2].m_aContextColors[1] = {1, 1, 0.5f, 1};
    m_Records[2].m_pAuxMatrix1 = &m_Eye;
    // Untextured, the record's colour, additive, no depth test.
    m_Records[3].m_pVertexStream = &m_Quads[1];
    m_Records[3].m_Color = {1, 0.25f, 0.5f, 1};
    m_Records[3].m_uFlags = RCF_TRANSPARENT | RCF_NO_DEPTH_TEST;
    m_Records[3].m_eBlendMode = 3;
    m_bReady = true;
  }

  ~CRecordScene() {
    for (TSmartPtr<CTexture>& texture : m_spTexture) texture.Reset();
    for (CVertexStream& quad : m_Quads) quad.Release();
    m_spTextures.reset();
    m_spDevice.reset();
    m_Surface.Destroy();
    m_spPlatform.reset();
    std::error_code error;
    if (!m_Folder.empty()) std::filesystem::remove_all(m_Folder, error);
  }

  bool IsReady() const { return m_bReady; }

  /// One frame: clear, the records in turn, the end of the frame.
  void Frame() {
    m_spDevice->BeginFrame();
    m_spDevice->SetClearColor({1, 0, 0, 0});
    m_spDevice->SetRenderTarget(nullptr, true, true);
    for (u32 i = 0; i < kRecords; ++i) m_spDevice->Submit(m_Records[i % 4], 0, 4, 0, RQ_IMMEDIATE);
    m_spDevice->EndFrame();
  }

 private:
  /// A quad of 0.1 across at (x, x), facing the viewer.
  static bool FillQuad(CVertexStream& stream, float at) {
    if (!stream.Create(kQuadFormat, 4, u16(kPrimitiveTriangleStrip), 0)) return false;
    auto* v = static_cast<SQuadVertex*>(stream.Lock(0, 4));
    if (!v) return false;
    const float corners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (const auto& c : corners) {
      *v++ = {at + c[0] * 0.1f, at + c[1] * 0.1f, 0, 0, 1, {200, 180, 160, 200}, c[0], c[1]};
    }
    stream.Unlock();
    return true;
  }

  TSmartPtr<CTexture> MakeTexture(u8 a, u8 b) {
    TSmartPtr<CImage> image = new CImage(2, 2, PixelFormat::RGBA8888, String("bench"));
    u8* pixels = image->GetPixels();
    for (u32 i = 0; i < 16; ++i) pixels[i] = (i / 4) % 3 ? a : b;
    return m_spTextures->CreateTextureFromImage(image.Get(), String("bench"), Rect{0, 0, 1, 1}, 0);
  }

  std::filesystem::path m_Folder;
  std::unique_ptr<CLinuxPlatform> m_spPlatform;
  CLinuxGLSurface m_Surface;
  std::unique_ptr<CRenderGLES> m_spDevice;
  std::unique_ptr<CTextureManager> m_spTextures;
  CVertexStream m_Quads[2];
  TSmartPtr<CTexture> m_spTexture[2];
  Matrix43 m_Eye;
  CRenderCall m_Records[4];
  bool m_bReady = false;
};

void BM_RecordCycle(benchmark::State& state) {
  CRecordScene scene;
  if (!scene.IsReady()) {
    state.SkipWithError("no OpenGL ES device on Mesa (see the GL tests' message), or no shader sources");
    return;
  }
  scene.Frame();
  for (auto _ : state) {
    scene.Frame();
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);

  bench::CGLRedundancyCheck check({"u_color", "u_v3ViewPos", "u_mtxTex0", "u_mtxTex1"});
  // The first frame through the check fills its copy of the state.
  scene.Frame();
  check.Reset();
  scene.Frame();
  state.counters["calls"] = double(check.GetCalls()) / kRecords;
  state.counters["redundant"] = double(check.GetRedundant());
  state.counters["every_draw"] = double(check.GetEveryDrawUploads()) / kRecords;
  for (const auto& [call, count] : check.GetRedundantByCall())
    std::printf("redundant: %s x %zu\n", call.c_str(), count);
}
BENCHMARK(BM_RecordCycle)->Unit(benchmark::kMicrosecond)->UseRealTime();

VOST_BENCH_COUNTER_GOAL(BM_RecordCycle, "redundant", 1);

}  // namespace
