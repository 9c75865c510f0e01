// The frame count the game's and the viewer's --frames read: plain decimal
// digits up to the shared limit, nothing else.

#include "platform/linux/RunReport.h"

#include <gtest/gtest.h>

namespace vost {
namespace {

TEST(RunReportTest, AFrameCountIsPlainDigitsUpToTheLimit) {
  const struct {
    const char* text;
    bool good;
    u32 value;
  } kCases[] = {
      {"0", true, 0},         {"120", true, 120},
      {"010", true, 10},      {"10000000", true, Platform::kMaxFrameCount},
      {"10000001", false, 0}, {"18446744073709551617", false, 0},
      {"", false, 0},         {"-1", false, 0},
      {"+5", false, 0},       {" 5", false, 0},
      {"5 ", false, 0},       {"5x", false, 0},
  };
  for (const auto& c : kCases) {
    u32 out = 77;
    EXPECT_EQ(Platform::ParseFrameCount(c.text, out), c.good) << "'" << c.text << "'";
    EXPECT_EQ(out, c.good ? c.value : 77u) << "'" << c.text << "'";
  }
  u32 out = 0;
  EXPECT_FALSE(Platform::ParseFrameCount(nullptr, out));
}

}  // namespace
}  // namespace vost
