/*
 * Computes two checksums that give different values for the same bytes: one from a bit-reversal
 * table built at compile time, the other from zlib. Both return 0 for empty or null input.
 */
#include "foundation/Checksum.h"

#include "foundation/Assert.h"

#include <zlib.h>

#include <array>

namespace vost {

namespace {

constexpr u32 BitReverse(u32 value) {
  u32 result = 0;
  for (int k = 0; k < 32; ++k) {
    // Bit k lands at 31 - k, so 1 becomes 0x80000000.
    if (value & (1u << k)) result |= 1u << (31 - k);
  }
  return result;
}

// Built by the compiler, so there is no first-use race between threads.
constexpr std::array<u32, 256> MakeChecksumTable() {
  std::array<u32, 256> table{};
  for (u32 i = 0; i < 256; ++i) table[i] = BitReverse(i);
  return table;
}

constexpr std::array<u32, 256> kChecksumTable = MakeChecksumTable();

static_assert(kChecksumTable[1] == 0x80000000u && kChecksumTable[0x80] == 0x01000000u &&
              kChecksumTable[0xFF] == 0xFF000000u);

}  // namespace

u32 Checksum32(const u8* data, u32 n) {
  if (n == 0) return 0;
  VOST_ASSERT(data);
  if (!data) return 0;
  u32 c = 0xFFFFFFFFu;
  // For the single byte 0xFF the index is 0 and its entry 0, so c becomes 0x00FFFFFF and the
  // result 0xFF000000.
  for (u32 i = 0; i < n; ++i) c = kChecksumTable[(c ^ data[i]) & 0xFF] ^ (c >> 8);
  return ~c;
}

u32 Crc32(const u8* data, u32 n) {
  if (n == 0) return 0;
  VOST_ASSERT(data);
  if (!data) return 0;
  const uLong start = crc32(0L, Z_NULL, 0);
  return static_cast<u32>(crc32(start, data, n));
}

}  // namespace vost
