#pragma once

// CLinuxGLSurface: the view's framebuffer on Linux, where the phone's view
// has an on-screen one: an offscreen RGBA8 colour renderbuffer and one
// depth-and-stencil renderbuffer (24-bit depth, 8-bit stencil) attached as
// both, made at the size asked (the render size). It is what the game draws
// into, headless and in a window (there in the window's context, copied over
// the window at each present: CWindowPresenter), and what the GL tests draw
// into and read back.
//
// The render back end sees it as the view's render target: the GL objects
// are handed to a GLES20_RenderTarget (CreateFromLayer, 32 colour bits,
// stencil on), which the surface registers as the platform's default target
// and reports the size of to the platform, when there is a platform. The
// target owns the GL objects; the surface owns the target (counted, so the
// platform's reference keeps it alive after the surface ends) and takes the
// registration back when it destroys its framebuffer.
//
// Made and used on a thread whose current context is the one it was made in
// (CLinuxGLContext::SetCurrentContext first). Binds go through the GL state
// layer, so its cached bindings stay true. Destroy (or the destructor, with
// the context still current) deletes the GL objects.

#include "foundation/RefObject.h"
#include "foundation/Types.h"
#include "gles/GLES20_RenderTarget.h"
#include "platform/linux/LinuxGLContext.h"

#include <EGL/egl.h>
#include <GLES3/gl3.h>

#include <string>

namespace vost {

class CLinuxGLSurface {
 public:
  CLinuxGLSurface() = default;
  ~CLinuxGLSurface() { Destroy(); }
  CLinuxGLSurface(const CLinuxGLSurface&) = delete;
  CLinuxGLSurface& operator=(const CLinuxGLSurface&) = delete;

  /// Makes the framebuffer (after destroying one made before), leaves it
  /// bound with the wanted viewport covering it, clears its colour and depth,
  /// registers its target as the platform's default one and reports its
  /// size to the platform, when there is one. False, with the reason written
  /// to the platform's log, when it is not complete.
  bool Create(u32 width, u32 height);
  /// Deletes the GL objects, binds framebuffer 0 and renderbuffer 0, and
  /// unregisters the target if the platform still has it.
  void Destroy();

  /// Whether the frames are drawn into the current context's window
  /// framebuffer (0) in place of the surface's own, which must have the
  /// window's size and formats (the presenter's business). Binds the
  /// framebuffer now drawn into. Nothing without a framebuffer.
  void DrawIntoWindow(bool into);
  bool IsDrawnIntoWindow() const { return m_bIntoWindow; }
  /// The framebuffer the frames are drawn into: 0 into the window, else
  /// GetFramebuffer.
  u32 GetDrawFramebuffer() const { return m_bIntoWindow ? 0 : m_uFramebuffer; }

  /// Binds the framebuffer drawn into and sets the wanted viewport to cover
  /// it.
  void Bind();
  /// Reads a w x h block of the framebuffer drawn into at (x, y), counted
  /// from the bottom left (the window's back buffer, before the swap), as RGBA
  /// bytes with rows bottom-up into `rgba` (w x h x 4 bytes). False without a
  /// framebuffer or when GL reports an error.
  bool ReadPixels(u32 x, u32 y, u32 w, u32 h, u8* rgba);
  /// Ends a frame drawn headless: fences it and waits until the frame before
  /// it is drawn, or, in a context without fences, until this one is. A
  /// window's swap paces the frames drawn into it; headless nothing else
  /// does, and a software driver draws on its own threads behind the
  /// program, holding each queued frame's binned draws (llvmpipe queues
  /// dozens, more than a gigabyte on the menu).
  void PaceFrame();
  /// Writes the whole view to `path` as an RGB PNG, top row first as image
  /// files keep them. On failure `error` (when given) says why.
  bool WritePNG(const char* path, std::string* error = nullptr);

  bool IsValid() const { return m_uFramebuffer != 0; }
  u32 GetWidth() const { return m_uWidth; }
  u32 GetHeight() const { return m_uHeight; }
  /// The surface's own framebuffer; 0 when there is none.
  u32 GetFramebuffer() const { return m_uFramebuffer; }
  /// The context the framebuffer was made in (its objects are that
  /// context's); EGL_NO_CONTEXT when there is none.
  GLContextHandle GetContext() const { return m_Context; }
  /// The view's render target; null before the first Create.
  GLES20_RenderTarget* GetRenderTarget() const { return m_spTarget.Get(); }

 private:
  TSmartPtr<GLES20_RenderTarget> m_spTarget;
  GLContextHandle m_Context = EGL_NO_CONTEXT;
  /// The fence of the last frame PaceFrame ended; null when none waits.
  GLsync m_PreviousFrame = nullptr;
  u32 m_uFramebuffer = 0;
  u32 m_uWidth = 0;
  u32 m_uHeight = 0;
  bool m_bIntoWindow = false;
};

}  // namespace vost
