#include "files/ReplaceFile.h"

#include "database/DBPath.h"
#include "files/FileSystem.h"

#include <fnmatch.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace vost {

namespace {

/// The serial of the next temporary name of this process. A save made while
/// the application is inactive runs on a worker thread.
std::atomic<u32> g_uTempSerial{0};

/// Takes the digits before `end` back to the previous '.': their value in
/// `value` and `end` moved onto that '.'; false without digits or a '.',
/// with a leading zero, or past `limit`.
bool TakeNumberBack(const char* start, const char*& end, long limit, long& value) {
  const char* at = end;
  while (at > start && at[-1] >= '0' && at[-1] <= '9') --at;
  if (at == end || at == start || at[-1] != '.' || (*at == '0' && end - at > 1)) return false;
  value = 0;
  for (const char* digit = at; digit < end; ++digit) {
    if (value > (limit - (*digit - '0')) / 10) return false;
    value = value * 10 + (*digit - '0');
  }
  end = at - 1;
  return true;
}

/// Whether `temp` is a name CreateTempFile makes for a name matching
/// `pattern`; its process in `pid`.
bool IsTempNameFor(const char* temp, const char* pattern, long& pid) {
  const size_t length = std::strlen(temp);
  const size_t suffix = std::strlen(kReplaceTempSuffix);
  if (length <= suffix || std::strcmp(temp + length - suffix, kReplaceTempSuffix) != 0) return false;
  const char* end = temp + length - suffix;
  long serial = 0;
  if (!TakeNumberBack(temp, end, 0xFFFFFFFFL, serial) || !TakeNumberBack(temp, end, 0x7FFFFFFFL, pid) || pid <= 0) {
    return false;
  }
  const String name(temp, static_cast<i32>(end - temp));
  return fnmatch(pattern, name.GetCStr(), FNM_PERIOD) == 0;
}

/// A process that does not run: signal 0 finds no such process (one that
/// runs as another user refuses it instead).
bool HasEnded(long pid) { return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

}  // namespace

TSmartPtr<IFile> CreateTempFile(CFileSystem& device, const String& name, String& temp) {
  // The name carries this process and a serial of its own, and the file is
  // made only where nothing is, so another writer of the same name, or
  // whatever a crash left behind, is never written over or taken.
  for (u32 attempt = 0; attempt < kReplaceTempAttempts; ++attempt) {
    temp.Format("%s.%ld.%u%s", name.GetCStr(), static_cast<long>(getpid()), ++g_uTempSerial, kReplaceTempSuffix);
    if (TSmartPtr<IFile> file = device.DeviceCreateNew(temp.GetCStr())) return file;
  }
  return TSmartPtr<IFile>();
}

u32 RemoveStaleTempFiles(CFileSystem& device, const char* pattern) {
  if (!pattern) return 0;
  const String normal = Path_Normalize(pattern);
  const String folder = Path_GetFolder(normal, true);
  const char* wildcard = normal.GetCStr() + folder.GetLength();
  TArray<String> temps;
  device.FindFiles((normal + ".*.*" + kReplaceTempSuffix).GetCStr(), temps);
  u32 removed = 0;
  for (const String& temp : temps) {
    long pid = 0;
    if (!IsTempNameFor(temp.GetCStr(), wildcard, pid) || !HasEnded(pid)) continue;
    if (device.Remove((folder + temp).GetCStr())) ++removed;
  }
  return removed;
}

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
