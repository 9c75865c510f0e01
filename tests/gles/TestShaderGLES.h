#pragma once

// The shader the OpenGL ES tests (and the first-frame program) draw records
// with until the engine's built-in programs exist: its GLSL sources, written
// into a data folder, and the CShader that uses them through the device.
// Never shipped.

#include "gles/GLState.h"
#include "gles/ProgramCacheGLES.h"
#include "gles/RenderGLES.h"
#include "render/Shader.h"
#include "render/VertexStream.h"

#include <GLES3/gl3.h>

#include <filesystem>
#include <fstream>
#include <utility>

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
    if (record.m_pVertexStream->GetAttributeType(2) != 0 || m_bBindMissingColor) {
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
  /// Asks the device for the colour even of a stream without one, as the
  /// engine's vertex-colour program does.
  bool m_bBindMissingColor = false;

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

}  // namespace vost::test
