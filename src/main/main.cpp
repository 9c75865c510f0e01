// game: the game's program. Starts the game's application on the Linux
// platform shell: in a window when a display is there, else headless (and
// headless too when no window can be opened). It runs until the window is
// closed or the game asks to exit.
//
//   game [--data <folder>]
//
// The data folder holds the ".bar" archives ("gamedata" when not given).
// Exits with the code the game asked for (0 when the window was closed), 1
// when the game could not start, 2 on a usage error.

#include "gameapp/App.h"
#include "platform/linux/LinuxSettings.h"
#include "platform/linux/Shell.h"
#include "states/AppStates.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using namespace vost;

int Usage() {
  std::fprintf(stderr, "usage: game [--data <folder>]\n");
  return 2;
}

bool HasDisplay() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

}  // namespace

int main(int argc, char** argv) {
  SLinuxSettings settings = SLinuxSettings::FromEnvironment();
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--data") == 0 && i + 1 < argc) {
      settings.m_sDataFolder = argv[++i];
    } else {
      return Usage();
    }
  }

  RegisterGameStates();
  const CGamePlatform::AppFactory factory = [](CPlatform* platform) -> CEngineGameApp* {
    return CApp::Create(platform);
  };
  Platform::SShellOptions options;
  options.m_bWindowed = HasDisplay();
  i32 result = Platform::RunShell(settings, factory, options);
  if (result == Platform::kShellNoWindow) {
    std::fprintf(stderr, "game: no window could be opened; running headless\n");
    options.m_bWindowed = false;
    result = Platform::RunShell(settings, factory, options);
  }
  return result;
}
