#include "platform/linux/LinuxGLSurface.h"

#include "gles/GLES.h"
#include "gles/GLState.h"
#include "platform/Platform.h"
#include "platform/linux/LinuxGLContext.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace vost {

namespace {

// The sized formats of OpenGL ES 3 (and of the ES 2 extensions
// OES_rgb8_rgba8 and OES_packed_depth_stencil, with the same numbers).
constexpr u32 kRGBA8 = 0x8058;
constexpr u32 kDepth24Stencil8 = 0x88F0;
constexpr u32 kColorBits = 32;

}  // namespace

bool CLinuxGLSurface::Create(u32 width, u32 height) {
  Destroy();
  if (!m_spTarget) m_spTarget = new (std::nothrow) GLES20_RenderTarget();
  if (!m_spTarget) return false;
  u32 framebuffer = 0, color = 0, depth = 0;
  GLES::GenFramebuffers(1, &framebuffer);
  GLES::GenRenderbuffers(1, &color);
  GLState::BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  GLState::BindRenderbuffer(GL_RENDERBUFFER, color);
  GLES::RenderbufferStorage(GL_RENDERBUFFER, kRGBA8, static_cast<i32>(width), static_cast<i32>(height));
  GLES::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);

  GLES::GenRenderbuffers(1, &depth);
  GLState::BindRenderbuffer(GL_RENDERBUFFER, depth);
  GLES::RenderbufferStorage(GL_RENDERBUFFER, kDepth24Stencil8, static_cast<i32>(width), static_cast<i32>(height));
  GLES::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  GLES::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);

  // From here on the target owns the three objects and deletes them.
  m_spTarget->CreateFromLayer(width, height, framebuffer, color, depth, 1, kColorBits);
  GLState::BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  const u32 status = GLES::CheckFramebufferStatus(GL_FRAMEBUFFER);
  CPlatform* platform = CPlatform::Get();
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    char line[64];
    std::snprintf(line, sizeof line, "failed to make complete framebuffer object %x", status);
    if (platform) platform->Log(line);
    m_uFramebuffer = framebuffer;
    Destroy();
    return false;
  }
  m_uFramebuffer = framebuffer;
  m_uWidth = width;
  m_uHeight = height;
  m_Context = CLinuxGLContext::GetCurrent();
  if (platform) {
    platform->SetDefaultRenderTarget(m_spTarget.Get());
    platform->SetScreenWidth(static_cast<i32>(width));
    platform->SetScreenHeight(static_cast<i32>(height));
  }
  GLState::SetViewport(0, 0, static_cast<i32>(width), static_cast<i32>(height));
  GLState::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  return true;
}

void CLinuxGLSurface::Destroy() {
  if (m_uFramebuffer == 0) return;
  if (CPlatform* platform = CPlatform::Get()) {
    if (platform->GetDefaultRenderTarget() == m_spTarget.Get()) platform->SetDefaultRenderTarget(nullptr);
  }
  // Unbound first, so that the state layer's cache does not keep names GL
  // will hand out again.
  GLState::BindFramebuffer(GL_FRAMEBUFFER, 0);
  GLState::BindRenderbuffer(GL_RENDERBUFFER, 0);
  m_spTarget->Destroy();
  if (m_PreviousFrame) GLES::DeleteSync(m_PreviousFrame);
  m_PreviousFrame = nullptr;
  m_uFramebuffer = 0;
  m_bIntoWindow = false;
  m_Context = EGL_NO_CONTEXT;
  m_uWidth = m_uHeight = 0;
}

void CLinuxGLSurface::PaceFrame() {
  if (!IsValid()) return;
  GLsync drawn = GLES::FenceSync();
  if (!drawn) {
    GLES::Finish();
    return;
  }
  // Sent now, so that the driver draws this frame while the next is made.
  GLES::Flush();
  if (m_PreviousFrame) {
    constexpr u64 kSecond = 1000000000u;
    u32 waited = GL_TIMEOUT_EXPIRED;
    while (waited == GL_TIMEOUT_EXPIRED) waited = GLES::ClientWaitSync(m_PreviousFrame, 0, kSecond);
    GLES::DeleteSync(m_PreviousFrame);
  }
  m_PreviousFrame = drawn;
}

void CLinuxGLSurface::DrawIntoWindow(bool into) {
  if (!IsValid()) return;
  m_bIntoWindow = into;
  m_spTarget->SetOverloadFramebuffer(into ? 0 : GLES20_RenderTarget::kNone);
  GLState::BindFramebuffer(GL_FRAMEBUFFER, GetDrawFramebuffer());
}

void CLinuxGLSurface::Bind() {
  if (!IsValid()) return;
  GLState::BindFramebuffer(GL_FRAMEBUFFER, GetDrawFramebuffer());
  GLState::SetViewport(0, 0, static_cast<i32>(m_uWidth), static_cast<i32>(m_uHeight));
}

bool CLinuxGLSurface::ReadPixels(u32 x, u32 y, u32 w, u32 h, u8* rgba) {
  if (!IsValid() || !rgba) return false;
  GLState::BindFramebuffer(GL_FRAMEBUFFER, GetDrawFramebuffer());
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

bool CLinuxGLSurface::WritePNG(const char* path, std::string* error) {
  const u32 width = m_uWidth, height = m_uHeight;
  std::vector<u8> rgba(size_t(width) * height * 4);
  if (!ReadPixels(0, 0, width, height, rgba.data())) {
    if (error) *error = "the view's pixels could not be read";
    return false;
  }
  // GL's rows go bottom-up; an image file's top-down.
  std::vector<u8> rgb;
  rgb.reserve(size_t(width) * height * 3);
  for (u32 y = height; y-- > 0;) {
    for (u32 x = 0; x < width; ++x) {
      const u8* p = &rgba[(size_t(y) * width + x) * 4];
      rgb.insert(rgb.end(), p, p + 3);
    }
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_RGB;
  const bool written = png_image_write_to_file(&image, path, 0, rgb.data(), 0, nullptr) != 0;
  if (!written && error) *error = std::string("libpng: ") + image.message;
  png_image_free(&image);
  return written;
}

}  // namespace vost
