#include "files/Archive.h"

#include "files/ArchiveFile.h"
#include "foundation/ChunkReader.h"

#include <new>

namespace vost {

VOST_DEFINE_RTTI(CArchive, "CArchive", IObject);

CArchive::CArchive(const char* name) : m_Name(MakeName(name)) {}

CArchive::~CArchive() = default;

String CArchive::MakeName(const char* name) {
  String result;
  result.AssignPath(name);
  result.ToLower();
  return result;
}

bool CArchive::ReadIndex(IFile* file, ILog* listing) {
  // Entries of an earlier file would point into this one.
  m_Entries.Clear();
  m_pFile = file;
  m_pCurrentReader = nullptr;
  IStream* stream = GetSharedStream();
  if (!stream) return false;

  const u32 size = file->GetSize();
  if (size > kMaxArchiveSize || size < kHeaderSize + 4 + kTrailerSize) return false;
  if (!stream->Seek(0, IStream::kSeekStart)) return false;
  CChunkReader reader;
  reader.Begin(stream, false);
  if (reader.GetVersion() != kVersion || reader.GetTag() != kTag) return false;

  u32 indexOffset = 0;
  u32 trailer = 0;
  if (!stream->Seek(static_cast<i32>(size - kTrailerSize), IStream::kSeekStart)) return false;
  if (!reader.ReadU32(indexOffset) || !reader.ReadU32(trailer) || trailer != kTrailer) return false;
  // The index lies between the header and the trailer, with room for its count.
  if (indexOffset < kHeaderSize || static_cast<u64>(indexOffset) + 4 > size - kTrailerSize) return false;

  const bool read =
      stream->Seek(static_cast<i32>(indexOffset), IStream::kSeekStart) && ReadRecords(stream, indexOffset, listing);
  m_pCurrentReader = nullptr;
  return read && m_Entries.GetCount() > 0;
}

bool CArchive::ReadRecords(IStream* stream, u32 indexOffset, ILog* listing) {
  CChunkReader reader;
  reader.Begin(stream, true);
  u32 count = 0;
  if (!reader.ReadU32(count) || count > kMaxEntries) return false;
  String name;
  for (u32 i = 0; i < count; ++i) {
    u32 offset = 0;
    u32 size = 0;
    u8 compressed = 0;
    u32 unused = 0;
    if (!reader.ReadU32(offset) || !reader.ReadU32(size) || !reader.Read(&compressed, 1) || !reader.ReadString(name) ||
        !reader.ReadU32(unused)) {
      return false;
    }
    size &= kSizeMask;
    if (size > kMaxEntrySize) continue;
    if (static_cast<u64>(offset) + size > indexOffset) continue;
    if (!AddEntry(name, offset, size | (compressed ? kCompressedBit : 0))) continue;
    if (listing) {
      // "File: " and the name together fill the padded width.
      listing->Log("File: %-*sOffset: %u, Size: %u, Compressed: %s\n", kListingNameWidth - 6, name.GetCStr(), offset,
                   size, compressed ? "YES" : "NO");
    }
  }
  return true;
}

bool CArchive::HasEntry(const char* name) const {
  u32 offset;
  u32 sizeWord;
  return FindEntry(name, offset, sizeWord);
}

bool CArchive::FindEntry(const char* name, u32& offset, u32& sizeWord) const {
  if (!name) return false;
  SArchiveEntry entry;
  if (!m_Entries.Find(String(name), entry)) return false;
  offset = entry.m_uOffset;
  sizeWord = entry.m_uSize;
  return true;
}

bool CArchive::AddEntry(const String& name, u32 offset, u32 sizeWord) {
  return m_Entries.Insert(name, SArchiveEntry{offset, sizeWord});
}

TSmartPtr<IFile> CArchive::OpenEntry(const char* name, bool force) {
  u32 offset;
  u32 sizeWord;
  if (!m_pFile || m_Entries.IsEmpty() || !FindEntry(name, offset, sizeWord)) return {};
  const u32 size = sizeWord & kSizeMask;
  // Null when the file object cannot be allocated, as for a missing entry.
  if (!force && (sizeWord & kCompressedBit) == 0) {
    return TSmartPtr<IFile>(new (std::nothrow) CArchiveFile(this, offset, size));
  }
  return TSmartPtr<IFile>(new (std::nothrow) CArchiveZFile(this, offset, size));
}

}  // namespace vost
