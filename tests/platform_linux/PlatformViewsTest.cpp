// The shell's callback hub, busy indicator, views and alerts: the
// orientation table and what reaches the platform, the indicator's life and
// look, views fading out by their tag, alerts in the log (headless) and in
// SDL's message box over the window, and the launch picture over a window's
// display from its creation, none headless (under an X server; the windowed
// tests are skipped without one), with the committed pictures the ones their
// script draws.

#include "../foundation/ExternalTool.h"
#include "DisplayLock.h"
#include "files/FileDevice.h"
#include "gles/GLES.h"
#include "gles/GLState.h"
#include "platform/Platform.h"
#include "platform/PlatformEvents.h"
#include "platform/ProjectInfo.h"
#include "platform/linux/LinuxGLContext.h"
#include "platform/linux/LinuxGLSurface.h"
#include "platform/linux/PlatformCallbackHub.h"
#include "platform/linux/PlatformDisplay.h"
#include "platform/linux/PlatformViews.h"
#include "platform/linux/WindowPresenter.h"
#include "render/PNGLoader.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <string>
#include <vector>

using namespace vost;
using vost::test::CDisplayLock;

namespace {

constexpr u32 kSplashTag = 0x53504C41;  // 'SPLA'

/// Accepts the bits of its mask (never 64) and records what it is told.
class COrientationPlatform : public CPlatform {
 public:
  COrientationPlatform() { SetInstance(this); }
  bool IsOrientationAllowed(u32 bit) override { return bit != kOrientationUnknown && (m_uMask & bit) != 0; }
  void SetOrientation(u32 bit) override { m_aTold.push_back(bit); }

  u32 m_uMask = kOrientationLandscapeLeft | kOrientationLandscapeRight;
  std::vector<u32> m_aTold;
};

class PlatformViewsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    Platform::DestroyBusyIndicator();
    Platform::RemoveAllViews();
    Platform::AttachWindow(nullptr);
    if (Platform::GetDisplaySurface()) {
      CLinuxGLContext::GetShared().SetCurrentContext();
      Platform::DestroyDisplay();
    }
  }

  /// A landscape display of `width` x `height` drawn with OpenGL ES 2.
  void MakeDisplay(i32 width, i32 height) {
    CProjectInfo config;
    config.m_iScreenWidth = width;
    config.m_iScreenHeight = height;
    config.m_uiGraphicsType = kGraphicsGLES2;
    ASSERT_TRUE(Platform::CreateDisplay(config));
    ASSERT_NE(Platform::GetDisplaySurface(), nullptr) << CLinuxGLContext::GetShared().GetFailure();
  }

  COrientationPlatform m_Platform;
};

/// A black frame of `width` x `height`, RGBA, bottom row first.
struct SFrame {
  SFrame(u32 w, u32 h) : width(w), height(h), pixels(size_t(w) * h * 4, 0) {}
  /// The pixel at (x, y) from the top left.
  std::array<u8, 3> At(u32 x, u32 y) const {
    const u8* p = &pixels[(size_t(height - 1 - y) * width + x) * 4];
    return {p[0], p[1], p[2]};
  }
  void Draw() { Platform::DrawViews(pixels.data(), width, height); }
  u32 width, height;
  std::vector<u8> pixels;
};

/// The captured standard error stream, where the shell logs.
std::string Logged(const std::function<void()>& action) {
  testing::internal::CaptureStderr();
  action();
  return testing::internal::GetCapturedStderr();
}

TEST(CallbackHub, TranslatesDeviceOrientationsToEngineBits) {
  const struct {
    i64 device;
    u32 bit;
  } cases[] = {{1, 1}, {2, 4}, {3, 2}, {4, 8}, {5, 16}, {6, 32}, {0, 64}, {7, 64}, {-1, 64}};
  for (const auto& c : cases) EXPECT_EQ(CPlatformCallbackHub::TranslateOrientation(c.device), c.bit) << c.device;
  const i64 interfaces[][2] = {{1, 1}, {2, 2}, {3, 4}, {4, 3}, {0, 0}, {5, 0}};
  for (const auto& c : interfaces) EXPECT_EQ(CPlatformCallbackHub::DeviceOrientationOfInterface(c[0]), c[1]) << c[0];
}

