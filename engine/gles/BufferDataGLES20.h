#pragma once

// CBufferData_GLES20: the OpenGL ES device's buffer behind a vertex or index
// stream. It keeps the stream's bytes in client memory (the base class's
// block) and a GL buffer object; callers write the client copy between Lock
// and Unlock, the written range is remembered, and the outermost Unlock hands
// it to GL. Until its first unlock a buffer is not drawable. A buffer whose
// first upload fails drops its GL buffer and is drawn from client memory.
//
// Static buffers (flag 0x1) free their client copy once GL has the bytes;
// later locks of them answer null. Streams refilled every frame re-specify
// the GL buffer (flag 0x2), with only the written range under flag 0x4.
//
// Counted through the streams that hold it. Owns its client copy and its GL
// buffer, which it deletes when destroyed (with the context current). Main
// thread only.
//
// Internal to the gles library: the device makes it behind its streams.

#include "foundation/Types.h"
#include "render/RenderBufferData.h"

namespace vost {

class CBufferData_GLES20 : public CRenderBufferData {
  VOST_DECLARE_RTTI()

 public:
  enum EFlags : u32 {
    kFlagStatic = 0x1,
    kFlagRespecify = 0x2,
    kFlagRespecifyRange = 0x4,
    kFlagUploaded = 0x8,
  };

  /// A zero-filled client copy of `size` bytes for `target` (GL_ARRAY_BUFFER
  /// or GL_ELEMENT_ARRAY_BUFFER) and a new GL buffer name; nothing uploaded.
  /// `flags` keeps bits 0 to 2. A copy that cannot be had leaves HasData
  /// false.
  CBufferData_GLES20(u32 target, u32 size, u32 flags);
  /// Deletes the GL buffer; the base frees the client copy.
  ~CBufferData_GLES20() override;

  /// Opens a lock of `count` elements of `stride` bytes from element
  /// `first` and widens the written range over them. The client copy there,
  /// or null: without a client copy before the first upload (the lock
  /// still counts, so its unlock gives GL the buffer's storage from a null
  /// source), and with nothing changed when the range passes the end of the
  /// buffer or the client copy is gone after the first upload.
  u8* Lock(u32 stride, u32 first, u32 count) override;
  /// Ends one lock; the outermost one uploads. `length` 0 uploads the range
  /// written under the locks; otherwise `length` bytes from `start` (cut at
  /// the end of the buffer). Does nothing without an open lock.
  void Unlock(u32 start, u32 length) override;

  /// 0 when the buffer is drawn from client memory.
  u32 GetGLName() const { return m_uGLName; }
  u32 GetFlags() const { return m_uFlags; }
  u32 GetTarget() const { return m_uTarget; }
  bool IsUploaded() const { return (m_uFlags & kFlagUploaded) != 0; }
  u32 GetLockCount() const { return m_uLockCount; }
  u32 GetDirtyStart() const { return m_uDirtyStart; }
  u32 GetDirtyLength() const { return m_uDirtyLength; }

 private:
  void FirstUpload(u32 usage);
  void LaterUpload(u32 usage, u32 start, u32 length);
  void DeleteGLBuffer();
  void FreeClientCopy();

  u32 m_uLockCount = 0;
  u32 m_uDirtyStart = 0;
  u32 m_uDirtyLength = 0;
  u32 m_uGLName = 0;
  u32 m_uFlags = 0;
  u32 m_uTarget = 0;
};

}  // namespace vost
