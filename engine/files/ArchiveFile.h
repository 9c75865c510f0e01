#pragma once

// Files over archive entries. CArchiveStream reads one entry's bytes through
// the archive file's shared stream (see CArchive for the rule that decides
// when it seeks); CArchiveFile hands it out as an IFile; CArchiveZFile puts a
// decompressing CZStream over it for entries stored compressed.
//
// An entry stream holds its archive weakly and reads nothing once the archive
// is gone. Nothing is allocated but the compressed stream's state. Main thread
// only, like the archive.

#include "files/Archive.h"
#include "foundation/File.h"
#include "foundation/IStream.h"
#include "foundation/Types.h"
#include "foundation/WeakPtr.h"
#include "foundation/ZStream.h"

namespace vost {

class CArchiveStream : public IStream {
 public:
  /// The `size` bytes at `offset` of the archive file, position 0.
  CArchiveStream(CArchive* archive, u32 offset, u32 size);
  /// Stops being the archive's current reader.
  ~CArchiveStream() override;

  /// Writes nothing: 0.
  i32 Write(const void*, u32) override { return 0; }
  /// min(n, bytes left in the entry); 0 at the end, once the archive is gone
  /// or when the archive file cannot be positioned.
  i32 Read(void* buffer, u32 n) override;
  u32 GetLength() const override { return m_uSize; }
  bool CanRead() const override { return true; }
  bool CanWrite() const override { return false; }
  bool Advance(u32) override { return false; }
  /// Target: offset (kSeekStart), position + offset (kSeekCurrent) or
  /// size - offset (kSeekEnd), in unsigned 32-bit arithmetic; any other
  /// origin keeps the position. A target past the size answers false and
  /// changes nothing.
  bool Seek(i32 offset, u32 origin) override;
  u32 Tell() const override { return m_uPosition; }

 private:
  TWeakPtr<CArchive> m_pArchive;
  u32 m_uOffset;
  u32 m_uSize;
  u32 m_uPosition = 0;
};

class CArchiveFile : public IFile {
 public:
  CArchiveFile(CArchive* archive, u32 offset, u32 size) : m_Stream(archive, offset, size) {}

  IStream* GetStream() override { return &m_Stream; }
  /// The stored size.
  u32 GetSize() override { return m_Stream.GetLength(); }

 protected:
  CArchiveStream m_Stream;
};

class CArchiveZFile : public CArchiveFile {
 public:
  static constexpr u32 kBufferSize = 4096;

  /// Opens the decompressing stream at once, which reads the entry's header.
  CArchiveZFile(CArchive* archive, u32 offset, u32 size);

  IStream* GetStream() override { return &m_ZStream; }
  /// The uncompressed size the compressed data's header claims.
  u32 GetSize() override { return m_ZStream.GetLength(); }

 private:
  CZStream m_ZStream;
};

}  // namespace vost
