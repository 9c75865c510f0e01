// Where the picture stands in the window and the window on the screen: the
// fits against their cases, and the windowed shell on a 1280 x 720 screen of
// its own (an Xvfb), smaller than the game's 1334 x 750 display: the window
// opens inside the screen, a click lands where the player sees the picture,
// and a resize to another shape keeps it so.

#include "../foundation/ExternalTool.h"
#include "../main/PrivateDisplay.h"
#include "app/EngineGameApp.h"
#include "foundation/Clock.h"
#include "platform/TouchEvent.h"
#include "platform/linux/LinuxSettings.h"
#include "platform/linux/Shell.h"
#include "platform/linux/WindowFit.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

// Last: SDL's window-manager header brings Xlib, whose macros (None, Bool,
// Status) would break the headers above.
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>

using namespace vost;
using vost::Platform::SPixelRect;

namespace vost::Platform {

void PrintTo(const SPixelRect& rect, std::ostream* out) {
  *out << rect.m_iWidth << "x" << rect.m_iHeight << "+" << rect.m_iX << "+" << rect.m_iY;
}

}  // namespace vost::Platform

namespace {

TEST(WindowFit, ThePictureKeepsItsShapeCentredBetweenBars) {
  struct Case {
    u32 pictureWidth, pictureHeight, windowWidth, windowHeight;
    SPixelRect expected;
  } const cases[] = {
      {1334, 750, 1334, 750, {0, 0, 1334, 750}},   // the same size
      {1334, 750, 1280, 720, {0, 0, 1280, 720}},   // nearly the same shape: rounded, no bar
      {1024, 768, 1280, 720, {160, 0, 960, 720}},  // bars left and right
      {1024, 768, 768, 1024, {0, 224, 768, 576}},  // upright: bars above and below
      {64, 32, 65, 64, {0, 15, 65, 33}},           // the odd pixel of bar goes below
      {64, 32, 2, 1000, {0, 499, 2, 1}},           // never thinner than a pixel
      {0, 32, 100, 50, {0, 0, 100, 50}},           // no picture: the whole window
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Platform::FitPicture(c.pictureWidth, c.pictureHeight, c.windowWidth, c.windowHeight), c.expected)
        << c.pictureWidth << "x" << c.pictureHeight << " in " << c.windowWidth << "x" << c.windowHeight;
  }
}

TEST(WindowFit, TheWindowOpensInsideTheUsableAreaAtTheLargestSizeThatFits) {
  constexpr i32 kMax = 2147483647;
  constexpr i32 kMin = -kMax - 1;
  struct Case {
    const char* what;
    SPixelRect area;
    Platform::SWindowBorders borders;
    SPixelRect expected;
  } const cases[] = {
      {"a screen smaller than the display", {0, 0, 1280, 720}, {}, {0, 0, 1280, 720}},
      {"a larger screen: the display's size, centred", {0, 0, 1600, 900}, {}, {133, 75, 1334, 750}},
      {"a second screen to the right", {1920, 0, 1280, 720}, {}, {1920, 0, 1280, 720}},
      {"a panel above and a frame round the window", {0, 27, 1280, 693}, {28, 1, 1, 1}, {49, 55, 1181, 664}},
      {"a frame on a screen that holds the window with it", {0, 32, 1920, 1048}, {30, 0, 0, 0}, {293, 196, 1334, 750}},
      // A window manager's frame is bounded as the usable area is: one that
      // is negative or leaves less than half the area is left out. Before,
      // -1 gave 1282 x 721 at -1, -1 and the largest borders overflowed.
      {"a frame of -1", {0, 0, 1280, 720}, {-1, -1, -1, -1}, {0, 0, 1280, 720}},
      {"one side of -1", {0, 27, 1280, 693}, {28, -1, 1, 1}, {23, 27, 1233, 693}},
      {"the largest frame", {0, 0, 1280, 720}, {kMax, kMax, kMax, kMax}, {0, 0, 1280, 720}},
      {"the most negative frame", {0, 0, 1280, 720}, {kMin, kMin, kMin, kMin}, {0, 0, 1280, 720}},
      {"a frame that leaves half the width", {0, 0, 1280, 720}, {0, 320, 0, 320}, {320, 180, 640, 360}},
      {"one that leaves less", {0, 0, 1280, 720}, {0, 321, 0, 320}, {0, 0, 1280, 720}},
      {"one that leaves less than half the height", {0, 0, 1280, 720}, {181, 0, 180, 0}, {0, 0, 1280, 720}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Platform::FitWindow(1334, 750, c.area, c.borders), c.expected) << c.what;
  }
}