TEST_F(PlatformViewsTest, OnlyOrientationsThePlatformAllowsReachIt) {
  // The desktop's landscape screen is told at start-up.
  CPlatformCallbackHub hub(kDesktopInterfaceOrientation);
  EXPECT_EQ(m_Platform.m_aTold, std::vector<u32>{kOrientationLandscapeLeft});
  EXPECT_EQ(Platform::GetShellOrientation(), kDeviceOrientationLandscapeLeft);

  // Face up, portrait and unknown are outside a landscape game's mask.
  for (i64 device : {kDeviceOrientationFaceUp, kDeviceOrientationPortrait, kDeviceOrientationUnknown}) {
    hub.DidRotate(device);
  }
  EXPECT_EQ(m_Platform.m_aTold.size(), 1u);
  EXPECT_EQ(Platform::GetShellOrientation(), kDeviceOrientationLandscapeLeft);

  hub.DidRotate(kDeviceOrientationLandscapeRight);
  EXPECT_EQ(m_Platform.m_aTold.back(), u32{kOrientationLandscapeRight});
  EXPECT_EQ(Platform::GetShellOrientation(), kDeviceOrientationLandscapeRight);

  m_Platform.m_uMask = 0x7F;  // everything: the bit follows the table
  for (i64 device = 1; device <= 6; ++device) {
    hub.DidRotate(device);
    EXPECT_EQ(m_Platform.m_aTold.back(), CPlatformCallbackHub::TranslateOrientation(device));
    EXPECT_EQ(Platform::GetShellOrientation(), device);
  }
  hub.DidRotate(kDeviceOrientationLandscapeLeft);
}

TEST_F(PlatformViewsTest, TheBusyIndicatorNeedsTheDisplayAndSitsAtFiveSixthsOfItsHeight) {
  Platform::CreateBusyIndicator(false, 2);
  ASSERT_NE(Platform::GetCallbackHub(), nullptr) << "the hub comes first";
  EXPECT_FALSE(Platform::HasBusyIndicator()) << "no display, no indicator";
  Platform::ShowBusyIndicator();
  EXPECT_FALSE(Platform::IsBusyIndicatorShown());

  MakeDisplay(480, 320);
  Platform::UpdateBusyIndicator();  // tries again
  ASSERT_TRUE(Platform::HasBusyIndicator());
  EXPECT_FALSE(Platform::IsBusyIndicatorShown()) << "made stopped";
  float x = 0, y = 0;
  ASSERT_TRUE(Platform::GetBusyIndicatorCentre(x, y));
  EXPECT_FLOAT_EQ(x, 240.0f);
  EXPECT_FLOAT_EQ(y, 320.0f - 320.0f / 6.0f);
  EXPECT_EQ(Platform::GetBusyIndicatorOrientation(), kDeviceOrientationLandscapeLeft);

  // Turned to landscape right: the platform hears bit 8, and the next frame
  // places the indicator again (in the same place: both are landscape).
  Platform::GetCallbackHub()->DidRotate(kDeviceOrientationLandscapeRight);
  EXPECT_EQ(m_Platform.m_aTold.back(), u32{kOrientationLandscapeRight});
  EXPECT_EQ(Platform::GetBusyIndicatorOrientation(), kDeviceOrientationLandscapeLeft);
  Platform::UpdateBusyIndicator();
  EXPECT_EQ(Platform::GetBusyIndicatorOrientation(), kDeviceOrientationLandscapeRight);
  ASSERT_TRUE(Platform::GetBusyIndicatorCentre(x, y));
  EXPECT_FLOAT_EQ(x, 240.0f);
  EXPECT_FLOAT_EQ(y, 320.0f - 320.0f / 6.0f);
  // Face up is not a landscape game's: nothing moves.
  Platform::GetCallbackHub()->DidRotate(kDeviceOrientationFaceUp);
  Platform::UpdateBusyIndicator();
  EXPECT_EQ(Platform::GetBusyIndicatorOrientation(), kDeviceOrientationLandscapeRight);

  Platform::ShowBusyIndicator();
  EXPECT_TRUE(Platform::IsBusyIndicatorShown());
  Platform::HideBusyIndicator();
  EXPECT_FALSE(Platform::IsBusyIndicatorShown());
  Platform::DestroyBusyIndicator();
  EXPECT_FALSE(Platform::HasBusyIndicator());
  EXPECT_EQ(Platform::GetCallbackHub(), nullptr);
}

TEST_F(PlatformViewsTest, TheIndicatorDrawsOverTheFrameOnlyWhileItSpins) {
  MakeDisplay(480, 320);
  SFrame frame(480, 320);
  for (u32 style : {0u, 1u, 2u}) {
    SCOPED_TRACE(style);
    Platform::CreateBusyIndicator(false, style);
    float cx = 0, cy = 0;
    ASSERT_TRUE(Platform::GetBusyIndicatorCentre(cx, cy));
    frame.pixels.assign(frame.pixels.size(), 0);
    frame.Draw();
    EXPECT_EQ(frame.pixels, std::vector<u8>(frame.pixels.size(), 0)) << "hidden while stopped";

    Platform::ShowBusyIndicator();
    frame.Draw();
    // Every painted pixel lies on the ring, the brightest is the leading
    // spoke's (twelve o'clock when the spin starts), grey for style 0.
    const float outer = style == 2 ? 18.0f : 10.0f;
    u8 brightest = 0;
    for (u32 y = 0; y < frame.height; ++y) {
      for (u32 x = 0; x < frame.width; ++x) {
        const u8 value = frame.At(x, y)[0];
        if (value == 0) continue;
        EXPECT_LE(std::hypot(x + 0.5f - cx, y + 0.5f - cy), outer + 0.01f) << x << "," << y;
        brightest = std::max(brightest, value);
      }
    }
    EXPECT_EQ(brightest, style == 0 ? 128 : 255);
    const u32 above = u32(cy - 0.75f * outer);
    const u32 below = u32(cy + 0.75f * outer);
    EXPECT_EQ(frame.At(u32(cx), above)[0], brightest);
    EXPECT_LT(frame.At(u32(cx), below)[0], brightest);

    // Half a turn later the leading spoke points down.
    Platform::AdvanceViews(0.5f);
    frame.pixels.assign(frame.pixels.size(), 0);
    frame.Draw();
    EXPECT_EQ(frame.At(u32(cx), below)[0], brightest);
    EXPECT_LT(frame.At(u32(cx), above)[0], brightest);

    Platform::HideBusyIndicator();
    frame.pixels.assign(frame.pixels.size(), 0);
    frame.Draw();
    EXPECT_EQ(frame.pixels, std::vector<u8>(frame.pixels.size(), 0));
  }
}

