// Fuzz target: the wide-text conversions of TextEncoding.h, the string
// constructors that widen and narrow, and WSPrintf's string conversions.
//
// Input: one byte of sizes (low nibble: the capacity given to the decoder, 0
// meaning exactly enough; high nibble: the size given to WSPrintf), then the
// text. Every buffer is a vector of exactly the size handed over, so a write
// past it is caught. Beyond not crashing, it checks that:
// - the decoder writes fewer units than its capacity and terminates them;
// - decoded units other than zero encode as UTF-8 of the length
//   Utf16ToUtf8Length gives, and decode back to the same units;
// - widening then narrowing gives back the bytes;
// - WSPrintf stays within its size and terminates;
// - nothing allocated is kept.

#include "common/FuzzCheck.h"
#include "foundation/Memory.h"
#include "foundation/String.h"
#include "foundation/TextEncoding.h"
#include "foundation/WidePrintf.h"

#include <algorithm>
#include <cstdint>
#include <vector>

using namespace vost;
using vost::fuzz::Check;

namespace {

std::vector<char16_t> Decode(const std::vector<char>& text, i32 capacity) {
  std::vector<char16_t> units(static_cast<size_t>(capacity));
  const i32 written = StrToWide(units.data(), capacity, text.data(), static_cast<i32>(text.size()));
  Check(written >= 0 && (capacity < 2 ? written == 0 : written < capacity));
  if (capacity >= 2) Check(units[static_cast<size_t>(written)] == 0);
  units.resize(static_cast<size_t>(written));
  return units;
}

void RoundTrip(std::vector<char16_t> units) {
  units.erase(std::remove(units.begin(), units.end(), 0), units.end());
  const i32 count = static_cast<i32>(units.size());
  const i32 bytes = Utf16ToUtf8Length(units.data(), count);
  Check(bytes >= count && bytes <= 3 * count);
  std::vector<char> utf8(static_cast<size_t>(bytes));
  Utf16ToUtf8(utf8.data(), bytes, units.data(), count);
  std::vector<char> terminated(utf8);
  terminated.push_back(0);
  Check(WideToUtf8(utf8.data(), bytes, units.data(), count) == 0);
  std::vector<char16_t> zeroEnded(units);
  zeroEnded.push_back(0);
  Check(WideUtf8Length(zeroEnded.data()) == bytes);
  Check(Utf8Length(terminated.data()) == count);
  Check(Decode(utf8, count + 1) == units);
}

void Widening(const std::vector<char>& text) {
  const i32 n = static_cast<i32>(text.size());
  std::vector<char16_t> wide(text.size());
  Check(NarrowToWide(wide.data(), n, text.data()) == n);
  std::vector<char> narrow(text.size());
  Check(WideToNarrow(narrow.data(), n, wide.data()) == n);
  Check(narrow == text);
  const i32 length = std::min(n, String::kMaxLength);
  const StringW widened(text.data(), length);
  const String back(widened.GetCStr(), widened.GetLength());
  Check(back.GetLength() == widened.GetLength() && widened.GetLength() <= length);
}

void Printing(const std::vector<char16_t>& units, const std::vector<char>& text, size_t size) {
  std::vector<char16_t> wide(units);
  wide.push_back(0);
  std::vector<char> narrow(text);
  narrow.push_back(0);
  std::vector<char16_t> out(size);
  const int n = WSPrintf(size ? out.data() : nullptr, size, u"<%s|%S|%5.2s|%d>", wide.data(), narrow.data(),
                         wide.data(), static_cast<int>(units.size()));
  Check(n >= 0);
  if (size == 0) return;
  Check(static_cast<size_t>(n) < size && out[static_cast<size_t>(n)] == 0);
}

void Run(const u8* data, size_t size) {
  const u8 sizes = data[0];
  const std::vector<char> text(data + 1, data + size);
  const i32 capacity = (sizes & 15) ? (sizes & 15) : static_cast<i32>(text.size()) + 1;
  const std::vector<char16_t> units = Decode(text, capacity);
  RoundTrip(Decode(text, static_cast<i32>(text.size()) + 1));
  Widening(text);
  Printing(units, text, static_cast<size_t>(sizes >> 4) * 9);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 65536) return 0;
  const i64 blocks = GetLiveBlockCount();
  Run(data, size);
  Check(GetLiveBlockCount() == blocks);
  return 0;
}
