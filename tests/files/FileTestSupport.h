#pragma once

// Helpers of the file-layer tests: files in scratch folders, reading a file
// object whole, a log that keeps its lines, and a writer of archives with
// hand-made index records (for the cases no packer would write).

#include "../foundation/ExternalTool.h"
#include "foundation/File.h"
#include "foundation/IStream.h"
#include "foundation/Log.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vost::test {

using Bytes = std::vector<unsigned char>;

inline Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

/// Writes `bytes` to `root`/`name`, making the folders on the way.
inline std::string WriteFile(const std::filesystem::path& root, const std::string& name, const Bytes& bytes) {
  const std::filesystem::path path = root / name;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return path.string();
}

inline Bytes ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// Everything the stream gives from where it stands, in reads of `piece`.
inline Bytes ReadAll(IStream* stream, u32 piece = 1000) {
  Bytes out;
  std::vector<unsigned char> buffer(piece);
  for (;;) {
    const i32 got = stream->Read(buffer.data(), piece);
    if (got <= 0) break;
    out.insert(out.end(), buffer.begin(), buffer.begin() + got);
  }
  return out;
}

inline Bytes ReadAll(IFile* file) { return file ? ReadAll(file->GetStream()) : Bytes{}; }

class CRecordLog : public ILog {
 public:
  void Write(const char* format, va_list args) override {
    char line[1024];
    std::vsnprintf(line, sizeof(line), format, args);
    m_Text += line;
  }
  std::string m_Text;
};

/// One index record as stored.
struct SRawRecord {
  u32 offset;
  u32 size;
  u8 compressed;
  std::string name;
};

/// An archive file written field by field. The index goes right after the
/// data unless `indexAt` puts it further on (the gap is a hole in the file,
/// so huge data areas cost no disk); `indexOffset` overrides the stored word.
struct SRawArchive {
  u32 tag = 0x42415243;
  u32 version = 1;
  Bytes data;
  std::vector<SRawRecord> records;
  u64 indexAt = 0;
  u64 indexOffset = ~0ull;
  u32 trailer = 0x454F4143;
  /// Index bytes after the records (or in place of a record's tail).
  Bytes indexTail;
  i64 truncateIndexBy = 0;

  void Write(const std::filesystem::path& path) const {
    Bytes head;
    Put(head, tag);
    Put(head, version);
    head.insert(head.end(), data.begin(), data.end());
    std::filesystem::create_directories(path.parent_path());
    {
      std::ofstream out(path, std::ios::binary);
      out.write(reinterpret_cast<const char*>(head.data()), std::streamsize(head.size()));
    }
    const u64 at = indexAt > head.size() ? indexAt : head.size();
    std::filesystem::resize_file(path, at);
    Bytes index;
    Put(index, static_cast<u32>(records.size()));
    for (const SRawRecord& r : records) {
      Put(index, r.offset);
      Put(index, r.size);
      index.push_back(r.compressed);
      const u32 count = static_cast<u32>(r.name.size() + 1);
      index.push_back(static_cast<u8>(count));
      index.push_back(static_cast<u8>(count >> 8));
      index.insert(index.end(), r.name.begin(), r.name.end());
      index.push_back(0);
      Put(index, 0x5A5A5A5Au);
    }
    index.insert(index.end(), indexTail.begin(), indexTail.end());
    index.resize(index.size() - truncateIndexBy);
    Put(index, static_cast<u32>(indexOffset != ~0ull ? indexOffset : at));
    Put(index, trailer);
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out.write(reinterpret_cast<const char*>(index.data()), std::streamsize(index.size()));
  }

  static void Put(Bytes& out, u32 word) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<u8>(word >> (8 * i)));
  }
};

}  // namespace vost::test
