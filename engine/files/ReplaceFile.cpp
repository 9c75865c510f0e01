#include "files/ReplaceFile.h"

#include "database/DBPath.h"
#include "files/FileSystem.h"

#include <unistd.h>

#include <atomic>

namespace vost {

namespace {

/// The serial of the next temporary name of this process. A save made while
/// the application is inactive runs on a worker thread.
std::atomic<u32> g_uTempSerial{0};

/// A temporary file of `name` that no one else has: its name carries this
/// process and a serial of its own, and it is made only where nothing is, so
/// another writer of the same name, or whatever a crash left behind, is never
/// written over or taken. Null when none could be made.
TSmartPtr<IFile> CreateTempFile(CFileSystem& device, const String& name, String& temp) {
  for (u32 attempt = 0; attempt < kReplaceTempAttempts; ++attempt) {
    temp.Format("%s.%ld.%u%s", name.GetCStr(), static_cast<long>(getpid()), ++g_uTempSerial, kReplaceTempSuffix);
    if (TSmartPtr<IFile> file = device.DeviceCreateNew(temp.GetCStr())) return file;
  }
  return TSmartPtr<IFile>();
}

}  // namespace

EReplaceResult ReplaceFile(CFileSystem& device, const String& name, const u8* data, u32 n) {
  String temp;
  TSmartPtr<IFile> file = CreateTempFile(device, name, temp);
  if (!file) return EReplaceResult::kOpenFailed;
  bool ok = n == 0 || file->GetStream()->WriteAll(data, n);
  ok = file->Close() && ok;
  file.Reset();
  if (ok) ok = device.Rename(temp.GetCStr(), name.GetCStr());
  if (!ok) {
    device.Remove(temp.GetCStr());
    return EReplaceResult::kWriteFailed;
  }
  // The rename is an entry of the folder: until the folder reaches the
  // device, a power cut may bring back the old name, or none.
  if (!device.DeviceSyncFolder(Path_GetFolder(Path_Normalize(name.GetCStr()), false).GetCStr())) {
    return EReplaceResult::kSyncFailed;
  }
  return EReplaceResult::kReplaced;
}

}  // namespace vost
