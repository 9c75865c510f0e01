#pragma once

// Compiled databases for the load and heap benchmarks: the generated game data
// of BenchTrees.h written as an object file of about a given size and
// compressed as a ".qvc", and a file system that serves it from memory as
// "data/db.qvc", read decompressing as an archive entry is.

#include "BenchTrees.h"
#include "database/DBManager.h"
#include "foundation/File.h"
#include "foundation/FileSystem.h"
#include "foundation/MemoryStream.h"
#include "foundation/Stream.h"
#include "foundation/ZStream.h"

#include <cstring>
#include <map>
#include <vector>

namespace vost::bench {

inline constexpr double kMB = 1024.0 * 1024.0;

struct SCompiled {
  std::vector<u8> file;  // the ".qvc" bytes
  u32 plainSize = 0;     // the object file's size
  u32 nodes = 0;
};

/// The object file of `shape`, written into `plain`.
inline void WriteObjectFile(const STreeShape& shape, CMemoryStream& plain) {
  CDBManager database;
  BuildTree(database, shape);
  database.WriteNode(&plain, database.GetRoot());
}

inline SCompiled Compress(const CMemoryStream& plain, u32 nodes) {
  CMemoryStream out;
  CZStream stream(&out, true, 0, 0);
  stream.Write(plain.GetData(), plain.GetLength());
  stream.Close();
  return SCompiled{std::vector<u8>(out.GetData(), out.GetData() + out.GetLength()), plain.GetLength(), nodes};
}

inline const SCompiled& Compiled(i64 mb) {
  static std::map<i64, SCompiled> compiled;
  SCompiled& entry = compiled[mb];
  if (entry.file.empty()) {
    const STreeShape shape = ShapeOfSize(static_cast<double>(mb) * kMB, 40, [](const STreeShape& s) {
      CMemoryStream plain;
      WriteObjectFile(s, plain);
      return plain.GetLength();
    });
    CMemoryStream plain;
    WriteObjectFile(shape, plain);
    entry = Compress(plain, shape.NodeCount());
  }
  return entry;
}

/// The compiled file, read decompressing.
class CCompressedFile : public IFile {
 public:
  CCompressedFile(const u8* data, u32 size)
      : m_Source(const_cast<u8*>(data), size, false), m_ZStream(&m_Source, false, 0, 0) {}
  IStream* GetStream() override { return &m_ZStream; }
  u32 GetSize() override { return m_ZStream.GetLength(); }

 private:
  CStream m_Source;
  CZStream m_ZStream;
};

/// Holds "data/db.qvc" and nothing else.
class CDatabaseFiles : public IFileSystem {
 public:
  explicit CDatabaseFiles(const std::vector<u8>& file) : m_File(file) {}
  TSmartPtr<IFile> Open(const char*, bool) override { return {}; }
  TSmartPtr<IFile> OpenDB(const char* path) override {
    if (std::strcmp(path, "data/db.qvc") != 0) return {};
    return TSmartPtr<IFile>(new CCompressedFile(m_File.data(), static_cast<u32>(m_File.size())));
  }
  TSmartPtr<IFile> DeviceOpen(const char*) override { return {}; }
  u32 FindFiles(const char*, TArray<String>& list) override { return list.GetCount(); }
  String GetFilePath(const char* path) override { return String(path); }

 private:
  const std::vector<u8>& m_File;
};

}  // namespace vost::bench
