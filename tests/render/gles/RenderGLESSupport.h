#pragma once

// The OpenGL ES device's tests: a Linux platform over a scratch data folder,
// the view's surface registered as its default target, an initialised
// CRenderGLES, and a shader of the tests' own to draw records with until the
// engine's built-in programs exist. Also a GL table that records the
// arguments of the calls the device's contracts are about, and Pillow's
// reading of an image file.

#include "../../foundation/ExternalTool.h"
#include "../../platform_linux/GLTestSupport.h"
#include "foundation/Matrix.h"
#include "platform/linux/LinuxPlatform.h"
#include "render/IndexStream.h"
#include "render/RenderTypes.h"
#include "render/Shader.h"
#include "render/VertexStream.h"
#include "render/gles/GLES.h"
#include "render/gles/GLState.h"
#include "render/gles/ProgramCacheGLES.h"
#include "render/gles/RenderGLES.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace vost::test {

// --- The tests' shader ------------------------------------------------------------------

/// Vertex format of the tests' geometry: two float coordinates and four
/// colour bytes (12 bytes a vertex).
inline constexpr u32 kPositionColorFormat = 0x103;

/// Where the tests' programs come from: written into a data folder's
/// "shaders/" as a game's own shaders are.
inline void WriteTestShaderSources(const std::filesystem::path& dataFolder) {
  const std::filesystem::path shaders = dataFolder / "shaders";
  std::filesystem::create_directories(shaders);
  const std::pair<const char*, const char*> files[] = {
      {"vost_test.vsh",
       "attribute vec2 a_position;\n"
       "attribute vec4 a_color;\n"
       "uniform mat4 u_mvp;\n"
       "varying vec4 v_color;\n"
       "void main() { v_color = a_color; gl_Position = u_mvp * vec4(a_position, 0.0, 1.0); }\n"},
      {"vost_test.fsh",
       "precision mediump float;\n"
       "varying vec4 v_color;\n"
       "void main() { gl_FragColor = v_color; }\n"},
      {"vost_test_copy.vsh",
       "attribute vec2 a_position;\n"
       "varying highp vec2 v_uv;\n"
       "void main() { v_uv = a_position * 0.5 + 0.5; gl_Position = vec4(a_position, 0.0, 1.0); }\n"},
      {"vost_test_copy.fsh",
       "precision mediump float;\n"
       "uniform sampler2D u_texture;\n"
       "varying highp vec2 v_uv;\n"
       "void main() { gl_FragColor = texture2D(u_texture, v_uv); }\n"},
  };
  for (const auto& [name, text] : files) std::ofstream(shaders / name, std::ios::binary) << text;
}

/// Draws a record's vertices (position and, when the format has them,
/// vertex colours; else the record's colour) through the device's matrices,
/// and copies targets by sampling unit 0. Counts what the device asks of it.
class CTestShaderGLES : public CShader {
 public:
  void BuildProgramsGL() override {
    ++m_uBuilds;
    CProgramCacheGLES* cache = CRenderGLES::Get()->GetProgramCache();
    m_pProgram = cache->Load("vost_test.vsh", "vost_test.fsh");
    m_pCopyProgram = cache->Load("vost_test_copy.vsh", "vost_test_copy.fsh");
  }
  void ReleaseProgramsGL() override {
    ++m_uReleases;
    m_pProgram = m_pCopyProgram = nullptr;
  }
  bool BeginGL(CRenderCall& record) override {
    ++m_uBegins;
    if (m_bRefuse || !m_pProgram) return false;
    CRenderGLES* device = CRenderGLES::Get();
    CProgramCacheGLES* cache = device->GetProgramCache();
    PlainState();
    cache->Use(m_pProgram);
    const i32 position = cache->GetAttribLocation(m_pProgram, "a_position");
    const i32 color = cache->GetAttribLocation(m_pProgram, "a_color");
    device->BindVertexAttrib(*record.m_pVertexStream, 0, u32(position), false);
    if (record.m_pVertexStream->GetAttributeType(2) != 0) {
      device->BindVertexAttrib(*record.m_pVertexStream, 2, u32(color), true);
    } else {
      glVertexAttrib4f(GLuint(color), record.m_Color.r, record.m_Color.g, record.m_Color.b, record.m_Color.a);
    }
    glUniformMatrix4fv(cache->GetUniformLocation(m_pProgram, "u_mvp"), 1, GL_FALSE,
                       &device->GetModelViewProjection().m[0][0]);
    return true;
  }
  void EndGL(CRenderCall&) override { ++m_uEnds; }
  bool BeginCopyGL() override {
    if (!m_pCopyProgram) return false;
    PlainState();
    CRenderGLES::Get()->GetProgramCache()->Use(m_pCopyProgram);
    return true;
  }

