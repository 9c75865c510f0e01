#include "foundation/ValueText.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

using namespace vost;

namespace {

template <typename... A>
std::string C(const char* format, A... args) {
  char buffer[512];
  std::snprintf(buffer, sizeof(buffer), format, args...);
  return buffer;
}

// Both forms of a value against the expected narrow text.
template <typename V>
void ExpectText(V value, const std::string& expected) {
  const String narrow = ToString(value);
  EXPECT_EQ(std::string(narrow.GetCStr(), narrow.GetLength()), expected);
  const StringW wide = ToStringW(value);
  ASSERT_EQ(wide.GetLength(), static_cast<i32>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(wide[static_cast<i32>(i)], static_cast<char16_t>(expected[i]));
}

}  // namespace

TEST(ValueText, ScalarTable) {
  ExpectText(-5, "-5");
  ExpectText(42, "42");
  ExpectText(4294967295u, "4294967295");
  ExpectText(static_cast<i8>(-128), "-128");  // sign-extended
  ExpectText(static_cast<u8>(200), "200");
  ExpectText(static_cast<i16>(-32768), "-32768");
  ExpectText(static_cast<u16>(65535), "65535");
  ExpectText(static_cast<i64>(INT64_MIN), "-9223372036854775808");
  ExpectText(static_cast<u64>(UINT64_MAX), "18446744073709551615");
  ExpectText(true, "true");
  ExpectText(false, "false");
  ExpectText(1.005f, "1.00");  // the float lies just below 1.005
  ExpectText(-0.0f, "-0.00");
  ExpectText(3.0f, "3.00");
  ExpectText(FLT_MAX, C("%.2f", static_cast<double>(FLT_MAX)));
}

TEST(ValueText, RandomValuesMatchTheCFormatter) {
  std::mt19937_64 random(99);
  for (int i = 0; i < 2000; ++i) {
    const u64 bits = random();
    ExpectText(static_cast<i64>(bits), C("%lld", static_cast<long long>(bits)));
    ExpectText(bits, C("%llu", static_cast<unsigned long long>(bits)));
    ExpectText(static_cast<i32>(bits), C("%d", static_cast<i32>(bits)));
    ExpectText(static_cast<u32>(bits), C("%u", static_cast<u32>(bits)));
    float f;
    const u32 word = static_cast<u32>(bits >> 32);
    std::memcpy(&f, &word, sizeof(f));  // every pattern: tiny, huge, inf, nan
    ExpectText(f, C("%.2f", static_cast<double>(f)));
  }
}
