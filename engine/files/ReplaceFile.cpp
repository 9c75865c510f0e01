#include "files/ReplaceFile.h"

#include "database/DBPath.h"
#include "files/FileSystem.h"

namespace vost {

EReplaceResult ReplaceFile(CFileSystem& device, const String& name, const u8* data, u32 n) {
  String temp(name);
  temp.Append(kReplaceTempSuffix);
  TSmartPtr<IFile> file = device.DeviceOpen(temp.GetCStr());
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
