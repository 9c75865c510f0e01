/*
 * Reads an archive's index into a table and opens the entries listed there as files. ReadIndex
 * checks the header, then the trailer, which leads to the index, and ReadRecords adds the usable
 * records. OpenEntry looks a name up and wraps the place of its bytes in a plain or a
 * decompressing file. Everything reads through one shared stream, so the current-reader mark has
 * to be cleared whenever the index reading moves it.
 */
#include "files/Archive.h"

#include "files/ArchiveFile.h"
#include "foundation/ChunkReader.h"

#include <cstdarg>
#include <cstdio>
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

// Returns false so that a failing check can note its reason and leave in one statement. Text
// beyond 127 characters is cut off.
bool CArchive::Refuse(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(m_acRefusal, sizeof m_acRefusal, format, args);
  va_end(args);
  return false;
}

bool CArchive::ReadIndex(IFile* file, ILog* listing) {
  // Entries of an earlier file would point into this one.
  m_Entries.Clear();
  m_pFile = file;
  m_pCurrentReader = nullptr;
  m_acRefusal[0] = 0;
  IStream* stream = GetSharedStream();
  if (!stream) return Refuse("the file cannot be read");

  const u32 size = file->GetSize();
  // This limit also keeps the file positions below within the signed offset that Seek takes.
  if (size > kMaxArchiveSize) return Refuse("the file is larger than 1 GiB");
  // The least size is 8 + 4 + 8 = 20 bytes, so the subtraction of the trailer size further down
  // cannot wrap.
  if (size < kHeaderSize + 4 + kTrailerSize) {
    return Refuse("the file is %u bytes, too short for a header, an index and a trailer", size);
  }
  if (!stream->Seek(0, IStream::kSeekStart)) return Refuse("the file cannot be read");
  CChunkReader reader;
  reader.Begin(stream, false);
  if (reader.GetTag() != kTag) return Refuse("the header's tag is not \"BARC\"");
  if (reader.GetVersion() != kVersion) {
    return Refuse("the header's version is %u, not %u", reader.GetVersion(), kVersion);
  }

  u32 indexOffset = 0;
  u32 trailer = 0;
  if (!stream->Seek(static_cast<i32>(size - kTrailerSize), IStream::kSeekStart) || !reader.ReadU32(indexOffset) ||
      !reader.ReadU32(trailer)) {
    return Refuse("the file cannot be read");
  }
  if (trailer != kTrailer) return Refuse("the trailer's mark is not \"EOAC\"");
  // The count lies before the trailer (else no record could be read whole
  // after it). An index offset inside the header is read from there as any
  // other.
  if (static_cast<u64>(indexOffset) + 4 > size - kTrailerSize) {
    return Refuse("the trailer's index offset %u lies outside the file", indexOffset);
  }
  if (!stream->Seek(static_cast<i32>(indexOffset), IStream::kSeekStart)) return Refuse("the file cannot be read");
  const bool read = ReadRecords(stream, indexOffset, listing);
  // The index was read past any entry stream, so the next one to read has to seek.
  m_pCurrentReader = nullptr;
  return read;
}

bool CArchive::ReadRecords(IStream* stream, u32 indexOffset, ILog* listing) {
  CChunkReader reader;
  reader.Begin(stream, true);
  u32 count = 0;
  if (!reader.ReadU32(count)) return Refuse("the index is cut short before its count");
  if (count > kMaxEntries) {
    return Refuse("the index lists %u entries; an archive holds at most %u", count, kMaxEntries);
  }
  String name;
  for (u32 i = 0; i < count; ++i) {
    u32 offset = 0;
    u32 size = 0;
    u8 compressed = 0;
    u32 unused = 0;
    // The fields are read in file order, and the last one is read though not used, to arrive at
    // the next record. A short read ends the whole index, while an unusable record is merely
    // skipped.
    if (!reader.ReadU32(offset) || !reader.ReadU32(size) || !reader.Read(&compressed, 1) || !reader.ReadString(name) ||
        !reader.ReadU32(unused)) {
      return Refuse("the index is cut short in record %u of %u", i + 1, count);
    }
    // Bit 31 of the stored size is dropped and set anew from the flag byte: 0x80000010 with flag 0
    // becomes 0x10, with flag 1 it is 0x80000010 again.
    size &= kSizeMask;
    if (size > kMaxEntrySize) continue;
    // An entry may end exactly where the index begins, but not beyond.
    if (static_cast<u64>(offset) + size > indexOffset) continue;
    if (!AddEntry(name, offset, size | (compressed ? kCompressedBit : 0))) continue;
    if (listing) {
      // "File: " and the name together fill the padded width.
      listing->Log("File: %-*sOffset: %u, Size: %u, Compressed: %s\n", kListingNameWidth - 6, name.GetCStr(), offset,
                   size, compressed ? "YES" : "NO");
    }
  }
  // An index with a count of 0 is refused too, since it adds no entry.
  if (m_Entries.GetCount() > 0) return true;
  return Refuse("none of its %u records is usable (each above 256 MiB, reaching past the index, or named twice)",
                count);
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
