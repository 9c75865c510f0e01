// The shell's conversions (versions, list slices, thumbnails, date text)
// and the launch-picture choice.

#include "platform/linux/PlatformConversions.h"
#include "platform/linux/PlatformDisplay.h"
#include "render/Image.h"
#include "render/PixelFormat.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using namespace vost;

// Parts compare as numbers, so 10.2 ranks above 9.3 where text order would put it below. An absent
// part counts as 0 (6 equals 6.0.0), and a number of twenty digits must still rank above 1 instead
// of wrapping.
TEST(PlatformConversions, DottedVersionsCompareByNumberPerPart) {
  struct Case {
    const char* a;
    const char* b;
    i32 sign;
  } cases[] = {
      {"6.0", "6.0", 0},
      {"6.1.3", "6.0", 1},
      {"7.0", "6.0", 1},
      {"5.1.1", "6.0", -1},
      {"10.2", "9.3", 1},
      {"6", "6.0.0", 0},
      {"6.1", "6.1.3", -1},
      {"6.1.0-13-amd64", "6.1", 0},
      {"", "0", 0},
      {nullptr, "1", -1},
      {"99999999999999999999", "1", 1},
  };
  for (const Case& c : cases) {
    const i32 result = Platform::CompareDottedVersions(c.a, c.b);
    // Only the sign counts: a result of 5 gives 1 - 0 = 1, one of -5 gives 0 - 1 = -1. The null
    // text is replaced because streaming a null char pointer is undefined.
    EXPECT_EQ((result > 0) - (result < 0), c.sign) << (c.a ? c.a : "(null)") << " vs " << c.b;
  }
  EXPECT_TRUE(Platform::IsSystemVersionAtLeast("2.6"));
  EXPECT_FALSE(Platform::IsSystemVersionAtLeast("9999.0"));
}

TEST(PlatformConversions, SlicesKeepTheRangeInsideTheList) {
  TArray<String> five;
  for (const char* text : {"a", "b", "c", "d", "e"}) five.Append(String(text));
  TArray<String> out;
  // Ten are asked for, but 5 - 2 = 3 are left from the start index, so the slice is c, d and e.
  EXPECT_TRUE(Platform::SliceStrings(five, 2, 10, out));
  ASSERT_EQ(out.GetCount(), 3u);
  EXPECT_EQ(out[0], "c");
  EXPECT_EQ(out[2], "e");
  out.Clear();
  EXPECT_FALSE(Platform::SliceStrings(five, 7, 2, out)) << "start beyond the end";
  EXPECT_FALSE(Platform::SliceStrings(five, 1, 0, out)) << "count 0";
  // In 32 bits 4 + 0xFFFFFFFF wraps to 3, an end before the start. The count has to be cut to the
  // one entry that is left.
  EXPECT_TRUE(Platform::SliceStrings(five, 4, 0xFFFFFFFFu, out)) << "start + count does not wrap";
  ASSERT_EQ(out.GetCount(), 1u);
  EXPECT_EQ(out[0], "e");
  EXPECT_FALSE(Platform::SliceStrings(TArray<String>(), 0, 1, out));
}

TEST(PlatformConversions, ThumbnailsAreSqueezedToAtMost128PerSide) {
  // 256 x 64: column pairs of (2k, 2k + 1) in red, the row in green.
  std::vector<u8> wide(256 * 64 * 4);
  for (u32 y = 0; y < 64; ++y) {
    for (u32 x = 0; x < 256; ++x) {
      u8* p = &wide[(y * 256 + x) * 4];
      p[0] = static_cast<u8>(x & 0xFF);
      p[1] = static_cast<u8>(y);
      p[2] = 200;
      // Alpha alternates between 0 and 255, so a squeezed pair averages 127.5 and has to round up
      // to 128.
      p[3] = x % 2 ? 255 : 0;
    }
  }
  TSmartPtr<CImage> image = Platform::MakeThumbnailImage(wide.data(), 256, 64);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->GetWidth(), 128u);
  EXPECT_EQ(image->GetHeight(), 64u);
  EXPECT_EQ(image->GetFormat(), PixelFormat::RGBA8888);
  EXPECT_EQ(image->GetName(), "UIImageConV");
  // Row 10, column 5 of the result: the width is halved, so it comes from source columns 10 and
  // 11, while 64 rows are within the limit and row 10 stays row 10.
  const u8* pixel = image->GetPixels() + (10 * 128 + 5) * 4;
  EXPECT_EQ(pixel[0], 11) << "(10 + 11) / 2, rounded";
  EXPECT_EQ(pixel[1], 10);
  EXPECT_EQ(pixel[2], 200);
  EXPECT_EQ(pixel[3], 128);

  std::vector<u8> square(100 * 100 * 4, 7);
  // One odd byte in the last row shows that a picture within the limit is neither resampled nor
  // flipped.
  square[(99 * 100 + 42) * 4] = 99;
  image = Platform::MakeThumbnailImage(square.data(), 100, 100);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->GetWidth(), 100u);
  EXPECT_EQ(image->GetPixels()[(99 * 100 + 42) * 4], 99) << "kept as it is";
  EXPECT_FALSE(Platform::MakeThumbnailImage(square.data(), 0, 100));
  EXPECT_FALSE(Platform::MakeThumbnailImage(nullptr, 10, 10));
}

TEST(PlatformConversions, DateTextFollowsTheLocale) {
  const String text = Platform::FormatDateText(0);
  EXPECT_FALSE(text.IsEmpty());
  EXPECT_NE(std::string(text.GetCStr()).find(':'), std::string::npos) << "the time with its seconds";
}

// 2208 is the longest row, so 2732 takes it too. 1080 lies 56 from both 1024 and 1136, and the
// earlier row wins.
TEST(PlatformDisplay, TheSplashIsTheRowNearestTheLongSide) {
  struct Case {
    float pixels;
    const char* file;
  } cases[] = {
      {1334.0f, "Default-667h@2x.png"}, {2208.0f, "Default-736h@3x.png"},
      {2732.0f, "Default-736h@3x.png"}, {1920.0f, "Default-Landscape@2x~ipad.png"},
      {480.0f, "Default.png"},          {1024.0f, "Default-Landscape~ipad.png"},
      {1080.0f, "Default-568h@2x.png"}, {0.0f, "Default.png"},
  };
  for (const Case& c : cases) EXPECT_STREQ(Platform::GetSplashScreenFileName(c.pixels), c.file) << c.pixels;
  // A tie (720 is 240 from both 480 and 960) keeps the earlier row.
  EXPECT_STREQ(Platform::GetSplashScreenFileName(720.0f), "Default.png");
  EXPECT_EQ(Platform::GetSplashScreenFileName(1e12f), nullptr);
  // Comparisons with NaN are false, so no row can become the nearest and the answer stays null.
  EXPECT_EQ(Platform::GetSplashScreenFileName(std::numeric_limits<float>::quiet_NaN()), nullptr);
}