TEST_F(PlatformViewsTest, RemovingAViewFadesItOverTheDurationOrAtOnce) {
  const std::vector<u8> red = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
  const std::vector<u8> blue = {0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255};
  ASSERT_TRUE(Platform::AddView(kSplashTag, 2, 1, 2, 2, red.data()));
  ASSERT_TRUE(Platform::AddView(7, 3, 2, 2, 2, blue.data()));  // above the splash
  EXPECT_FALSE(Platform::AddView(8, 0, 0, 0, 2, blue.data()));
  EXPECT_FALSE(Platform::AddView(8, 0, 0, 2, 2, nullptr));
  SFrame frame(8, 4);
  frame.Draw();
  EXPECT_EQ(frame.At(2, 1), (std::array<u8, 3>{255, 0, 0}));
  EXPECT_EQ(frame.At(3, 2), (std::array<u8, 3>{0, 0, 255})) << "the later view on top";
  EXPECT_EQ(frame.At(1, 1), (std::array<u8, 3>{0, 0, 0}));
  EXPECT_EQ(frame.At(4, 3), (std::array<u8, 3>{0, 0, 255}));

  Platform::RemoveViewWithTag(kSplashTag, 1.5f);
  EXPECT_FLOAT_EQ(Platform::GetViewAlpha(kSplashTag), 1.0f) << "the fade moves with the frames";
  Platform::AdvanceViews(0.75f);
  EXPECT_FLOAT_EQ(Platform::GetViewAlpha(kSplashTag), 0.5f);
  frame.pixels.assign(frame.pixels.size(), 0);
  frame.Draw();
  EXPECT_EQ(frame.At(2, 1), (std::array<u8, 3>{128, 0, 0}));
  Platform::AdvanceViews(0.75f);
  EXPECT_LT(Platform::GetViewAlpha(kSplashTag), 0.0f) << "removed once the fade is over";
  frame.pixels.assign(frame.pixels.size(), 0);
  frame.Draw();
  EXPECT_EQ(frame.At(2, 1), (std::array<u8, 3>{0, 0, 0}));
  Platform::RemoveViewWithTag(kSplashTag, 1.5f);  // a second removal finds nothing

  Platform::RemoveViewWithTag(7, 0.0f);
  EXPECT_LT(Platform::GetViewAlpha(7), 0.0f) << "no duration: removed at once";
}

