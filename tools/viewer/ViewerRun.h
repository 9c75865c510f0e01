#pragma once

// The viewer's command line and its run: the options, the platform settings
// they make, the run through the platform shell (windowed when a display is
// there, else headless) on a clock that moves one fixed step per frame, the
// captures of the last frame (PNG through libpng's simplified API, TGA
// through the render device's capture) and the frame-time line.
//
//   viewer [--headless] [--frames N] [--png PATH] [--tga PATH]
//          [--data FOLDER] [--size WIDTHxHEIGHT]
//
// Plain functions and values; main thread only.

#include "ViewerApp.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "platform/linux/Shell.h"

#include <functional>

namespace vost {

class CGamePlatform;

struct SViewerOptions {
  /// No window even when a display is there.
  bool m_bHeadless = false;
  /// Frames to run; 0 runs until the window is closed (or for ever,
  /// headless).
  u32 m_uiFrames = 0;
  /// Where the last frame goes; empty for no capture.
  String m_sPngPath;
  String m_sTgaPath;
  /// The folder with the archives; empty keeps the platform's default.
  String m_sDataFolder;
  SViewerConfig m_Config;
};

/// Exit codes of the viewer besides 0.
enum EViewerExit : int {
  /// The viewer could not start, its content did not load or a capture
  /// could not be written.
  kViewerFailed = 1,
  kViewerUsage = 2,
};

/// Reads the command line (without the program name); false with `error`
/// set for an option it does not know or a bad value.
bool ParseViewerOptions(int argc, const char* const* argv, SViewerOptions& options, String& error);
/// The usage text.
const char* GetViewerUsage();

/// Runs the viewer. `afterFrame`, when given, runs after each frame (a
/// test's hook, before the viewer's own). Answers the exit code.
int RunViewer(const SViewerOptions& options,
              const std::function<void(CGamePlatform& platform, u32 frame)>& afterFrame = nullptr);

/// The frame the platform shows, at the render size, as an RGB PNG (rows
/// from the top); false when there is no display or the file cannot be
/// written.
bool WriteFramePNG(const char* path);
/// The same frame through the render device's capture, as a TGA file.
bool WriteFrameTGA(const char* path);

}  // namespace vost
