#pragma once

// A documents device whose writes, closes, renames, folder syncs, openings
// and creations for writing, or reads of some files can be made to fail, for
// the tests of code that must survive them, and that notes each of those
// calls in order; and a platform that hands it out as its save-file device
// and makes itself the current platform while it lives.

#include "files/FileDevice.h"
#include "foundation/File.h"
#include "foundation/IStream.h"
#include "platform/Platform.h"

#include <unistd.h>

#include <string>
#include <vector>

namespace vost::test {

struct SFaults {
  bool open = false;    // nothing opens for writing
  bool write = false;   // every write takes half its bytes
  bool close = false;   // Close reports a failure (after closing)
  bool rename = false;  // every rename fails
  bool sync = false;    // every folder sync fails
  bool killed = false;  // the process ends at the first rename, as one killed part-way
  bool taken = false;   // every name a rename-to-a-new-name tries is taken
  // When not empty, the files whose path contains it do not open for reading,
  // as another user's file this process may not read.
  std::string unreadable = {};
  // When not empty, the faults of opening, writing and closing touch only
  // the files whose path contains it.
  std::string only = {};
};

/// The device's calls, in order: "open <path>" (a creation too), "write",
/// "close", "rename <from> <to>", "sync <folder>", "remove <path>" (a run of
/// writes is noted once).
using CallLog = std::vector<std::string>;

/// Passes everything through to the inner stream, except that writes come up
/// short when asked to.
class CFaultyStream : public IStream {
 public:
  CFaultyStream(IStream* inner, bool failWrite, CallLog* calls = nullptr)
      : m_pInner(inner), m_bFailWrite(failWrite), m_pCalls(calls) {}
  i32 Write(const void* data, u32 n) override {
    if (m_pCalls && (m_pCalls->empty() || m_pCalls->back() != "write")) m_pCalls->push_back("write");
    return m_pInner->Write(data, m_bFailWrite ? n / 2 : n);
  }
  i32 Read(void* buffer, u32 n) override { return m_pInner->Read(buffer, n); }
  u32 GetLength() const override { return m_pInner->GetLength(); }
  bool CanRead() const override { return m_pInner->CanRead(); }
  bool CanWrite() const override { return m_pInner->CanWrite(); }
  bool Advance(u32 n) override { return m_pInner->Advance(n); }
  bool Seek(i32 offset, u32 origin) override { return m_pInner->Seek(offset, origin); }
  u32 Tell() const override { return m_pInner->Tell(); }

 private:
  IStream* m_pInner;
  bool m_bFailWrite;
  CallLog* m_pCalls;
};

class CFaultyFile : public IFile {
 public:
  CFaultyFile(const TSmartPtr<IFile>& inner, const SFaults& faults, CallLog* calls = nullptr)
      : m_spInner(inner),
        m_Stream(inner->GetStream(), faults.write, calls),
        m_bFailClose(faults.close),
        m_pCalls(calls) {}
  IStream* GetStream() override { return &m_Stream; }
  u32 GetSize() override { return m_spInner->GetSize(); }
  bool Close() override {
    if (m_pCalls) m_pCalls->push_back("close");
    return m_spInner->Close() && !m_bFailClose;
  }

 private:
  TSmartPtr<IFile> m_spInner;
  CFaultyStream m_Stream;
  bool m_bFailClose;
  CallLog* m_pCalls;
};

class CFailingFileDevice : public CFileDevice {
 public:
  explicit CFailingFileDevice(const std::string& root) : CFileDevice(root.c_str(), root.c_str()) {
    SetRootKind(kRootDocuments);
  }
  TSmartPtr<IFile> DeviceOpenReadWrite(const char* path) override {
    m_Calls.push_back(std::string("open ") + path);
    if (m_Faults.open && Hits(path)) return {};
    TSmartPtr<IFile> file = CFileDevice::DeviceOpenReadWrite(path);
    if (!file) return file;
    return TSmartPtr<IFile>(new CFaultyFile(file, Hits(path) ? m_Faults : SFaults(), &m_Calls));
  }
  TSmartPtr<IFile> DeviceCreateNew(const char* path) override {
    m_Calls.push_back(std::string("open ") + path);
    if (m_Faults.open && Hits(path)) return {};
    TSmartPtr<IFile> file = CFileDevice::DeviceCreateNew(path);
    if (!file) return file;
    return TSmartPtr<IFile>(new CFaultyFile(file, Hits(path) ? m_Faults : SFaults(), &m_Calls));
  }
  bool DeviceRename(const char* from, const char* to) override {
    m_Calls.push_back(std::string("rename ") + from + " " + to);
    if (m_Faults.killed) _exit(0);
    return !m_Faults.rename && CFileDevice::DeviceRename(from, to);
  }
  bool DeviceRenameNew(const char* from, const char* to) override {
    m_Calls.push_back(std::string("rename ") + from + " " + to);
    if (m_Faults.killed) _exit(0);
    if (m_Faults.taken) m_Taken.push_back(to);
    return !m_Faults.rename && !m_Faults.taken && CFileDevice::DeviceRenameNew(from, to);
  }
  bool DeviceHasEntry(const char* path) override {
    for (const std::string& name : m_Taken) {
      if (name == path) return true;
    }
    return CFileDevice::DeviceHasEntry(path);
  }
  TSmartPtr<IFile> DeviceOpenRead(const char* path, bool compressed) override {
    return Unreadable(path) ? TSmartPtr<IFile>() : CFileDevice::DeviceOpenRead(path, compressed);
  }
  bool DeviceExists(const char* path) override { return !Unreadable(path) && CFileDevice::DeviceExists(path); }
  String DeviceWhyUnreadable(const char* path) override {
    return Unreadable(path) && CFileDevice::DeviceHasEntry(path) ? String("Permission denied")
                                                                 : CFileDevice::DeviceWhyUnreadable(path);
  }
  bool DeviceSyncFolder(const char* path) override {
    m_Calls.push_back(std::string("sync ") + path);
    return !m_Faults.sync && CFileDevice::DeviceSyncFolder(path);
  }
  bool DeviceRemove(const char* path) override {
    m_Calls.push_back(std::string("remove ") + path);
    return CFileDevice::DeviceRemove(path);
  }

  bool Unreadable(const char* path) const {
    return path && !m_Faults.unreadable.empty() && std::string(path).find(m_Faults.unreadable) != std::string::npos;
  }
  /// Whether the file faults reach `path` (see SFaults::only).
  bool Hits(const char* path) const {
    return m_Faults.only.empty() || std::string(path).find(m_Faults.only) != std::string::npos;
  }

  SFaults m_Faults;
  CallLog m_Calls;
  /// The names the taken fault said were taken.
  std::vector<std::string> m_Taken;
};

/// The current platform while it lives; its save-file device works in `root`.
class CSaveDevicePlatform : public CPlatform {
 public:
  explicit CSaveDevicePlatform(const std::string& root) : m_Device(root) { SetInstance(this); }
  CFileSystem* GetSaveFileDevice() override { return &m_Device; }

  CFailingFileDevice m_Device;
};

}  // namespace vost::test
