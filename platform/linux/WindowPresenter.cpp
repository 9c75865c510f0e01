#include "platform/linux/WindowPresenter.h"

#include "gles/GLES.h"
#include "gles/GLState.h"
#include "platform/linux/LinuxGLContext.h"
#include "platform/linux/LinuxGLSurface.h"
#include "platform/linux/LinuxGLX.h"
#include "platform/linux/PlatformViews.h"
#include "platform/linux/WindowFit.h"

#include <dlfcn.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>

// An X server takes in a request in time that grows with the square of its
// size (it moves what it holds of the request each time more arrives), and
// Mesa's software EGL sends the window's whole picture at each swap as one
// request when the connection allows big requests: 4 MB for a 1334 x 750
// window, some 50 ms of Xvfb's time a frame, against about 3 ms for the same
// picture in pieces of the core size (256 KB). (Its software GLX, which the
// shell asks SDL for, puts the picture in shared memory instead; this is
// for windows made through EGL.) This definition takes the
// place of libxcb's for the whole process (the executable exports it:
// platform/linux/CMakeLists.txt), so no X connection enables big requests:
// EGL then sends the picture in pieces, and Xlib and SDL keep to the core
// size as they would on a server without the extension. A GPU's EGL never
// sends pictures this way.
//
// Whatever holds a connection has loaded libxcb (SDL's X libraries, or
// Mesa's), so its xcb_get_setup is taken from the library already in the
// process: the programs do not link libxcb, and what it needs, for this call.
namespace {

using GetSetup = decltype(&xcb_get_setup);

GetSetup FindGetSetup() {
  void* library = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_NOLOAD);
  return library ? reinterpret_cast<GetSetup>(dlsym(library, "xcb_get_setup")) : nullptr;
}

}  // namespace

extern "C" uint32_t xcb_get_maximum_request_length(xcb_connection_t* connection) {
  static const GetSetup getSetup = FindGetSetup();
  const xcb_setup_t* setup = connection && getSetup ? getSetup(connection) : nullptr;
  return setup ? setup->maximum_request_length : 0;
}

