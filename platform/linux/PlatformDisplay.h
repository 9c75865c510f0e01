#pragma once

// The display the game platform draws into, headless, and the window it is
// shown in.
//
// The display is an offscreen framebuffer of the configured size in the
// main thread's OpenGL ES context (CLinuxGLContext, CLinuxGLSurface), which
// registers itself as the platform's view target: the frames draw into it,
// the Linux platform's Present ends the frame on it, and captures and tests
// read it back. Headless that context is the shared surfaceless one; in the
// windowed shell it is the window's own, and with the window attached
// PresentDisplay shows each presented frame in the window (drawn straight
// into it while it has the display's size, else copied over it), with the
// shell's views over it (PlatformViews.h). The first of them is the launch
// picture (the view CPlatform::kSplashViewTag): with a window attached,
// CreateDisplay reads the PNG that GetSplashScreenFileName names for the
// display's long side from the data folder (the platform's file device, at
// its root: no archive is mounted yet), scales it evenly to cover the
// display and lays it over the game until the application removes it (it
// fades it out once its start-up is done). Without the file, or with one
// that cannot be read, there is no launch picture and the log says why;
// headless there is none either, since nothing would show it. Alerts go
// through the callback hub (PlatformCallbackHub.h): into a message box over
// the attached window, else into the log.
//
// Module state, one per process (the display, the window); main thread only.
// DestroyDisplay frees the display's GL objects and must run with the shared
// context current.

#include "foundation/Types.h"

struct SDL_Window;

namespace vost {

class CLinuxGLSurface;
class CWindowPresenter;
struct CProjectInfo;

namespace Platform {

/// Makes the display for the configuration's screen size (its long side as
/// width; the render size when the screen size is not set) and graphics
/// type: types 0 to 2 ask the shared context for OpenGL ES 1, 2 or 3 and
/// draw into a framebuffer, type 3 (Metal) makes no GL display. False only
/// for another type; a display that cannot be made leaves none (and answers
/// true), so presenting does nothing. A second call replaces the first
/// display. With a window attached, the launch picture goes over the new
/// display (replacing one laid before).
bool CreateDisplay(const CProjectInfo& config);
/// Frees the display; nothing when there is none.
void DestroyDisplay();
/// Shows the finished frame: in the window when one is attached (drawn
/// there, or the display's picture copied over it: CWindowPresenter), else
/// paces the headless frames (CLinuxGLSurface::PaceFrame). Nothing without a
/// display. While presents are deferred the frame is only counted, and
/// FinishPresent shows it.
void PresentDisplay();
/// While on (the windowed loop), what reads the frame after the platform's
/// Present (a capture, a --png) still finds it: the window is swapped only
/// at FinishPresent, after the frame. Turning it off shows a frame waiting.
void DeferPresents(bool defer);
/// Shows the frame PresentDisplay left waiting; nothing when none waits.
void FinishPresent();
/// The window the display is shown in, or null (headless). Not owned; the
/// caller detaches it before it goes. Resets the presented-frame count.
void AttachWindow(CWindowPresenter* presenter);
/// Frames PresentDisplay put into the window since it was attached.
u32 GetPresentedFrameCount();
/// The headless display's framebuffer, or null.
CLinuxGLSurface* GetDisplaySurface();
/// The SDL window of the attached presenter, or null (headless).
SDL_Window* GetAttachedWindow();

/// The launch picture for a screen whose long side is `pixels`: the row of
/// the launch-picture table whose long side is nearest (a distance truncated
/// to whole pixels; a tie keeps the earlier row, an exact match wins at
/// once). Null only when no row is nearer than 2^31 - 1 pixels.
const char* GetSplashScreenFileName(float pixels);

/// The callback hub's alert (CPlatformCallbackHub::ShowMessage) with the
/// title and the message; nothing without a hub.
void ShowAlert(const char* title, const char* message);

}  // namespace Platform
}  // namespace vost
