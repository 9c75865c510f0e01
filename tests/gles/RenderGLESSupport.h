#pragma once

// The OpenGL ES device's tests: a Linux platform over a scratch data folder,
// the view's surface registered as its default target, an initialised
// CRenderGLES, and the tests' own shader (TestShaderGLES.h) to draw records
// with. Also a GL table that records the arguments of the calls the device's
// contracts are about, and Pillow's reading of an image file.

#include "../foundation/ExternalTool.h"
#include "../platform_linux/GLTestSupport.h"
#include "TestShaderGLES.h"
#include "foundation/Matrix.h"
#include "gles/GLES.h"
#include "gles/GLState.h"
#include "gles/ProgramCacheGLES.h"
#include "gles/RenderGLES.h"
#include "platform/linux/LinuxPlatform.h"
#include "render/IndexStream.h"
#include "render/RenderTypes.h"
#include "render/Shader.h"
#include "render/VertexStream.h"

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

// --- Recorded GL calls ---------------------------------------------------------------------

/// Installed over whatever table is in place for its life (a call counter
/// made before it keeps counting): records the arguments of the draws,
/// clears, buffer uploads and framebuffers bound for drawing, and passes
/// every call on.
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
    m_Table.glBindFramebuffer = [](GLenum target, GLuint framebuffer) {
      if (target != GL_READ_FRAMEBUFFER) Framebuffers().push_back(framebuffer);
      s_pNext->glBindFramebuffer(target, framebuffer);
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
  static std::vector<u32>& Framebuffers() {
    static std::vector<u32> framebuffers;
    return framebuffers;
  }
  void Reset() {
    Draws().clear();
    Clears().clear();
    Uploads().clear();
    Framebuffers().clear();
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
