#include "platform/linux/Shell.h"

#include "online/SocialSharing.h"
#include "platform/StartupPhase.h"
#include "platform/linux/BusAddress.h"
#include "platform/linux/DesktopBindings.h"
#include "platform/linux/DesktopBus.h"
#include "platform/linux/FixtureText.h"
#include "platform/linux/GameView.h"
#include "platform/linux/InputDeviceSDL.h"
#include "platform/linux/LinuxGLSurface.h"
#include "platform/linux/PlatformDisplay.h"
#include "platform/linux/PlatformSystem.h"
#include "platform/linux/SocketCutoff.h"
#include "platform/linux/WindowFit.h"
#include "platform/linux/WindowPresenter.h"
#include "platform/linux/XErrorWatch.h"

#include <SDL2/SDL.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <new>
#include <thread>

namespace vost::Platform {

namespace {

CGamePlatform* g_pPlatform = nullptr;
/// Whether the platform's game has begun its shutdown, which runs once.
bool g_bTerminating = false;
/// Set while the windowed start opens SDL and the window, before the game
/// begins (IsOpeningWindow).
volatile std::sig_atomic_t g_iOpeningWindow = 0;

/// The headless display refreshes this often.
constexpr std::chrono::nanoseconds kRefresh{1000000000 / 60};
/// The window's size when neither the settings nor the display give one.
constexpr i32 kDefaultWidth = 1024;
constexpr i32 kDefaultHeight = 768;

/// The end of the process's game, in the phone's order.
void TerminateGame() {
  g_bTerminating = true;
  CSocialSharing::OnAppTerminate();
  AppTerminate();
}

/// The game's shutdown, its save with it, where an X error or the loss of
/// the X connection ends the process; nothing when it is under way.
void TerminateAtXFailure() {
  if (g_pPlatform && !g_bTerminating) TerminateGame();
}

/// The bindings file of the settings, or the defaults when there is none or
/// it cannot be used (the reason goes to the log).
SDesktopBindings LoadBindings(const SLinuxSettings& settings) {
  SDesktopBindings bindings = SDesktopBindings::Defaults();
  const String path = settings.GetBindingsFile();
  struct stat info {};
  if (stat(path.GetCStr(), &info) != 0) return bindings;
  String error;
  if (!bindings.Load(path.GetCStr(), error)) {
    String line;
    line.Format("shell: %s: %s; the default bindings hold", QuotedPath(path.GetCStr()).c_str(), error.GetCStr());
    Log(line.GetCStr());
  }
  return bindings;
}

/// The window's events during the windowed loop.
class CWindowEvents {
 public:
  CWindowEvents(SDL_Window* window, CGameView& view, CInputDeviceSDL& input, bool followFocus)
      : m_pWindow(window), m_View(view), m_Input(input), m_bFollowFocus(followFocus) {}

  /// Handles every event waiting; false once the window was closed.
  bool Pump() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) Handle(event);
    return !m_bClosed;
  }

