/*
 * Ties one device index buffer to its description and moves its indices to and from chunks.
 * Creating, locking and releasing go through the stream buffer helpers, with kCalls naming the
 * device's index functions. Read makes the buffer through Create; it and Write then lock the whole
 * range, copy raw bytes and unlock.
 */
#include "render/IndexStream.h"

#include "foundation/ChunkReader.h"
#include "foundation/ChunkWriter.h"
#include "render/RenderDevice.h"
#include "render/RenderTypes.h"
#include "render/StreamBuffer.h"

namespace vost {

CIndexStream::~CIndexStream() { Release(); }

void CIndexStream::ZeroDescription() {
  m_uType = 0;
  m_uUsage = 0;
  m_uPrimitive = 0;
  m_uCount = 0;
  m_uStride = 0;
}

void CIndexStream::Clear() {
  m_spBuffer.Reset();
  ZeroDescription();
}

namespace {

constexpr SStreamCalls<CIndexStream> kCalls = {&CRenderDevice::CreateIndexBuffer, &CRenderDevice::ReleaseIndexBuffer,
                                               &CRenderDevice::LockIndexBuffer, &CRenderDevice::UnlockIndexBuffer};

}  // namespace

bool CIndexStream::Create(u32 type, u32 count, u16 primitive, u16 usage) {
  return CreateStreamBuffer(*this, kCalls, [&] {
    ZeroDescription();
    m_uType = type;
    m_uCount = count;
    m_uPrimitive = primitive;
    m_uUsage = usage;
    m_uStride = GetDataTypeSize(type);
  });
}

void* CIndexStream::Lock(u32 first, u32 count) { return LockStreamBuffer(*this, kCalls, first, count); }

void CIndexStream::Unlock() { UnlockStreamBuffer(*this, kCalls); }

void CIndexStream::Release() {
  ReleaseStreamBuffer(*this, kCalls);
  ZeroDescription();
}

bool CIndexStream::Read(CChunkReader& reader, u16 setUsage, u16 clearUsage) {
  u32 type = 0, count = 0;
  u16 primitive = 0, usage = 0;
  if (!reader.ReadU32(type) || !reader.ReadU32(count) || !reader.Read(&primitive, 2) || !reader.Read(&usage, 2)) {
    return false;
  }
  // Tested before Create, so a refused count leaves the current buffer alone. It also bounds the
  // byte count below: 524287 indices of 4 bytes make 2097148.
  if (count >= kStoredCountLimit) return false;
  // Clearing comes first, so a bit in both masks ends up set: stored 5, clear 1, set 3 gives 7.
  if (!Create(type, count, primitive, static_cast<u16>((usage & ~clearUsage) | setUsage))) return false;
  void* data = Lock(0, count);
  if (!data) return false;
  // The result is kept so that Unlock also follows a failed read.
  const bool read = reader.Read(data, count * m_uStride);
  Unlock();
  return read;
}

bool CIndexStream::Write(CChunkWriter& writer) {
  if (!writer.WriteU32(m_uType) || !writer.WriteU32(m_uCount) || !writer.Write(&m_uPrimitive, 2) ||
      !writer.Write(&m_uUsage, 2)) {
    return false;
  }
  // Without a buffer this fails after the four fields have been written.
  const void* data = Lock(0, m_uCount);
  if (!data) return false;
  const bool written = writer.Write(data, m_uCount * m_uStride);
  Unlock();
  return written;
}

}  // namespace vost
