// game: the game's program. Starts the game's application on the Linux
// platform shell: in a window when a display is there, else headless (and
// headless too when no window can be opened). It runs until the window is
// closed, the game asks to exit, the frames asked for have run or the
// script quits (GameRun.h has the options).
//
// Exits with the code the game asked for (0 when the window was closed or
// the frames ran), 1 when the game could not start (another game running on
// its user folder included), its script failed or an output could not be
// written, 2 on a usage error.

#include "GameRun.h"

#include <cstdio>

int main(int argc, char** argv) {
  vost::SGameOptions options;
  vost::String error;
  if (!vost::ParseGameOptions(argc - 1, argv + 1, options, error)) {
    std::fprintf(stderr, "game: %s\n%s\n", error.GetCStr(), vost::GetGameUsage());
    return vost::kGameUsage;
  }
  if (options.m_bHelp) {
    std::fputs(vost::GetGameHelp(), stdout);
    return 0;
  }
  return vost::RunGame(options);
}