TEST(WindowFit, TheUsableAreaIsTheDesktopsWhereItIsSoundElseTheWholeScreen) {
  constexpr SPixelRect kScreen{0, 0, 1280, 720};
  constexpr i32 kMax = 2147483647;
  struct Case {
    const char* what;
    SPixelRect screen, usable, expected;
  } const cases[] = {
      {"a panel above", kScreen, {0, 27, 1280, 693}, {0, 27, 1280, 693}},
      {"never set", kScreen, {0, 0, 0, 0}, kScreen},
      {"on another screen", kScreen, {5000, 5000, 100, 100}, kScreen},
      {"a width of 2^32-1 read as a 32-bit int", kScreen, {0, 0, -1, 720}, kScreen},
      {"the largest sizes", kScreen, {0, 0, kMax, kMax}, kScreen},
      {"a far side past the 32-bit range", kScreen, {100, 0, kMax, 720}, {100, 0, 1180, 720}},
      {"partly off the screen", kScreen, {-100, -20, 1380, 740}, kScreen},
      {"a corner", kScreen, {1270, 710, 10, 10}, kScreen},
      {"half the screen's width", kScreen, {0, 0, 640, 720}, {0, 0, 640, 720}},
      {"less than half its height", kScreen, {0, 0, 1280, 359}, kScreen},
      {"one area over two screens, seen from the second",
       {1920, 0, 1280, 720},
       {0, 32, 3200, 1048},
       {1920, 32, 1280, 688}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Platform::UsableArea(c.screen, c.usable), c.expected) << c.what;
  }
}

/// Records the touches the platform fires.
class CTouchApp : public CEngineGameApp {
 public:
  CTouchApp(CPlatform* platform, const CProjectInfo& config) : CEngineGameApp(platform), m_Config(config) {
    m_Touch.Bind(this, &CTouchApp::OnTouch);
  }
  CProjectInfo GetStartupConfig(u32, u32, SDeviceInfo*) override { return m_Config; }
  void InitGame(CEngineContext*) override { GetPlatform()->GetTouchEvent().Connect(m_Touch); }

  std::vector<STouchEvent> m_aTouches;

 private:
  void OnTouch(const STouchEvent& event, CContext*) { m_aTouches.push_back(event); }

  CProjectInfo m_Config;
  TEventListener<STouchEvent> m_Touch;
};

/// One fixed step a frame.
class CStepClock : public IClock {
 public:
  u32 GetElapsedMs() override { return static_cast<u32>(m_dSeconds * 1000.0); }
  double GetSeconds() override { return m_dSeconds; }
  u32 Stop() override { return GetElapsedMs(); }
  void Resume() override {}
  double m_dSeconds = 0.0;
};

/// The window's place on the X server, as the server has it.
SPixelRect XPlace(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes)) return {};
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(info.info.x11.display, info.info.x11.window, attributes.root, 0, 0, &x, &y, &child);
  return {x, y, attributes.width, attributes.height};
}

void Click(SDL_Window* window, i32 x, i32 y) {
  for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
    SDL_Event event;
    SDL_zero(event);
    event.type = type;
    event.button.windowID = SDL_GetWindowID(window);
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
  }
}

/// The shell's settings with the data and user folders in `dir`.
SLinuxSettings ScratchSettings(const test::ScratchDir& dir) {
  SLinuxSettings settings = SLinuxSettings::FromEnvironment();
  settings.m_sDataFolder = (dir.GetPath() / "data").c_str();
  settings.m_sUserFolder = (dir.GetPath() / "user").c_str();
  return settings;
}

/// The game's 1334 x 750 display at 60 ticks a second on OpenGL ES 2.
CProjectInfo GameDisplay() {
  CProjectInfo config;
  config.m_uiTickRate = 60;
  config.m_uiGraphicsType = kGraphicsGLES2;
  config.m_iScreenWidth = config.m_iRenderWidth = 1334;
  config.m_iScreenHeight = config.m_iRenderHeight = 750;
  return config;
}

