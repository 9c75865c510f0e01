// gles_first_frame OUT.png: draws one frame the way the game will, headless:
// the Linux platform, the view's framebuffer at the render size registered
// as its default target, the OpenGL ES device made on it, records submitted
// through the device with the tests' shader, the frame ended and presented.
// The view's pixels are then written to OUT.png through libpng's simplified
// API. Its output is the golden first frame the GL tests compare with.
//
// The platform's data and user folders are a scratch folder of its own,
// removed at the end. Exit status 0 when the PNG was written.

#include "../TestShaderGLES.h"
#include "foundation/MathConstants.h"
#include "platform/linux/LinuxGLContext.h"
#include "platform/linux/LinuxGLSurface.h"
#include "platform/linux/LinuxPlatform.h"
#include "render/IndexStream.h"
#include "render/RenderTypes.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

using namespace vost;

namespace {

// The frame's render size: small, so that the golden file stays small.
constexpr i32 kRenderWidth = 128;
constexpr i32 kRenderHeight = 80;

class CScratchFolder {
 public:
  CScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vost_first_frame_XXXXXX").string();
    if (mkdtemp(pattern.data())) m_Path = pattern;
  }
  ~CScratchFolder() {
    std::error_code ignored;
    if (!m_Path.empty()) std::filesystem::remove_all(m_Path, ignored);
  }
  const std::filesystem::path& GetPath() const { return m_Path; }

 private:
  std::filesystem::path m_Path;
};

struct SVertex {
  float x, y;
  u8 rgba[4];
};

bool FillVertices(CVertexStream& stream, const std::vector<SVertex>& vertices, u32 primitive) {
  static_assert(sizeof(SVertex) == 12, "the tests' vertex format");
  if (!stream.Create(test::kPositionColorFormat, u32(vertices.size()), u16(primitive), kUsageStatic)) return false;
  void* bytes = stream.Lock(0, u32(vertices.size()));
  if (!bytes) return false;
  std::memcpy(bytes, vertices.data(), vertices.size() * sizeof(SVertex));
  stream.Unlock();
  return true;
}

bool FillIndices(CIndexStream& stream, const std::vector<u16>& indices) {
  if (!stream.Create(kDataUInt16, u32(indices.size()), kPrimitiveTriangles, kUsageStatic)) return false;
  void* bytes = stream.Lock(0, u32(indices.size()));
  if (!bytes) return false;
  std::memcpy(bytes, indices.data(), indices.size() * sizeof(u16));
  stream.Unlock();
  return true;
}

/// The frame: a dark ground, a triangle of the three primaries drawn by
/// index, and a yellow square turned by its own world matrix.
bool DrawFrame(CRenderGLES& device, test::CTestShaderGLES& shader) {
  CVertexStream triangle, square;
  CIndexStream indices;
  if (!FillVertices(
          triangle,
          {{-0.9f, -0.8f, {255, 0, 0, 255}}, {0.1f, -0.8f, {0, 255, 0, 255}}, {-0.4f, 0.8f, {0, 0, 255, 255}}},
          kPrimitiveTriangles) ||
      !FillIndices(indices, {0, 1, 2})) {
    return false;
  }
  if (!FillVertices(square,
                    {{-0.25f, -0.25f, {255, 220, 0, 255}},
                     {0.25f, -0.25f, {255, 220, 0, 255}},
                     {-0.25f, 0.25f, {255, 220, 0, 255}},
                     {0.25f, 0.25f, {255, 220, 0, 255}}},
                    kPrimitiveTriangleStrip)) {
    return false;
  }
  Matrix43 turned = kMatrix43Identity;
  const float angle = 0.5f;
  turned.rows[0] = {std::cos(angle), std::sin(angle), 0};
  turned.rows[1] = {-std::sin(angle), std::cos(angle), 0};
  turned.rows[3] = {0.55f, 0.1f, 0};

  device.BeginFrame();
  device.SetClearColor({1, 0.1f, 0.12f, 0.2f});
  device.SetRenderTarget(nullptr, true, true);
  CRenderCall record;
  record.m_pShader = &shader;
  record.m_pVertexStream = &triangle;
  record.m_pIndexStream = &indices;
  device.Submit(record, 0, 3, 0, RQ_IMMEDIATE);
  record.m_pVertexStream = &square;
  record.m_pIndexStream = nullptr;
  record.m_pWorld = &turned;
  device.Submit(record, 0, 4, 0, RQ_IMMEDIATE);
  device.EndFrame();
  return true;
}

bool WritePNG(CLinuxGLSurface& view, const char* path) {
  std::string error;
  if (view.WritePNG(path, &error)) return true;
  std::fprintf(stderr, "%s\n", error.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT.png\n", argv[0]);
    return 2;
  }
  CScratchFolder scratch;
  if (scratch.GetPath().empty()) {
    std::fprintf(stderr, "no scratch folder\n");
    return 1;
  }
  test::WriteTestShaderSources(scratch.GetPath() / "data");
  SLinuxSettings settings = SLinuxSettings::FromEnvironment();
  settings.m_sDataFolder = (scratch.GetPath() / "data").c_str();
  settings.m_sUserFolder = (scratch.GetPath() / "user").c_str();
  CLinuxPlatform platform(settings);
  platform.GetProjectInfo().m_iRenderWidth = kRenderWidth;
  platform.GetProjectInfo().m_iRenderHeight = kRenderHeight;

  CLinuxGLContext& context = CLinuxGLContext::GetShared();
  if (context.SetCurrentContext() == EGL_NO_CONTEXT) {
    std::fprintf(stderr, "no OpenGL ES context: %s\n", context.GetFailure());
    return 1;
  }
  bool written = false;
  {
    CLinuxGLSurface view;
    if (!view.Create(u32(platform.GetRenderWidth()), u32(platform.GetRenderHeight()))) {
      std::fprintf(stderr, "no view framebuffer\n");
      return 1;
    }
    // Three queues of records make a large object: on the heap.
    auto device = std::make_unique<CRenderGLES>();
    device->Init();
    test::CTestShaderGLES shader;
    shader.BuildProgramsGL();
    const bool drawn = DrawFrame(*device, shader);
    platform.EnablePresent();
    platform.Present();
    written = drawn && WritePNG(view, argv[1]);
    shader.ReleaseProgramsGL();
  }
  if (!written) std::fprintf(stderr, "the frame was not written\n");
  return written ? 0 : 1;
}
