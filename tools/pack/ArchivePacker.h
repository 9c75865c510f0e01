#pragma once

// CArchivePacker: writes a folder's files into one ".bar" archive in the
// layout CArchive reads. Entries are named by their path below the folder
// with "/" separators and stored in name order; files matching one of the
// compress patterns are stored through CZStream (the "QvZP" header and zlib
// data) and flagged compressed, except ".qvc" files, which are compressed
// already and which the database reads decompressing whatever the flag says.
//
// The archive is written to "<archive>.tmp", flushed down to the device,
// renamed into place only when complete and its folder synced, so a failed
// pack (or a crash or power cut part-way) leaves no archive or the old one. Every limit the reader
// enforces is checked: at least one and at most 8192 entries, 256 MiB per stored entry, 1 GiB
// in all, names of at most 32765 bytes that differ by more than letter case
// and separator kind. A name holding a control character is refused: a
// listing would print it as something else. A symbolic link is refused
// unless links are to be followed; then the file (or the folder's files) it
// points at is packed under the link's name, and each followed link is
// reported, as is a folder link that would loop. Each file is read whole into
// memory while it is stored. Problems go to stderr, followed links to stdout.

#include "foundation/IStream.h"
#include "foundation/Types.h"

#include <filesystem>
#include <string>
#include <vector>

namespace vost::tools {

class CArchivePacker {
 public:
  /// Adds a shell-style pattern (fnmatch, "*" also crossing "/") matched
  /// against each entry name.
  void AddCompressPattern(const std::string& pattern) { m_Patterns.push_back(pattern); }
  /// Packs what symbolic links point at instead of refusing them.
  void SetFollowLinks(bool follow) { m_bFollowLinks = follow; }

  /// `name` with every control character (below 0x20, and 0x7F) written
  /// "\xNN" and every backslash doubled, so that it prints as one line that
  /// says what the name holds.
  static std::string EscapeName(const std::string& name);

  /// Packs every regular file below `folder` into `archive`. False, with a
  /// message on stderr and no archive written, on any failure.
  bool Pack(const std::string& folder, const std::string& archive);

  /// Whether the entry `name` is stored compressed.
  bool ShouldCompress(const std::string& name) const;

  u32 GetEntryCount() const { return m_uEntries; }
  u32 GetCompressedCount() const { return m_uCompressed; }
  u64 GetArchiveSize() const { return m_uArchiveSize; }

 private:
  struct SRecord {
    std::string m_Name;
    u32 m_uOffset;
    u32 m_uSize;
    bool m_bCompressed;
  };

  bool CollectNames(const std::string& folder, std::vector<std::string>& names) const;
  /// Appends the files below `folder`, each named `prefix` and its path.
  bool CollectFolder(const std::filesystem::path& folder, const std::string& prefix,
                     std::vector<std::string>& names) const;
  /// Writes the archive onto `stream`; `path` names it in messages.
  bool Write(const std::string& folder, const std::vector<std::string>& names, IStream* stream,
             const std::string& path);

  /// Adds what the link `path` (named `name` below the folder) points at;
  /// false, with a message, for a link that is refused.
  bool AddLink(const std::filesystem::path& path, const std::string& name, std::vector<std::string>& names) const;

  std::vector<std::string> m_Patterns;
  bool m_bFollowLinks = false;
  u32 m_uEntries = 0;
  u32 m_uCompressed = 0;
  u64 m_uArchiveSize = 0;
};

}  // namespace vost::tools
