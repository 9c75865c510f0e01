#pragma once

// CLinuxGLSurface: an offscreen framebuffer that stands in for the phone
// view's on-screen one: an RGBA8 colour renderbuffer and one depth-and-
// stencil renderbuffer (24-bit depth, 8-bit stencil) attached as both. It is
// what headless runs and the GL tests draw into and read back.
//
// Made and used on a thread whose current context is the one it was made in
// (CLinuxGLContext::SetCurrentContext first). Binds go through the GL state
// layer, so its cached bindings stay true. Owns its GL objects; Destroy (or
// the destructor, with the context still current) deletes them.

#include "foundation/Types.h"

namespace vost {

class CLinuxGLSurface {
 public:
  CLinuxGLSurface() = default;
  ~CLinuxGLSurface() { Destroy(); }
  CLinuxGLSurface(const CLinuxGLSurface&) = delete;
  CLinuxGLSurface& operator=(const CLinuxGLSurface&) = delete;

  /// Makes the framebuffer (after destroying one made before), leaves it
  /// bound with the wanted viewport covering it, clears its colour and depth,
  /// and reports its size to the platform when there is one. False, with the
  /// reason written to the platform's log, when it is not complete.
  bool Create(u32 width, u32 height);
  /// Deletes the GL objects and binds framebuffer 0.
  void Destroy();

  /// Binds the framebuffer and sets the wanted viewport to cover it.
  void Bind();
  /// Reads a w x h block at (x, y), counted from the bottom left, as RGBA
  /// bytes with rows bottom-up into `rgba` (w x h x 4 bytes). False without a
  /// framebuffer or when GL reports an error.
  bool ReadPixels(u32 x, u32 y, u32 w, u32 h, u8* rgba);

  bool IsValid() const { return m_uFramebuffer != 0; }
  u32 GetWidth() const { return m_uWidth; }
  u32 GetHeight() const { return m_uHeight; }
  u32 GetFramebuffer() const { return m_uFramebuffer; }

 private:
  u32 m_uFramebuffer = 0;
  u32 m_uColorBuffer = 0;
  u32 m_uDepthBuffer = 0;
  u32 m_uWidth = 0;
  u32 m_uHeight = 0;
};

}  // namespace vost