 private:
  void Handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        m_bClosed = true;
        break;
      case SDL_WINDOWEVENT:
        OnWindow(event.window);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        // Touch screens make mouse events of their fingers too; the fingers
        // are taken as themselves.
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
        if (event.type == SDL_MOUSEBUTTONDOWN) {
          m_View.PointerDown(CGameView::kMouseKey, static_cast<float>(event.button.x),
                             static_cast<float>(event.button.y));
        } else {
          m_View.PointerUp(CGameView::kMouseKey, static_cast<float>(event.button.x),
                           static_cast<float>(event.button.y));
        }
        break;
      case SDL_MOUSEMOTION:
        if (event.motion.which == SDL_TOUCH_MOUSEID || !(event.motion.state & SDL_BUTTON_LMASK)) break;
        m_View.PointerMoved(CGameView::kMouseKey, static_cast<float>(event.motion.x),
                            static_cast<float>(event.motion.y));
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP:
        OnFinger(event.tfinger, event.type);
        break;
      case SDL_MOUSEWHEEL:
        OnWheel(event.wheel);
        break;
      default:
        m_Input.HandleEvent(event);
        break;
    }
  }

  void OnWindow(const SDL_WindowEvent& event) {
    switch (event.event) {
      case SDL_WINDOWEVENT_CLOSE:
        m_bClosed = true;
        break;
      case SDL_WINDOWEVENT_FOCUS_LOST:
        if (m_bFollowFocus) AppSetActive(false);
        break;
      case SDL_WINDOWEVENT_FOCUS_GAINED:
        if (!m_bFollowFocus) break;
        CSocialSharing::OnAppBecomeActive();
        AppSetActive(true);
        break;
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        m_View.Resize(static_cast<u32>(event.data1), static_cast<u32>(event.data2));
        break;
      default:
        break;
    }
  }

  void OnFinger(const SDL_TouchFingerEvent& finger, u32 type) {
    int width = 0, height = 0;
    SDL_GetWindowSize(m_pWindow, &width, &height);
    // SDL gives finger positions as fractions of the window.
    const float x = finger.x * static_cast<float>(width);
    const float y = finger.y * static_cast<float>(height);
    u64 key = (static_cast<u64>(finger.touchId) << 32) ^ static_cast<u64>(finger.fingerId);
    // The mouse's key is all ones; no finger may take it.
    if (key == CGameView::kMouseKey) key = 0;
    if (type == SDL_FINGERDOWN) {
      m_View.PointerDown(key, x, y);
    } else if (type == SDL_FINGERMOTION) {
      m_View.PointerMoved(key, x, y);
    } else {
      m_View.PointerUp(key, x, y);
    }
  }

  void OnWheel(const SDL_MouseWheelEvent& wheel) {
    if (wheel.which == SDL_TOUCH_MOUSEID) return;
    // Natural scrolling flips the wheel's sign; the game wants the hand's.
    const i32 steps = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -wheel.y : wheel.y;
    AppWheel(steps);
  }

  SDL_Window* m_pWindow;
  CGameView& m_View;
  CInputDeviceSDL& m_Input;
  bool m_bFollowFocus;
  bool m_bClosed = false;
};

/// Runs frames at the display's rate (back to back unless `paced`) until
/// `frame` says stop.
template <typename F>
void PaceFrames(F&& frame, bool paced = true) {
  auto due = std::chrono::steady_clock::now();
  for (u32 count = 1; frame(count); ++count) {
    if (!paced) continue;
    due += kRefresh;
    std::this_thread::sleep_until(due);
  }
}

/// The start-up of the run in progress, from RunShell to the end of the
/// first frame; null outside a run.
CStartupPhase* g_pStartUp = nullptr;

/// One frame; the first also ends the start-up.
void RunFrame(u32 frame) {
  if (frame != 1) {
    AppRunFrame();
    return;
  }
  CStartupPhase first("first frame");
  AppRunFrame();
  first.End();
  if (g_pStartUp) g_pStartUp->End();
}

i32 RunHeadless(const SShellOptions& options) {
  i32 result = 0;
  PaceFrames(
      [&](u32 frame) {
        RunFrame(frame);
        if (options.m_AfterFrame) options.m_AfterFrame(*g_pPlatform, frame);
        if (g_pPlatform->IsExitRequested()) {
          result = g_pPlatform->GetExitCode();
          return false;
        }
        return options.m_uiFrameLimit == 0 || frame < options.m_uiFrameLimit;
      },
      options.m_bPaced);
  return result;
}

