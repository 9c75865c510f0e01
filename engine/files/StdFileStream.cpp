/*
 * Adapts a C library FILE handle to the byte-stream interface; reads, writes and seeks share the
 * one position the handle keeps. Attach must supply a handle first: until then transfers move
 * nothing and seeks fail. Measuring the length moves that position to the end for a moment and
 * puts it back.
 */
#include "files/StdFileStream.h"

namespace vost {

namespace {

const u8 kZeros[CStdFileStream::kZeroBlock] = {};

u32 Clamp(long value) {
  // A failed ftell gives -1, which becomes 0 here.
  if (value < 0) return 0;
  return static_cast<unsigned long>(value) > CStdFileStream::kLargest ? CStdFileStream::kLargest
                                                                      : static_cast<u32>(value);
}

}  // namespace

void CStdFileStream::Attach(FILE* handle, bool canRead, bool canWrite) {
  m_pHandle = handle;
  m_bCanRead = canRead;
  m_bCanWrite = canWrite;
  m_uLength = kUnknownLength;
}

i32 CStdFileStream::Write(const void* data, u32 n) {
  if (!m_pHandle || n == 0) return 0;
  if (n > kMaxTransfer) n = kMaxTransfer;
  return static_cast<i32>(std::fwrite(data, 1, n, m_pHandle));
}

i32 CStdFileStream::Read(void* buffer, u32 n) {
  if (!m_pHandle || n == 0) return 0;
  if (n > kMaxTransfer) n = kMaxTransfer;
  return static_cast<i32>(std::fread(buffer, 1, n, m_pHandle));
}

u32 CStdFileStream::GetLength() const {
  if (!m_pHandle) return 0;
  if (m_uLength != kUnknownLength) return m_uLength;
  const long at = std::ftell(m_pHandle);
  // A handle that cannot seek reports 0, and that failure is not remembered.
  if (at < 0 || std::fseek(m_pHandle, 0, SEEK_END) != 0) return 0;
  const u32 length = Clamp(std::ftell(m_pHandle));
  std::fseek(m_pHandle, at, SEEK_SET);
  // A file this stream writes may still grow.
  if (!m_bCanWrite) m_uLength = length;
  return length;
}

bool CStdFileStream::Advance(u32 n) {
  if (n == 0) return false;
  while (n > 0) {
    // For n = 600 the blocks are 256, 256 and 88 bytes; a short write leaves the earlier blocks in
    // place.
    const u32 step = n < kZeroBlock ? n : kZeroBlock;
    if (Write(kZeros, step) != static_cast<i32>(step)) return false;
    n -= step;
  }
  return true;
}

bool CStdFileStream::Seek(i32 offset, u32 origin) {
  if (!m_pHandle) return false;
  int whence;
  switch (origin) {
    case kSeekStart:
      whence = SEEK_SET;
      break;
    case kSeekCurrent:
      whence = SEEK_CUR;
      break;
    case kSeekEnd:
      whence = SEEK_END;
      break;
    default:
      return false;
  }
  // fseek accepts a position past the end, so success does not mean that bytes exist there.
  return std::fseek(m_pHandle, offset, whence) == 0;
}

u32 CStdFileStream::Tell() const { return m_pHandle ? Clamp(std::ftell(m_pHandle)) : 0; }

}  // namespace vost
