#include "platform/linux/LinuxGLSurface.h"

#include "platform/Platform.h"
#include "render/gles/GLES.h"
#include "render/gles/GLState.h"

#include <cstdio>

namespace vost {

namespace {

// The sized formats of OpenGL ES 3 (and of the ES 2 extensions
// OES_rgb8_rgba8 and OES_packed_depth_stencil, with the same numbers).
constexpr u32 kRGBA8 = 0x8058;
constexpr u32 kDepth24Stencil8 = 0x88F0;

}  // namespace

bool CLinuxGLSurface::Create(u32 width, u32 height) {
  Destroy();
  GLES::GenFramebuffers(1, &m_uFramebuffer);
  GLES::GenRenderbuffers(1, &m_uColorBuffer);
  GLState::BindFramebuffer(GL_FRAMEBUFFER, m_uFramebuffer);
  GLState::BindRenderbuffer(GL_RENDERBUFFER, m_uColorBuffer);
  GLES::RenderbufferStorage(GL_RENDERBUFFER, kRGBA8, static_cast<i32>(width), static_cast<i32>(height));
  GLES::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_uColorBuffer);

  GLES::GenRenderbuffers(1, &m_uDepthBuffer);
  GLState::BindRenderbuffer(GL_RENDERBUFFER, m_uDepthBuffer);
  GLES::RenderbufferStorage(GL_RENDERBUFFER, kDepth24Stencil8, static_cast<i32>(width), static_cast<i32>(height));
  GLES::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_uDepthBuffer);
  GLES::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_uDepthBuffer);

  const u32 status = GLES::CheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    char line[64];
    std::snprintf(line, sizeof line, "failed to make complete framebuffer object %x", status);
    if (CPlatform* platform = CPlatform::Get()) platform->Log(line);
    Destroy();
    return false;
  }
  m_uWidth = width;
  m_uHeight = height;
  if (CPlatform* platform = CPlatform::Get()) {
    platform->SetScreenWidth(static_cast<i32>(width));
    platform->SetScreenHeight(static_cast<i32>(height));
  }
  GLState::SetViewport(0, 0, static_cast<i32>(width), static_cast<i32>(height));
  GLState::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  return true;
}

void CLinuxGLSurface::Destroy() {
  if (m_uFramebuffer == 0 && m_uColorBuffer == 0 && m_uDepthBuffer == 0) return;
  GLState::BindFramebuffer(GL_FRAMEBUFFER, 0);
  GLState::BindRenderbuffer(GL_RENDERBUFFER, 0);
  if (m_uFramebuffer) GLES::DeleteFramebuffers(1, &m_uFramebuffer);
  if (m_uColorBuffer) GLES::DeleteRenderbuffers(1, &m_uColorBuffer);
  if (m_uDepthBuffer) GLES::DeleteRenderbuffers(1, &m_uDepthBuffer);
  m_uFramebuffer = m_uColorBuffer = m_uDepthBuffer = 0;
  m_uWidth = m_uHeight = 0;
}

void CLinuxGLSurface::Bind() {
  if (!IsValid()) return;
  GLState::BindFramebuffer(GL_FRAMEBUFFER, m_uFramebuffer);
  GLState::SetViewport(0, 0, static_cast<i32>(m_uWidth), static_cast<i32>(m_uHeight));
}

bool CLinuxGLSurface::ReadPixels(u32 x, u32 y, u32 w, u32 h, u8* rgba) {
  if (!IsValid() || !rgba) return false;
  GLState::BindFramebuffer(GL_FRAMEBUFFER, m_uFramebuffer);
  // Errors left by earlier calls are not this read's (GL keeps one flag per
  // kind of error, so a few reads empty the list).
  for (int i = 0; i < 8 && GLES::GetError() != GL_NO_ERROR; ++i) {
  }
  // RGBA rows are whole words, so the default pack alignment of 4 packs
  // them tightly.
  GLES::ReadPixels(static_cast<i32>(x), static_cast<i32>(y), static_cast<i32>(w), static_cast<i32>(h), GL_RGBA,
                   GL_UNSIGNED_BYTE, rgba);
  return GLES::GetError() == GL_NO_ERROR;
}

}  // namespace vost