/// The windowed loop once the game, its window and SDL's video are up.
i32 RunWindow(SDL_Window* window, const SLinuxSettings& settings, const SShellOptions& options) {
  CGamePlatform& platform = *g_pPlatform;
  CInputDeviceSDL input(LoadBindings(settings));
  platform.GetContext().SetInputDevice(&input);
  int width = 0, height = 0;
  SDL_GetWindowSize(window, &width, &height);
  CLinuxGLSurface* display = GetDisplaySurface();
  const u32 targetWidth = display ? display->GetWidth() : static_cast<u32>(platform.GetScreenWidth());
  const u32 targetHeight = display ? display->GetHeight() : static_cast<u32>(platform.GetScreenHeight());
  CGameView view(targetWidth, targetHeight, static_cast<u32>(width), static_cast<u32>(height), &platform);
  CWindowEvents events(window, view, input, options.m_bFollowFocus);
  i32 result = 0;
  // A frame drawn into the window is read (captures) before its swap.
  DeferPresents(true);
  PaceFrames(
      [&](u32 frame) {
        const bool open = events.Pump();
        RunFrame(frame);
        if (options.m_AfterFrame) options.m_AfterFrame(platform, frame);
        FinishPresent();
        if (platform.IsExitRequested()) {
          result = platform.GetExitCode();
          return false;
        }
        return open && (options.m_uiFrameLimit == 0 || frame < options.m_uiFrameLimit);
      },
      options.m_bPaced);
  DeferPresents(false);
  TerminateGame();
  platform.GetContext().SetInputDevice(nullptr);
  return result;
}

/// What showing the frames in the window cost: a figure for the log.
void ReportPresents(const CWindowPresenter& presenter) {
  const u32 frames = presenter.GetPresentCount();
  if (frames == 0) return;
  String line;
  line.Format(
      "shell: %u frames presented in the window, %ld us a present (the copy, the views and the swap), through %s, "
      "%u copied over it",
      frames, std::lround(presenter.GetPresentSeconds() * 1.0e6 / frames), presenter.IsGLX() ? "GLX" : "EGL",
      presenter.GetCopyCount());
  Log(line.GetCStr());
}

/// The part of the screen the window is on that the window may take: the
/// desktop's usable area (without its panels) where that is sound, else the
/// whole screen (UsableArea); false when SDL knows no screen.
bool FindUsableArea(SDL_Window* window, SPixelRect& area) {
  const int index = std::max(SDL_GetWindowDisplayIndex(window), 0);
  SDL_Rect screen{};
  if (SDL_GetDisplayBounds(index, &screen) != 0 || screen.w < 1 || screen.h < 1) return false;
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(index, &usable) != 0) usable = SDL_Rect{};
  area = UsableArea({screen.x, screen.y, screen.w, screen.h}, {usable.x, usable.y, usable.w, usable.h});
  return true;
}

/// Sizes the window (the display's size unless the settings give one, made
/// smaller evenly where the screen's usable area cannot hold it), places it
/// in the middle of that area, names it after the project and shows it.
void ShowWindow(SDL_Window* window, const SLinuxSettings& settings) {
  CLinuxGLSurface* display = GetDisplaySurface();
  const u32 width = settings.m_uiWindowWidth ? settings.m_uiWindowWidth
                                             : (display ? display->GetWidth() : static_cast<u32>(kDefaultWidth));
  const u32 height = settings.m_uiWindowHeight ? settings.m_uiWindowHeight
                                               : (display ? display->GetHeight() : static_cast<u32>(kDefaultHeight));
  SPixelRect area;
  if (FindUsableArea(window, area)) {
    // Known only where a window manager has said so already; else the
    // frame it adds is left out.
    SWindowBorders borders;
    if (SDL_GetWindowBordersSize(window, &borders.m_iTop, &borders.m_iLeft, &borders.m_iBottom, &borders.m_iRight) !=
        0) {
      borders = SWindowBorders{};
    }
    const SPixelRect place = FitWindow(width, height, area, borders);
    SDL_SetWindowSize(window, place.m_iWidth, place.m_iHeight);
    SDL_SetWindowPosition(window, place.m_iX, place.m_iY);
  } else {
    SDL_SetWindowSize(window, static_cast<i32>(width), static_cast<i32>(height));
    SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  }
  SDL_SetWindowTitle(window, g_pPlatform->GetProjectInfo().m_sProjectName.GetCStr());
  SDL_ShowWindow(window);
}

