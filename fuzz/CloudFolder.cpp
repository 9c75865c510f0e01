// Fuzz target: the cloud folder's file names and sizes, as CLinuxCloudStorage
// meets them: files, folders and large (sparse) files of any name placed in
// the folder by whatever syncs it, then queried, read and deleted by name.
//
// Input: one mode byte, then records: a kind byte (modulo 3: a file with the
// bytes that follow a length byte; a sparse file of the little-endian u32
// size that follows, of which only the first between 64 KiB and the read
// limit keeps its size; a folder), a name length byte and the name. A name that
// a folder cannot hold (empty, ".", "..", with "/" or a zero byte, or longer
// than 255 bytes) is not made, but still asked for. Each name is queried and
// read; with bit 0 of the mode it is then deleted; with bit 1 the first name
// is also written. Beyond not crashing, it checks that:
// - a name that is not a plain file name is refused by every call;
// - a read answers with the file's exact bytes, or fails for a folder, a
//   missing file or one above the read limit;
// - a delete removes only a file, never a folder, and nothing outside the
//   cloud folder (a file and a folder beside it stay);
// - nothing allocated is kept.

#include "common/FuzzCheck.h"
#include "foundation/Memory.h"
#include "foundation/Stream.h"
#include "platform/linux/LinuxCloudStorage.h"
#include "platform/linux/LinuxPreferences.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace vost;
using vost::fuzz::Check;
namespace fs = std::filesystem;

