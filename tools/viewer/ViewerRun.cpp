/*
 * Reads the viewer's command line, runs a CViewerApp inside the platform's shell and turns the
 * outcome into an exit code. RunViewer gives the shell two lambdas, a factory and an after-frame
 * callback, which share its locals by reference; the callback fills in readiness, capture success
 * and frame times, and RunViewer reads them once the shell returns. When no window can be opened,
 * the same lambdas serve a second, headless run, so the state they share is reset in between.
 */
#include "ViewerRun.h"

#include "files/StdFileStream.h"
#include "platform/linux/FrameStepClock.h"
#include "platform/linux/GamePlatform.h"
#include "platform/linux/LinuxGLSurface.h"
#include "platform/linux/LinuxSettings.h"
#include "platform/linux/PlatformDisplay.h"
#include "platform/linux/RunReport.h"
#include "render/RenderDevice.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace vost {

namespace {

constexpr double kStep = 1.0 / 60.0;

using Platform::Report;

// The trailing %c catches leftovers: "800x600" converts two fields and passes, "800x600p" converts
// three and is refused. Both sides must lie in 16 to 8192, and `config` is left untouched on
// failure.
bool ParseSize(const char* text, SViewerConfig& config) {
  unsigned width = 0, height = 0;
  char tail = 0;
  if (std::sscanf(text, "%ux%u%c", &width, &height, &tail) != 2) return false;
  if (width < 16 || height < 16 || width > 8192 || height > 8192) return false;
  config.m_uiWidth = width;
  config.m_uiHeight = height;
  return true;
}

}  // namespace

const char* GetViewerUsage() {
  return "usage: viewer [--headless] [--frames N] [--png PATH] [--tga PATH] [--data FOLDER] [--size WIDTHxHEIGHT]";
}

// Expects the arguments without the program name, since parsing starts at index 0. A repeated
// option overwrites the earlier value, and options read before a bad one stay set in `options`
// when this returns false.
bool ParseViewerOptions(int argc, const char* const* argv, SViewerOptions& options, String& error) {
  for (int i = 0; i < argc; ++i) {
    const char* option = argv[i];
    const bool hasValue = i + 1 < argc;
    if (std::strcmp(option, "--headless") == 0) {
      options.m_bHeadless = true;
      continue;
    }
    // Tested before the missing value, so an unknown option at the end of the line is reported as
    // unknown, not as lacking a value.
    const bool known = std::strcmp(option, "--frames") == 0 || std::strcmp(option, "--png") == 0 ||
                       std::strcmp(option, "--tga") == 0 || std::strcmp(option, "--data") == 0 ||
                       std::strcmp(option, "--size") == 0;
    if (!known) {
      error.Format("unknown option '%s'", option);
      return false;
    }
    if (!hasValue) {
      error.Format("%s needs a value", option);
      return false;
    }
    const char* value = argv[++i];
    bool good = true;
    if (std::strcmp(option, "--frames") == 0) {
      good = Platform::ParseFrameCount(value, options.m_uiFrames);
    } else if (std::strcmp(option, "--png") == 0) {
      options.m_sPngPath = value;
    } else if (std::strcmp(option, "--tga") == 0) {
      options.m_sTgaPath = value;
    } else if (std::strcmp(option, "--data") == 0) {
      options.m_sDataFolder = value;
    } else {
      good = ParseSize(value, options.m_Config);
    }
    // An empty value is refused for paths too, because RunViewer takes an empty path to mean that
    // the option was not given.
    if (!good || !*value) {
      error.Format("bad value '%s' for %s", value, option);
      return false;
    }
  }
  return true;
}

bool WriteFramePNG(const char* path) {
  CLinuxGLSurface* view = Platform::GetDisplaySurface();
  if (!view || !view->IsValid()) return false;
  std::string error;
  if (view->WritePNG(path, &error)) return true;
  Report("viewer: %s", error.c_str());
  return false;
}

bool WriteFrameTGA(const char* path) {
  CRenderDevice* device = CRenderDevice::Get();
  if (!device) return false;
  FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  CStdFileStream stream;
  stream.Attach(file, false, true);
  const bool captured = device->CaptureToStream(nullptr, &stream);
  // The close stands first so that it runs even after a failed capture; its result counts because
  // buffered bytes may only fail to be written then.
  return (std::fclose(file) == 0) && captured;
}

