// The first frame drawn through the OpenGL ES device on the view, as the
// first-frame program writes it: the same pixels as the golden frame, both
// read by Pillow, and the golden frame showing what was drawn.

#include "RenderGLESSupport.h"

#include <gtest/gtest.h>

namespace vost::test {
namespace {

TEST(FirstFrame, TheProgramDrawsTheGoldenFrame) {
  ScratchDir scratch;
  const std::string out = (scratch.GetPath() / "frame.png").string();
  RunTool("'" + std::string(VOST_FIRST_FRAME) + "' '" + out + "'");

  u32 width = 0, height = 0, goldenWidth = 0, goldenHeight = 0;
  const std::vector<u8> frame = PillowRGB(out, width, height);
  const std::vector<u8> golden =
      PillowRGB(std::string(VOST_TEST_DATA_DIR) + "/first_frame.png", goldenWidth, goldenHeight);
  EXPECT_EQ(width, 128u) << "the render size";
  EXPECT_EQ(height, 80u);
  ASSERT_EQ(goldenWidth, width);
  ASSERT_EQ(goldenHeight, height);
  EXPECT_EQ(frame, golden);

  // Rows top first: the ground in the clear colour (0.1, 0.12, 0.2), the
  // triangle's red corner, the middle of the yellow square.
  const auto at = [&](u32 x, u32 y) {
    const u8* p = &golden[(size_t(y) * goldenWidth + x) * 3];
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  EXPECT_EQ(at(2, 2), (std::array<int, 3>{26, 31, 51}));
  EXPECT_GT(at(10, 69)[0], 200);
  EXPECT_LT(at(10, 69)[1], 40);
  EXPECT_EQ(at(99, 35), (std::array<int, 3>{255, 220, 0}));
}

}  // namespace
}  // namespace vost::test
