#include "files/KeepAside.h"

#include "database/DBPath.h"
#include "files/FileSystem.h"
#include "foundation/Digits.h"

#include <vector>

namespace vost {

namespace {

/// Copy numbers above this are not counted on: one more would not fit.
constexpr u32 kHighestCopy = 999999999;

/// The highest n of the copies "<prefix><n>" among `names`; 0 when none.
u32 HighestCopy(const TArray<String>& names, const String& prefix) {
  u32 highest = 0;
  for (const String& name : names) {
    if (name.GetLength() <= prefix.GetLength()) continue;
    const char* digit = name.GetCStr() + prefix.GetLength();
    // Held one past the highest copy counted on, so a longer run is passed over.
    const u64 n = ReadDigits(digit, 10, u64{kHighestCopy} + 1);
    if (*digit == 0 && n <= kHighestCopy && n > highest) highest = u32(n);
  }
  return highest;
}

/// A new file for the copy, at the first free number above the copies there
/// are; its name in `kept`. Null when none could be made.
TSmartPtr<IFile> CreateCopy(CFileSystem& device, const String& name, const char* mark, String& kept) {
  const String pattern = name + "." + mark + "-";
  TArray<String> copies;
  device.FindFiles((pattern + "*").GetCStr(), copies);
  // The list names the copies inside their folder.
  const String folder = Path_GetFolder(Path_Normalize(name.GetCStr()), true);
  const u32 first = HighestCopy(copies, String(pattern.GetCStr() + folder.GetLength())) + 1;
  for (u32 n = first; n < first + kKeepAsideAttempts; ++n) {
    kept.Format("%s%u", pattern.GetCStr(), n);
    if (TSmartPtr<IFile> file = device.DeviceCreateNew(kept.GetCStr())) return file;
  }
  return TSmartPtr<IFile>();
}

/// Every byte of `from` into `to`; false when `size` bytes were not read
/// and written.
bool CopyAll(IStream& from, IStream& to, u64 size) {
  std::vector<u8> block(kKeepAsideBlock);
  u64 copied = 0;
  for (i32 got; (got = from.Read(block.data(), kKeepAsideBlock)) > 0; copied += u32(got)) {
    if (!to.WriteAll(block.data(), u32(got))) return false;
  }
  return copied == size;
}

}  // namespace

bool KeepFileAside(CFileSystem& device, const String& name, const char* mark, String& kept) {
  kept.Clear();
  const u64 size = device.GetFileSize(name.GetCStr());
  if (size == 0) return true;
  TSmartPtr<IFile> source = device.DeviceOpenRead(name.GetCStr(), false);
  if (!source) return false;
  TSmartPtr<IFile> copy = CreateCopy(device, name, mark, kept);
  if (!copy) {
    kept.Clear();
    return false;
  }
  bool ok = CopyAll(*source->GetStream(), *copy->GetStream(), size);
  ok = copy->Close() && ok;
  copy.Reset();
  // The copy's name is an entry of the folder: it must reach the device
  // before the file is written over.
  ok = ok && device.DeviceSyncFolder(Path_GetFolder(Path_Normalize(name.GetCStr()), false).GetCStr());
  if (!ok) {
    device.Remove(kept.GetCStr());
    kept.Clear();
  }
  return ok;
}

}  // namespace vost
