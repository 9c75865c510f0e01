/*
 * Builds textures that can be drawn into, each with a framebuffer and, where asked for, a depth
 * renderbuffer, or takes over a layer's framebuffer and gives it a texture to be copied into.
 * Create attaches colour and depth textures at once and checks the result; a cube map gets its
 * attachments later, one face at a time, through AttachCubeFace. A layer's picture reaches its
 * texture only when Finish copies it. Creation starts with Destroy, and a failed completeness
 * check ends in Abandon, so no half-built target stays behind.
 */
#include "gles/GLES20_RenderTarget.h"

#include "gles/GLES.h"
#include "gles/GLState.h"
#include "gles/RenderGLES.h"
#include "gles/TextureGLES.h"

#include <GLES2/gl2ext.h>
#include <new>

namespace vost {

// Recognised by the device and the platform among the targets handed to them.
VOST_DEFINE_RTTI(GLES20_RenderTarget, "GLES20_RenderTarget", IObject);

namespace {

// glGetError hands out one recorded error per call, hence the loop; the cap of 16 ends it even
// when GL keeps reporting errors.
void DropStaleErrors() {
  for (int i = 0; i < 16 && GLES::GetError() != GL_NO_ERROR; ++i) {
  }
}

/// Deletes a GL object through `remove` unless it is none; `name` becomes none.
template <typename F>
void DeleteName(u32& name, F remove) {
  if (name != GLES20_RenderTarget::kNone) remove(name);
  name = GLES20_RenderTarget::kNone;
}

}  // namespace

GLES20_RenderTarget::~GLES20_RenderTarget() {
  Destroy();
  m_spAsTexture.Reset();
}

// May be called repeatedly, since each name becomes kNone once deleted. It leaves size, type and
// m_spAsTexture alone, so a target made again keeps its texture wrapper. Names taken over in
// CreateFromLayer are deleted here like generated ones.
void GLES20_RenderTarget::Destroy() {
  // Through the state layer: a deleted object that was bound leaves GL bound
  // to none, and a new target may get the same name back.
  DeleteName(m_idFramebuffer, [](u32 n) { GLState::DeleteFramebuffers(1, &n); });
  DeleteName(m_idRenderBuffer, [](u32 n) { GLState::DeleteRenderbuffers(1, &n); });
  DeleteName(m_idTexture, [](u32 n) { GLState::DeleteTextures(1, &n); });
  // A depth renderbuffer of another target stays that target's.
  if (m_bOwnsDepthBuffer) DeleteName(m_idDepthbuffer, [](u32 n) { GLState::DeleteRenderbuffers(1, &n); });
  m_idDepthbuffer = kNone;
  m_bOwnsDepthBuffer = false;
  m_idOverloadFrameBuffer = kNone;
}

bool GLES20_RenderTarget::Abandon() {
  Destroy();
  m_idStencilbuffer = kNone;
  return false;
}

// Needs m_width and m_height set first, as they decide whether `shared` fits: a 512 by 512 target
// offered a 256 by 256 buffer generates its own. A new name has no storage yet; Create binds it
// and allocates that.
void GLES20_RenderTarget::TakeDepthBuffer(u32 shared, u32 format) {
  if (shared != kNone) {
    // The zeros make a failed query count as a mismatch for any target of non-zero size.
    i32 width = 0, height = 0, storedFormat = 0;
    GLState::BindRenderbuffer(GL_RENDERBUFFER, shared);
    GLES::GetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
    GLES::GetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);
    GLES::GetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_INTERNAL_FORMAT, &storedFormat);
    DropStaleErrors();
    // Storage for another size would change the other target's buffer under
    // it, so a buffer of another size or format is not shared.
    if (static_cast<u32>(width) == m_width && static_cast<u32>(height) == m_height &&
        static_cast<u32>(storedFormat) == format) {
      m_idDepthbuffer = shared;
      m_bOwnsDepthBuffer = false;
      return;
    }
  }
  GLES::GenRenderbuffers(1, &m_idDepthbuffer);
  m_bOwnsDepthBuffer = true;
}

