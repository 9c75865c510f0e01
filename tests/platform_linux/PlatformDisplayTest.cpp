// The display by graphics type: OpenGL ES types make the GL framebuffer,
// type 3 the Metal view on the installed layer (the recorder), each the
// platform's view target; a second display replaces the first, another type
// is refused, and type 3 without a layer leaves no display.

#include "../metal/MetalTestSupport.h"
#include "metal/FrameStateMETAL.h"
#include "platform/ProjectInfo.h"
#include "platform/linux/LinuxGLContext.h"
#include "platform/linux/LinuxGLSurface.h"
#include "platform/linux/PlatformDisplay.h"

#include <gtest/gtest.h>

namespace vost::test {
namespace {

// Creates displays of different graphics types and reads back the surface, view, size and default
// render target that result. One recorder serves as both the system's Metal device and the layer,
// so the Metal work ends up in its command list, which the tests read through Transcript. The
// display, layer and device are not held by the fixture: SetUp installs the recorder before each
// test, and TearDown undoes everything while the recorder still exists.
class PlatformDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetSystemDefaultMetalDevice(&m_Metal);
    Platform::SetMetalLayer(&m_Metal);
  }
  void TearDown() override {
    // GL objects can be deleted only with a context current, and the display a test leaves behind
    // may be a GL one.
    CLinuxGLContext::GetShared().SetCurrentContext();
    Platform::DestroyDisplay();
    // Both pointers lead to m_Metal, which is destroyed after TearDown returns; left in place,
    // they would dangle into the next test.
    Platform::SetMetalLayer(nullptr);
    SetSystemDefaultMetalDevice(nullptr);
  }

  static CProjectInfo Config(u32 type, i32 width = 1024, i32 height = 768) {
    CProjectInfo config;
    config.m_uiGraphicsType = type;
    config.m_iScreenWidth = width;
    config.m_iScreenHeight = height;
    return config;
  }

  CMetalTestPlatform m_Platform{1024, 768};
  CRecordingMetal m_Metal;
};

TEST_F(PlatformDisplayTest, EachGraphicsTypeMakesItsSurfaceAndASecondDisplayReplacesTheFirst) {
  // Metal stands between the GL types so that each step changes the kind of display: GL to Metal,
  // to GL, to Metal, to GL. Nothing is destroyed in between, so each creation has to clear away
  // the one before.
  for (u32 type : {kGraphicsGLES2, kGraphicsMetal, kGraphicsGLES1, kGraphicsMetal, kGraphicsGLES3}) {
    SCOPED_TRACE(type);
    // Portrait, as a configuration may give it: the display is landscape.
    ASSERT_TRUE(Platform::CreateDisplay(Config(type, 768, 1024)));
    CLinuxGLSurface* surface = Platform::GetDisplaySurface();
    VOSTMetalView* view = Platform::GetMetalView();
    u32 width = 0, height = 0;
    ASSERT_TRUE(Platform::GetDisplaySize(width, height));
    EXPECT_EQ(width, 1024u);
    EXPECT_EQ(height, 768u);
    if (type == kGraphicsMetal) {
      EXPECT_EQ(surface, nullptr);
      ASSERT_NE(view, nullptr);
      EXPECT_EQ(m_Platform.GetDefaultRenderTarget(), view->GetRenderTarget());
      EXPECT_EQ(CMetalFrameState::Get().GetView(), view);
      // The transcript starts at command 0 and may hold sizes from an earlier pass, so only the
      // last one counts.
      EXPECT_EQ(Transcript(m_Metal, 0, {kCmdDrawableSize}).back(), "drawableSize 1024 768");
    } else {
      EXPECT_EQ(view, nullptr);
      ASSERT_NE(surface, nullptr);
      EXPECT_EQ(m_Platform.GetDefaultRenderTarget(), surface->GetRenderTarget());
      EXPECT_EQ(CMetalFrameState::Get().GetView(), nullptr) << "the Metal view before is gone";
    }
  }
  // The loop ended on kGraphicsGLES3, so a GL surface stands when type 4 is refused.
  CLinuxGLSurface* surface = Platform::GetDisplaySurface();
  EXPECT_FALSE(Platform::CreateDisplay(Config(4)));
  EXPECT_EQ(Platform::GetDisplaySurface(), surface) << "a refused type leaves the display as it was";
}

TEST_F(PlatformDisplayTest, WithoutAMetalLayerTypeThreeLeavesNoDisplayToPresent) {
  Platform::SetMetalLayer(nullptr);
  testing::internal::CaptureStderr();
  // True does not promise a display: callers have to check the view or the surface as well.
  EXPECT_TRUE(Platform::CreateDisplay(Config(kGraphicsMetal)));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("display: no Metal layer to draw on"), std::string::npos);
  EXPECT_EQ(Platform::GetMetalView(), nullptr);
  EXPECT_EQ(Platform::GetDisplaySurface(), nullptr);
  u32 width = 0, height = 0;
  EXPECT_FALSE(Platform::GetDisplaySize(width, height));
  Platform::PresentDisplay();
  EXPECT_EQ(m_Metal.GetCommands().GetCount(), 0u);
}

TEST_F(PlatformDisplayTest, PresentingAMetalDisplayCommitsTheDevicesFrameWithItsDrawable) {
  ASSERT_TRUE(m_Metal.AddFunctions(engine_library::kFunctions, engine_library::kFunctionCount));
  ASSERT_TRUE(Platform::CreateDisplay(Config(kGraphicsMetal)));
  // A local, so it is gone before TearDown destroys the display and withdraws the recorder.
  CRenderMETAL device;
  ASSERT_TRUE(device.Init());
  // Leaves out what creating the display and Init recorded.
  const u32 mark = m_Metal.GetCommands().GetCount();
  device.BeginFrame();
  device.EndFrame();
  Platform::PresentDisplay();
  // Metal wants the present scheduled on a command buffer before its commit, so the order matters
  // here. Other kinds of command in the frame are filtered out.
  EXPECT_EQ(Transcript(m_Metal, mark, {kCmdNextDrawable, kCmdPresentDrawable, kCmdCommit}),
            (Lines{"nextDrawable 1 " + std::to_string(m_Metal.GetDrawableTexture(1)), "cb1 present 1", "cb1 commit"}));
}

}  // namespace
}  // namespace vost::test
