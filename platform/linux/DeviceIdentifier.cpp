/*
 * Reads the identifier from the device's file and returns it when its text has the right form;
 * otherwise makes a new one from random bytes and stores it. Storing is tried once, and a second
 * time only after a folder at the file's name was moved aside. The flags and the aside name
 * gathered on the way choose the one report line at the end.
 */
#include "platform/linux/DeviceIdentifier.h"

#include "files/FileSystem.h"
#include "files/ReplaceFile.h"
#include "foundation/Digits.h"

#include <cstdio>
#include <random>

namespace vost {

namespace {

constexpr i32 kLength = 36;
constexpr u32 kAsideAttempts = 16;

void RandomBytes(u8* bytes, u32 n) {
  if (FILE* source = std::fopen("/dev/urandom", "rb")) {
    const size_t got = std::fread(bytes, 1, n, source);
    std::fclose(source);
    // A short read falls through to std::random_device, which then overwrites the whole buffer.
    if (got == n) return;
  }
  std::random_device device;
  for (u32 i = 0; i < n; ++i) bytes[i] = static_cast<u8>(device());
}

bool IsFolder(CFileSystem& device, const char* name) {
  TArray<String> folders;
  device.ListDirectories("", folders);
  for (const String& folder : folders) {
    if (folder == name) return true;
  }
  return false;
}

/// Moves whatever holds the identifier file's name to the first free aside
/// name; the name it took, or empty. A rename never replaces a file, nor a
/// folder with anything in it.
String MoveAside(CFileSystem& device) {
  for (u32 attempt = 1; attempt <= kAsideAttempts; ++attempt) {
    String aside(kDeviceIdAsideName);
    if (attempt > 1) aside.Format("%s.%u", kDeviceIdAsideName, attempt);
    if (device.DeviceExists(aside.GetCStr())) continue;
    // A failed rename is not final: the loop goes on to the next name until the attempts run out.
    if (device.Rename(kDeviceIdFileName, aside.GetCStr())) return aside;
  }
  return String();
}

}  // namespace

bool IsDeviceIdentifier(const String& text) {
  if (text.GetLength() != kLength) return false;
  for (i32 i = 0; i < kLength; ++i) {
    // The dashes close the groups of 8, 4, 4 and 4 digits: 8, 8+1+4 = 13, 18 and 23.
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? text[i] != '-' : HexDigit(text[i]) < 0) return false;
  }
  return true;
}

String MakeDeviceIdentifier() {
  u8 b[16];
  RandomBytes(b, sizeof b);
  b[6] = static_cast<u8>((b[6] & 0x0F) | 0x40);  // version 4: random
  // Keeps the low six bits and sets the top two to binary 10: 0xFF becomes 0xBF, so this group
  // starts with 8, 9, A or B.
  b[8] = static_cast<u8>((b[8] & 0x3F) | 0x80);  // the standard variant
  String text;
  text.Format("%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[0], b[1], b[2], b[3], b[4],
              b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return text;
}

String LoadOrMakeDeviceIdentifier(CFileSystem& device, String* report) {
  bool damaged = false;
  if (TSmartPtr<IFile> file = device.DeviceOpenRead(kDeviceIdFileName, false)) {
    // Two bytes more than the identifier: one for the line end, one so that a longer file reads as
    // 38 bytes and is refused.
    char buffer[kLength + 2] = {};
    const i32 got = file->GetStream()->Read(buffer, sizeof buffer);
    // The text alone, or followed by one line end.
    if (got == kLength || (got == kLength + 1 && buffer[kLength] == '\n')) {
      const String text(buffer, kLength);
      if (IsDeviceIdentifier(text)) return text;
    }
    // Reached only when the file opened but its content was unfit; a file that did not open leaves
    // this false, so a first run reports nothing.
    damaged = true;
  }
  const String made = MakeDeviceIdentifier();
  String stored(made);
  stored.AppendChar('\n');
  const String name(kDeviceIdFileName);
  const auto store = [&] {
    const EReplaceResult result =
        ReplaceFile(device, name, reinterpret_cast<const u8*>(stored.GetCStr()), static_cast<u32>(stored.GetLength()));
    // A failed sync counts as stored too, so it neither moves a folder nor reports a loss.
    return result == EReplaceResult::kReplaced || result == EReplaceResult::kSyncFailed;
  };
  bool kept = store();
  String aside;
  if (!kept && IsFolder(device, kDeviceIdFileName)) {
    aside = MoveAside(device);
    // Without a free aside name the second store is skipped, as the folder still holds the name.
    kept = !aside.IsEmpty() && store();
  }
  String line;
  // Tested first because the second store can fail after the folder was moved: `aside` is then
  // set, yet nothing was kept.
  if (!kept) {
    line.Format(
        "the device identifier cannot be kept in '%s'%s: this run's is new, and what it saves will not verify "
        "on the next run",
        kDeviceIdFileName, IsFolder(device, kDeviceIdFileName) ? ", a folder that cannot be moved aside" : "");
  } else if (!aside.IsEmpty()) {
    line.Format(
        "'%s' was a folder, not the device identifier: it is moved to '%s', and a new identifier is kept in its "
        "place; saves signed with an earlier one no longer verify",
        kDeviceIdFileName, aside.GetCStr());
  } else if (damaged) {
    line.Format(
        "the device identifier in '%s' is damaged: a new one replaces it; saves signed with the old one no "
        "longer verify",
        kDeviceIdFileName);
  }
  // Written on this path even when the line is empty, which clears an old text; the early return
  // above leaves `report` untouched.
  if (report) *report = line;
  return made;
}

}  // namespace vost