TEST_F(PlatformViewsTest, TheCoveredBlockAloneIsPaintedWithTheViewsCoverage) {
  MakeDisplay(480, 320);
  Platform::SViewsBounds bounds;
  EXPECT_FALSE(Platform::GetViewsBounds(480, 320, bounds)) << "nothing to paint";
  const std::vector<u8> white(2 * 2 * 4, 255);
  ASSERT_TRUE(Platform::AddView(9, -10, -10, 2, 2, white.data()));
  EXPECT_FALSE(Platform::GetViewsBounds(480, 320, bounds)) << "off the display";

  std::vector<u8> halfWhite = white, red(2 * 2 * 4, 0);
  for (size_t i = 0; i < red.size(); i += 4) {
    halfWhite[i + 3] = 128;
    red[i] = red[i + 3] = 255;
  }
  ASSERT_TRUE(Platform::AddView(kSplashTag, 10, 5, 2, 2, halfWhite.data()));
  ASSERT_TRUE(Platform::AddView(7, 11, 6, 2, 2, red.data()));
  Platform::CreateBusyIndicator(false, 2);
  Platform::ShowBusyIndicator();
  float cx = 0, cy = 0;
  ASSERT_TRUE(Platform::GetBusyIndicatorCentre(cx, cy));
  ASSERT_TRUE(Platform::GetViewsBounds(480, 320, bounds));
  // From the first view's corner to the far corner of the indicator's square.
  EXPECT_EQ(bounds.m_iLeft, 10);
  EXPECT_EQ(bounds.m_iTop, 5);
  EXPECT_EQ(bounds.m_uWidth, u32(std::floor(cx - 18.0f)) + 37 - 10);
  EXPECT_EQ(bounds.m_uHeight, u32(std::floor(cy - 18.0f)) + 37 - 5);

  // Painted over transparent pixels: the picture with premultiplied
  // colours and its coverage in alpha, the same in the block as in the
  // whole display.
  SFrame whole(480, 320);
  whole.Draw();
  std::vector<u8> block(size_t(bounds.m_uWidth) * bounds.m_uHeight * 4, 0);
  Platform::DrawViews(block.data(), bounds.m_uWidth, bounds.m_uHeight, bounds.m_iLeft, bounds.m_iTop);
  for (u32 y = 0; y < bounds.m_uHeight; ++y) {
    const u8* row = &block[size_t(bounds.m_uHeight - 1 - y) * bounds.m_uWidth * 4];
    const u8* wholeRow = &whole.pixels[(size_t(whole.height - 1 - (y + 5)) * whole.width + 10) * 4];
    ASSERT_TRUE(std::equal(row, row + bounds.m_uWidth * 4, wholeRow)) << "row " << y;
  }
  const u8* half = &whole.pixels[(size_t(whole.height - 1 - 5) * whole.width + 10) * 4];
  EXPECT_EQ((std::array<u8, 4>{half[0], half[1], half[2], half[3]}), (std::array<u8, 4>{128, 128, 128, 128}));
  const u8* over = &whole.pixels[(size_t(whole.height - 1 - 6) * whole.width + 11) * 4];
  EXPECT_EQ((std::array<u8, 4>{over[0], over[1], over[2], over[3]}), (std::array<u8, 4>{255, 0, 0, 255}));
}

TEST_F(PlatformViewsTest, EmptyViewsPaintNothingAndIndicatorViewsOnlyWhileTheySpin) {
  ASSERT_TRUE(Platform::AddEmptyView(1, 0, 0, 480, 320));
  ASSERT_TRUE(Platform::AddIndicatorView(2, 0, 100.0f, 50.0f));
  Platform::SViewsBounds bounds;
  EXPECT_FALSE(Platform::GetViewsBounds(480, 320, bounds));
  SFrame frame(480, 320);
  frame.Draw();
  EXPECT_EQ(frame.pixels, std::vector<u8>(frame.pixels.size(), 0));
  ASSERT_TRUE(Platform::GetViewFrame(1, bounds));
  EXPECT_EQ(bounds.m_uWidth, 480u);

  Platform::SetIndicatorSpinning(2, true);
  EXPECT_TRUE(Platform::IsIndicatorSpinning(2));
  Platform::SetIndicatorSpinning(1, true);  // not an indicator
  EXPECT_FALSE(Platform::IsIndicatorSpinning(1));
  ASSERT_TRUE(Platform::GetViewsBounds(480, 320, bounds));
  EXPECT_EQ(bounds.m_iLeft, 90) << "the small ring's square around (100, 50)";
  EXPECT_EQ(bounds.m_uWidth, 21u);
  frame.Draw();
  EXPECT_EQ(frame.At(100, 42)[0], 128) << "grey, its leading spoke up";
  Platform::SetIndicatorSpinning(2, false);
  EXPECT_FALSE(Platform::GetViewsBounds(480, 320, bounds));
}

TEST_F(PlatformViewsTest, AViewTakesThePointersPressedInItAndActsOnAReleaseInside) {
  const std::vector<u8> white(4 * 4 * 4, 255);
  ASSERT_TRUE(Platform::AddEmptyView(1, 0, 0, 100, 100));
  ASSERT_TRUE(Platform::AddView(2, 10, 10, 4, 4, white.data()));
  int actions = 0;
  EXPECT_FALSE(Platform::TouchViews(1, 1, 5.0f, 5.0f)) << "no view takes pointers yet";
  EXPECT_FALSE(Platform::TouchViews(1, 0, 5.0f, 5.0f));
  ASSERT_TRUE(Platform::SetViewTouch(1, {}));
  ASSERT_TRUE(Platform::SetViewTouch(2, [&actions] { ++actions; }));
  EXPECT_FALSE(Platform::SetViewTouch(3, {}));

  // Pressed on the button (the topmost), released on it: one action.
  EXPECT_TRUE(Platform::TouchViews(7, 1, 11.0f, 11.0f));
  EXPECT_TRUE(Platform::TouchViews(7, 2, 50.0f, 50.0f));
  EXPECT_TRUE(Platform::TouchViews(7, 0, 13.5f, 13.5f));
  EXPECT_EQ(actions, 1);
  // Pressed on it, released beside it: taken, no action.
  EXPECT_TRUE(Platform::TouchViews(7, 1, 11.0f, 11.0f));
  EXPECT_TRUE(Platform::TouchViews(7, 0, 14.0f, 11.0f));
  EXPECT_EQ(actions, 1);
  // Pressed on the empty view under it, released on the button: no action.
  EXPECT_TRUE(Platform::TouchViews(8, 1, 50.0f, 50.0f));
  EXPECT_TRUE(Platform::TouchViews(8, 0, 11.0f, 11.0f));
  EXPECT_EQ(actions, 1);
  // Outside every view, and a pointer that was never pressed on one.
  EXPECT_FALSE(Platform::TouchViews(9, 1, 150.0f, 50.0f));
  EXPECT_FALSE(Platform::TouchViews(9, 2, 11.0f, 11.0f));
  EXPECT_FALSE(Platform::TouchViews(9, 0, 11.0f, 11.0f));

  // An action that removes its own view.
  ASSERT_TRUE(Platform::SetViewTouch(2, [] { Platform::RemoveViewWithTag(2, 0.0f); }));
  EXPECT_TRUE(Platform::TouchViews(7, 1, 11.0f, 11.0f));
  EXPECT_TRUE(Platform::TouchViews(7, 0, 11.0f, 11.0f));
  EXPECT_FALSE(Platform::HasView(2));
}

