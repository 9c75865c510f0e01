#pragma once

// Drawing textures 1:1 on Mesa and reading them back: a quad over a viewport
// of the texture's size, sampled with the texture's own filtering, written
// without blending into the GL test's framebuffer. Read back bottom row
// first, which is the texture's first row, so the pixels come in the
// texture's own row order.

#include "../platform_linux/GLTestSupport.h"
#include "gles/GLES.h"
#include "gles/GLState.h"
#include "render/Texture.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <vector>

namespace vost::test {

class CTextureGLTest : public CGLTest {
 protected:
  void SetUp() override {
    CGLTest::SetUp();
    if (HasFatalFailure()) return;
    m_uProgram = BuildProgram();
    ASSERT_NE(m_uProgram, 0u) << "the texture test program does not build";
  }
  void TearDown() override {
    if (m_uProgram) glDeleteProgram(m_uProgram);
    CGLTest::TearDown();
  }

  /// Draws `texture` (bound through its own Bind) into a width x height
  /// viewport and reads it back as RGBA bytes.
  std::vector<u8> Draw(CTexture& texture, u32 width, u32 height) {
    m_Surface.Bind();
    GLState::SetViewport(0, 0, i32(width), i32(height));
    for (u32 capability : {GL_BLEND, GL_DEPTH_TEST, GL_CULL_FACE, GL_STENCIL_TEST, GL_SCISSOR_TEST}) {
      GLState::Disable(capability);
    }
    GLState::SetColorMask(1, 1, 1, 1);
    GLES::UseProgram(m_uProgram);
    GLState::BindBuffer(GL_ARRAY_BUFFER, 0);
    GLState::EnableVertexAttribArray(0);
    static const float kQuad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    GLES::VertexAttribPointer(0, 2, GL_FLOAT, false, 0, kQuad);
    GLState::ActiveTexture(GL_TEXTURE0);
    texture.Bind();
    GLES::DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    std::vector<u8> pixels(size_t(width) * height * 4);
    EXPECT_TRUE(m_Surface.ReadPixels(0, 0, width, height, pixels.data()));
    return pixels;
  }

 private:
  static u32 Compile(u32 kind, const char* source) {
    const u32 shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    return ok ? shader : 0;
  }

  static u32 BuildProgram() {
    const u32 vertex =
        Compile(GL_VERTEX_SHADER,
                "attribute vec2 a_position;\n"
                "varying highp vec2 v_uv;\n"
                "void main() { v_uv = a_position * 0.5 + 0.5; gl_Position = vec4(a_position, 0.0, 1.0); }\n");
    const u32 fragment = Compile(GL_FRAGMENT_SHADER,
                                 "precision highp float;\n"
                                 "uniform sampler2D u_texture;\n"
                                 "varying highp vec2 v_uv;\n"
                                 "void main() { gl_FragColor = texture2D(u_texture, v_uv); }\n");
    if (!vertex || !fragment) return 0;
    const u32 program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glBindAttribLocation(program, 0, "a_position");
    glLinkProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    return ok ? program : 0;
  }

  u32 m_uProgram = 0;
};

}  // namespace vost::test
