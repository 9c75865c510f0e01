#pragma once

// The display the game platform draws into, headless, and the shell's small
// services around it: alerts, the busy indicator and the orientation.
//
// Headless, the display is an offscreen framebuffer of the configured size
// in the shared OpenGL ES context (CLinuxGLContext, CLinuxGLSurface), which
// registers itself as the platform's view target: the frames draw into it,
// the Linux platform's Present ends the frame on it, and the tests read it
// back; with a window attached (the windowed shell), PresentDisplay also
// draws each presented frame into it. The screen is landscape and never turns: the first busy indicator's
// creation tells the platform so, as the phone's callback hub reports the
// status bar's orientation. Alerts are written to the log, and the busy
// indicator is a flag that the frame keeps up.
//
// Module state, one per process (the display, the indicator, the hub flag);
// main thread only. DestroyDisplay frees the display's GL objects and must
// run with the shared context current.

#include "foundation/Types.h"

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
/// display.
bool CreateDisplay(const CProjectInfo& config);
/// Frees the display; nothing when there is none.
void DestroyDisplay();
/// Shows the finished frame: into the window when one is attached (the
/// display's picture drawn over it), else nothing beyond what the Linux
/// platform's Present did. Nothing without a display.
void PresentDisplay();
/// The window the display is shown in, or null (headless). Not owned; the
/// caller detaches it before it goes. Resets the presented-frame count.
void AttachWindow(CWindowPresenter* presenter);
/// Frames PresentDisplay put into the window since it was attached.
u32 GetPresentedFrameCount();
/// The headless display's framebuffer, or null.
CLinuxGLSurface* GetDisplaySurface();

/// The launch picture for a screen whose long side is `pixels`: the row of
/// the launch-picture table whose long side is nearest (a distance truncated
/// to whole pixels; a tie keeps the earlier row, an exact match wins at
/// once). Null only when no row is nearer than 2^31 - 1 pixels.
const char* GetSplashScreenFileName(float pixels);

/// Writes "alert: <title>: <message>" to the log; nothing without a message.
void ShowAlert(const char* title, const char* message);

/// Creates the busy indicator (stopped), and on the first call the hub,
/// which reports the landscape screen to the platform. The arguments only
/// choose the look on the phone.
void CreateBusyIndicator(bool tablet, u32 style);
/// Removes the indicator and the hub.
void DestroyBusyIndicator();
/// Once per frame: makes the indicator when there is none.
void UpdateBusyIndicator();
void ShowBusyIndicator();
void HideBusyIndicator();
bool HasBusyIndicator();
/// Whether the indicator is shown (spinning).
bool IsBusyIndicatorShown();

}  // namespace Platform
}  // namespace vost