TEST_F(PlatformViewsTest, HeadlessAlertsAreLoggedThroughTheHub) {
  EXPECT_EQ(Logged([] { Platform::ShowAlert("Title", "Message"); }), "") << "no hub, nothing shown";
  Platform::CreateBusyIndicator(false, 2);
  EXPECT_EQ(Logged([] { Platform::ShowAlert("Title", "Message"); }), "alert: Title: Message\n");
  EXPECT_EQ(Logged([] { Platform::ShowAlert(nullptr, "Message"); }), "alert: : Message\n");
  // Outside text (a console "echo") reaches the log as one plain line, whole.
  EXPECT_EQ(Logged([] { Platform::ShowAlert("T\a", "\x1B[31mRED\x1B[0m\a\r\nC:\\"); }),
            "alert: T\\x07: \\x1B[31mRED\\x1B[0m\\x07\\x0D\\x0AC:\\\\\n");
  const std::string longer(300, 'a');
  EXPECT_EQ(Logged([&longer] { Platform::ShowAlert("Title", longer.c_str()); }), "alert: Title: " + longer + "\n");
  EXPECT_EQ(Logged([] { Platform::ShowAlert("Title", nullptr); }), "");
  EXPECT_EQ(Logged([] { Platform::ShowAlert("Title", ""); }), "");
}

// --- In a window --------------------------------------------------------------------------

/// Opens SDL's video on the X server, or says why it cannot. The window's
/// contexts are made through GLX, as the shell has them made.
bool OpenVideo(std::string& reason) {
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "0");
  if (SDL_Init(SDL_INIT_VIDEO) == 0) return true;
  reason = SDL_GetError();
  return false;
}

/// Leaves the shell's module state as it found it, however the test ends:
/// no window attached, no indicator, hub, views or display.
struct SShellStateReset {
  ~SShellStateReset() {
    Platform::AttachWindow(nullptr);
    Platform::DestroyBusyIndicator();
    Platform::RemoveAllViews();
    CLinuxGLContext::GetShared().SetCurrentContext();
    Platform::DestroyDisplay();
  }
};

