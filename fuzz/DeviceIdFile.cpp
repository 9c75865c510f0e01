// Fuzz target: the device identifier file read by LoadOrMakeDeviceIdentifier.
//
// Input: the file's bytes, as "device_id" on an in-memory device. Beyond not
// crashing, it checks that:
// - the answer is always an identifier;
// - a file holding an identifier alone, or followed by one line feed, gives
//   that identifier and is left as it was;
// - any other file is replaced by a new identifier and a line feed, which the
//   next run reads back;
// - nothing allocated is kept.

#include "common/FuzzCheck.h"
#include "common/MemoryDevice.h"
#include "foundation/Memory.h"
#include "platform/linux/DeviceIdentifier.h"

#include <cstdint>
#include <string>

using namespace vost;
using vost::fuzz::Check;
using vost::fuzz::CMemoryDevice;
using vost::fuzz::FileBytes;

namespace {

void Run(const u8* data, size_t size) {
  CMemoryDevice device;
  const FileBytes input(data, data + size);
  device.m_Files[kDeviceIdFileName] = input;
  const String first = LoadOrMakeDeviceIdentifier(device);
  Check(IsDeviceIdentifier(first));

  const std::string text(reinterpret_cast<const char*>(data), size);
  const bool kept = (size == 36 || (size == 37 && data[36] == '\n')) && IsDeviceIdentifier(String(text.c_str(), 36)) &&
                    text.find('\0') == std::string::npos;
  const FileBytes& stored = device.m_Files[kDeviceIdFileName];
  if (kept) {
    Check(std::string(first.GetCStr()) == text.substr(0, 36));
    Check(stored == input);
  } else {
    Check(std::string(reinterpret_cast<const char*>(stored.data()), stored.size()) ==
          std::string(first.GetCStr()) + "\n");
  }
  Check(LoadOrMakeDeviceIdentifier(device) == first);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const i64 blocks = GetLiveBlockCount();
  Run(data, size);
  Check(GetLiveBlockCount() == blocks);
  return 0;
}
