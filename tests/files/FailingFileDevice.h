#pragma once

// A documents device whose writes, closes, renames or openings for writing
// can be made to fail, for the tests of code that must survive them; and a
// platform that hands it out as its save-file device and makes itself the
// current platform while it lives.

#include "files/FileDevice.h"
#include "foundation/File.h"
#include "foundation/IStream.h"
#include "platform/Platform.h"

#include <string>

namespace vost::test {

struct SFaults {
  bool open = false;    // nothing opens for writing
  bool write = false;   // every write takes half its bytes
  bool close = false;   // Close reports a failure (after closing)
  bool rename = false;  // every rename fails
};

/// Passes everything through to the inner stream, except that writes come up
/// short when asked to.
class CFaultyStream : public IStream {
 public:
  CFaultyStream(IStream* inner, bool failWrite) : m_pInner(inner), m_bFailWrite(failWrite) {}
  i32 Write(const void* data, u32 n) override { return m_pInner->Write(data, m_bFailWrite ? n / 2 : n); }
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
};

class CFaultyFile : public IFile {
 public:
  CFaultyFile(const TSmartPtr<IFile>& inner, const SFaults& faults)
      : m_spInner(inner), m_Stream(inner->GetStream(), faults.write), m_bFailClose(faults.close) {}
  IStream* GetStream() override { return &m_Stream; }
  u32 GetSize() override { return m_spInner->GetSize(); }
  bool Close() override { return m_spInner->Close() && !m_bFailClose; }

 private:
  TSmartPtr<IFile> m_spInner;
  CFaultyStream m_Stream;
  bool m_bFailClose;
};

class CFailingFileDevice : public CFileDevice {
 public:
  explicit CFailingFileDevice(const std::string& root) : CFileDevice(root.c_str(), root.c_str()) {
    SetRootKind(kRootDocuments);
  }
  TSmartPtr<IFile> DeviceOpenReadWrite(const char* path) override {
    if (m_Faults.open) return {};
    TSmartPtr<IFile> file = CFileDevice::DeviceOpenReadWrite(path);
    if (!file || (!m_Faults.write && !m_Faults.close)) return file;
    return TSmartPtr<IFile>(new CFaultyFile(file, m_Faults));
  }
  bool DeviceRename(const char* from, const char* to) override {
    return !m_Faults.rename && CFileDevice::DeviceRename(from, to);
  }

  SFaults m_Faults;
};

/// The current platform while it lives; its save-file device works in `root`.
class CSaveDevicePlatform : public CPlatform {
 public:
  explicit CSaveDevicePlatform(const std::string& root) : m_Device(root) { SetInstance(this); }
  CFileSystem* GetSaveFileDevice() override { return &m_Device; }

  CFailingFileDevice m_Device;
};

}  // namespace vost::test