  u32 m_uBuilds = 0;
  u32 m_uReleases = 0;
  u32 m_uBegins = 0;
  u32 m_uEnds = 0;
  bool m_bRefuse = false;

 private:
  // Nothing but the colour written: other tests of the process may have
  // left any GL state behind.
  static void PlainState() {
    for (u32 capability : {GL_BLEND, GL_CULL_FACE, GL_STENCIL_TEST, GL_SCISSOR_TEST, GL_POLYGON_OFFSET_FILL,
                           GL_SAMPLE_ALPHA_TO_COVERAGE, GL_SAMPLE_COVERAGE, GL_DEPTH_TEST}) {
      GLState::Disable(capability);
    }
    GLState::SetColorMask(1, 1, 1, 1);
  }

  CProgramGLES* m_pProgram = nullptr;
  CProgramGLES* m_pCopyProgram = nullptr;
};

// --- Recorded GL calls ---------------------------------------------------------------------

/// Installed over whatever table is in place for its life (a call counter
/// made before it keeps counting): records the arguments of the draws,
/// clears and buffer uploads and passes every call on.
class CGLRecorder {
 public:
  struct SDraw {
    u32 m_uMode;
    i64 m_iFirst;  // -1 for glDrawElements
    i64 m_iCount;
    u32 m_uType;  // 0 for glDrawArrays
  };
  struct SUpload {
    bool m_bSub;
    u32 m_uTarget;
    i64 m_iOffset;
    i64 m_iSize;
    const void* m_pData;
  };

  /// With `drawArrays` false, glDrawArrays is recorded and not passed on
  /// (for draws of millions of vertices whose pixels do not matter).
  explicit CGLRecorder(bool drawArrays = true) {
    s_bDrawsRecordedOnly = !drawArrays;
    s_pNext = &GL();
    m_Table = GL();
    m_Table.glDrawArrays = [](GLenum mode, GLint first, GLsizei count) {
      Draws().push_back({mode, first, count, 0});
      if (!s_bDrawsRecordedOnly) s_pNext->glDrawArrays(mode, first, count);
    };
    m_Table.glDrawElements = [](GLenum mode, GLsizei count, GLenum type, const void* indices) {
      Draws().push_back({mode, -1, count, type});
      s_pNext->glDrawElements(mode, count, type, indices);
    };
    m_Table.glClear = [](GLbitfield mask) {
      Clears().push_back(mask);
      s_pNext->glClear(mask);
    };
    m_Table.glBufferData = [](GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
      Uploads().push_back({false, target, 0, i64(size), data});
      s_pNext->glBufferData(target, size, data, usage);
    };
    m_Table.glBufferSubData = [](GLenum target, GLintptr offset, GLsizeiptr size, const void* data) {
      Uploads().push_back({true, target, i64(offset), i64(size), data});
      s_pNext->glBufferSubData(target, offset, size, data);
    };
    Reset();
    m_pPrevious = InstallGLFunctions(&m_Table);
  }
  ~CGLRecorder() { InstallGLFunctions(m_pPrevious); }
  CGLRecorder(const CGLRecorder&) = delete;
  CGLRecorder& operator=(const CGLRecorder&) = delete;

  static std::vector<SDraw>& Draws() {
    static std::vector<SDraw> draws;
    return draws;
  }
  static std::vector<u32>& Clears() {
    static std::vector<u32> clears;
    return clears;
  }
  static std::vector<SUpload>& Uploads() {
    static std::vector<SUpload> uploads;
    return uploads;
  }
  void Reset() {
    Draws().clear();
    Clears().clear();
    Uploads().clear();
  }

 private:
  static inline const SGLFunctions* s_pNext = nullptr;
  static inline bool s_bDrawsRecordedOnly = false;
  SGLFunctions m_Table;
  const SGLFunctions* m_pPrevious;
};

// --- Pillow ----------------------------------------------------------------------------------