int RunViewer(const SViewerOptions& options,
              const std::function<void(CGamePlatform& platform, u32 frame)>& afterFrame) {
  SLinuxSettings settings = SLinuxSettings::FromEnvironment();
  // The option overrides the environment's data folder only when given, whereas the size below
  // always replaces the environment's.
  if (!options.m_sDataFolder.IsEmpty()) settings.m_sDataFolder = options.m_sDataFolder;
  settings.m_uiWindowWidth = options.m_Config.m_uiWidth;
  settings.m_uiWindowHeight = options.m_Config.m_uiHeight;

  // One fixed step per frame, so every run draws the same frames.
  CFrameStepClock clock(kStep);
  // Start-up is timed on the wall clock: the data's loads, the device's
  // set-up and the first frame, which is what a player waits for.
  auto started = std::chrono::steady_clock::now();
  bool ready = true;
  bool captured = true;
  CViewerApp* app = nullptr;
  u32 drawn = 0;
  double meanMs = 0.0, worstMs = 0.0;
  const auto capture = [&]() {
    // `captured` stands on the right so that the write is still tried after an earlier failure,
    // and that failure is kept.
    if (!options.m_sPngPath.IsEmpty()) captured = WriteFramePNG(options.m_sPngPath.GetCStr()) && captured;
    if (!options.m_sTgaPath.IsEmpty()) captured = WriteFrameTGA(options.m_sTgaPath.GetCStr()) && captured;
    if (!captured) Report("viewer: the last frame could not be written");
  };
  Platform::SShellOptions shell;
  shell.m_bWindowed = !options.m_bHeadless && Platform::HasDisplay();
  shell.m_uiFrameLimit = options.m_uiFrames;
  shell.m_pClock = &clock;
  shell.m_AfterFrame = [&](CGamePlatform& platform, u32 frame) {
    clock.NextFrame();
    if (frame == 1) {
      const std::chrono::duration<double, std::milli> startUp = std::chrono::steady_clock::now() - started;
      Report("viewer: start-up to first frame %.0f ms", startUp.count());
      ready = app && app->IsReady();
      // Returning here skips the caller's callback and the capture for this frame.
      if (!ready) {
        platform.RequestExit(kViewerFailed);
        return;
      }
      if (SDL_Window* window = shell.m_bWindowed ? SDL_GL_GetCurrentWindow() : nullptr) {
        int width = 0, height = 0;
        SDL_GetWindowSize(window, &width, &height);
        Report("viewer: window %dx%d", width, height);
      }
    }
    if (afterFrame) afterFrame(platform, frame);
    // Frames count from 1, so a limit of 5 captures after the fifth, and a limit of 0 leaves the
    // capture to the shutdown hook.
    if (frame == options.m_uiFrames) capture();
    // Copied out after the frame because the platform owns the application, so `app` is not read
    // once the shell has returned.
    if (app) {
      drawn = app->GetFrameCount();
      meanMs = app->GetMeanFrameMs();
      worstMs = app->GetWorstFrameMs();
    }
  };
  const auto factory = [&](CPlatform* platform) -> CEngineGameApp* {
    app = new (std::nothrow) CViewerApp(platform, options.m_Config);
    // Without a frame count the last frame is the one the window closed
    // after: it is taken at shutdown.
    if (app && options.m_uiFrames == 0) app->SetShutdownHook(capture);
    return app;
  };
  Report("viewer: %s, data folder %s", shell.m_bWindowed ? "windowed" : "headless", settings.m_sDataFolder.GetCStr());
  i32 result = Platform::RunShell(settings, factory, shell);
  if (result == Platform::kShellNoWindow) {
    Report("viewer: no window could be opened; running headless");
    // The after-frame callback sees this change as well, and so no longer asks for a window's
    // size.
    shell.m_bWindowed = false;
    app = nullptr;
    clock.Restart();
    started = std::chrono::steady_clock::now();
    result = Platform::RunShell(settings, factory, shell);
  }
  if (drawn > 0) {
    Report("viewer: %u frames at %ux%u, frame time %.2f ms on average, %.2f ms at worst (goal 16.7 ms)", drawn,
           options.m_Config.m_uiWidth, options.m_Config.m_uiHeight, meanMs, worstMs);
  }
  // Other non-zero shell results pass through unchanged. A zero result still becomes a failure if
  // start-up was incomplete at the first frame or a picture could not be written.
  if (result != 0) return result == Platform::kShellStartFailed ? kViewerFailed : result;
  return ready && captured ? 0 : kViewerFailed;
}

}  // namespace vost