namespace vost {

namespace {

// One quad over the block of the window that `u_rect` gives in clip space
// (left, bottom, right, top); the views' rows go bottom-up, as GL's do, so
// the coordinates need no flip. The colours are premultiplied.
constexpr const char* kVertexSource =
    "attribute vec2 a_corner;\n"
    "uniform vec4 u_rect;\n"
    "varying vec2 v_uv;\n"
    "void main() {\n"
    "  v_uv = a_corner;\n"
    "  gl_Position = vec4(mix(u_rect.xy, u_rect.zw, a_corner), 0.0, 1.0);\n"
    "}\n";
constexpr const char* kFragmentSource =
    "precision mediump float;\n"
    "varying vec2 v_uv;\n"
    "uniform sampler2D u_views;\n"
    "void main() { gl_FragColor = texture2D(u_views, v_uv); }\n";
constexpr float kQuad[] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};

u32 CompileShader(u32 type, const char* source) {
  const u32 shader = GLES::CreateShader(type);
  if (shader == 0) return 0;
  GLES::ShaderSource(shader, 1, &source, nullptr);
  GLES::CompileShader(shader);
  i32 compiled = 0;
  GLES::GetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
  if (!compiled) {
    GLES::DeleteShader(shader);
    return 0;
  }
  return shader;
}

/// The major OpenGL ES version of the current context; 0 when unknown.
int CurrentMajorVersion() {
  const u8* text = GLES::GetString(GL_VERSION);
  int major = 0;
  if (!text || std::sscanf(reinterpret_cast<const char*>(text), "OpenGL ES %d", &major) != 1) return 0;
  return major;
}

/// Lets go of the calling thread's current EGL or GLX context: SDL makes
/// the window's current with its own API, and a thread can have only one
/// API's context current.
void ReleaseCurrent() {
  if (eglGetCurrentContext() != EGL_NO_CONTEXT) {
    eglMakeCurrent(eglGetCurrentDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  }
  if (LinuxGLX::GetCurrentContext()) LinuxGLX::MakeCurrent(LinuxGLX::GetCurrentDisplay(), 0, nullptr);
}

}  // namespace

bool CWindowPresenter::TakeCurrent(GLContextHandle& context) {
  if (eglGetCurrentContext() != EGL_NO_CONTEXT) {
    context = eglGetCurrentContext();
    m_Display = eglGetCurrentDisplay();
    m_Surface = eglGetCurrentSurface(EGL_DRAW);
    return m_Display != EGL_NO_DISPLAY && m_Surface != EGL_NO_SURFACE;
  }
  context = LinuxGLX::GetCurrentContext();
  m_pXDisplay = LinuxGLX::GetCurrentDisplay();
  m_uDrawable = LinuxGLX::GetCurrentDrawable();
  return context && m_pXDisplay && m_uDrawable;
}

bool CWindowPresenter::MakeCurrent(GLContextHandle context) {
  if (IsGLX()) return LinuxGLX::MakeCurrent(m_pXDisplay, m_uDrawable, context);
  return eglMakeCurrent(m_Display, m_Surface, m_Surface, context) == EGL_TRUE;
}

void CWindowPresenter::SetWindowAttributes() {
  // SDL's GLX makes a context current of its own while it makes the window.
  ReleaseCurrent();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  // The game draws straight into the window while it has the display's
  // size: the window has the display's formats (CLinuxGLSurface), alpha
  // included (the screen copies take RGBA from it, which GL refuses from a
  // buffer without alpha).
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

bool CWindowPresenter::Create(SDL_Window* window, const char*& error) {
  Destroy();
  error = "";
  CLinuxGLContext& holder = CLinuxGLContext::GetShared();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, static_cast<int>(holder.GetAPI()));
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
  m_pWindow = window;
  ReleaseCurrent();
  m_SDLGame = window ? SDL_GL_CreateContext(window) : nullptr;
  bool made = m_SDLGame && TakeCurrent(m_GameContext);
  if (made && CurrentMajorVersion() < 3) {
    SDL_SetError("the window's OpenGL ES context cannot copy framebuffers (OpenGL ES 3 needed)");
    made = false;
  }
  if (made) m_SDLViews = SDL_GL_CreateContext(window);
  made = made && m_SDLViews && TakeCurrent(m_ViewsContext) && MakeViewsProgram();
  if (made) {
    if (IsGLX()) {
      holder.UseGLXWindow(m_pXDisplay, m_uDrawable, m_GameContext);
    } else {
      holder.UseWindow(m_Display, m_Surface, m_GameContext);
    }
    made = holder.SetCurrentContext() == m_GameContext;
    if (!made) SDL_SetError("%s", holder.GetFailure());
  }
  if (!made) {
    error = SDL_GetError();
    Destroy();
    return false;
  }
  // The loop paces itself; the swap need not wait for a refresh.
  SDL_GL_SetSwapInterval(0);
  return true;
}

bool CWindowPresenter::MakeViewsProgram() {
  const u32 vertex = CompileShader(GL_VERTEX_SHADER, kVertexSource);
  const u32 fragment = CompileShader(GL_FRAGMENT_SHADER, kFragmentSource);
  if (vertex && fragment) {
    m_uiProgram = GLES::CreateProgram();
    GLES::AttachShader(m_uiProgram, vertex);
    GLES::AttachShader(m_uiProgram, fragment);
    GLES::LinkProgram(m_uiProgram);
  }
  if (vertex) GLES::DeleteShader(vertex);
  if (fragment) GLES::DeleteShader(fragment);
  i32 linked = 0;
  if (m_uiProgram) GLES::GetProgramiv(m_uiProgram, GL_LINK_STATUS, &linked);
  const i32 corner = linked ? GLES::GetAttribLocation(m_uiProgram, "a_corner") : -1;
  if (corner < 0) {
    SDL_SetError("the window's drawing program did not link");
    return false;
  }
  // The views' context is the presenter's alone: its state is set once.
  const SGLFunctions& gl = GL();
  gl.glUseProgram(m_uiProgram);
  GLES::Uniform1i(GLES::GetUniformLocation(m_uiProgram, "u_views"), 0);
  m_iRect = GLES::GetUniformLocation(m_uiProgram, "u_rect");
  GLES::GenTextures(1, &m_uiTexture);
  gl.glActiveTexture(GL_TEXTURE0);
  gl.glBindTexture(GL_TEXTURE_2D, m_uiTexture);
  GLES::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  GLES::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  GLES::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  GLES::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  GLES::GenBuffers(1, &m_uiBuffer);
  gl.glBindBuffer(GL_ARRAY_BUFFER, m_uiBuffer);
  GLES::BufferData(GL_ARRAY_BUFFER, sizeof kQuad, kQuad, GL_STATIC_DRAW);
  gl.glEnableVertexAttribArray(static_cast<u32>(corner));
  GLES::VertexAttribPointer(static_cast<u32>(corner), 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  gl.glEnable(GL_BLEND);
  gl.glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // The bars round a picture of another shape than the window's.
  gl.glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  GLES::PixelStorei(GL_UNPACK_ALIGNMENT, 4);
  return GLES::GetError() == GL_NO_ERROR;
}

void CWindowPresenter::Destroy() {
  CLinuxGLContext& holder = CLinuxGLContext::GetShared();
  if (m_GameContext != EGL_NO_CONTEXT) holder.ReleaseWindow(m_GameContext);
  if (m_SDLGame || m_SDLViews) {
    // SDL skips a switch to what it believes current: it is told of the
    // release too.
    ReleaseCurrent();
    SDL_GL_MakeCurrent(m_pWindow, nullptr);
    // The contexts take their objects with them.
    if (m_SDLViews) SDL_GL_DeleteContext(m_SDLViews);
    if (m_SDLGame) SDL_GL_DeleteContext(m_SDLGame);
  }
  m_pWindow = nullptr;
  m_SDLGame = m_SDLViews = nullptr;
  m_Display = EGL_NO_DISPLAY;
  m_Surface = EGL_NO_SURFACE;
  m_pXDisplay = nullptr;
  m_uDrawable = 0;
  m_GameContext = m_ViewsContext = EGL_NO_CONTEXT;
  m_uiProgram = m_uiTexture = m_uiBuffer = m_uiFramebuffer = 0;
  m_iRect = -1;
  m_pDrawn = nullptr;
  m_bDrawn = false;
}

bool CWindowPresenter::Present(CLinuxGLSurface& surface) {
  // The frame's own drawing is sent first, so that the time taken is the
  // window's alone (a software rasteriser draws at the flush).
  if (IsCreated()) GLES::Flush();
  const auto start = std::chrono::steady_clock::now();
  const bool drawn = Draw(surface);
  Finish();
  m_dPresentSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return drawn;
}

bool CWindowPresenter::Takes(const CLinuxGLSurface& surface) const {
  return IsCreated() && surface.IsValid() && surface.GetContext() == m_GameContext;
}

bool CWindowPresenter::Draw(CLinuxGLSurface& surface) {
  m_bDrawn = false;
  if (!Takes(surface)) return false;
  if (CLinuxGLContext::GetShared().SetCurrentContext() != m_GameContext) return false;
  int width = 0, height = 0;
  SDL_GL_GetDrawableSize(m_pWindow, &width, &height);
  if (width < 1 || height < 1) return false;
  m_uiFramebuffer = surface.GetDrawFramebuffer();
  const Platform::SPixelRect picture =
      Platform::FitPicture(surface.GetWidth(), surface.GetHeight(), static_cast<u32>(width), static_cast<u32>(height));
  // A frame drawn into the window is there already (even one the window
  // was resized under: the next frame is copied).
  if (!surface.IsDrawnIntoWindow()) CopyFrame(surface, height, picture);
  m_bDrawn = PaintOver(surface, width, height, picture);
  if (m_bDrawn) {
    m_pDrawn = &surface;
    m_bWindowFits = static_cast<u32>(width) == surface.GetWidth() && static_cast<u32>(height) == surface.GetHeight();
  }
  return m_bDrawn;
}

void CWindowPresenter::CopyFrame(CLinuxGLSurface& surface, i32 height, const Platform::SPixelRect& picture) {
  ++m_uiCopies;
  const i32 w = static_cast<i32>(surface.GetWidth()), h = static_cast<i32>(surface.GetHeight());
  // GL counts rows from the bottom.
  const i32 x0 = picture.m_iX, y0 = height - picture.m_iY - picture.m_iHeight;
  const bool sameSize = picture.m_iWidth == w && picture.m_iHeight == h;
  // The copy is scissored like a draw.
  GLState::Disable(GL_SCISSOR_TEST);
  GLState::Commit();
  GLState::BindFramebuffer(GL_FRAMEBUFFER, m_uiFramebuffer);
  GLState::BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  GLES::BlitFramebuffer(0, 0, w, h, x0, y0, x0 + picture.m_iWidth, y0 + picture.m_iHeight, GL_COLOR_BUFFER_BIT,
                        sameSize ? GL_NEAREST : GL_LINEAR);
  // Both bindings back to the one the state layer holds.
  GLState::BindFramebuffer(GL_DRAW_FRAMEBUFFER, m_uiFramebuffer);
}

void CWindowPresenter::ClearBars(i32 width, i32 height, const Platform::SPixelRect& picture) {
  const i32 right = picture.m_iX + picture.m_iWidth, bottom = picture.m_iY + picture.m_iHeight;
  // Left, right, above and below the picture, from the top left.
  const Platform::SPixelRect bars[] = {{0, 0, picture.m_iX, height},
                                       {right, 0, width - right, height},
                                       {0, 0, width, picture.m_iY},
                                       {0, bottom, width, height - bottom}};
  const SGLFunctions& gl = GL();
  gl.glEnable(GL_SCISSOR_TEST);
  for (const Platform::SPixelRect& bar : bars) {
    if (bar.m_iWidth < 1 || bar.m_iHeight < 1) continue;
    gl.glScissor(bar.m_iX, height - bar.m_iY - bar.m_iHeight, bar.m_iWidth, bar.m_iHeight);
    gl.glClear(GL_COLOR_BUFFER_BIT);
  }
  gl.glDisable(GL_SCISSOR_TEST);
}

bool CWindowPresenter::PaintOver(CLinuxGLSurface& surface, i32 width, i32 height, const Platform::SPixelRect& picture) {
  const u32 displayWidth = surface.GetWidth(), displayHeight = surface.GetHeight();
  const bool bars = picture != Platform::SPixelRect{0, 0, width, height};
  Platform::SViewsBounds bounds;
  const bool views = Platform::GetViewsBounds(displayWidth, displayHeight, bounds);
  if (!bars && !views) return true;
  if (views) {
    m_aPixels.assign(static_cast<size_t>(bounds.m_uWidth) * bounds.m_uHeight * 4, 0);
    Platform::DrawViews(m_aPixels.data(), bounds.m_uWidth, bounds.m_uHeight, bounds.m_iLeft, bounds.m_iTop);
  }
  if (!MakeCurrent(m_ViewsContext)) return false;
  // The window's back buffer keeps nothing across a swap: the bars are
  // painted every frame.
  if (bars) ClearBars(width, height, picture);
  if (views) PaintViews(bounds, displayWidth, displayHeight, height, picture);
  const bool painted = GLES::GetError() == GL_NO_ERROR;
  return CLinuxGLContext::GetShared().SetCurrentContext() == m_GameContext && painted;
}

void CWindowPresenter::PaintViews(const Platform::SViewsBounds& bounds, u32 displayWidth, u32 displayHeight, i32 height,
                                  const Platform::SPixelRect& picture) {
  const SGLFunctions& gl = GL();
  // Over the picture only: display pixels map to it as the game's do.
  gl.glViewport(picture.m_iX, height - picture.m_iY - picture.m_iHeight, picture.m_iWidth, picture.m_iHeight);
  GLES::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<i32>(bounds.m_uWidth), static_cast<i32>(bounds.m_uHeight), 0,
                   GL_RGBA, GL_UNSIGNED_BYTE, m_aPixels.data());
  // Display pixels to clip space: the window's scale cancels out.
  const float x0 = 2.0f * static_cast<float>(bounds.m_iLeft) / static_cast<float>(displayWidth) - 1.0f;
  const float x1 =
      2.0f * static_cast<float>(bounds.m_iLeft + static_cast<i32>(bounds.m_uWidth)) / static_cast<float>(displayWidth) -
      1.0f;
  const float y1 = 1.0f - 2.0f * static_cast<float>(bounds.m_iTop) / static_cast<float>(displayHeight);
  const float y0 = 1.0f - 2.0f * static_cast<float>(bounds.m_iTop + static_cast<i32>(bounds.m_uHeight)) /
                              static_cast<float>(displayHeight);
  gl.glUniform4f(m_iRect, x0, y0, x1, y1);
  gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

bool CWindowPresenter::ReadDrawn(i32 x, i32 y, u8 rgba[4]) {
  if (!m_bDrawn) return false;
  GLState::BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  GLES::ReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  const bool read = GLES::GetError() == GL_NO_ERROR;
  GLState::BindFramebuffer(GL_READ_FRAMEBUFFER, m_uiFramebuffer);
  return read;
}

void CWindowPresenter::Finish() {
  if (m_bDrawn) {
    SDL_GL_SwapWindow(m_pWindow);
    ++m_uiPresented;
    // The next frame goes straight into the window while the window has
    // the display's size, else into the surface's own framebuffer, copied.
    m_pDrawn->DrawIntoWindow(m_bWindowFits);
  }
  m_pDrawn = nullptr;
  m_bDrawn = false;
}

}  // namespace vost
