#include "foundation/LazyLibrary.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

using namespace vost;

// zlib is linked into every program as well, so the function found by name
// can be checked against the one the linker bound.
TEST(LazyLibrary, FindsAFunctionThatAnswersAsTheLinkedOneDoes) {
  using FVersion = const char* (*)();
  const auto version = reinterpret_cast<FVersion>(FindInLibrary("libz.so.1", "zlibVersion"));
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(std::string(version()), std::string(zlibVersion()));
  EXPECT_EQ(FindInLibrary("libz.so.1", "zlibVersion"), reinterpret_cast<void*>(version));
}

TEST(LazyLibraryDeathTest, AMissingLibraryOrFunctionStopsTheProgramWithItsName) {
  EXPECT_DEATH(FindInLibrary("libz.so.1", "noSuchFunction"), "noSuchFunction");
  EXPECT_DEATH(FindInLibrary("libNoSuchLibrary.so.7", "zlibVersion"), "libNoSuchLibrary.so.7");
}
