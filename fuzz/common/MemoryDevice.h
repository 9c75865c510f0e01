#pragma once

// A writable file device over files held in memory, for the targets whose
// reader takes a CFileSystem: files are read from and written back to the
// map by name, renames and removals work on it, and a folder sync always
// succeeds. Paths compare exactly. Files written go into the map when their
// object is closed or released.

#include "common/FuzzCheck.h"
#include "files/FileSystem.h"
#include "foundation/MemoryStream.h"

#include <map>
#include <string>
#include <vector>

namespace vost::fuzz {

using FileBytes = std::vector<u8>;

/// A file being written: its bytes reach `target` when it closes.
class CMemoryWriteFile : public IFile {
 public:
  explicit CMemoryWriteFile(FileBytes* target) : m_pTarget(target) {}
  ~CMemoryWriteFile() override { Close(); }
  IStream* GetStream() override { return &m_Stream; }
  u32 GetSize() override { return m_Stream.GetLength(); }
  bool Close() override {
    if (m_pTarget) m_pTarget->assign(m_Stream.GetData(), m_Stream.GetData() + m_Stream.GetLength());
    m_pTarget = nullptr;
    return true;
  }

 private:
  FileBytes* m_pTarget;
  CMemoryStream m_Stream;
};

/// A file read from a copy of its bytes, so the map may change meanwhile.
class CMemoryReadFile : public IFile {
 public:
  explicit CMemoryReadFile(FileBytes bytes) : m_Bytes(std::move(bytes)), m_Stream(m_Bytes.data(), Size(), false) {}
  IStream* GetStream() override { return &m_Stream; }
  u32 GetSize() override { return Size(); }

 private:
  u32 Size() const { return static_cast<u32>(m_Bytes.size()); }
  FileBytes m_Bytes;
  CStream m_Stream;
};

class CMemoryDevice : public CFileSystem {
 public:
  TSmartPtr<IFile> DeviceOpenRead(const char* path, bool) override {
    auto it = m_Files.find(path ? path : "");
    return it == m_Files.end() ? TSmartPtr<IFile>() : TSmartPtr<IFile>(new CMemoryReadFile(it->second));
  }
  bool DeviceExists(const char* path) override { return m_Files.count(path ? path : "") != 0; }
  u64 GetFileSize(const char* path) override {
    auto it = m_Files.find(path ? path : "");
    return it == m_Files.end() ? 0 : it->second.size();
  }
  TSmartPtr<IFile> DeviceOpenWrite(const char* path) override { return DeviceOpenReadWrite(path); }
  TSmartPtr<IFile> DeviceOpenReadWrite(const char* path) override {
    if (!path) return {};
    FileBytes& bytes = m_Files[path];
    bytes.clear();
    return TSmartPtr<IFile>(new CMemoryWriteFile(&bytes));
  }
  bool DeviceRemove(const char* path) override { return m_Files.erase(path ? path : "") != 0; }
  bool DeviceRename(const char* from, const char* to) override {
    auto it = m_Files.find(from ? from : "");
    if (it == m_Files.end() || !to) return false;
    FileBytes bytes = std::move(it->second);
    m_Files.erase(it);
    m_Files[to] = std::move(bytes);
    return true;
  }
  bool DeviceSyncFolder(const char*) override { return true; }

  std::map<std::string, FileBytes> m_Files;
};

}  // namespace vost::fuzz
