// CRenderGLES: render targets, clears, full-screen copies, screen capture and
// the multisample framebuffer.

#include "foundation/Memory.h"
#include "gles/GLES.h"
#include "gles/GLES20_RenderTarget.h"
#include "gles/GLState.h"
#include "gles/RenderGLES.h"
#include "platform/Platform.h"
#include "render/ShaderCopy.h"
#include "render/TGALoader.h"

#include <cstring>
#include <new>

namespace vost {

namespace {

constexpr Color4 kOpaqueBlack{1.0f, 0.0f, 0.0f, 0.0f};

void DropStaleErrors() {
  for (int i = 0; i < 16 && GLES::GetError() != GL_NO_ERROR; ++i) {
  }
}

/// Whether the space-separated list `list` holds `name` as a whole word.
bool HasWord(const char* list, const char* name) {
  if (!list) return false;
  const size_t length = std::strlen(name);
  for (const char* at = std::strstr(list, name); at; at = std::strstr(at + 1, name)) {
    const bool starts = at == list || at[-1] == ' ';
    const bool ends = at[length] == ' ' || at[length] == '\0';
    if (starts && ends) return true;
  }
  return false;
}

/// The major version of an OpenGL ES version text ("OpenGL ES 3.2 ..."); 0
/// when the text is not one.
int ESMajorVersion(const char* version) {
  static constexpr char kPrefix[] = "OpenGL ES ";
  if (!version || std::strncmp(version, kPrefix, sizeof(kPrefix) - 1) != 0) return 0;
  int major = 0;
  for (const char* digit = version + sizeof(kPrefix) - 1; *digit >= '0' && *digit <= '9'; ++digit) {
    if (major > 100) return 0;
    major = major * 10 + (*digit - '0');
  }
  return major;
}

}  // namespace

// --- Targets -----------------------------------------------------------------------------

const char* CRenderGLES::FindDepthTextureSource(const char* version, const char* extensions) {
  // Depth textures are core from OpenGL ES 3.0; before it they come with
  // the extension, which also allows the 32-bit depth the target asks for.
  if (ESMajorVersion(version) >= 3) return "OpenGL ES 3.0";
  if (HasWord(extensions, "GL_OES_depth_texture")) return "GL_OES_depth_texture";
  return nullptr;
}

TSmartPtr<IRenderTarget> CRenderGLES::CreateRenderTarget(const SRenderTargetDesc& desc) {
  // Without depth textures the shadow pass gets no target and skips itself,
  // rather than drawing into a framebuffer GL may half accept.
  if (desc.m_uKind == IRenderTarget::kTypeDepth && !m_pDepthTextureSource) return TSmartPtr<IRenderTarget>();
  TSmartPtr<IRenderTarget> target = new (std::nothrow) GLES20_RenderTarget();
  // Making the target binds its texture on whichever unit is active: no
  // unit's binding is known to be the texture the device set there.
  m_uKnownUnits = 0;
  if (!target || !target->Create(desc)) return TSmartPtr<IRenderTarget>();
  return target;
}

IRenderTarget* CRenderGLES::SetRenderTarget(IRenderTarget* target, bool clearColor, bool clearDepth) {
  IRenderTarget* previous = m_pCurrentTarget;
  m_pCurrentTarget = target;
  if (target) {
    CountTargetSwitch();
    target->Bind();
  } else if (IsFrameMultisampled()) {
    BindFramebuffer(m_uMultisampleFramebuffer, GetWidth(), GetHeight());
  } else {
    CountTargetSwitch();
    IRenderTarget* view = CPlatform::Get() ? CPlatform::Get()->GetDefaultRenderTarget() : nullptr;
    const u32 framebuffer = GetViewFramebuffer(view);
    if (framebuffer != kNone) {
      BindFramebuffer(framebuffer, view->GetWidth(), view->GetHeight());
    } else {
      BindFramebuffer(m_uBackBuffer, GetWidth(), GetHeight());
    }
  }
  if (clearColor || clearDepth) Clear(clearColor, clearDepth);
  return previous;
}

void CRenderGLES::Clear(bool color, bool depth) {
  IRenderTarget* target = m_pCurrentTarget;
  u32 mask = 0;
  bool hasDepth = !target || target->HasDepth();
  if (target && target->GetType() == IRenderTarget::kTypeDepth) {
    // A depth target has no colour: its colour writes stay off until the
    // next clear or shader state.
    GLState::SetColorMask(0, 0, 0, 0);
    hasDepth = true;
  } else {
    GLState::SetColorMask(1, 1, 1, 1);
    if (color) mask |= GL_COLOR_BUFFER_BIT;
  }
  if (depth && hasDepth) {
    mask |= GL_DEPTH_BUFFER_BIT;
    GLState::SetDepthMaskNow(1);
  }
  if (target && target->HasStencil()) mask |= GL_STENCIL_BUFFER_BIT;
  if (mask == 0) return;
  CountClear();
  GLState::Clear(mask);
}

// --- Full-screen copies -------------------------------------------------------------------

void CRenderGLES::DrawFullScreenQuad() {
  InvalidateAppliedAttributes();
  // Arrays the last record left on would be read for the quad's four
  // vertices too, from memory that may be gone.
  for (u32 i = 1; i < m_uAttributeLimit; ++i) GLState::DisableVertexAttribArray(i);
  GLState::BindBuffer(GL_ARRAY_BUFFER, m_uQuadBuffer);
  GLState::EnableVertexAttribArray(0);
  GLES::VertexAttribPointer(0, 2, GL_FLOAT, false, 8, nullptr);
  GLES::DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  GLState::BindBuffer(GL_ARRAY_BUFFER, 0);
  // The copies bind their source on unit 0 behind SetTexture's back.
  m_uKnownUnits &= ~1u;
}

void CRenderGLES::CopyTarget(IRenderTarget* source, IRenderTarget* destination, CShader* shader) {
  if (!source || source == destination) return;
  CShaderCopy fallback(0);
  CShader* copy = shader ? shader : &fallback;
  if (!copy->BeginCopyGL()) return;
  IRenderTarget* previous = SetRenderTarget(destination, false, false);
  source->Finish();
  DrawFullScreenQuad();
  copy->EndCopyGL();
  CountCopy();
  SetRenderTarget(previous, false, false);
}

void CRenderGLES::DrawTarget(IRenderTarget* source, CShader* shader) {
  if (!source) return;
  CShaderCopy fallback(0);
  CShader* copy = shader ? shader : &fallback;
  if (!copy->BeginCopyGL()) return;
  source->Finish();
  DrawFullScreenQuad();
  CountCopy();
  copy->EndCopyGL();
}

void CRenderGLES::CopyToTarget(IRenderTarget* destination, CShader* shader) {
  CShaderCopy fallback(0);
  CShader* copy = shader ? shader : &fallback;
  if (!copy->BeginCopyGL()) return;
  SetClearColor(kOpaqueBlack);
  IRenderTarget* previous = SetRenderTarget(destination, true, true);
  DrawFullScreenQuad();
  copy->EndCopyGL();
  CountCopy();
  SetRenderTarget(previous, false, false);
}

// --- Capture ------------------------------------------------------------------------------

bool CRenderGLES::CaptureToStream(IRenderTarget* target, IStream* stream) {
  if (!stream) return false;
  FlushQueues(0);
  GLES::Flush();
  IRenderTarget* previous = SetRenderTarget(target, false, false);
  const u32 width = target ? target->GetWidth() : GetWidth();
  const u32 height = target ? target->GetHeight() : GetHeight();
  // A multisample framebuffer cannot be read: during a frame, the frame so
  // far is copied into the back buffer and read there; after one, the back
  // buffer holds it already.
  if (!target && IsFrameMultisampled()) {
    if (m_bFrameOpen) {
      BlitMultisampleFrame(false);
    } else {
      BindFramebuffer(GetBackBuffer(), width, height);
    }
  }
  const bool written = ReadPixelsToTGA(width, height, stream);
  SetRenderTarget(previous, false, false);
  return written;
}

bool CRenderGLES::ReadPixelsToTGA(u32 width, u32 height, IStream* stream) {
  if (width == 0 || height == 0 || width > 0xFFFF || height > 0xFFFF) return false;
  auto* rgba = static_cast<u8*>(Alloc(size_t(width) * height * 4));
  if (!rgba) return false;
  // RGBA is what GL reads from every colour buffer; rows tightly packed,
  // the bottom one first.
  GLES::PixelStorei(GL_PACK_ALIGNMENT, 1);
  DropStaleErrors();
  GLES::ReadPixels(0, 0, i32(width), i32(height), GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  const bool written = GLES::GetError() == GL_NO_ERROR && WriteCaptureTGA(stream, width, height, {rgba, false, false});
  Free(rgba);
  return written;
}

// --- Multisampling ------------------------------------------------------------------------

void CRenderGLES::SetMultisample(bool on, i32 samples) {
  m_iSampleCount = samples < 2 ? 2 : samples > 16 ? 16 : samples;
  if (on == m_bMultisample) return;
  m_bMultisample = on;
  if (!on) {
    DeleteMultisampleObjects();
    return;
  }
  const i32 width = i32(GetWidth()), height = i32(GetHeight());
  GLES::GenFramebuffers(1, &m_uMultisampleFramebuffer);
  GLState::BindFramebuffer(GL_FRAMEBUFFER, m_uMultisampleFramebuffer);
  GLES::GenRenderbuffers(1, &m_uMultisampleColor);
  GLState::BindRenderbuffer(GL_RENDERBUFFER, m_uMultisampleColor);
  // The view's own colour format: a resolve converts nothing.
  GLES::RenderbufferStorageMultisample(GL_RENDERBUFFER, m_iSampleCount, GL_RGBA8, width, height);
  GLES::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_uMultisampleColor);
  GLES::GenRenderbuffers(1, &m_uMultisampleDepth);
  GLState::BindRenderbuffer(GL_RENDERBUFFER, m_uMultisampleDepth);
  GLES::RenderbufferStorageMultisample(GL_RENDERBUFFER, m_iSampleCount, GL_DEPTH_COMPONENT16, width, height);
  GLES::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_uMultisampleDepth);
  if (GLES::CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    DropStaleErrors();
    m_iSampleCount = 2;
    m_bMultisample = false;
    DeleteMultisampleObjects();
  }
  GLState::BindFramebuffer(GL_FRAMEBUFFER, GetBackBuffer());
}

