#pragma once

// The display the game platform draws into, headless, and the window it is
// shown in.
//
// With OpenGL ES the display is an offscreen framebuffer of the configured
// size in the main thread's OpenGL ES context (CLinuxGLContext,
// CLinuxGLSurface), which registers itself as the platform's view target: the
// frames draw into it, the Linux platform's Present ends the frame on it, and
// captures and tests read it back. Headless that context is the shared
// surfaceless one; in the windowed shell it is the window's own, and with the
// window attached PresentDisplay shows each presented frame in the window
// (drawn straight into it while it has the display's size, else copied over
// it), with the shell's views over it (PlatformViews.h). The first of them is
// the launch picture (the view CPlatform::kSplashViewTag): with a window
// attached, CreateDisplay reads the PNG that GetSplashScreenFileName names for
// the display's long side from the data folder (the platform's file device, at
// its root: no archive is mounted yet), scales it evenly to cover the display
// (PlaceSplashPicture) and lays it over the game until the application
// removes it (it fades it out once its start-up is done). Without the file,
// or with one that cannot be read, there is no launch picture and the log
// says why; headless there is none either, since nothing would show it.
// Alerts go through the callback hub (PlatformCallbackHub.h): into a message
// box over the attached window, else into the log.
//
// With graphics type 3 the display is Metal's instead: a VOSTMetalView of the
// display's size on the Metal layer installed here (SetMetalLayer; Linux has
// none of its own, and the recorder of RecordingMetal.h stands in), whose
// render target becomes the platform's view target, and PresentDisplay sends
// it DrawView, which commits the frame the Metal device drew. The recorder
// draws no pixels, so no window shows a Metal display, and there is no
// launch picture over it.
//
// Module state, one per process (the display, the window, the Metal layer);
// main thread only. DestroyDisplay frees the display's GL objects and must
// run with the shared context current.

#include "foundation/Types.h"

struct SDL_Window;

namespace vost {

class CLinuxGLSurface;
class CWindowPresenter;
class IMetalLayer;
class VOSTMetalView;
struct CProjectInfo;

namespace Platform {

/// Makes the display for the configuration's screen size (its long side as
/// width; the render size when the screen size is not set) and graphics
/// type: types 0 to 2 ask the shared context for OpenGL ES 1, 2 or 3 and
/// draw into a framebuffer; type 3 makes the Metal view on the installed
/// layer and touches no GL state. False only for another type; a display
/// that cannot be made (no context, no Metal layer) leaves none and answers
/// true, so presenting does nothing. A second call replaces the first
/// display. With a window attached, the launch picture goes over a new GL
/// display (replacing one laid before).
bool CreateDisplay(const CProjectInfo& config);
/// Frees the display; nothing when there is none.
void DestroyDisplay();
/// Shows the finished frame. Metal: the view's DrawView. GL: in the window
/// when one is attached (drawn there, or the display's picture copied over
/// it: CWindowPresenter), else paces the headless frames
/// (CLinuxGLSurface::PaceFrame); while presents are deferred the frame is
/// only counted, and FinishPresent shows it. Nothing without a display.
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
/// The Metal display, or null.
VOSTMetalView* GetMetalView();
/// The display's size in pixels, GL's or Metal's; false without a display.
bool GetDisplaySize(u32& width, u32& height);
/// The layer later Metal displays are made on, as the window system makes
/// a Metal view's layer; null (as at start) leaves graphics type 3 without
/// a display. Not owned: it must outlive the displays made on it.
void SetMetalLayer(IMetalLayer* layer);
/// The SDL window of the attached presenter, or null (headless).
SDL_Window* GetAttachedWindow();

/// The launch picture for a screen whose long side is `pixels`: the row of
/// the launch-picture table whose long side is nearest (a distance truncated
/// to whole pixels; a tie keeps the earlier row, an exact match wins at
/// once). Null only when no row is nearer than 2^31 - 1 pixels.
const char* GetSplashScreenFileName(float pixels);

/// Where a launch picture lies over the display: its top left in display
/// pixels (negative where it overhangs) and its size there.
struct SSplashPlacement {
  i32 m_iLeft = 0;
  i32 m_iTop = 0;
  u32 m_uWidth = 0;
  u32 m_uHeight = 0;
};

/// The place of a launch picture of `pictureWidth` x `pictureHeight` over a
/// display of `displayWidth` x `displayHeight`: scaled evenly until it
/// covers the display, centred, what overhangs cut off (a picture of the
/// display's size lies at its natural size at the origin). It is never
/// turned: the pictures are drawn landscape, as the window is. Empty for an
/// empty picture.
SSplashPlacement PlaceSplashPicture(u32 pictureWidth, u32 pictureHeight, u32 displayWidth, u32 displayHeight);

/// The callback hub's alert (CPlatformCallbackHub::ShowMessage) with the
/// title and the message; nothing without a hub.
void ShowAlert(const char* title, const char* message);

}  // namespace Platform
}  // namespace vost
