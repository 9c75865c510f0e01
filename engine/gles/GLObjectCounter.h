#pragma once

// CGLObjectCounter: a GL entry-point table that keeps the names of the GL
// objects alive (buffers, textures, framebuffers, renderbuffers, programs,
// shaders) and the bytes handed to buffers and textures, and forwards every
// call to the table installed before it. The driver keeps memory for each
// object and each upload, none of it in the program's own heap, so these
// counts are how a test or a benchmark sees what the drawing holds in the
// driver. Objects made before the counter was installed are not known to it:
// install it before the device starts to count them all.
//
// One counter at a time (the GL table is process-wide); same thread rules as
// GLFunctions.h.

#include "foundation/Types.h"
#include "gles/GLFunctions.h"

namespace vost {

class CGLObjectCounter {
 public:
  struct SCounts {
    u32 m_uBuffers = 0;
    u32 m_uTextures = 0;
    u32 m_uFramebuffers = 0;
    u32 m_uRenderbuffers = 0;
    u32 m_uPrograms = 0;
    u32 m_uShaders = 0;

    /// Every kind together.
    u32 Total() const {
      return m_uBuffers + m_uTextures + m_uFramebuffers + m_uRenderbuffers + m_uPrograms + m_uShaders;
    }
    bool operator==(const SCounts&) const = default;
  };

  CGLObjectCounter();
  ~CGLObjectCounter();
  CGLObjectCounter(const CGLObjectCounter&) = delete;
  CGLObjectCounter& operator=(const CGLObjectCounter&) = delete;

  /// The objects alive now.
  SCounts GetAlive() const;
  /// Objects made since the counter was installed, deleted or not.
  u64 GetCreated() const;
  /// Bytes given to glBufferData and glBufferSubData since the counter was
  /// installed.
  u64 GetBufferBytes() const;
  /// Bytes of the texture images specified or copied since then (the
  /// uncompressed ones at four bytes a pixel).
  u64 GetTextureBytes() const;

 private:
  SGLFunctions m_Table;
  const SGLFunctions* m_pPrevious = nullptr;
};

}  // namespace vost
