#pragma once

// Where the game's picture stands in the window, and where the window stands
// on the screen. The picture (the display's framebuffer) keeps its shape: it
// is scaled evenly to the largest size the window holds and centred, with
// bars where the window's shape differs. The presenter draws it there
// (WindowPresenter.h) and the game view maps pointers through the same
// rectangle (GameView.h), so a click lands where the player sees it. The
// window opens at the picture's size when the screen's usable area holds
// it, else scaled evenly to fit, so no part of a page lies off the screen.
//
// Plain functions on whole pixels; any thread.

#include "foundation/Types.h"

namespace vost::Platform {

/// A rectangle in whole pixels, from the top left.
struct SPixelRect {
  i32 m_iX = 0;
  i32 m_iY = 0;
  i32 m_iWidth = 0;
  i32 m_iHeight = 0;

  bool operator==(const SPixelRect&) const = default;
};

/// The block of a `windowWidth` x `windowHeight` window that a picture of
/// `pictureWidth` x `pictureHeight` covers: as large as it fits with its
/// shape kept, centred (an odd pixel of bar goes below or right). The whole
/// window when either has no area.
SPixelRect FitPicture(u32 pictureWidth, u32 pictureHeight, u32 windowWidth, u32 windowHeight);

/// The part of the screen `screen` a window may take, given the desktop's
/// usable area `usable` (the screen less the desktop's panels, as the
/// window manager gives it): where the two meet, unless that is empty or
/// narrower or lower than half the screen; then the whole screen. A usable
/// area that was never set (all zeros), lies on another screen (one area
/// over several monitors), or is absurd (a negative or overflowing size, a
/// corner of the screen) would have the window open larger than the screen
/// or too small to play in.
SPixelRect UsableArea(const SPixelRect& screen, const SPixelRect& usable);

/// The frame a window manager puts round a window, in pixels.
struct SWindowBorders {
  i32 m_iTop = 0;
  i32 m_iLeft = 0;
  i32 m_iBottom = 0;
  i32 m_iRight = 0;
};

/// The window's place for a picture of `width` x `height` on a screen whose
/// usable area is `area` (UsableArea's), with `borders` round it: the
/// picture's size when it fits, else scaled evenly to the largest size that
/// fits (at least 1 x 1), centred in the area inside the borders. Borders
/// the window manager gave that are negative, or would leave the window less
/// than half the area's width or height, are left out, as an absurd usable
/// area is: the window would open off the area, larger than it, or too small
/// to play in.
SPixelRect FitWindow(u32 width, u32 height, const SPixelRect& area, const SWindowBorders& borders);

}  // namespace vost::Platform
