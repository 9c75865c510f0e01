#pragma once

// CArchive: a packed archive (".bar") mounted on a file system. It keeps the
// archive file open for its whole life and an index from entry name to the
// place of the entry's bytes; entries are opened as files whose streams read
// through the archive file's one stream.
//
// File layout, little-endian, offsets from the first byte of the file:
//   0: u32 0x42415243 ('BARC' as a multi-character constant, so the bytes
//      43 52 41 42), 4: u32 version 1, then the entries' bytes;
//   index offset: u32 entry count, then per entry: u32 offset, u32 stored size
//      (bit 31 ignored), u8 compressed flag, u16 name count (terminator
//      included) and the name bytes, u32 not interpreted;
//   size - 8: u32 index offset, size - 4: u32 0x454F4143 (bytes 43 41 4F 45).
// Names are relative paths; lookups ignore ASCII letter case and treat "\\"
// as "/". Of two records with the same name the first one counts.
//
// Shared-stream rule: the archive remembers which entry stream last positioned
// the archive file's stream (the current reader). That stream reads on without
// seeking; any other seeks first. Seeks and the end of the index clear the
// mark. No lock: reads of one archive must not overlap.
//
// Allocates the index (a store of 256 entries, grown by 64) and the entry
// names. Entry files hold the archive weakly: the mounting file system owns
// it, and entry streams of a destroyed archive read nothing. Main thread only.

#include "foundation/File.h"
#include "foundation/FourCC.h"
#include "foundation/Log.h"
#include "foundation/Map.h"
#include "foundation/MapPolicies.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

class CArchiveStream;

/// Where an entry's bytes are: offset in the archive file and the size word
/// (stored size in bits 0 to 30, bit 31 set for compressed bytes).
struct SArchiveEntry {
  u32 m_uOffset;
  u32 m_uSize;
};

class CArchive : public CRefObject {
  VOST_DECLARE_RTTI()
 public:
  static constexpr u32 kTag = FourCCMsbFirst("BARC");
  static constexpr u32 kVersion = 1;
  static constexpr u32 kTrailer = FourCCMsbFirst("EOAC");
  static constexpr u32 kHeaderSize = 8;
  static constexpr u32 kTrailerSize = 8;
  static constexpr u32 kMaxEntries = 0x2000;
  /// Larger archive files are refused whole.
  static constexpr u32 kMaxArchiveSize = 0x40000000;
  /// Larger entries are left out of the index.
  static constexpr u32 kMaxEntrySize = 0x10000000;
  static constexpr u32 kCompressedBit = 0x80000000;
  static constexpr u32 kSizeMask = 0x7FFFFFFF;
  /// Width the "File: name" part of a listing line is padded to.
  static constexpr i32 kListingNameWidth = 70;

  /// An empty archive named `name` lower-cased (A to Z) with "\\" as "/".
  explicit CArchive(const char* name);
  ~CArchive() override;

  /// The form of a mount name that archives are known by.
  static String MakeName(const char* name);

  /// Takes `file` as the archive file and reads its index. Records larger
  /// than kMaxEntrySize or reaching past the index are skipped. False (the
  /// archive is then unusable) for a file above kMaxArchiveSize, a wrong tag,
  /// version or trailer, an index outside the file, more than kMaxEntries
  /// records, a short read inside the index, or no usable record at all.
  /// With `listing` each record added is described there, one line each.
  /// A refusal says which field was wrong (GetRefusal).
  bool ReadIndex(IFile* file, ILog* listing);
  /// Why the last ReadIndex refused the file ("the header's tag is not
  /// \"BARC\"", ...); "" after one that read it.
  const char* GetRefusal() const { return m_acRefusal; }

  bool HasEntry(const char* name) const;
  /// False, with the outputs untouched, when there is no such entry.
  bool FindEntry(const char* name, u32& offset, u32& sizeWord) const;
  /// False when the name is present already (the first record stays) or the
  /// index cannot grow.
  bool AddEntry(const String& name, u32 offset, u32 sizeWord);

  /// A new file over the entry; null without an archive file, with an empty
  /// index, or when the name is absent. Compressed entries, and every entry
  /// with `force`, read through a decompressing stream.
  TSmartPtr<IFile> OpenEntry(const char* name, bool force);

  const String& GetName() const { return m_Name; }
  IFile* GetFile() const { return m_pFile.Get(); }
  u32 GetEntryCount() const { return m_Entries.GetCount(); }

  // The shared-stream rule, for the entry streams.
  IStream* GetSharedStream() const { return m_pFile ? m_pFile->GetStream() : nullptr; }
  CArchiveStream* GetCurrentReader() const { return m_pCurrentReader; }
  void SetCurrentReader(CArchiveStream* reader) { m_pCurrentReader = reader; }

 private:
  using EntryTable = TMap<String, SArchiveEntry, TStdHashString<7>, TStdAllocator<256, 64>, TPathCompare<String>>;

  bool ReadRecords(IStream* stream, u32 indexOffset, ILog* listing);
  /// Notes the reason and answers false.
  bool Refuse(const char* format, ...) __attribute__((format(printf, 2, 3)));

  String m_Name;
  EntryTable m_Entries;
  TSmartPtr<IFile> m_pFile;
  CArchiveStream* m_pCurrentReader = nullptr;
  char m_acRefusal[128] = {};
};

}  // namespace vost