// Reached through Create, which has already called Destroy. Width and height must be equal,
// because GL takes only square cube faces. Of the flags only kFlagDepth matters here: colour is
// RGBA with 8 bits a channel, filtered linearly and clamped.
bool GLES20_RenderTarget::CreateCubeMap(const SRenderTargetDesc& desc) {
  m_bCubeMap = true;
  m_eType = kTypeCubeMap;
  m_width = desc.m_uWidth;
  m_height = desc.m_uHeight;
  GLES::GenTextures(1, &m_idTexture);
  GLState::ActiveTexture(GL_TEXTURE0);
  GLState::BindTexture(GL_TEXTURE_CUBE_MAP, m_idTexture);
  GLES::TexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  GLES::TexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Only level 0 is allocated, and GL's default minifying filter expects mipmaps; without this the
  // texture would be incomplete.
  GLES::TexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  GLES::TexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  for (u32 face = 0; face < 6; ++face) {
    // GL numbers the face targets consecutively as +X, -X, +Y, -Y, +Z, -Z, so face 3 is -Y. The
    // null source allocates storage with undefined contents.
    GLES::TexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_RGBA, static_cast<i32>(m_width),
                     static_cast<i32>(m_height), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  }
  m_idDepthbuffer = kNone;
  if (desc.m_uFlags & kFlagDepth) {
    GLES::GenRenderbuffers(1, &m_idDepthbuffer);
    m_bOwnsDepthBuffer = true;
    GLState::BindRenderbuffer(GL_RENDERBUFFER, m_idDepthbuffer);
    GLES::RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, static_cast<i32>(m_width),
                              static_cast<i32>(m_height));
    GLState::BindRenderbuffer(GL_RENDERBUFFER, 0);
  }
  // Completeness is not checked here because nothing is attached until AttachCubeFace runs.
  GLES::GenFramebuffers(1, &m_idFramebuffer);
  return true;
}

