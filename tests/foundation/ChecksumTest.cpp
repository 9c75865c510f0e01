#include "foundation/Checksum.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <vector>

using namespace vost;

namespace {
const u8* Bytes(const char* text) { return reinterpret_cast<const u8*>(text); }
}  // namespace

TEST(Checksum, TableChecksumGivesTheStoredValues) {
  struct Case {
    const char* text;
    u32 expected;
  };
  const Case cases[] = {
      {"abc", 0xC6468600u},
      {"123456789", 0x2528DF5Eu},
      {"a", 0x86000000u},
      {"", 0u},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Checksum32(Bytes(c.text), u32(std::strlen(c.text))), c.expected) << c.text;
  }
  EXPECT_EQ(Checksum32(nullptr, 0), 0u);
}

TEST(Checksum, Crc32IsZlibsCrc32) {
  // The published CRC-32 check value, and a value differing from the table
  // checksum's on the same bytes.
  EXPECT_EQ(Crc32(Bytes("123456789"), 9), 0xCBF43926u);
  EXPECT_EQ(Crc32(Bytes("abc"), 3), 0x352441C2u);
  EXPECT_EQ(Crc32(nullptr, 0), 0u);
}

TEST(Checksum, Adler32IsZlibsAdler32) {
  EXPECT_EQ(Adler32(kAdler32Start, Bytes("Wikipedia"), 9), 0x11E60398u);
  EXPECT_EQ(Adler32(kAdler32Start, nullptr, 0), kAdler32Start);
  // Lengths around the 32-byte steps and the block where the sums are
  // reduced, bytes of 0xFF (the largest sums) and of a pseudo-random mix, and
  // starting values near the modulus.
  std::vector<u8> full(3 * 5552 + 77, 0xFF);
  std::vector<u8> mixed(full.size());
  u32 seed = 12345;
  for (u8& byte : mixed) {
    seed = seed * 1103515245u + 12345u;
    byte = static_cast<u8>(seed >> 16);
  }
  for (const std::vector<u8>* bytes : {&full, &mixed}) {
    for (size_t n : {size_t{1}, size_t{31}, size_t{32}, size_t{33}, size_t{5535}, size_t{5536}, size_t{5552},
                     size_t{5553}, size_t{11104}, bytes->size()}) {
      for (u32 start : {kAdler32Start, 0xFFF0FFF0u, 0x12345678u}) {
        const u32 expected = static_cast<u32>(adler32(start, bytes->data(), static_cast<uInt>(n)));
        EXPECT_EQ(Adler32(start, bytes->data(), n), expected) << n << " from " << start;
      }
    }
  }
  // Carried on from part of the bytes, as a stream read in pieces takes it.
  const u32 whole = Adler32(kAdler32Start, mixed.data(), mixed.size());
  EXPECT_EQ(Adler32(Adler32(kAdler32Start, mixed.data(), 1000), mixed.data() + 1000, mixed.size() - 1000), whole);
}
