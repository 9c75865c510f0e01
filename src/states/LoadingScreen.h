#pragma once

// The loading screen's choice of background and hint: each stage start
// takes the next child of "/game.loading" (the loading screens) and of
// "/game.hints" (the hints), wrapping after the last, and remembers the
// pick as its path in "/game.current" "load_screen" and "load_hint". The
// first pick after a launch is the first child; a remembered path that
// names no child of its list counts as no pick. An empty or missing list
// leaves its parameter as it was. The lists and "/game.current" are those
// of the given application's database, and the picked screen's resources
// are loaded with its resource factory; nothing without one.
//
// Called by the application's stage start (CApp::SwitchToLoad) after the
// run reset and before "LOAD" is entered. Main thread only.

namespace vost {

class CEngineGameApp;

void PrepareLoadingScreen(CEngineGameApp* app);

}  // namespace vost