namespace {

enum class EKind { kFile, kSparse, kFolder };

struct SEntry {
  EKind kind;
  std::string name;
  std::vector<u8> bytes;
  u64 size = 0;
  bool made = false;
};

/// The scratch folder, made once: "cloud" for the storage, and beside it a
/// file and a folder that nothing may touch.
const fs::path& Scratch() {
  static const fs::path root = [] {
    std::string pattern = (fs::temp_directory_path() / "vost_fuzz_cloud_XXXXXX").string();
    Check(mkdtemp(pattern.data()) != nullptr);
    const fs::path made(pattern);
    std::ofstream(made / "outside.txt") << "keep";
    fs::create_directories(made / "outside");
    std::ofstream(made / "outside" / "kept") << "keep";
    std::atexit([] { fs::remove_all(Scratch()); });
    return made;
  }();
  return root;
}

/// Sparse files above this size that the storage still reads: at most one.
constexpr u32 kLargeFile = 64 * 1024;

bool Storable(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.size() <= 255 && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

std::vector<SEntry> ParseEntries(const u8* data, size_t size) {
  std::vector<SEntry> entries;
  size_t at = 0;
  bool largeFile = false;
  auto take = [&](size_t n) {
    const size_t got = n < size - at ? n : size - at;
    at += got;
    return got;
  };
  while (at + 2 <= size && entries.size() < 16) {
    SEntry entry;
    entry.kind = static_cast<EKind>(data[at] % 3);
    const size_t nameLength = data[at + 1];
    at += 2;
    const size_t start = at;
    entry.name.assign(reinterpret_cast<const char*>(data + start), take(nameLength));
    if (entry.kind == EKind::kFile && at < size) {
      const size_t length = data[at++];
      const size_t from = at;
      entry.bytes.assign(data + from, data + from + take(length));
    } else if (entry.kind == EKind::kSparse && at + 4 <= size) {
      u32 stored;
      std::memcpy(&stored, data + at, 4);
      at += 4;
      // One large file that still reads shows the limit; sixteen of them
      // would only spend the time limit reading zeros.
      if (stored > kLargeFile && stored <= CLinuxCloudStorage::kMaxReadSize) {
        if (largeFile) stored %= kLargeFile;
        largeFile = true;
      }
      entry.size = stored;
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

void Make(const fs::path& folder, SEntry& entry) {
  if (!Storable(entry.name) || fs::exists(fs::symlink_status(folder / entry.name))) return;
  const fs::path path = folder / entry.name;
  if (entry.kind == EKind::kFolder) {
    entry.made = fs::create_directory(path);
    return;
  }
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return;
  bool ok = true;
  if (entry.kind == EKind::kFile) {
    ok = entry.bytes.empty() || ::write(fd, entry.bytes.data(), entry.bytes.size()) == ssize_t(entry.bytes.size());
  } else {
    ok = ::ftruncate(fd, static_cast<off_t>(entry.size)) == 0;
  }
  entry.made = ::close(fd) == 0 && ok;
}

/// The entry that made the file or folder `name`; null when none did (a
/// name given twice is made by its first entry).
const SEntry* MadeBy(const std::vector<SEntry>& entries, const std::string& name) {
  for (const SEntry& entry : entries) {
    if (entry.made && entry.name == name) return &entry;
  }
  return nullptr;
}

struct SReads {
  std::vector<Event_CloudFileRead> events;
  std::vector<std::vector<u8>> bytes;
  void OnRead(const Event_CloudFileRead& event, CContext*) {
    events.push_back(event);
    bytes.emplace_back(event.m_pData, event.m_pData + (event.m_pData ? event.m_uiSize : 0));
  }
};

void Run(const u8* data, size_t size) {
  const fs::path folder = Scratch() / "cloud";
  fs::remove_all(folder);
  std::vector<SEntry> entries = ParseEntries(data + 1, size - 1);
  fs::create_directories(folder);
  for (SEntry& entry : entries) Make(folder, entry);

  CLinuxPreferences preferences(nullptr);
  CLinuxCloudStorage cloud(String(folder.c_str()), String((Scratch() / "local").c_str()), preferences);
  Check(cloud.Setup());
  cloud.AnswerPermission(true);
  SReads reads;
  TEventListener<Event_CloudFileRead> listener;
  listener.Bind(&reads, &SReads::OnRead);
  cloud.GetReadEvent().Connect(listener);

  std::vector<const SEntry*> asked;
  for (const SEntry& entry : entries) {
    const String name(entry.name.data(), static_cast<i32>(entry.name.size()));
    const bool plain = CLinuxCloudStorage::IsPlainFileName(name) && name.GetLength() == i32(entry.name.size());
    const bool queried = cloud.QueryFile(name, 1, 2);
    const SEntry* made = MadeBy(entries, entry.name);
    Check(queried == (plain && made && made->kind != EKind::kFolder));
    // The large file is read once, under the name that made it.
    if (made && made != &entry && made->kind == EKind::kSparse && made->size > kLargeFile) continue;
    const bool reading = cloud.Read(name, 3);
    Check(reading == plain);
    if (reading) asked.push_back(&entry);
  }
  cloud.Update();
  Check(reads.events.size() == asked.size());
  for (size_t i = 0; i < asked.size(); ++i) {
    const SEntry* made = MadeBy(entries, asked[i]->name);
    const SEntry& entry = made ? *made : *asked[i];
    const bool readable =
        entry.made && (entry.kind == EKind::kFile ||
                       (entry.kind == EKind::kSparse && entry.size <= CLinuxCloudStorage::kMaxReadSize));
    const std::vector<u8> expected =
        entry.kind == EKind::kFile ? entry.bytes : std::vector<u8>(readable ? entry.size : 0, 0);
    if (readable && !expected.empty()) {
      Check(reads.events[i].m_iResult == 0 && reads.bytes[i] == expected);
    } else {
      Check(reads.events[i].m_iResult != 0);
    }
  }

  if (data[0] & 1) {
    for (const SEntry& entry : entries) {
      cloud.Delete(String(entry.name.data(), static_cast<i32>(entry.name.size())), 4);
      if (entry.made && entry.kind == EKind::kFolder) Check(fs::is_directory(folder / entry.name));
    }
  }
  if ((data[0] & 2) && !entries.empty()) {
    CStream bytes(const_cast<u8*>(data), static_cast<u32>(size), false);
    cloud.Write(String(entries[0].name.data(), static_cast<i32>(entries[0].name.size())), 5, bytes);
  }
  cloud.Update();
  Check(fs::is_regular_file(Scratch() / "outside.txt") && fs::is_regular_file(Scratch() / "outside" / "kept"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  Scratch();
  const i64 blocks = GetLiveBlockCount();
  Run(data, size);
  Check(GetLiveBlockCount() == blocks);
  return 0;
}