/// The pixels Pillow decodes from the image file at `path`, as RGB rows top
/// first.
inline std::vector<u8> PillowRGB(const std::string& path, u32& width, u32& height) {
  ScratchDir scratch;
  const std::string script = std::string(VOST_SOURCE_DIR) + "/tests/render/data/images/pillow_pixels.py";
  std::istringstream size(RunTool("'" + std::string(VOST_REFERENCE_PYTHON) + "' '" + script + "' '" +
                                  scratch.GetPath().string() + "' RGB '" + path + "'"));
  width = height = 0;
  size >> width >> height;
  std::ifstream in(scratch.GetPath() / "0.raw", std::ios::binary);
  return std::vector<u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// RGBA rows bottom first (as GL reads them) as RGB rows top first (as
/// image files are decoded).
inline std::vector<u8> FlipToRGB(const std::vector<u8>& rgba, u32 width, u32 height) {
  std::vector<u8> rgb;
  rgb.reserve(size_t(width) * height * 3);
  for (u32 y = height; y-- > 0;) {
    for (u32 x = 0; x < width; ++x) {
      const u8* p = &rgba[(size_t(y) * width + x) * 4];
      rgb.insert(rgb.end(), p, p + 3);
    }
  }
  return rgb;
}

// --- The fixture ------------------------------------------------------------------------------

/// A Linux platform that keeps what is written to its log.
class CLoggingPlatform : public CLinuxPlatform {
 public:
  using CLinuxPlatform::CLinuxPlatform;
  void Log(const char* text) override { m_Lines.push_back(text); }
  std::vector<std::string> m_Lines;
};

class CRenderGLESTest : public CGLTest {
 protected:
  void SetUp() override {
    WriteTestShaderSources(m_Scratch.GetPath() / "data");
    SLinuxSettings settings = SLinuxSettings::FromEnvironment();
    settings.m_sDataFolder = (m_Scratch.GetPath() / "data").c_str();
    settings.m_sUserFolder = (m_Scratch.GetPath() / "user").c_str();
    m_spPlatform = std::make_unique<CLoggingPlatform>(settings);
    // The surface registers itself with the platform as the view's target.
    CGLTest::SetUp();
    if (HasFatalFailure()) return;
    // Three queues of records make a large object: on the heap.
    m_spDevice = std::make_unique<CRenderGLES>();
    m_spDevice->Init();
    m_Shader.BuildProgramsGL();
  }
  void TearDown() override {
    m_Shader.ReleaseProgramsGL();
    m_spDevice.reset();
    CGLTest::TearDown();
    m_spPlatform.reset();
  }

  CRenderGLES& Device() { return *m_spDevice; }

  /// Makes `stream` hold `vertices` (x, y, then an RGBA colour per vertex)
  /// in the given primitive kind and usage.
  static void Fill(CVertexStream& stream, const std::vector<std::array<float, 6>>& vertices,
                   u32 primitive = kPrimitiveTriangles, u16 usage = 0) {
    ASSERT_TRUE(stream.Create(kPositionColorFormat, u32(vertices.size()), u16(primitive), usage));
    auto* bytes = static_cast<u8*>(stream.Lock(0, u32(vertices.size())));
    ASSERT_NE(bytes, nullptr);
    for (const auto& v : vertices) {
      std::memcpy(bytes, v.data(), 8);
      for (int c = 0; c < 4; ++c) bytes[8 + c] = u8(v[2 + c] * 255.0f + 0.5f);
      bytes += 12;
    }
    stream.Unlock();
  }

  /// A record of `stream` drawn with the tests' shader and the identity.
  CRenderCall Record(CVertexStream& stream, CIndexStream* indices = nullptr) {
    CRenderCall record;
    record.m_pVertexStream = &stream;
    record.m_pIndexStream = indices;
    record.m_pShader = &m_Shader;
    return record;
  }

  /// Binds the view and clears it to `color` (alpha, red, green, blue).
  void ClearView(const Color4& color = {1, 0, 0, 0}) {
    Device().SetClearColor(color);
    Device().SetRenderTarget(nullptr, true, true);
  }

  /// One pixel of the view, counted from the bottom left.
  std::array<u8, 4> Pixel(u32 x, u32 y) {
    std::array<u8, 4> rgba{};
    EXPECT_TRUE(m_Surface.ReadPixels(x, y, 1, 1, rgba.data()));
    return rgba;
  }

  ScratchDir m_Scratch;
  std::unique_ptr<CLoggingPlatform> m_spPlatform;
  std::unique_ptr<CRenderGLES> m_spDevice;
  CTestShaderGLES m_Shader;
};

}  // namespace vost::test