// The windowed checks, without a platform (what reaches one is the headless
// tests' business).
void CheckInAWindow() {
  CDisplayLock lock;
  std::string reason;
  ASSERT_TRUE(OpenVideo(reason)) << reason;
  SDL_Window* window = SDL_CreateWindow("views", 0, 0, 128, 64, SDL_WINDOW_OPENGL);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  {
    CWindowPresenter presenter;
    // The window's context first: the display is made in it.
    const char* error = "";
    ASSERT_TRUE(presenter.Create(window, error)) << error;
    SShellStateReset reset;
    CProjectInfo config;
    config.m_iScreenWidth = 128;
    config.m_iScreenHeight = 64;
    config.m_uiGraphicsType = kGraphicsGLES2;
    ASSERT_TRUE(Platform::CreateDisplay(config));
    ASSERT_NE(Platform::GetDisplaySurface(), nullptr);
    Platform::AttachWindow(&presenter);
    EXPECT_EQ(Platform::GetAttachedWindow(), window);
    Platform::CreateBusyIndicator(false, 1);

    // The alert is a box with the title over the window, not a log line;
    // it returns once the box is closed.
    FILE* closer = popen(("'" + std::string(VOST_WINDOW_CLOSER) + "' 'Alert title' 20").c_str(), "r");
    ASSERT_NE(closer, nullptr);
    const std::string logged = Logged([] { Platform::ShowAlert("Alert title", "Something to say"); });
    EXPECT_EQ(pclose(closer), 0) << "no window titled 'Alert title' came up";
    EXPECT_EQ(logged.find("alert:"), std::string::npos) << logged;

    // A red view at the top left and the spinning indicator over the black
    // frame; ReadDrawn counts rows from the bottom.
    std::vector<u8> red(16 * 16 * 4, 0);
    for (size_t i = 0; i < red.size(); i += 4) red[i] = red[i + 3] = 255;
    ASSERT_TRUE(Platform::AddView(kSplashTag, 0, 0, 16, 16, red.data()));
    Platform::ShowBusyIndicator();
    float cx = 0, cy = 0;
    ASSERT_TRUE(Platform::GetBusyIndicatorCentre(cx, cy));
    const i32 spokeY = 63 - i32(cy - 7.5f);  // the leading spoke, above the centre
    u8 pixel[4] = {};
    ASSERT_TRUE(presenter.Draw(*Platform::GetDisplaySurface()));
    ASSERT_TRUE(presenter.ReadDrawn(8, 63 - 8, pixel));
    EXPECT_EQ((std::array<u8, 3>{pixel[0], pixel[1], pixel[2]}), (std::array<u8, 3>{255, 0, 0}));
    ASSERT_TRUE(presenter.ReadDrawn(i32(cx), spokeY, pixel));
    EXPECT_GT(pixel[0], 200) << "the indicator's leading spoke";
    presenter.Finish();

    Platform::HideBusyIndicator();
    Platform::RemoveViewWithTag(kSplashTag, 0.0f);
    // The next frame, black: the window has the display's size, so it is
    // drawn straight into the window, over what the views left there.
    CLinuxGLSurface& surface = *Platform::GetDisplaySurface();
    EXPECT_TRUE(surface.IsDrawnIntoWindow());
    surface.Bind();
    GLES::ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    GLState::Clear(GL_COLOR_BUFFER_BIT);
    ASSERT_TRUE(presenter.Draw(surface));
    ASSERT_TRUE(presenter.ReadDrawn(8, 63 - 8, pixel));
    EXPECT_EQ(pixel[0], 0);
    ASSERT_TRUE(presenter.ReadDrawn(i32(cx), spokeY, pixel));
    EXPECT_EQ(pixel[0], 0);
    presenter.Finish();

    // A half-covering white view over a green frame blends as the views
    // blend among themselves: half of each.
    surface.Bind();
    GLES::ClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    GLState::Clear(GL_COLOR_BUFFER_BIT);
    std::vector<u8> halfWhite(4 * 4 * 4, 255);
    for (size_t i = 3; i < halfWhite.size(); i += 4) halfWhite[i] = 128;
    ASSERT_TRUE(Platform::AddView(9, 100, 10, 4, 4, halfWhite.data()));
    ASSERT_TRUE(presenter.Draw(surface));
    ASSERT_TRUE(presenter.ReadDrawn(101, 63 - 11, pixel));
    EXPECT_NEAR(pixel[0], 128, 1);
    EXPECT_EQ(pixel[1], 255);
    EXPECT_NEAR(pixel[2], 128, 1);
    ASSERT_TRUE(presenter.ReadDrawn(90, 63 - 11, pixel));
    EXPECT_EQ((std::array<u8, 3>{pixel[0], pixel[1], pixel[2]}), (std::array<u8, 3>{0, 255, 0})) << "beside it";
    presenter.Finish();
    // The display goes before the window's context, as the shell has it.
    Platform::AttachWindow(nullptr);
    Platform::DestroyDisplay();
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
}

// In a process of its own, which leaves by _exit: under load, the leak
// checker's pass at the end of a process that had shown SDL's message box
// (forked from it, with Mesa's threads about) now and then could not stop
// the threads and failed the test for nothing of ours. The checks' failures
// still fail it, through the child's exit code, with the child's output.
TEST(PlatformViewsWindow, TheAlertIsAMessageBoxAndTheViewsDrawOverTheFrame) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        CheckInAWindow();
        _exit(testing::Test::HasFailure() ? 1 : 0);
      },
      testing::ExitedWithCode(0), "");
}

// --- The launch picture --------------------------------------------------------------------

/// A platform whose data folder is a scratch folder of its own.
class CDataFolderPlatform : public CPlatform {
 public:
  CDataFolderPlatform() { SetInstance(this); }
  CFileSystem* GetFileDevice() override { return &m_Files; }
  const std::filesystem::path& Folder() const { return m_Folder.GetPath(); }

 private:
  test::ScratchDir m_Folder;
  CFileDevice m_Files{m_Folder.GetPath().c_str(), nullptr};
};

/// Writes, with Pillow, the launch picture of a 480 x 320 display
/// ("Default.png") into `folder`: 40 x 40 pixels, green rows 0 to 9, then
/// red on the left and blue on the right down to row 29, then white.
void WriteBandedPicture(const std::filesystem::path& folder) {
  test::RunTool(
      "/usr/bin/python3 -c 'from PIL import Image, ImageDraw; i = Image.new(\"RGBA\", (40, 40), (255, 255, 255, 255)); "
      "d = ImageDraw.Draw(i); d.rectangle((0, 0, 39, 9), fill=(0, 255, 0, 255)); "
      "d.rectangle((0, 10, 19, 29), fill=(255, 0, 0, 255)); d.rectangle((20, 10, 39, 29), fill=(0, 0, 255, 255)); "
      "i.save(\"" +
      (folder / "Default.png").string() + "\")'");
}

