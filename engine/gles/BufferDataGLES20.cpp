#include "gles/BufferDataGLES20.h"

#include "foundation/Memory.h"
#include "gles/GLES.h"
#include "gles/GLState.h"
#include "gles/RenderGLES.h"

namespace vost {

VOST_DEFINE_RTTI(CBufferData_GLES20, "CBufferData_GLES20", CRenderBufferData);

namespace {

void DropStaleErrors() {
  for (int i = 0; i < 16 && GLES::GetError() != GL_NO_ERROR; ++i) {
  }
}

}  // namespace

CBufferData_GLES20::CBufferData_GLES20(u32 target, u32 size, u32 flags)
    : CRenderBufferData(size),
      m_uFlags(flags & (kFlagStatic | kFlagRespecify | kFlagRespecifyRange)),
      m_uTarget(target) {
  GLES::GenBuffers(1, &m_uGLName);
}

CBufferData_GLES20::~CBufferData_GLES20() {
  DeleteGLBuffer();
  m_uLockCount = m_uDirtyStart = m_uDirtyLength = 0;
  m_uFlags = 0;
}

u8* CBufferData_GLES20::Lock(u32 stride, u32 first, u32 count) {
  const u64 start = u64(stride) * first;
  const u64 end = u64(stride) * (u64(first) + count);
  if (end > m_uSize) return nullptr;
  // After the first upload there is nothing to write into and nothing to
  // send. Before it, the lock counts even without a client copy: the unlock
  // that ends it gives the GL buffer its storage.
  if (!m_pData && IsUploaded()) return nullptr;
  if (m_uLockCount == 0) {
    m_uDirtyStart = u32(start);
    m_uDirtyLength = u32(end - start);
  } else {
    const u32 newStart = u32(start) < m_uDirtyStart ? u32(start) : m_uDirtyStart;
    const u64 oldEnd = u64(m_uDirtyStart) + m_uDirtyLength;
    m_uDirtyLength = u32((end > oldEnd ? end : oldEnd) - newStart);
    m_uDirtyStart = newStart;
  }
  ++m_uLockCount;
  return m_pData ? m_pData + start : nullptr;
}

void CBufferData_GLES20::Unlock(u32 start, u32 length) {
  if (m_uLockCount == 0) return;
  if (--m_uLockCount > 0) return;
  // Without a GL buffer the client copy is what draws read; without either
  // there is nothing to draw from.
  if (m_uGLName == 0) {
    if (m_pData) m_uFlags |= kFlagUploaded;
    return;
  }
  const u32 usage = (m_uFlags & kFlagStatic) ? GL_STATIC_DRAW : GL_DYNAMIC_DRAW;
  if (IsUploaded()) {
    LaterUpload(usage, start, length);
  } else {
    FirstUpload(usage);
  }
}

void CBufferData_GLES20::FirstUpload(u32 usage) {
  DropStaleErrors();
  GLState::BindBuffer(m_uTarget, m_uGLName);
  GLES::BufferData(m_uTarget, m_uSize, m_pData, usage);
  if (GLES::GetError() != GL_NO_ERROR || !GLES::IsBuffer(m_uGLName)) {
    // Drawn from client memory from now on; the next unlock marks it ready.
    DeleteGLBuffer();
    return;
  }
  if (m_uFlags & kFlagStatic) FreeClientCopy();
  m_uFlags |= kFlagUploaded;
}

void CBufferData_GLES20::LaterUpload(u32 usage, u32 start, u32 length) {
  // A buffer without a client copy keeps the bytes GL has.
  if (!m_pData) return;
  GLState::BindBuffer(m_uTarget, m_uGLName);
  if (length == 0) {
    start = m_uDirtyStart;
    length = m_uDirtyLength;
  }
  // The vertex unlock asks for a count of its caller's; GL never reads past
  // the client copy.
  if (start > m_uSize) start = m_uSize;
  if (length > m_uSize - start) length = m_uSize - start;
  const u8* source = m_pData + start;
  if (!(m_uFlags & kFlagRespecify)) {
    GLES::BufferSubData(m_uTarget, start, length, source);
  } else if (m_uFlags & kFlagRespecifyRange) {
    GLES::BufferData(m_uTarget, length, source, usage);
  } else {
    GLES::BufferData(m_uTarget, m_uSize, m_pData, usage);
  }
}

void CBufferData_GLES20::DeleteGLBuffer() {
  if (m_uGLName == 0) return;
  GLState::DeleteBuffers(1, &m_uGLName);
  CRenderGLES::ForgetBuffer(m_uGLName);
  m_uGLName = 0;
}

void CBufferData_GLES20::FreeClientCopy() {
  Free(m_pData);
  m_pData = nullptr;
}

}  // namespace vost