// An unsupported kind returns false after the old objects are already gone. On return framebuffer
// 0 is bound, whatever was bound before, so callers must bind their target again.
bool GLES20_RenderTarget::Create(const SRenderTargetDesc& desc) {
  // A target made again first lets go of what it had.
  Destroy();
  if (desc.m_uKind == kTypeCubeMap) return CreateCubeMap(desc);
  if (desc.m_uKind != kTypeColor && desc.m_uKind != kTypeDepth) return false;

  const u32 flags = desc.m_uFlags;
  m_bCubeMap = false;
  m_width = desc.m_uWidth;
  m_height = desc.m_uHeight;
  m_eType = static_cast<i32>(desc.m_uKind);
  const i32 width = static_cast<i32>(m_width);
  const i32 height = static_cast<i32>(m_height);
  DropStaleErrors();
  GLES::GenTextures(1, &m_idTexture);
  GLState::ActiveTexture(GL_TEXTURE0);
  GLState::BindTexture(GL_TEXTURE_2D, m_idTexture);

  i32 filter = (flags & kFlagLinear) ? GL_LINEAR : GL_NEAREST;
  // Core OpenGL ES 2.0 samples a texture whose sides are not powers of two only when it is
  // clamped, so a 640 by 480 target needs kFlagClamp there.
  i32 wrap = (flags & kFlagClamp) ? GL_CLAMP_TO_EDGE : GL_REPEAT;
  if (m_eType == kTypeColor) {
    const u32 format = (flags & kFlagAlpha) ? GL_RGBA : GL_RGB;
    // kFlag8Bit decides before alpha does: with both flags the result is RGBA 8:8:8:8, with alpha
    // alone 5:5:5:1, with neither RGB 5:6:5.
    const u32 type = (flags & kFlag8Bit)    ? GL_UNSIGNED_BYTE
                     : (flags & kFlagAlpha) ? GL_UNSIGNED_SHORT_5_5_5_1
                                            : GL_UNSIGNED_SHORT_5_6_5;
    GLES::TexImage2D(GL_TEXTURE_2D, 0, static_cast<i32>(format), width, height, 0, format, type, nullptr);
  } else {
    GLES::TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, width, height, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                     nullptr);
    // Depth textures override whatever kFlagLinear and kFlagClamp chose above.
    filter = GL_NEAREST;
    wrap = GL_CLAMP_TO_EDGE;
  }
  GLES::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  GLES::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  GLES::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  GLES::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  GLState::ActiveTexture(GL_TEXTURE0);
  GLState::BindTexture(GL_TEXTURE_2D, 0);
  m_idDepthbuffer = kNone;
  m_idStencilbuffer = kNone;

  GLES::GenFramebuffers(1, &m_idFramebuffer);
  GLState::BindFramebuffer(GL_FRAMEBUFFER, m_idFramebuffer);
  if (m_eType == kTypeColor) {
    GLES::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_idTexture, 0);
    // Either flag brings a depth buffer; when both are set, the packed depth and stencil format
    // wins.
    if (flags & (kFlagDepth | kFlagDepthStencil)) {
      const bool stencil = (flags & kFlagDepthStencil) != 0;
      const u32 depthFormat = stencil ? GL_DEPTH24_STENCIL8_OES : GL_DEPTH_COMPONENT24_OES;
      TakeDepthBuffer(desc.m_uSharedDepthBuffer, depthFormat);
      GLState::BindRenderbuffer(GL_RENDERBUFFER, m_idDepthbuffer);
      // A shared buffer is given its storage again too: the same size and
      // format, as only such a buffer is shared.
      GLES::RenderbufferStorage(GL_RENDERBUFFER, depthFormat, width, height);
      GLES::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_idDepthbuffer);
      if (stencil) {
        // OpenGL ES 2.0 has no combined attachment point, so the one packed renderbuffer is
        // attached twice.
        GLES::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_idDepthbuffer);
        // A mark that stencil is present, not a GL name, which is why Destroy has nothing to
        // delete for it.
        m_idStencilbuffer = 1;
      }
      GLState::BindRenderbuffer(GL_RENDERBUFFER, 0);
    }
  } else {
    GLES::FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m_idTexture, 0);
  }

  // The check applies to the bound framebuffer, so it must come before the unbinding. It also
  // catches colour and depth formats the driver cannot render to.
  const bool complete = GLES::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  GLState::BindFramebuffer(GL_FRAMEBUFFER, 0);
  return complete ? IsValid() : Abandon();
}

// All six faces share one framebuffer and one depth buffer: each call replaces the colour
// attachment, while depth carries over from the previous face unless cleared. An incomplete result
// abandons the whole cube, including faces already drawn.
bool GLES20_RenderTarget::AttachCubeFace(u32 face) {
  if (!m_bCubeMap || face > 5 || !IsValid()) return false;
  // Bound through the device, which then holds the cube as its target: a
  // copy into another target binds the face again when it is done.
  if (CRenderGLES* device = CRenderGLES::Get()) {
    device->SetRenderTarget(this, false, false);
  } else {
    GLState::BindFramebuffer(GL_FRAMEBUFFER, m_idFramebuffer);
  }
  GLES::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, m_idTexture,
                             0);
  if (HasDepth()) {
    GLES::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_idDepthbuffer);
  }
  if (GLES::CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    GLState::BindFramebuffer(GL_FRAMEBUFFER, 0);
    return Abandon();
  }
  GLState::SetViewport(0, 0, static_cast<i32>(m_width), static_cast<i32>(m_height));
  return IsValid();
}

// Made on first use and held by m_spAsTexture. Null when memory runs out, in which case the next
// call tries again.
CTexture* GLES20_RenderTarget::GetAsTexture() {
  if (!m_spAsTexture) m_spAsTexture = new (std::nothrow) CTextureGLES(this, 0);
  return m_spAsTexture.Get();
}

