#include "foundation/Checksum.h"

#include <gtest/gtest.h>

#include <cstring>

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