/// Starts what SDL starts first of all, on its own: its connections to the
/// desktop's session bus and then its system bus. libdbus's registration
/// waits with no time limit on a bus that took the connection and never
/// answers (a stopped daemon), and its connect() on one whose queue is
/// full, so the connections are cut when the buses have not taken them
/// within the game's own time for its bus, and SDL goes on without the bus
/// that did not answer; a session bus that answered stays, since SDL goes on
/// to the system bus only then. Answers the settings the game runs with:
/// without a bus of its own either when the session bus did not answer,
/// which would wait as long again for nothing.
SLinuxSettings StartSDLBuses(const SLinuxSettings& settings) {
  SLinuxSettings game = settings;
  const String session = SessionBusAddress();
  const String system = SystemBusAddress();
  CSocketCutoff cutoff(CDesktopBus::kConnectTimeoutMs,
                       {[&session](int fd) { return SocketReachesBus(fd, session.GetCStr()); },
                        [&system](int fd) { return SocketReachesBus(fd, system.GetCStr()); }});
  SDL_Init(0);
  if (cutoff.Disarm() == 0) return game;
  const i32 stage = cutoff.GetCutStage();
  const char* bus = stage == 0 ? "the session bus" : (stage == 1 ? "the system bus" : "the message bus");
  String line;
  if (stage >= 1) {
    line.Format("shell: %s did not answer within %d ms: SDL goes on without it", bus, CDesktopBus::kConnectTimeoutMs);
  } else {
    line.Format(
        "shell: %s did not answer within %d ms: SDL goes on without it, and the game with no screen reader or media "
        "players",
        bus, CDesktopBus::kConnectTimeoutMs);
    game.m_bDesktopBus = false;
  }
  Log(line.GetCStr());
  return game;
}

/// Marks the opening of SDL, the window and the platform (IsOpeningWindow)
/// from its making until the game begins (its application is made) or the
/// start ends.
class COpeningWindow {
 public:
  COpeningWindow() { g_iOpeningWindow = 1; }
  ~COpeningWindow() { GameBegins(); }
  COpeningWindow(const COpeningWindow&) = delete;
  COpeningWindow& operator=(const COpeningWindow&) = delete;
  void GameBegins() { g_iOpeningWindow = 0; }
};

