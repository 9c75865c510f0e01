#include "files/KeepAside.h"

#include "database/DBPath.h"
#include "files/FileSystem.h"
#include "files/ReplaceFile.h"
#include "foundation/Digits.h"

#include <algorithm>
#include <vector>

namespace vost {

namespace {

/// The n of the names "<prefix><n>" among `names` that are no larger than
/// kKeepAsideHighest, sorted.
std::vector<u32> TakenNumbers(const TArray<String>& names, const String& prefix) {
  std::vector<u32> taken;
  for (const String& name : names) {
    if (name.GetLength() <= prefix.GetLength()) continue;
    const char* digit = name.GetCStr() + prefix.GetLength();
    // Held one past the highest counted on, so a longer run is passed over.
    const u64 n = ReadDigits(digit, 10, u64{kKeepAsideHighest} + 1);
    if (*digit == 0 && n <= kKeepAsideHighest) taken.push_back(u32(n));
  }
  std::sort(taken.begin(), taken.end());
  return taken;
}

/// The first n after `n` that `taken` does not hold, starting again from 1
/// past kKeepAsideHighest. Among taken.size() + 1 numbers one is free.
u32 NextFree(const std::vector<u32>& taken, u32 n) {
  for (size_t tried = 0; tried <= taken.size(); ++tried) {
    n = n >= kKeepAsideHighest ? 1 : n + 1;
    if (!std::binary_search(taken.begin(), taken.end(), n)) break;
  }
  return n;
}

/// Renames `from` to the next free "<name>.<mark>-<n>", its name in `kept`.
EKeepAside PlaceAside(CFileSystem& device, const String& from, const String& name, const char* mark, String& kept) {
  const String pattern = name + "." + mark + "-";
  TArray<String> names;
  device.FindEntries((pattern + "*").GetCStr(), names);
  // The list names the entries inside their folder.
  const String folder = Path_GetFolder(Path_Normalize(name.GetCStr()), true);
  const std::vector<u32> taken = TakenNumbers(names, String(pattern.GetCStr() + folder.GetLength()));
  u32 n = taken.empty() ? 0 : taken.back();
  for (u32 attempt = 0; attempt < kKeepAsideAttempts; ++attempt) {
    n = NextFree(taken, n);
    kept.Format("%s%u", pattern.GetCStr(), n);
    if (device.DeviceRenameNew(from.GetCStr(), kept.GetCStr())) return EKeepAside::kKept;
    // A name taken since the list was made is passed over; anything else is
    // the device's failure.
    if (!device.DeviceHasEntry(kept.GetCStr())) {
      kept.Clear();
      return EKeepAside::kFailed;
    }
  }
  kept.Clear();
  return EKeepAside::kNamesTaken;
}

/// Every byte of `from` into `to`; false unless exactly `size` bytes were
/// read and written.
bool CopyAll(IStream& from, IStream& to, u64 size) {
  std::vector<u8> block(kKeepAsideBlock);
  u64 copied = 0;
  for (i32 got; (got = from.Read(block.data(), kKeepAsideBlock)) > 0; copied += u32(got)) {
    // A file that grows while it is copied is not followed past its size.
    if (copied + u32(got) > size || !to.WriteAll(block.data(), u32(got))) return false;
  }
  return copied == size;
}

bool SyncFolderOf(CFileSystem& device, const String& name) {
  return device.DeviceSyncFolder(Path_GetFolder(Path_Normalize(name.GetCStr()), false).GetCStr());
}

/// A copy of the `size` bytes of `source` kept aside.
EKeepAside CopyAside(CFileSystem& device, TSmartPtr<IFile> source, u64 size, const String& name, const char* mark,
                     String& kept) {
  String temp;
  TSmartPtr<IFile> copy = CreateTempFile(device, name + "." + mark, temp);
  if (!copy) return EKeepAside::kFailed;
  bool ok = CopyAll(*source->GetStream(), *copy->GetStream(), size);
  ok = copy->Close() && ok;
  copy.Reset();
  source.Reset();
  EKeepAside result = ok ? PlaceAside(device, temp, name, mark, kept) : EKeepAside::kFailed;
  // The copy's name is an entry of the folder: it must reach the device
  // before the file is written over.
  if (result == EKeepAside::kKept && !SyncFolderOf(device, name)) {
    device.Remove(kept.GetCStr());
    kept.Clear();
    result = EKeepAside::kFailed;
  }
  if (result != EKeepAside::kKept) device.Remove(temp.GetCStr());
  return result;
}

/// The file itself moved aside.
EKeepAside MoveAside(CFileSystem& device, const String& name, const char* mark, String& kept) {
  EKeepAside result = PlaceAside(device, name, name, mark, kept);
  if (result == EKeepAside::kKept && !SyncFolderOf(device, name)) {
    // Not kept for sure: put back where it was, as far as that goes.
    device.DeviceRenameNew(kept.GetCStr(), name.GetCStr());
    kept.Clear();
    result = EKeepAside::kFailed;
  }
  return result;
}

}  // namespace

EKeepAside KeepFileAside(CFileSystem& device, const String& name, const char* mark, u64 largestCopy, String& kept) {
  kept.Clear();
  if (!device.DeviceHasEntry(name.GetCStr())) return EKeepAside::kNothing;
  TSmartPtr<IFile> source = device.DeviceOpenRead(name.GetCStr(), false);
  const u64 size = source ? device.GetFileSize(name.GetCStr()) : 0;
  if (source && size == 0) return EKeepAside::kNothing;
  if (source && size <= largestCopy) return CopyAside(device, source, size, name, mark, kept);
  // Larger than a copy may be, or no file that opens: a rename keeps it
  // whole, takes no room and fills no disk.
  source.Reset();
  return MoveAside(device, name, mark, kept);
}

}  // namespace vost
