// Fuzz target: the preferences file read by CLinuxPreferences::Load.
//
// Input: the file's bytes, as "preferences.txt" on an in-memory device. Beyond
// not crashing, it checks that:
// - what was loaded saves, and the saved file loads back to the same keys
//   and values in the same order, and saves again to the same bytes;
// - nothing allocated is kept once the preferences are gone.

#include "common/FuzzCheck.h"
#include "common/MemoryDevice.h"
#include "foundation/Memory.h"
#include "platform/linux/LinuxPreferences.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using namespace vost;
using vost::fuzz::Check;
using vost::fuzz::CMemoryDevice;

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

/// The keys and values held, in order; the keys are found by name.
Entries Held(const CLinuxPreferences& preferences, const Entries& keys) {
  Entries held;
  for (const auto& entry : keys) {
    const String* value = preferences.Get(entry.first.c_str());
    Check(value != nullptr);
    held.emplace_back(entry.first, std::string(value->GetCStr(), static_cast<size_t>(value->GetLength())));
  }
  return held;
}

/// The keys of the file as Save wrote it: the text before each line's "=".
Entries KeysOf(const std::vector<u8>& file) {
  Entries keys;
  std::string line;
  for (const u8 byte : file) {
    if (byte != '\n') {
      line += static_cast<char>(byte);
      continue;
    }
    const size_t equals = line.find('=');
    Check(equals != std::string::npos && equals > 0);
    keys.emplace_back(line.substr(0, equals), std::string());
    line.clear();
  }
  Check(line.empty());  // every line Save writes ends in a line feed
  return keys;
}

void Run(const u8* data, size_t size) {
  CMemoryDevice device;
  device.m_Files[CLinuxPreferences::kFileName].assign(data, data + size);
  CLinuxPreferences first(&device);
  first.Load();
  const u32 count = first.GetCount();
  if (!first.Save()) {
    // Only a file Load would pass over is refused (a bare carriage return
    // in a value is written escaped, so a file can grow); the file stays.
    Check(device.m_Files[CLinuxPreferences::kFileName] == std::vector<u8>(data, data + size));
    return;
  }
  const std::vector<u8> saved = device.m_Files[CLinuxPreferences::kFileName];
  const Entries keys = KeysOf(saved);
  Check(keys.size() == count);
  const Entries held = Held(first, keys);

  CLinuxPreferences second(&device);
  second.Load();
  Check(second.GetCount() == count);
  Check(Held(second, keys) == held);
  Check(second.Save());
  Check(device.m_Files[CLinuxPreferences::kFileName] == saved);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > CLinuxPreferences::kMaxFileSize + 16) return 0;
  const i64 blocks = GetLiveBlockCount();
  Run(data, size);
  Check(GetLiveBlockCount() == blocks);
  return 0;
}
