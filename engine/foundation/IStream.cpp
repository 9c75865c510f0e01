/*
 * Builds whole-count transfers, skipping and peeking on each stream's own Read, Write, Seek and
 * Tell.
 */
#include "foundation/IStream.h"

namespace vost {

bool IStream::WriteAll(const void* data, u32 n) {
  const i32 written = Write(data, n);
  return written >= 0 && static_cast<u32>(written) == n;
}

bool IStream::ReadAll(void* buffer, u32 n) {
  const i32 read = Read(buffer, n);
  return read >= 0 && static_cast<u32>(read) == n;
}

bool IStream::IsEOF() const { return Tell() >= GetLength(); }

bool IStream::Skip(u32 n) {
  if (n > kMaxTransfer) return false;
  return Seek(static_cast<i32>(n), kSeekCurrent);
}

bool IStream::Peek(void* buffer, u32 n) {
  const i32 read = Read(buffer, n);
  if (read < 0) return false;
  // Steps back by the count actually read: asking for 8 with 3 left seeks -3, then returns false.
  Seek(-read, kSeekCurrent);
  return static_cast<u32>(read) == n;
}

}  // namespace vost
