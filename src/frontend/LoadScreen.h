#pragma once

// CLoadScreen: the loading screen's picture, the texture at "img" of the
// loading screen that "/game.current" "load_screen" names, fitted into the
// drawer's view (centred, its aspect kept) with black bands filling the
// rest above and below it. Without a picture the two bands cover half the
// screen each. Drawn by the stage loading state (at full opacity) and by
// the play state while its loading overlay fades.
//
// No state; main thread only.

namespace vost {

class CDraw2D;

class CLoadScreen {
 public:
  /// The picture at opacity `fade` and the bands in black at the same alpha,
  /// inside the caller's draw block.
  static void Draw(CDraw2D* draw, float fade);
};

}  // namespace vost