/// A 480 x 320 display drawn with OpenGL ES 2; its launch picture is
/// "Default.png".
void MakeSmallDisplay() {
  CProjectInfo config;
  config.m_iScreenWidth = 480;
  config.m_iScreenHeight = 320;
  config.m_uiGraphicsType = kGraphicsGLES2;
  ASSERT_TRUE(Platform::CreateDisplay(config));
  ASSERT_NE(Platform::GetDisplaySurface(), nullptr) << CLinuxGLContext::GetShared().GetFailure();
}

/// Runs `check` with a window of the small display's size attached, as the
/// shell attaches it before the game makes its display.
void InAWindow(const std::function<void(CWindowPresenter&)>& check) {
  CDisplayLock lock;
  std::string reason;
  ASSERT_TRUE(OpenVideo(reason)) << reason;
  // As the shell makes its window: the display's formats, and no context of
  // an earlier test current.
  CWindowPresenter::SetWindowAttributes();
  SDL_Window* window = SDL_CreateWindow("launch", 0, 0, 480, 320, SDL_WINDOW_OPENGL);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  {
    CWindowPresenter presenter;
    const char* error = "";
    ASSERT_TRUE(presenter.Create(window, error)) << error;
    SShellStateReset reset;
    Platform::AttachWindow(&presenter);
    check(presenter);
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
}

/// Clears the display black and draws it, the views over it, into the
/// window.
void DrawBlackFrame(CWindowPresenter& presenter) {
  CLinuxGLSurface& surface = *Platform::GetDisplaySurface();
  surface.Bind();
  GLES::ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  GLState::Clear(GL_COLOR_BUFFER_BIT);
  ASSERT_TRUE(presenter.Draw(surface));
}

/// The window's pixel at (x, y) from the top left of the small display.
std::array<u8, 3> WindowPixel(CWindowPresenter& presenter, i32 x, i32 y) {
  u8 pixel[4] = {};
  EXPECT_TRUE(presenter.ReadDrawn(x, 319 - y, pixel));
  return {pixel[0], pixel[1], pixel[2]};
}

TEST(LaunchPicture, ItsTagIsSPLAWithTheFirstCharacterMostSignificant) {
  EXPECT_EQ(CPlatform::kSplashViewTag, kSplashTag);
  EXPECT_EQ(CPlatform::kSplashViewTag >> 24, u32{'S'});
  EXPECT_EQ(CPlatform::kSplashViewTag & 0xFF, u32{'A'});
}

TEST(LaunchPicture, HeadlessTheDisplayHasNoneToDraw) {
  CDataFolderPlatform platform;
  WriteBandedPicture(platform.Folder());
  SShellStateReset reset;
  EXPECT_EQ(Logged(MakeSmallDisplay), "") << "nothing read, nothing missed";
  EXPECT_LT(Platform::GetViewAlpha(kSplashTag), 0.0f);
  Platform::SViewsBounds bounds;
  EXPECT_FALSE(Platform::GetViewsBounds(480, 320, bounds)) << "nothing to paint";
}

TEST(LaunchPictureWindow, FromTheDisplaysCreationItCoversTheWindowUntilItFades) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
  CDataFolderPlatform platform;
  WriteBandedPicture(platform.Folder());
  InAWindow([](CWindowPresenter& presenter) {
    EXPECT_EQ(Logged(MakeSmallDisplay), "");
    EXPECT_FLOAT_EQ(Platform::GetViewAlpha(kSplashTag), 1.0f);
    Platform::SViewsBounds bounds;
    ASSERT_TRUE(Platform::GetViewsBounds(480, 320, bounds));
    EXPECT_EQ((std::array<i64, 4>{bounds.m_iLeft, bounds.m_iTop, bounds.m_uWidth, bounds.m_uHeight}),
              (std::array<i64, 4>{0, 0, 480, 320}));

    // The square picture is scaled evenly to 480 x 480 and centred: 80
    // rows of it are cut off at the top and at the bottom, none squeezed.
    DrawBlackFrame(presenter);
    const struct {
      i32 x, y;
      std::array<u8, 3> colour;
    } cases[] = {
        {60, 160, {255, 0, 0}},      {420, 160, {0, 0, 255}}, {240, 2, {0, 255, 0}},
        {240, 317, {255, 255, 255}}, {60, 60, {255, 0, 0}},  // row 11.7 of the picture (squeezed, row 7.5: green)
    };
    for (const auto& c : cases) EXPECT_EQ(WindowPixel(presenter, c.x, c.y), c.colour) << c.x << "," << c.y;
    presenter.Finish();

    Platform::RemoveViewWithTag(kSplashTag, 1.5f);
    Platform::AdvanceViews(0.75f);
    DrawBlackFrame(presenter);
    const std::array<u8, 3> half = WindowPixel(presenter, 60, 160);
    EXPECT_NEAR(half[0], 128, 1) << "half way through the fade";
    presenter.Finish();
    Platform::AdvanceViews(0.75f);
    EXPECT_LT(Platform::GetViewAlpha(kSplashTag), 0.0f);
    DrawBlackFrame(presenter);
    EXPECT_EQ(WindowPixel(presenter, 60, 160), (std::array<u8, 3>{0, 0, 0}));
    presenter.Finish();
  });
}

