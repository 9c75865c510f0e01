/*
 * Gives each archive entry a stream with its own position, although all of them share the archive
 * file's stream. Read seeks only when another stream, or none, holds the current-reader mark, and
 * then takes the mark. Seek merely records the new position and clears the mark, so the real seek
 * waits for the next Read.
 */
#include "files/ArchiveFile.h"

namespace vost {

CArchiveStream::CArchiveStream(CArchive* archive, u32 offset, u32 size)
    : m_pArchive(archive), m_uOffset(offset), m_uSize(size) {}

// A mark left behind could match a later stream at the same address, which would then read without
// seeking.
CArchiveStream::~CArchiveStream() {
  CArchive* archive = m_pArchive.Get();
  if (archive && archive->GetCurrentReader() == this) archive->SetCurrentReader(nullptr);
}

i32 CArchiveStream::Read(void* buffer, u32 n) {
  CArchive* archive = m_pArchive.Get();
  if (!archive) return 0;
  // The position never passes the size, so this cannot wrap. With size 100 and position 90, a
  // request for 64 bytes gets at most 10.
  u32 k = m_uSize - m_uPosition;
  if (k > n) k = n;
  if (k > kMaxTransfer) k = kMaxTransfer;
  if (k == 0) return 0;
  IStream* shared = archive->GetSharedStream();
  if (!shared) return 0;
  if (archive->GetCurrentReader() != this) {
    // Archives are at most 1 GiB, so the start always fits the signed offset.
    const u64 at = static_cast<u64>(m_uOffset) + m_uPosition;
    if (at > kMaxTransfer || !shared->Seek(static_cast<i32>(at), kSeekStart)) return 0;
    archive->SetCurrentReader(this);
  }
  const i32 got = shared->Read(buffer, k);
  if (got <= 0) {
    // Where a failed read left the shared stream is unknown: seek next time.
    if (got < 0) archive->SetCurrentReader(nullptr);
    return 0;
  }
  m_uPosition += static_cast<u32>(got);
  return got;
}

bool CArchiveStream::Seek(i32 offset, u32 origin) {
  u32 target = m_uPosition;
  if (origin == kSeekStart) {
    target = static_cast<u32>(offset);
  } else if (origin == kSeekCurrent) {
    target = m_uPosition + static_cast<u32>(offset);
  } else if (origin == kSeekEnd) {
    target = m_uSize - static_cast<u32>(offset);
  }
  // Moves before the start wrap to huge values and fail here as well: position 10 with offset -11
  // gives 0xFFFFFFFF.
  if (target > m_uSize) return false;
  m_uPosition = target;
  if (CArchive* archive = m_pArchive.Get()) archive->SetCurrentReader(nullptr);
  return true;
}

CArchiveZFile::CArchiveZFile(CArchive* archive, u32 offset, u32 size)
    : CArchiveFile(archive, offset, size), m_ZStream(&m_Stream, false, kBufferSize, kBufferSize) {}

}  // namespace vost
