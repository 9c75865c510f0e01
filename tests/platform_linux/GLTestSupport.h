#pragma once

// The fixture of every test that draws with OpenGL ES: the shared EGL context
// on Mesa's surfaceless platform, made current, with an RGBA8 framebuffer
// bound (CLinuxGLSurface) to draw into and read back. A machine without the
// driver fails these tests with the reason instead of skipping them: CI must
// run them. Suites include this header as "../platform_linux/GLTestSupport.h"
// (or with one more "../" from a nested folder) and link vost::platform_linux.

#include "platform/linux/LinuxGLContext.h"
#include "platform/linux/LinuxGLSurface.h"

#include <gtest/gtest.h>

#include <vector>

namespace vost::test {

class CGLTest : public ::testing::Test {
 protected:
  static constexpr u32 kWidth = 32;
  static constexpr u32 kHeight = 16;

  void SetUp() override {
    CLinuxGLContext& shared = CLinuxGLContext::GetShared();
    ASSERT_NE(shared.SetCurrentContext(), EGL_NO_CONTEXT)
        << "No OpenGL ES context: " << shared.GetFailure()
        << ". These tests draw headless through EGL on Mesa's surfaceless platform (llvmpipe); install the "
           "packages ./dev.sh lists (libegl-mesa0, libgl1-mesa-dri, libegl-dev, libgles-dev).";
    ASSERT_TRUE(m_Surface.Create(kWidth, kHeight)) << "No complete RGBA8 framebuffer of " << kWidth << "x" << kHeight;
  }
  void TearDown() override { m_Surface.Destroy(); }

  /// The whole surface as RGBA bytes, bottom row first.
  std::vector<u8> ReadSurface() {
    std::vector<u8> pixels(kWidth * kHeight * 4);
    EXPECT_TRUE(m_Surface.ReadPixels(0, 0, kWidth, kHeight, pixels.data()));
    return pixels;
  }

  CLinuxGLSurface m_Surface;
};

}  // namespace vost::test
