#pragma once

// CStdFileStream: a byte stream over a C library FILE handle. Reads and writes
// go straight to fread and fwrite and report the count that went through,
// never -1. The handle is not owned: the file object that embeds the stream
// opens and closes it. Allocates nothing. One thread at a time.
//
// The length is measured by seeking to the end and back. A stream that cannot
// write measures once and remembers; a writable one measures on every ask, so
// the answer follows what was written. Files beyond 4 GiB report 0xFFFFFFFE.

#include "foundation/IStream.h"
#include "foundation/Types.h"

#include <cstdio>

namespace vost {

class CStdFileStream : public IStream {
 public:
  /// Zero bytes that Advance writes at a time.
  static constexpr u32 kZeroBlock = 256;
  /// What lengths and positions beyond the 32-bit range are reported as.
  static constexpr u32 kLargest = 0xFFFFFFFE;

  CStdFileStream() = default;

  /// Takes `handle` (not owned), opened for reading, writing or both, and
  /// forgets any measured length.
  void Attach(FILE* handle, bool canRead, bool canWrite);
  FILE* GetHandle() const { return m_pHandle; }

  /// fwrite: the count written; 0 without a handle.
  i32 Write(const void* data, u32 n) override;
  /// fread: the count read; 0 without a handle.
  i32 Read(void* buffer, u32 n) override;
  /// 0 without a handle.
  u32 GetLength() const override;
  bool CanRead() const override { return m_bCanRead; }
  bool CanWrite() const override { return m_bCanWrite; }
  /// Writes n zero bytes; false when any block went short, and for n = 0.
  bool Advance(u32 n) override;
  /// fseek from the start, the current position or the end (where a negative
  /// offset moves back); any other origin answers false without moving.
  bool Seek(i32 offset, u32 origin) override;
  /// ftell; 0 without a handle or when it fails.
  u32 Tell() const override;

 private:
  FILE* m_pHandle = nullptr;
  mutable u32 m_uLength = kUnknownLength;  // measured length of a read-only stream
  bool m_bCanRead = false;
  bool m_bCanWrite = false;
};

}  // namespace vost
