// viewer: the engine viewer. Starts the engine on the Linux platform shell
// with the engine's own content and the sample level, and draws it: in a
// window when a display is there, else headless.
//
//   viewer [--headless] [--frames N] [--png PATH] [--tga PATH]
//          [--data FOLDER] [--size WIDTHxHEIGHT]
//
// --frames ends the run after N frames (0, the default: when the window is
// closed); --png and --tga write the last frame (the one the window closed
// after, without --frames); --data names the folder with "data.bar" and
// "shaders.bar" ("gamedata" when not given); --size sets the render size and
// the window's (1024x768). Exit status: 0 ran, 1 start-up, content or capture
// failed, 2 usage.

#include "ViewerRun.h"

#include <cstdio>

int main(int argc, char** argv) {
  vost::SViewerOptions options;
  vost::String error;
  if (!vost::ParseViewerOptions(argc - 1, argv + 1, options, error)) {
    std::fprintf(stderr, "viewer: %s\n%s\n", error.GetCStr(), vost::GetViewerUsage());
    return vost::kViewerUsage;
  }
  return vost::RunViewer(options);
}
