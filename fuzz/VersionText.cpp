// Fuzz target: version strings (CVersion::Parse), as settings, platforms and
// save file names carry them.
//
// Input: the text. Beyond not crashing, it checks that:
// - a parsed version prints as text that parses back to the same version;
// - stepping down answers false exactly at 0 and otherwise lowers the
//   integer form, leaving single digits in the parts present;
// - the save slot file names made from it name a plain file;
// - nothing allocated is kept.

#include "common/FuzzCheck.h"
#include "foundation/Memory.h"
#include "foundation/Version.h"
#include "saves/AppSave.h"

#include <cstdint>
#include <cstring>

using namespace vost;
using vost::fuzz::Check;

namespace {

bool Same(const CVersion& a, const CVersion& b) {
  return a.GetMajor() == b.GetMajor() && a.GetMinor() == b.GetMinor() && a.GetPatch() == b.GetPatch() &&
         a.GetBuild() == b.GetBuild();
}

void Run(const u8* data, size_t size) {
  const String text(reinterpret_cast<const char*>(data), static_cast<i32>(size));
  CVersion version(text);
  const String printed = version.ToString();
  Check(Same(CVersion(printed), version));

  for (u32 slot = 0; slot < 2; ++slot) {
    const String name = CAppSave::MakeSlotFileName(version, slot);
    Check(!std::strpbrk(name.GetCStr(), "/\\") && name.GetLength() < 64);
  }

  // Each step lowers the integer form; a few are enough to reach the digits.
  for (int step = 0; step < 4; ++step) {
    const u32 before = version.ToInt();
    const bool stepped = version.Decrement();
    Check(stepped == (before != 0));
    if (!stepped) break;
    Check(version.ToInt() < before);
    Check(version.GetMajor() < 10 && version.GetMinor() < 10 && version.GetPatch() < 10);
    Check(!version.HasBuild() || version.GetBuild() < 10);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > static_cast<size_t>(String::kMaxLength)) return 0;
  const i64 blocks = GetLiveBlockCount();
  Run(data, size);
  Check(GetLiveBlockCount() == blocks);
  return 0;
}