TEST(LaunchPictureWindow, APictureThatCannotBeReadLeavesNoneAndTheLogSaysWhy) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
  const struct {
    const char* text;  // the file's text; none when null
    const char* why;
  } cases[] = {
      {nullptr, "display: no launch picture: 'Default.png': it cannot be opened\n"},
      {"not a picture", "display: no launch picture: 'Default.png': libpng: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    CDataFolderPlatform platform;
    if (c.text) std::ofstream(platform.Folder() / "Default.png") << c.text;
    InAWindow([&](CWindowPresenter&) {
      // One laid before goes all the same.
      const std::vector<u8> red = {255, 0, 0, 255};
      ASSERT_TRUE(Platform::AddView(kSplashTag, 0, 0, 1, 1, red.data()));
      const std::string logged = Logged(MakeSmallDisplay);
      EXPECT_EQ(logged.rfind(c.why, 0), 0u) << logged;
      EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 1) << logged;
      EXPECT_LT(Platform::GetViewAlpha(kSplashTag), 0.0f);
    });
  }
}

TEST(LaunchPicture, ItCoversEveryDisplaySizeOfTheGameUpright) {
  // The display sizes the device classes give the game, the picture the
  // table picks for each (at its committed size) and where it lies: upright,
  // scaled evenly to cover, centred. Turned a quarter, 1330 x 750 would lie
  // on its side as 750 x 1330; at its natural size from the origin it would
  // leave a strip 4 px wide at 1334 x 750, and the right 206 and the bottom
  // 402 rows black at 1536 x 1152.
  const struct {
    u32 width, height;
    const char* name;
    u32 pictureWidth, pictureHeight;
    std::array<i64, 4> place;  // left, top, width, height
  } cases[] = {
      {480, 320, "Default.png", 480, 320, {0, 0, 480, 320}},
      {960, 640, "Default@2x.png", 960, 640, {0, 0, 960, 640}},
      {1136, 640, "Default-568h@2x.png", 1136, 640, {0, 0, 1136, 640}},
      {1334, 750, "Default-667h@2x.png", 1330, 750, {0, -1, 1334, 752}},
      {1024, 768, "Default-Landscape~ipad.png", 1024, 768, {0, 0, 1024, 768}},
      {1536, 1152, "Default-667h@2x.png", 1330, 750, {-253, 0, 2043, 1152}},
      {1920, 1080, "Default-Landscape@2x~ipad.png", 2048, 1536, {0, -180, 1920, 1440}},
      {2048, 1536, "Default-Landscape@2x~ipad.png", 2048, 1536, {0, 0, 2048, 1536}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    EXPECT_STREQ(Platform::GetSplashScreenFileName(static_cast<float>(c.width)), c.name);
    const Platform::SSplashPlacement place =
        Platform::PlaceSplashPicture(c.pictureWidth, c.pictureHeight, c.width, c.height);
    EXPECT_EQ((std::array<i64, 4>{place.m_iLeft, place.m_iTop, place.m_uWidth, place.m_uHeight}), c.place);
  }
  const Platform::SSplashPlacement none = Platform::PlaceSplashPicture(0, 750, 1334, 750);
  EXPECT_EQ(none.m_uWidth * none.m_uHeight, 0u) << "an empty picture has no place";
}

TEST(LaunchPictureFiles, EachRowOfTheShellsTableHasItsPictureAtItsSize) {
  const struct {
    u32 width, height;
  } rows[] = {{480, 320}, {960, 640}, {1136, 640}, {1330, 750}, {2208, 1242}, {1024, 768}, {2048, 1536}};
  CFileDevice files(VOST_SOURCE_DIR "/data/launch", nullptr);
  const TSmartPtr<CPNGLoader> loader = new (std::nothrow) CPNGLoader();
  ASSERT_TRUE(loader);
  for (const auto& row : rows) {
    const char* name = Platform::GetSplashScreenFileName(static_cast<float>(row.width));
    ASSERT_NE(name, nullptr) << row.width;
    SCOPED_TRACE(name);
    const TSmartPtr<IFile> file = files.Open(name, false);
    ASSERT_TRUE(file);
    const TSmartPtr<CImage> picture = loader->Load(file->GetStream(), String(name));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->GetWidth(), row.width);
    EXPECT_EQ(picture->GetHeight(), row.height);
  }
}

TEST(LaunchPictureFiles, TheCommittedPicturesAreWhatTheirScriptDraws) {
  test::RunTool("/usr/bin/python3 " VOST_SOURCE_DIR "/tools/plates/launch_pictures.py --check");
}

}  // namespace