void GLES20_RenderTarget::Finish() {
  // glCopyTexImage2D writes to the texture bound on the active unit, so this must precede the
  // copy. For targets other than views, this binding is all Finish does.
  BindTextureUnit(0);
  if (m_eType != kTypeView || !IsValid()) return;
  i32 bound = 0;
  GLES::GetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  // The copy reads from the bound framebuffer, so the view's is bound for its duration and the
  // caller's put back afterwards.
  const bool other = static_cast<u32>(bound) != GetDrawFramebuffer();
  if (other) GLState::BindFramebuffer(GL_FRAMEBUFFER, GetDrawFramebuffer());
  GLES::CopyTexImage2D(GL_TEXTURE_2D, 0, m_iInternalFormat, 0, 0, static_cast<i32>(m_width), static_cast<i32>(m_height),
                       0);
  if (other) GLState::BindFramebuffer(GL_FRAMEBUFFER, static_cast<u32>(bound));
}

void GLES20_RenderTarget::Bind() {
  if (!IsValid()) return;
  GLState::BindFramebuffer(GL_FRAMEBUFFER, GetDrawFramebuffer());
  GLState::SetViewport(0, 0, static_cast<i32>(m_width), static_cast<i32>(m_height));
}

void GLES20_RenderTarget::BindTexture() {
  if (!IsValid()) return;
  GLState::BindTexture(m_bCubeMap ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D, m_idTexture);
}

// Leaves `unit` active for later texture calls. An invalid target returns before that, changing
// neither the active unit nor its binding.
void GLES20_RenderTarget::BindTextureUnit(u32 unit) {
  if (!IsValid()) return;
  GLState::ActiveTexture(GL_TEXTURE0 + unit);
  BindTexture();
}

// Takes ownership of the framebuffer and both renderbuffers, which Destroy later deletes. They
// must not be names this target already holds, since the Destroy below would delete them before
// they are stored. `stencil` is only tested for zero.
bool GLES20_RenderTarget::CreateFromLayer(u32 width, u32 height, u32 framebuffer, u32 colorRenderbuffer,
                                          u32 depthRenderbuffer, u32 stencil, u32 colorBits) {
  Destroy();
  m_width = width;
  m_height = height;
  m_idFramebuffer = framebuffer;
  m_idRenderBuffer = colorRenderbuffer;
  m_idDepthbuffer = depthRenderbuffer;
  m_bOwnsDepthBuffer = depthRenderbuffer != kNone;
  m_idStencilbuffer = stencil ? 1 : kNone;
  m_eType = kTypeView;
  m_bCubeMap = false;

  // GL ES 2 has no sized 16-bit texture format: a 16-bit view copies into
  // RGB with 5:6:5 pixels.
  u32 type = GL_UNSIGNED_BYTE;
  if (colorBits == 16) {
    m_iInternalFormat = GL_RGB;
    type = GL_UNSIGNED_SHORT_5_6_5;
  } else {
    // glCopyTexImage2D cannot add a channel the framebuffer lacks, so a 24-bit view must use RGB;
    // other depths besides 16, such as 32, get RGBA.
    m_iInternalFormat = colorBits == 24 ? GL_RGB : GL_RGBA;
  }
  GLES::GenTextures(1, &m_idTexture);
  GLState::ActiveTexture(GL_TEXTURE0);
  GLState::BindTexture(GL_TEXTURE_2D, m_idTexture);
  GLES::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  GLES::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  GLES::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  GLES::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  GLES::TexImage2D(GL_TEXTURE_2D, 0, static_cast<i32>(m_iInternalFormat), static_cast<i32>(width),
                   static_cast<i32>(height), 0, m_iInternalFormat, type, nullptr);
  GLState::BindTexture(GL_TEXTURE_2D, 0);
  return true;
}

}  // namespace vost
