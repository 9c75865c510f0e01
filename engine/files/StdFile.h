#pragma once

// The file objects of the disk device: CStdFile, a plain file read and written
// through its CStdFileStream, and CStdZFile, a compressed file read or written
// through a CZStream over that stream.
//
// Each owns its FILE handle and closes it when the last reference goes, or at
// Close, which reports whether everything reached the disk. A
// compressed file being written keeps everything in memory (4096 bytes at
// first, grown by 4096) and compresses it into the file only then, so the file
// on disk is complete once the object is gone. One thread at a time.

#include "files/StdFileStream.h"
#include "foundation/File.h"
#include "foundation/Types.h"
#include "foundation/ZStream.h"

#include <cstdio>

namespace vost {

class CStdFile : public IFile {
 public:
  /// Takes ownership of `handle`, opened for reading, writing or both.
  CStdFile(FILE* handle, bool canRead, bool canWrite);
  ~CStdFile() override;

  IStream* GetStream() override { return &m_Stream; }
  /// The stream's length.
  u32 GetSize() override { return m_Stream.GetLength(); }
  /// Flushes the C library's buffer and, for a file that was written, the
  /// system's (fsync), then closes the handle.
  bool Close() override;

 private:
  CStdFileStream m_Stream;
};

class CStdZFile : public IFile {
 public:
  static constexpr u32 kBufferSize = 4096;

  /// Takes ownership of `handle` and opens the compressed stream over it for
  /// reading (which takes in the header at once) or buffered writing. A
  /// stream that failed to open reads nothing.
  CStdZFile(FILE* handle, bool write);
  /// Compresses what was written into the file before closing it.
  ~CStdZFile() override;

  IStream* GetStream() override { return &m_ZStream; }
  /// The compressed stream's length: the uncompressed size its header claims
  /// when reading, the bytes buffered so far when writing.
  u32 GetSize() override { return m_ZStream.GetLength(); }
  /// Compresses what was written into the file, then closes it as CStdFile
  /// does.
  bool Close() override;

 private:
  CZStream m_ZStream;
  CStdFileStream m_Stream;
};

}  // namespace vost
