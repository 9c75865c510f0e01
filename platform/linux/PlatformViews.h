#pragma once

// The views the shell lays over the game's picture in the window: pictures
// with a tag (the launch picture is one: PlatformDisplay.h), which
// RemoveViewWithTag fades out and removes; empty views, which paint nothing
// (a frame over the game, such as a web view that draws no page);
// indicator views, rings of spokes that turn once a second while they spin
// and are hidden while stopped; and the busy indicator, the platform's own
// indicator. The in-app browser and the web login dialog are made of them.
//
// The views are painted over the window's copy of the display's frame
// (CWindowPresenter), never into the frame itself, so what GL drew is
// untouched and a headless run, which shows no window, draws none of them:
// DrawViews paints the views in the order they were added, then the
// spinning busy indicator over them, into a block of pixels (only the part
// that GetViewsBounds finds covered, when it starts transparent), which the
// presenter lays over the window. Positions are display pixels from the top
// left. Fades and the spin move by the real seconds each frame hands
// AdvanceViews, so a replaced clock makes them repeatable.
//
// A view may take the pointers pressed in its frame (SetViewTouch): the
// game view (GameView.h) hands each pointer's reports to TouchViews first,
// and a pointer the topmost such view takes at its press stays the view's
// until its release, the game never seeing it; the view's action runs when
// that release is inside its frame, as a button is touched up inside.
//
// The busy indicator's root view is the display (PlatformDisplay.h): without
// one there is no indicator, and every later update and show tries again. It
// is centred horizontally at five sixths of the screen's height, placed by
// the shell orientation (PlatformCallbackHub.h) and placed again when that
// changes. Its first creation makes the callback hub, which tells the
// platform the desktop's landscape orientation; its destruction deletes the
// hub and the in-app browser (InAppBrowser.h). Styles, of every indicator:
// 0 a small grey ring, 1 a small white one, any other a large white one.
//
// Module state, one per process (the views' pixels on the heap); main thread
// only.

#include "foundation/Types.h"

#include <functional>

namespace vost {

class CPlatformCallbackHub;

namespace Platform {

/// A block of display pixels: top left and size.
struct SViewsBounds {
  i32 m_iLeft = 0;
  i32 m_iTop = 0;
  u32 m_uWidth = 0;
  u32 m_uHeight = 0;
};

/// Puts a picture of `width` x `height` RGBA pixels (top row first, alpha
/// not premultiplied) over the game with its top left at (`x`, `y`), above
/// the views before it; a view with the same tag is replaced. False, adding
/// nothing, for an empty or oversized picture or when it cannot be stored.
bool AddView(u32 tag, i32 x, i32 y, u32 width, u32 height, const u8* rgba);
/// The view with `tag`: nothing when there is none; with a duration above
/// 0 its alpha falls evenly from where it is to 0 over `duration` seconds,
/// and then it is removed; otherwise it is removed at once.
void RemoveViewWithTag(u32 tag, float duration);
/// The alpha of the view with `tag`, 0 to 1; negative when there is none.
float GetViewAlpha(u32 tag);
/// Puts a view that paints nothing over the game, a frame of `width` x
/// `height` with its top left at (`x`, `y`), under the same rules as
/// AddView's for its place and tag.
bool AddEmptyView(u32 tag, i32 x, i32 y, u32 width, u32 height);
/// Puts an indicator of `style` centred at (`x`, `y`) over the game, under
/// the same rules; it is stopped, so hidden, until it spins.
bool AddIndicatorView(u32 tag, u32 style, float x, float y);
/// Starts or stops the indicator view with `tag`; nothing for any other.
void SetIndicatorSpinning(u32 tag, bool spinning);
/// Whether the view with `tag` is an indicator that spins.
bool IsIndicatorSpinning(u32 tag);
bool HasView(u32 tag);
/// The frame of the view with `tag` (an indicator's is the square it may
/// paint); false when there is none.
bool GetViewFrame(u32 tag, SViewsBounds& frame);
/// The view with `tag` takes the pointers pressed in its frame; `action`
/// (may be empty) runs when one of them is released in it. False when
/// there is no such view.
bool SetViewTouch(u32 tag, std::function<void()> action);
/// A pointer's report from the game view: `key` tells pointers apart,
/// `phase` is 1 for its press, 2 for a move, 0 for its release, at display
/// pixel (`x`, `y`). True when the views take it (then the game does not
/// see it): a press in a view that takes pointers, and every later report
/// of that pointer up to its release.
bool TouchViews(u64 key, u32 phase, float x, float y);
/// Removes every view at once (the busy indicator stays), and forgets the
/// pointers they took.
void RemoveAllViews();
/// Moves the fades and the indicators' spins on by `seconds` (0 or less
/// moves nothing); views whose fade has run out are removed.
void AdvanceViews(float seconds);
/// Paints the views, then the busy indicator while it spins, over `pixels`:
/// `width` x `height` RGBA pixels, bottom row first (as GL keeps them),
/// whose top left is display pixel (`left`, `top`). Each paint blends its
/// colour over the pixel's and its coverage into the pixel's alpha, so over
/// transparent pixels the result is the views' picture with premultiplied
/// colours.
void DrawViews(u8* pixels, u32 width, u32 height, i32 left = 0, i32 top = 0);

/// The smallest block of a `width` x `height` display that holds every
/// view that paints (visible pictures, spinning indicators) and the busy
/// indicator while it spins; false when nothing would be painted.
bool GetViewsBounds(u32 width, u32 height, SViewsBounds& bounds);

/// The display's size in pixels (GL's or Metal's), the root view's; false
/// without a display.
bool GetRootViewSize(float& width, float& height);

/// Creates the busy indicator (stopped) over the display, replacing one made
/// before, and the callback hub when there is none. The tablet flag does not
/// change the indicator.
void CreateBusyIndicator(bool tablet, u32 style);
/// Stops and removes the indicator and deletes the hub and the in-app
/// browser.
void DestroyBusyIndicator();
/// Once per frame: creates the indicator when there is none (style 2), and
/// places it again when the shell orientation has changed since.
void UpdateBusyIndicator();
/// UpdateBusyIndicator, then the indicator spins (and so shows).
void ShowBusyIndicator();
/// The indicator stops, and so hides.
void HideBusyIndicator();
/// Centres the indicator for the display's size and the shell orientation.
void PositionBusyIndicator();
bool HasBusyIndicator();
/// Whether the indicator spins (is shown).
bool IsBusyIndicatorShown();
/// The indicator's centre in display pixels from the top left; false
/// without an indicator.
bool GetBusyIndicatorCentre(float& x, float& y);
/// The shell orientation at the indicator's last placing.
i64 GetBusyIndicatorOrientation();
/// The hub, from the first indicator's creation to its destruction; null
/// otherwise.
CPlatformCallbackHub* GetCallbackHub();

}  // namespace Platform

/// A view of the list held by its owner (a browser's page, strip, button
/// and indicator): the owner lays the view with its tag, and the view is
/// removed when the holder goes.
class CShellView {
 public:
  explicit CShellView(u32 tag) : m_uTag(tag) {}
  ~CShellView() { Platform::RemoveViewWithTag(m_uTag, 0.0f); }
  CShellView(const CShellView&) = delete;
  CShellView& operator=(const CShellView&) = delete;

  u32 GetTag() const { return m_uTag; }

 private:
  u32 m_uTag;
};

}  // namespace vost