TEST(ShellOnASmallScreen, TheWindowOpensInsideTheScreenAndAClickLandsWhereThePictureIs) {
  test::CPrivateDisplay screen("1280x720x24");
  if (!screen.IsReady()) GTEST_SKIP() << "no virtual X server (Xvfb) to open a window on";
  test::ScratchDir dir;
  setenv("ALSOFT_DRIVERS", "null", 0);
  const SLinuxSettings settings = ScratchSettings(dir);
  const CProjectInfo config = GameDisplay();

  CStepClock clock;
  Platform::SShellOptions options;
  options.m_bWindowed = true;
  options.m_pClock = &clock;
  options.m_uiFrameLimit = 300;  // a resize that never comes fails, not hangs
  CTouchApp* app = nullptr;
  SPixelRect opened;
  std::vector<STouchEvent> beforeResize, afterResize;
  u32 resizedAt = 0;
  options.m_AfterFrame = [&](CGamePlatform& platform, u32 frame) {
    clock.m_dSeconds += 1.01 / 60.0;
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    ASSERT_NE(window, nullptr);
    if (frame == 1) {
      platform.EnablePresent();
      opened = XPlace(window);
      Click(window, 640, 360);  // the middle
    }
    if (frame == 4) {
      beforeResize = app->m_aTouches;
      app->m_aTouches.clear();
      SDL_SetWindowSize(window, 1000, 720);
    }
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    if (frame > 4 && resizedAt == 0 && width == 1000) {
      resizedAt = frame;
      // The picture is 1000 x 562 with bars of 79 above and 79 below.
      Click(window, 500, 360);
      Click(window, 500, 30);
    }
    if (resizedAt != 0 && frame == resizedAt + 3) {
      afterResize = app->m_aTouches;
      platform.RequestExit(0);
    }
  };
  const i32 result = Platform::RunShell(
      settings, [&](CPlatform* p) { return app = new CTouchApp(p, config); }, options);
  ASSERT_NE(result, Platform::kShellNoWindow) << "the screen of the test's own refused a window";
  EXPECT_EQ(result, 0);
  EXPECT_EQ(opened, (SPixelRect{0, 0, 1280, 720})) << "the whole screen, and no more";
  ASSERT_EQ(beforeResize.size(), 2u);
  EXPECT_EQ(beforeResize[0].m_iX, 667);
  EXPECT_EQ(beforeResize[0].m_iY, 375);
  ASSERT_NE(resizedAt, 0u) << "the window never took its new size";
  ASSERT_EQ(afterResize.size(), 2u) << "the click in the bar is not the game's";
  EXPECT_NEAR(afterResize[0].m_iX, 667, 1);
  EXPECT_NEAR(afterResize[0].m_iY, 375, 1);
}

/// Sets the root window's usable area (_NET_WORKAREA) on `display`, as a
/// desktop's window manager does.
void SetWorkArea(Display* display, const unsigned long (&area)[4]) {
  const Atom workArea = XInternAtom(display, "_NET_WORKAREA", False);
  // Properties of format 32 go to Xlib as longs, and stay 32 bits on the
  // server: 2^32-1 is the largest value a desktop can set.
  long values[4];
  for (int i = 0; i < 4; ++i) values[i] = static_cast<long>(area[i]);
  XChangeProperty(display, DefaultRootWindow(display), workArea, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(values), 4);
  XSync(display, False);
}

/// Where the shell's window for the game's 1334 x 750 display stands on
/// the X server at the first frame.
SPixelRect OpenedPlace(const test::ScratchDir& dir) {
  const SLinuxSettings settings = ScratchSettings(dir);
  const CProjectInfo config = GameDisplay();
  CStepClock clock;
  Platform::SShellOptions options;
  options.m_bWindowed = true;
  options.m_pClock = &clock;
  options.m_uiFrameLimit = 1;
  SPixelRect opened;
  options.m_AfterFrame = [&](CGamePlatform&, u32) { opened = XPlace(SDL_GL_GetCurrentWindow()); };
  const i32 result = Platform::RunShell(
      settings, [&](CPlatform* p) { return new CTouchApp(p, config); }, options);
  EXPECT_EQ(result, 0);
  return opened;
}

TEST(ShellOnASmallScreen, AUsableAreaThatIsEmptyOffTheScreenOrAbsurdLeavesTheWindowTheWholeScreen) {
  // The window opened at 1334 x 750 at -27, -15: larger than the screen.
  test::CPrivateDisplay screen("1280x720x24");
  if (!screen.IsReady()) GTEST_SKIP() << "no virtual X server (Xvfb) to open a window on";
  setenv("ALSOFT_DRIVERS", "null", 0);
  // Held open for the test: a server left with no client resets, and its
  // root window's properties with it.
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  struct Case {
    const char* what;
    unsigned long area[4];
    SPixelRect expected;
  } const cases[] = {
      {"a panel above: the window fits below it", {0, 30, 1280, 690}, {26, 30, 1227, 690}},
      {"never set", {0, 0, 0, 0}, {0, 0, 1280, 720}},
      {"on another screen", {5000, 5000, 100, 100}, {0, 0, 1280, 720}},
      {"absurd", {0, 0, 4294967295UL, 4294967295UL}, {0, 0, 1280, 720}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScratchDir dir;
    SetWorkArea(display, c.area);
    EXPECT_EQ(OpenedPlace(dir), c.expected);
  }
  XCloseDisplay(display);
}

}  // namespace
