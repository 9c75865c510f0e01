#pragma once

// The process entry of the Linux shell. A program's main hands RunShell its
// settings and the factory of its application; the shell makes the game
// platform, starts it and drives its frames until it is asked to end, then
// shuts it down and deletes it.
//
// Two loops: headless, a plain 60 Hz sleep with no window (the display is
// the offscreen framebuffer); windowed, an SDL window whose events become
// touches (CGameView), controller and key input (CInputDeviceSDL), focus
// changes and the close. In a window the game draws in the window's own
// OpenGL ES context (SDL's EGL), made with the window before the game
// starts: its display's framebuffer is copied into the window, scaled evenly
// with bars where the shapes differ, at every present (CWindowPresenter,
// attached to the display: Platform::PresentDisplay). The window is shown
// once the game has started, at the display's size unless the settings give
// one, made smaller evenly when the screen's usable area cannot hold it,
// and placed in the middle of that area (WindowFit.h).
//
// The four engine-side functions link a loop to the one game platform
// through its callback interface (IPlatformCallback::Get, null before a
// start): AppStartGame makes and starts it, AppRunFrame runs a frame while
// the platform runs, AppSetActive passes focus changes on, AppTerminate
// shuts it down. A loop ends after the frame in which the window was closed
// or the platform's RequestExit was called; focus lost makes the platform
// inactive (SetActive(false), on the main thread), focus regained active,
// unless the options say the focus is not followed (a scripted run).
// An X error or the loss of the X connection ends a windowed run's process
// with 1, through the game's shutdown (CXErrorWatch). SDL's own connections
// to the desktop's message buses, made first of all in a windowed start,
// are cut when the buses have not taken them within a second
// (CSocketCutoff); the window then opens without the bus that did not
// answer, with one line in the log naming it, and the game without its own
// bus when that was the session bus.
//
// Module state: the one platform, owned between AppStartGame and the end of
// RunShell. Main thread only.

#include "foundation/Types.h"
#include "platform/linux/GamePlatform.h"
#include "platform/linux/LinuxSettings.h"

#include <functional>

namespace vost {

class IClock;

namespace Platform {

/// RunShell's results besides the platform's exit code.
enum EShellResult : i32 {
  /// The application or its display could not be started.
  kShellStartFailed = 1,
  /// The windowed loop could not open SDL's video or make its window or
  /// context (no display server, say).
  kShellNoWindow = 3,
};

struct SShellOptions {
  /// The SDL loop (else the headless one).
  bool m_bWindowed = false;
  /// Frames to run before the loop ends by itself; 0 for no limit.
  u32 m_uiFrameLimit = 0;
  /// Replaces the platform's clock when given (not owned).
  IClock* m_pClock = nullptr;
  /// Whether frames wait for the display's 60 Hz; a run on a clock of its
  /// own (one fixed step a frame) need not, and runs as fast as the machine
  /// goes, in a window as headless.
  bool m_bPaced = true;
  /// Whether the window's focus makes the platform active and inactive. A
  /// run whose frames follow a script keeps ticking without it, so that it
  /// depends on its script alone.
  bool m_bFollowFocus = true;
  /// Called after each frame with the platform and the frames run so far
  /// (a tool's or a test's hook, for input scripts and captures).
  std::function<void(CGamePlatform& platform, u32 frame)> m_AfterFrame;
};

/// Runs the game: makes the platform with `settings` and `factory`, starts
/// it and drives it with the loop `options` choose. Answers the code given
/// to RequestExit, 0 when the window was closed or the frame limit reached,
/// or an EShellResult.
i32 RunShell(const SLinuxSettings& settings, CGamePlatform::AppFactory factory, const SShellOptions& options);

/// Makes the game platform and runs its start-up. False when a platform
/// exists already or the start-up fails (the platform stays, as on the
/// phone, until RunShell ends it).
bool AppStartGame(const SLinuxSettings& settings, CGamePlatform::AppFactory factory, IClock* clock);
/// One frame, while the platform runs.
void AppRunFrame();
void AppSetActive(bool active);
/// The mouse wheel turned `delta` steps.
void AppWheel(i32 delta);
/// Shuts the platform down (its shutdown event, the application's Shutdown).
void AppTerminate();
/// Deletes the platform (with its application); the phone never does, the
/// process ending first.
void AppEndGame();
/// The platform AppStartGame made; null before and after.
CGamePlatform* GetShellPlatform();

/// Whether a windowed start is opening SDL, the window and the platform
/// (its bus, its sound device) and the game has not begun (its application
/// is not made): nothing waits to be saved yet. Safe in a signal handler (a
/// stop signal may end the process at once then: the start can sit in a
/// library call that no flag reaches, an X server that does not answer).
bool IsOpeningWindow();

/// Whether a display server is there to open a window on ($DISPLAY or
/// $WAYLAND_DISPLAY set and not empty).
bool HasDisplay();

}  // namespace Platform
}  // namespace vost