i32 RunWindowed(const SLinuxSettings& settings, CGamePlatform::AppFactory factory, const SShellOptions& options) {
  COpeningWindow opening;
  const SLinuxSettings game = StartSDLBuses(settings);
  // The environment's SDL_VIDEODRIVER wins over the setting.
  if (!settings.m_sVideoDriver.IsEmpty()) {
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, settings.m_sVideoDriver.GetCStr(), SDL_HINT_DEFAULT);
  }
  // On X11 the window's OpenGL ES context is made through GLX
  // (GLX_EXT_create_context_es2_profile), the rest of the shell's through
  // EGL: Mesa's software GLX hands the X server each frame in shared memory,
  // where its software EGL writes it through the X socket, which took a
  // frame's time again. SDL_VIDEO_X11_FORCE_EGL=1 in the environment still
  // makes it EGL's.
  SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
    String line;
    line.Format("shell: no window: %s", SDL_GetError());
    Log(line.GetCStr());
    // Its bus connections go with it.
    SDL_Quit();
    return kShellNoWindow;
  }
  // The game draws in the window's own context, so the window and its
  // context come first, hidden until the game has started and its display
  // says how large the window should be.
  CWindowPresenter::SetWindowAttributes();
  const i32 width = settings.m_uiWindowWidth ? static_cast<i32>(settings.m_uiWindowWidth) : kDefaultWidth;
  const i32 height = settings.m_uiWindowHeight ? static_cast<i32>(settings.m_uiWindowHeight) : kDefaultHeight;
  SDL_Window* window = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  // From here on an X error, or the X server gone, ends the process
  // through the game's shutdown instead of in Xlib (XErrorWatch.h).
  CXErrorWatch watch;
  if (window) watch.Install(CXErrorWatch::GetDisplay(window), &TerminateAtXFailure);
  CWindowPresenter presenter;
  const char* error = "";
  i32 result = kShellNoWindow;
  if (window && presenter.Create(window, error)) {
    // The platform's presents reach the window from the first one on.
    AttachWindow(&presenter);
    result = kShellStartFailed;
    // The game begins with its application: until then nothing waits to be
    // saved, and the platform's start may wait on a sound server.
    CGamePlatform::AppFactory begin = [&opening, factory = std::move(factory)](CPlatform* platform) {
      opening.GameBegins();
      return factory ? factory(platform) : nullptr;
    };
    if (AppStartGame(game, std::move(begin), options.m_pClock)) {
      ShowWindow(window, game);
      CSocialSharing::OnAppStart();
      result = RunWindow(window, game, options);
      ReportPresents(presenter);
    }
    // The game's objects are the window context's: they go before it.
    AppEndGame();
    AttachWindow(nullptr);
  } else {
    String line;
    line.Format("shell: no window: %s", window ? error : SDL_GetError());
    Log(line.GetCStr());
  }
  presenter.Destroy();
  if (window) SDL_DestroyWindow(window);
  // Before SDL's video quits: it puts back the handler it found at its
  // start, under the watch's.
  watch.Remove();
  SDL_Quit();
  return result;
}

}  // namespace

bool AppStartGame(const SLinuxSettings& settings, CGamePlatform::AppFactory factory, IClock* clock) {
  if (g_pPlatform) return false;
  g_pPlatform = new (std::nothrow) CGamePlatform(settings, std::move(factory), clock);
  if (!g_pPlatform) return false;
  g_bTerminating = false;
  IPlatformCallback::Set(g_pPlatform);
  return g_pPlatform->Init();
}

void AppRunFrame() {
  IPlatformCallback* callback = IPlatformCallback::Get();
  if (callback && callback->IsRunning()) callback->Frame();
}

void AppSetActive(bool active) {
  if (IPlatformCallback* callback = IPlatformCallback::Get()) callback->SetActive(active);
}

void AppWheel(i32 delta) {
  IPlatformCallback* callback = IPlatformCallback::Get();
  if (callback && callback->IsRunning()) callback->OnWheel(delta);
}

void AppTerminate() {
  if (IPlatformCallback* callback = IPlatformCallback::Get()) callback->Shutdown();
}

void AppEndGame() {
  delete g_pPlatform;
  g_pPlatform = nullptr;
}

CGamePlatform* GetShellPlatform() { return g_pPlatform; }

bool IsOpeningWindow() { return g_iOpeningWindow != 0; }

bool HasDisplay() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

namespace {

i32 RunShellStarted(const SLinuxSettings& settings, CGamePlatform::AppFactory factory, const SShellOptions& options) {
  if (options.m_bWindowed) {
    return RunWindowed(settings, std::move(factory), options);
  }
  if (!AppStartGame(settings, std::move(factory), options.m_pClock)) {
    AppEndGame();
    return kShellStartFailed;
  }
  CSocialSharing::OnAppStart();
  const i32 result = RunHeadless(options);
  TerminateGame();
  AppEndGame();
  return result;
}

}  // namespace

i32 RunShell(const SLinuxSettings& settings, CGamePlatform::AppFactory factory, const SShellOptions& options) {
  // One game a process: a second run must not end the first one's platform.
  if (g_pPlatform) return kShellStartFailed;
  CStartupPhase startUp("all of it, to the end of the first frame");
  g_pStartUp = &startUp;
  const i32 result = RunShellStarted(settings, std::move(factory), options);
  g_pStartUp = nullptr;
  startUp.Drop();
  return result;
}

}  // namespace vost::Platform
