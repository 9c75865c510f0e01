#pragma once

// GLES20_RenderTarget: the OpenGL ES render target. A colour target (kind 0)
// is a texture attached to a framebuffer, with a depth renderbuffer (packed
// with stencil under flag 0x80) when asked; a cube map (kind 2) attaches one
// face at a time; a depth target (kind 3) is a depth texture; the view's
// target (kind 4, CreateFromLayer) adopts the framebuffer the platform's view
// made and keeps a texture to copy it into.
//
// A target may draw into another target's depth renderbuffer (the
// description names it) when both have the same size and depth format;
// otherwise it makes its own. It deletes only the depth renderbuffer it made.
// It owns its other GL objects and the texture that shows it (GetAsTexture).
// GL names are 0xFFFFFFFF for none. Main thread only, with the context
// current; binds go through the GL state layer.

#include "foundation/RefObject.h"
#include "foundation/Types.h"
#include "render/RenderTarget.h"
#include "render/Texture.h"

namespace vost {

class GLES20_RenderTarget : public IRenderTarget {
  VOST_DECLARE_RTTI()

 public:
  static constexpr u32 kNone = 0xFFFFFFFF;

  /// No GL objects: not valid.
  GLES20_RenderTarget() = default;
  /// Destroy, then the texture that shows the target is let go.
  ~GLES20_RenderTarget() override;

  bool IsValid() override { return m_idFramebuffer != kNone; }
  u32 GetWidth() override { return m_width; }
  u32 GetHeight() override { return m_height; }
  /// Kinds 0, 2 and 3; any other is refused. False, with no GL objects left,
  /// when the framebuffer is not complete.
  bool Create(const SRenderTargetDesc& desc) override;
  /// A CTextureGLES over this target, made on the first call.
  CTexture* GetAsTexture() override;
  u32 GetSampleCount() override { return 1; }
  /// Binds the texture on unit 0; the view's target first copies its
  /// framebuffer into it.
  void Finish() override;
  void Bind() override;
  /// Binds the cube's framebuffer, through the device when there is one (the
  /// cube is its current target then), with `face` as its colour.
  bool AttachCubeFace(u32 face) override;
  void BindTexture() override;
  void BindTextureUnit(u32 unit) override;
  bool HasDepth() override { return m_idDepthbuffer != kNone; }
  bool HasStencil() override { return m_idStencilbuffer != kNone; }
  i32 GetType() override { return m_eType; }
  u32 GetInternalFormat() override { return m_iInternalFormat; }

  /// Adopts the view's GL objects (framebuffer, colour and depth
  /// renderbuffers; `stencil` non-zero when the depth one holds stencil) and
  /// makes the texture Finish copies into: GL_RGB for 24 colour bits, GL_RGB
  /// with 5:6:5 pixels for 16, else GL_RGBA. The adopted objects become the
  /// target's.
  bool CreateFromLayer(u32 width, u32 height, u32 framebuffer, u32 colorRenderbuffer, u32 depthRenderbuffer,
                       u32 stencil, u32 colorBits);
  /// Deletes the GL objects the target owns; the target is no longer valid.
  void Destroy();

  u32 GetFramebuffer() const { return m_idFramebuffer; }
  u32 GetTexture() const { return m_idTexture; }
  u32 GetDepthBuffer() const { return m_idDepthbuffer; }
  bool OwnsDepthBuffer() const { return m_bOwnsDepthBuffer; }
  /// A framebuffer that stands in for the view's wherever it is bound; none
  /// unless someone sets one (a window's own framebuffer, 0, drawn into in
  /// place of the view's when they have the same size). Not owned.
  u32 GetOverloadFramebuffer() const { return m_idOverloadFrameBuffer; }
  void SetOverloadFramebuffer(u32 framebuffer) { m_idOverloadFrameBuffer = framebuffer; }
  /// The framebuffer drawn into: the overload when there is one.
  u32 GetDrawFramebuffer() const {
    return m_idOverloadFrameBuffer != kNone ? m_idOverloadFrameBuffer : m_idFramebuffer;
  }

 private:
  bool CreateCubeMap(const SRenderTargetDesc& desc);
  /// The shared depth renderbuffer when it has this size and `format`, else
  /// a new one (owned).
  void TakeDepthBuffer(u32 shared, u32 format);
  /// After an incomplete framebuffer: every GL object goes; false.
  bool Abandon();

  TSmartPtr<CTexture> m_spAsTexture;
  i32 m_eType = kTypeColor;
  bool m_bCubeMap = false;
  u32 m_width = 0;
  u32 m_height = 0;
  u32 m_idOverloadFrameBuffer = kNone;
  u32 m_idRenderBuffer = kNone;
  u32 m_idFramebuffer = kNone;
  u32 m_idDepthbuffer = kNone;
  /// Not a GL name: 1 when the depth renderbuffer also holds stencil.
  u32 m_idStencilbuffer = kNone;
  u32 m_idTexture = kNone;
  u32 m_iInternalFormat = 0x1908;  // GL_RGBA
  bool m_bOwnsDepthBuffer = false;
};

}  // namespace vost
