#pragma once

// The loading screen's choice of background and hint: each stage start
// takes the next child of "/game.loading" (the loading screens) and of
// "/game.hints" (the hints), wrapping after the last, and remembers the
// pick as its path in "/game.current" "load_screen" and "load_hint". The
// first pick after a launch is the first child; a remembered path that
// names no child of its list counts as no pick. An empty or missing list
// leaves its parameter as it was. The picked screen's resources are loaded
// with the application's resource factory.
//
// Called by the application's stage start (CApp::SwitchToLoad) after the
// run reset and before "LOAD" is entered. Main thread only.

namespace vost {

void PrepareLoadingScreen();

}  // namespace vost