void CRenderGLES::DeleteMultisampleObjects() {
  // Deleting bound objects leaves GL bound to none; the state layer is told.
  if (m_uMultisampleFramebuffer != kNone) GLState::DeleteFramebuffers(1, &m_uMultisampleFramebuffer);
  if (m_uMultisampleColor != kNone) GLState::DeleteRenderbuffers(1, &m_uMultisampleColor);
  if (m_uMultisampleDepth != kNone) GLState::DeleteRenderbuffers(1, &m_uMultisampleDepth);
  m_uMultisampleFramebuffer = m_uMultisampleColor = m_uMultisampleDepth = kNone;
}

void CRenderGLES::BlitMultisampleFrame(bool discard) {
  const i32 width = i32(GetWidth()), height = i32(GetHeight());
  // The scissor test limits a blit: the whole frame is copied.
  GLState::Disable(GL_SCISSOR_TEST);
  GLState::Commit();
  GLState::BindFramebuffer(GL_DRAW_FRAMEBUFFER, GetBackBuffer());
  GLState::BindFramebuffer(GL_READ_FRAMEBUFFER, m_uMultisampleFramebuffer);
  GLES::BlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  if (discard) {
    static const u32 kAttachments[2] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT};
    GLES::InvalidateFramebuffer(GL_READ_FRAMEBUFFER, 2, kAttachments);
  }
  // The read binding goes back first: the state layer's cache of the
  // framebuffer binding may already name the back buffer and filter the
  // bind that would otherwise restore it.
  GLState::BindFramebuffer(GL_READ_FRAMEBUFFER, GetBackBuffer());
  GLState::BindFramebuffer(GL_FRAMEBUFFER, GetBackBuffer());
}

void CRenderGLES::Resolve() {
  BlitMultisampleFrame(true);
  GLState::SetViewport(0, 0, i32(GetWidth()), i32(GetHeight()));
}

}  // namespace vost
