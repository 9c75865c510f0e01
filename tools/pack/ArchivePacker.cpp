/*
 * Packs the files below a folder into one archive and replaces the old archive only when the new
 * one is complete. Names are gathered recursively, sorted and checked against the limits of the
 * archive's reader; then the contents are written one after another, followed by an index of
 * offsets, sizes and flags. The writing goes to a temporary file beside the target, which is
 * synced and renamed at the end. Member counters carry the totals of the latest run.
 */
#include "ArchivePacker.h"

#include "files/Archive.h"
#include "files/FileDevice.h"
#include "foundation/ChunkWriter.h"
#include "foundation/MemoryStream.h"
#include "foundation/String.h"
#include "foundation/ZStream.h"

#include <fnmatch.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <new>
#include <system_error>

namespace vost::tools {

namespace fs = std::filesystem;

namespace {

// The form under which the reader compares names.
std::string FoldName(const std::string& name) {
  // The copy into a std::string lets the folded name serve as a map key in CollectNames.
  String folded = CArchive::MakeName(name.c_str());
  return folded.GetCStr();
}

bool ReadWhole(const fs::path& path, std::vector<u8>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // assign replaces the former contents, so Write can reuse one buffer for all files. Reaching the
  // end is normal here; only a bad stream counts as failure.
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// The "QvZP" form of `bytes`, as the engine's compressed stream writes it.
bool Compress(const std::vector<u8>& bytes, CMemoryStream& out) {
  CZStream z(&out, true, 0, 0);
  // An empty file skips the write, but Close still runs and completes the stream.
  if (!bytes.empty() && z.Write(bytes.data(), static_cast<u32>(bytes.size())) != static_cast<i32>(bytes.size())) {
    return false;
  }
  return z.Close();
}

}  // namespace

bool CArchivePacker::ShouldCompress(const std::string& name) const {
  // Names with ".qvc" in them are stored as they are, whatever the patterns say.
  if (name.find(".qvc") != std::string::npos) return false;
  // Without flags, fnmatch lets '*' match a slash too, so "*.txt" also takes "a/b.txt". With no
  // patterns nothing is compressed.
  return std::any_of(m_Patterns.begin(), m_Patterns.end(),
                     [&](const std::string& pattern) { return fnmatch(pattern.c_str(), name.c_str(), 0) == 0; });
}

std::string CArchivePacker::EscapeName(const std::string& name) {
  std::string out;
  for (const char c : name) {
    // Where char is signed, bytes from 0x80 up are negative and would pass for control characters;
    // the cast keeps UTF-8 names readable.
    const u8 byte = static_cast<u8>(c);
    if (byte < 0x20 || byte == 0x7F) {
      // Room for the backslash, the x, two digits and the closing zero: a newline becomes \x0A.
      // Doubling real backslashes keeps the two cases apart.
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      out += escape;
    } else if (c == '\\') {
      out += "\\\\";
    } else {
      out += c;
    }
  }
  return out;
}

bool CArchivePacker::AddLink(const fs::path& path, const std::string& name, std::vector<std::string>& names) const {
  std::error_code error;
  const fs::path target = fs::read_symlink(path, error);
  if (!m_bFollowLinks) {
    std::fprintf(stderr,
                 "barpack: '%s' is a symbolic link (to '%s'); pack with --follow-links to store what it points at\n",
                 EscapeName(name).c_str(), EscapeName(target.string()).c_str());
    return false;
  }
  // Unlike symlink_status in CollectFolder, status follows the link, so a dangling one is refused
  // below.
  const fs::file_status status = fs::status(path, error);
  if (error || !(fs::is_regular_file(status) || fs::is_directory(status))) {
    std::fprintf(stderr, "barpack: '%s' is a symbolic link to '%s', which is neither a file nor a folder\n",
                 EscapeName(name).c_str(), EscapeName(target.string()).c_str());
    return false;
  }
  std::printf("barpack: following '%s' -> '%s'\n", EscapeName(name).c_str(), EscapeName(target.string()).c_str());
  if (fs::is_regular_file(status)) {
    names.push_back(name);
    return true;
  }
  // A folder reached through a link: a link back to one of its own folders
  // would be walked without end.
  const fs::path real = fs::canonical(path, error);
  // Climbs from the link's real parent to the root, looking for the link's target. For /a/b/loop
  // pointing to /a it visits /a/b, then /a, and stops there with an error. The root is its own
  // parent, which ends the climb.
  for (fs::path above = fs::canonical(path.parent_path(), error); !error; above = above.parent_path()) {
    if (above == real) {
      std::fprintf(stderr, "barpack: '%s' links to a folder that holds it ('%s')\n", EscapeName(name).c_str(),
                   EscapeName(target.string()).c_str());
      return false;
    }
    if (above == above.parent_path()) break;
  }
  std::vector<std::string> inner;
  // Names are built from the link's own name, so the files are stored as if the link were a
  // folder.
  if (!CollectFolder(path, name + "/", inner)) return false;
  names.insert(names.end(), inner.begin(), inner.end());
  return true;
}

bool CArchivePacker::CollectFolder(const fs::path& folder, const std::string& prefix,
                                   std::vector<std::string>& names) const {
  std::error_code error;
  fs::directory_iterator it(folder, error);
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    const std::string name = prefix + it->path().filename().string();
    std::error_code typeError;
    // The entry is examined without following it, so that links reach AddLink instead of being
    // taken for plain files or folders. Sockets, devices and the like match no branch and are left
    // out.
    const fs::file_status status = it->symlink_status(typeError);
    if (fs::is_symlink(status)) {
      if (!AddLink(it->path(), name, names)) return false;
    } else if (fs::is_directory(status)) {
      if (!CollectFolder(it->path(), name + "/", names)) return false;
    } else if (fs::is_regular_file(status)) {
      names.push_back(name);
    }
  }
  // A failed increment ends the loop just as the last entry does, so the error has to be checked
  // afterwards.
  if (error) {
    std::fprintf(stderr, "barpack: cannot read the folder '%s': %s\n", EscapeName(folder.string()).c_str(),
                 error.message().c_str());
    return false;
  }
  return true;
}

bool CArchivePacker::CollectNames(const std::string& folder, std::vector<std::string>& names) const {
  if (!CollectFolder(fs::path(folder), std::string(), names)) return false;
  // Directory order is unspecified; sorting makes the entry order depend on the names alone.
  std::sort(names.begin(), names.end());
  if (names.empty()) {
    // The reader refuses an archive without entries.
    std::fprintf(stderr, "barpack: no files below '%s'\n", folder.c_str());
    return false;
  }
  if (names.size() > CArchive::kMaxEntries) {
    std::fprintf(stderr, "barpack: %zu files; an archive holds at most %u\n", names.size(), CArchive::kMaxEntries);
    return false;
  }
  std::map<std::string, std::string> seen;
  for (const std::string& name : names) {
    if (std::any_of(name.begin(), name.end(), [](char c) { return static_cast<u8>(c) < 0x20 || c == 0x7F; })) {
      std::fprintf(stderr, "barpack: the name '%s' holds a control character; a listing would print it as another\n",
                   EscapeName(name).c_str());
      return false;
    }
    if (name.size() > static_cast<size_t>(String::kMaxLength)) {
      std::fprintf(stderr, "barpack: the name '%.60s...' is longer than %d bytes\n", name.c_str(), String::kMaxLength);
      return false;
    }
    // emplace leaves an existing entry alone and returns it, which supplies the earlier name for
    // the message.
    const auto [at, added] = seen.emplace(FoldName(name), name);
    if (!added) {
      std::fprintf(stderr, "barpack: '%s' and '%s' differ only in letter case or separators\n", at->second.c_str(),
                   name.c_str());
      return false;
    }
  }
  return true;
}

bool CArchivePacker::Pack(const std::string& folder, const std::string& archive) {
  m_uEntries = m_uCompressed = 0;
  m_uArchiveSize = 0;
  std::vector<std::string> names;
  if (!CollectNames(folder, names)) return false;
  // As dbtool writes: the bytes and the file's flush down to the device
  // first, then the rename, then the folder, which holds the new name, so
  // that a crash or a power cut leaves the old archive or the whole new one.
  const fs::path target(archive);
  // "out/game.bar" splits into "out" and "game.bar", and a bare "game.bar" uses ".". The temporary
  // name lies in the same folder, so the rename does not cross file systems.
  const std::string where = target.has_parent_path() ? target.parent_path().string() : std::string(".");
  const std::string name = target.filename().string();
  const std::string temporary = name + ".tmp";
  CFileDevice device(where.c_str(), where.c_str());
  device.SetRootKind(CFileDevice::kRootDocuments);
  TSmartPtr<IFile> file = device.DeviceOpenWrite(temporary.c_str());
  if (!file) {
    std::fprintf(stderr, "barpack: cannot create '%s.tmp'\n", archive.c_str());
    return false;
  }
  bool written = Write(folder, names, file->GetStream(), archive + ".tmp");
  // Close comes first in the condition so that it runs even after a failed write; the message is
  // printed only if Write has not already reported one.
  if (!file->Close() && written) {
    std::fprintf(stderr, "barpack: cannot write '%s.tmp'\n", archive.c_str());
    written = false;
  }
  file.Reset();
  if (written && !device.DeviceRename(temporary.c_str(), name.c_str())) {
    std::fprintf(stderr, "barpack: cannot rename to '%s'\n", archive.c_str());
    written = false;
  }
  if (!written) {
    device.DeviceRemove(temporary.c_str());
    return false;
  }
  if (!device.DeviceSyncFolder(".")) {
    std::fprintf(stderr, "barpack: '%s' was written, but its folder could not be synced\n", archive.c_str());
    return false;
  }
  return true;
}

bool CArchivePacker::Write(const std::string& folder, const std::vector<std::string>& names, IStream* stream,
                           const std::string& path) {
  CChunkWriter writer;
  bool ok = writer.Begin(stream, CArchive::kTag, CArchive::kVersion);

  std::vector<SRecord> records;
  std::vector<u8> bytes;
  for (const std::string& name : names) {
    if (!ok) break;
    // The reader refuses larger entries, and larger compressed data as well.
    std::error_code error;
    // The size is checked before reading, so an oversized file is not loaded into memory.
    const std::uintmax_t length = fs::file_size(fs::path(folder) / name, error);
    if (!error && length > CArchive::kMaxEntrySize) {
      std::fprintf(stderr, "barpack: '%s' is larger than 256 MiB\n", name.c_str());
      return false;
    }
    if (error || !ReadWhole(fs::path(folder) / name, bytes)) {
      std::fprintf(stderr, "barpack: cannot read '%s'\n", name.c_str());
      return false;
    }
    // The offset is taken before the data goes out; the stored size is filled in below, once
    // compression has settled it.
    SRecord record{name, writer.Tell(), 0, ShouldCompress(name)};
    CMemoryStream compressed;
    if (record.m_bCompressed && !Compress(bytes, compressed)) {
      std::fprintf(stderr, "barpack: cannot compress '%s'\n", name.c_str());
      return false;
    }
    const u8* stored = record.m_bCompressed ? compressed.GetData() : bytes.data();
    // Held in 64 bits so that adding it to the offset cannot wrap past the limit.
    const u64 size = record.m_bCompressed ? compressed.GetLength() : bytes.size();
    if (size > CArchive::kMaxEntrySize || record.m_uOffset + size > CArchive::kMaxArchiveSize) {
      std::fprintf(stderr, "barpack: '%s' does not fit (an entry holds 256 MiB, an archive 1 GiB)\n", name.c_str());
      return false;
    }
    record.m_uSize = static_cast<u32>(size);
    // An empty entry writes no bytes but still gets its record, with size 0.
    ok = size == 0 || writer.Write(stored, record.m_uSize);
    records.push_back(record);
  }

  // The index comes after the data because offsets and stored sizes are not known earlier; its own
  // position is written behind it.
  const u32 indexOffset = writer.Tell();
  ok = ok && writer.WriteU32(static_cast<u32>(records.size()));
  for (const SRecord& record : records) {
    const u8 flag = record.m_bCompressed ? 1 : 0;
    // Each write depends on the ones before it, so after a failure nothing more is written and the
    // single check below reports it.
    ok = ok && writer.WriteU32(record.m_uOffset) && writer.WriteU32(record.m_uSize) && writer.Write(&flag, 1) &&
         writer.WriteString(String(record.m_Name.c_str())) && writer.WriteU32(0);
    if (record.m_bCompressed) ++m_uCompressed;
  }
  ok = ok && writer.WriteU32(indexOffset) && writer.WriteU32(CArchive::kTrailer);
  if (!ok) {
    std::fprintf(stderr, "barpack: cannot write '%s'\n", path.c_str());
    return false;
  }
  m_uArchiveSize = writer.Tell();
  // The checks in the loop cover the entries' data only; the index and trailer can still push the
  // total over the limit.
  if (m_uArchiveSize > CArchive::kMaxArchiveSize) {
    std::fprintf(stderr, "barpack: the archive would pass 1 GiB\n");
    return false;
  }
  m_uEntries = static_cast<u32>(records.size());
  return true;
}

}  // namespace vost::tools
