#include "platform/linux/WindowPresenter.h"

#include "platform/linux/LinuxGLContext.h"
#include "platform/linux/LinuxGLSurface.h"
#include "platform/linux/PlatformViews.h"

#include <GLES2/gl2.h>

namespace vost {

namespace {

// One quad over the window; the texture's first row is the frame's bottom,
// as glReadPixels gives it, so the coordinates need no flip.
constexpr const char* kVertexSource =
    "attribute vec2 a_position;\n"
    "varying vec2 v_uv;\n"
    "void main() {\n"
    "  v_uv = a_position * 0.5 + 0.5;\n"
    "  gl_Position = vec4(a_position, 0.0, 1.0);\n"
    "}\n";
constexpr const char* kFragmentSource =
    "precision mediump float;\n"
    "varying vec2 v_uv;\n"
    "uniform sampler2D u_frame;\n"
    "void main() { gl_FragColor = texture2D(u_frame, v_uv); }\n";
constexpr GLfloat kQuad[] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};

GLuint CompileShader(GLenum type, const char* source) {
  const GLuint shader = glCreateShader(type);
  if (shader == 0) return 0;
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint compiled = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
  if (!compiled) {
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

bool CWindowPresenter::Create(SDL_Window* window, const char*& error) {
  Destroy();
  error = "";
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  m_pWindow = window;
  m_Context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!m_Context || !MakeProgram()) {
    error = SDL_GetError();
    Destroy();
    return false;
  }
  // The loop paces itself; the swap need not wait for a refresh.
  SDL_GL_SetSwapInterval(0);
  CLinuxGLContext::GetShared().SetCurrentContext();
  return true;
}

bool CWindowPresenter::MakeProgram() {
  const GLuint vertex = CompileShader(GL_VERTEX_SHADER, kVertexSource);
  const GLuint fragment = CompileShader(GL_FRAGMENT_SHADER, kFragmentSource);
  if (vertex && fragment) {
    m_uiProgram = glCreateProgram();
    glAttachShader(m_uiProgram, vertex);
    glAttachShader(m_uiProgram, fragment);
    glBindAttribLocation(m_uiProgram, 0, "a_position");
    glLinkProgram(m_uiProgram);
  }
  if (vertex) glDeleteShader(vertex);
  if (fragment) glDeleteShader(fragment);
  GLint linked = 0;
  if (m_uiProgram) glGetProgramiv(m_uiProgram, GL_LINK_STATUS, &linked);
  if (!linked) {
    SDL_SetError("the window's drawing program did not link");
    return false;
  }
  glGenTextures(1, &m_uiTexture);
  glBindTexture(GL_TEXTURE_2D, m_uiTexture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenBuffers(1, &m_uiBuffer);
  glBindBuffer(GL_ARRAY_BUFFER, m_uiBuffer);
  glBufferData(GL_ARRAY_BUFFER, sizeof kQuad, kQuad, GL_STATIC_DRAW);
  return glGetError() == GL_NO_ERROR;
}

bool CWindowPresenter::MakeWindowCurrent() {
  // SDL skips a switch to what it believes is current already, and the
  // game's context was made current behind its back: let go first.
  SDL_GL_MakeCurrent(m_pWindow, nullptr);
  return SDL_GL_MakeCurrent(m_pWindow, m_Context) == 0;
}

void CWindowPresenter::Destroy() {
  if (m_Context) {
    if (MakeWindowCurrent()) {
      if (m_uiBuffer) glDeleteBuffers(1, &m_uiBuffer);
      if (m_uiTexture) glDeleteTextures(1, &m_uiTexture);
      if (m_uiProgram) glDeleteProgram(m_uiProgram);
    }
    SDL_GL_MakeCurrent(m_pWindow, nullptr);
    SDL_GL_DeleteContext(m_Context);
    CLinuxGLContext::GetShared().SetCurrentContext();
  }
  m_Context = nullptr;
  m_pWindow = nullptr;
  m_uiProgram = m_uiTexture = m_uiBuffer = 0;
  m_uiTextureWidth = m_uiTextureHeight = 0;
}

bool CWindowPresenter::Present(CLinuxGLSurface& surface) {
  const bool drawn = Draw(surface);
  Finish();
  return drawn;
}

bool CWindowPresenter::Draw(CLinuxGLSurface& surface) {
  m_bDrawn = false;
  if (!m_Context || !surface.IsValid()) return false;
  const u32 width = surface.GetWidth();
  const u32 height = surface.GetHeight();
  m_aPixels.resize(static_cast<size_t>(width) * height * 4);
  if (CLinuxGLContext::GetShared().SetCurrentContext() == EGL_NO_CONTEXT ||
      !surface.ReadPixels(0, 0, width, height, m_aPixels.data()) || !MakeWindowCurrent()) {
    return false;
  }
  Platform::DrawViews(m_aPixels.data(), width, height);
  int drawableWidth = 0, drawableHeight = 0;
  SDL_GL_GetDrawableSize(m_pWindow, &drawableWidth, &drawableHeight);
  glViewport(0, 0, drawableWidth, drawableHeight);
  glBindTexture(GL_TEXTURE_2D, m_uiTexture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  if (width != m_uiTextureWidth || height != m_uiTextureHeight) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, m_aPixels.data());
    m_uiTextureWidth = width;
    m_uiTextureHeight = height;
  } else {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGBA,
                    GL_UNSIGNED_BYTE, m_aPixels.data());
  }
  glUseProgram(m_uiProgram);
  glUniform1i(glGetUniformLocation(m_uiProgram, "u_frame"), 0);
  glBindBuffer(GL_ARRAY_BUFFER, m_uiBuffer);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  m_bDrawn = glGetError() == GL_NO_ERROR;
  return m_bDrawn;
}

bool CWindowPresenter::ReadDrawn(i32 x, i32 y, u8 rgba[4]) {
  if (!m_bDrawn) return false;
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  return glGetError() == GL_NO_ERROR;
}

void CWindowPresenter::Finish() {
  if (m_bDrawn) {
    SDL_GL_SwapWindow(m_pWindow);
    ++m_uiPresented;
  }
  m_bDrawn = false;
  CLinuxGLContext::GetShared().SetCurrentContext();
}

}  // namespace vost
