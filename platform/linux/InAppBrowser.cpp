/*
 * Opens a page over the game by working out a layout from the display's size, making the web view
 * and handing the shell pixel pictures and tags for the views that go round it. DisplayUrl drives
 * this: it clears what an earlier opening left, starts the load, then adds the views from the
 * bottom up. Two paths lead back in: the web view's load reports turn the indicator on or off, and
 * a press of the button reaches handleEvent, which clears the views. A single instance for the
 * process sits behind g_pBrowser, made on demand by MakeInAppBrowser and deleted by
 * ReleaseInAppBrowser.
 */
#include "platform/linux/InAppBrowser.h"

#include "platform/linux/DesktopWebView.h"
#include "platform/linux/PlatformCallbackHub.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace vost {

namespace {

CInAppBrowser* g_pBrowser = nullptr;

/// The indicator's style: a small grey ring.
constexpr u32 kActivityStyle = 0;

// The button's title, in a face of five by seven dots drawn two pixels a
// dot: the four letters it needs, bottom-aligned.
constexpr const char* kDoneGlyphs[4][7] = {
    {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."},
    {".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###."},
    {".....", ".....", "####.", "#...#", "#...#", "#...#", "#...#"},
    {".....", ".....", ".###.", "#...#", "#####", "#....", ".###."},
};
constexpr int kDot = 2;

/// A picture of `width` x `height` RGBA pixels of one colour.
std::vector<u8> Filled(u32 width, u32 height, u8 r, u8 g, u8 b, u8 a) {
  // Widening to size_t before the multiplication keeps a large picture's byte count from wrapping
  // at 32 bits.
  std::vector<u8> pixels(size_t(width) * height * 4);
  for (size_t i = 0; i < pixels.size(); i += 4) {
    pixels[i] = r, pixels[i + 1] = g, pixels[i + 2] = b, pixels[i + 3] = a;
  }
  return pixels;
}

/// The "Done" button: a dark plate with a light rim and rounded corners,
/// its title in white in the middle.
std::vector<u8> DonePicture(u32 width, u32 height) {
  std::vector<u8> pixels = Filled(width, height, 58, 62, 68, 255);
  // Gives the first of a pixel's four bytes and checks no bounds, so callers must keep x below
  // width and y below height.
  auto at = [&](u32 x, u32 y) { return &pixels[(size_t(y) * width + x) * 4]; };
  for (u32 y = 0; y < height; ++y) {
    for (u32 x = 0; x < width; ++x) {
      const bool edgeX = x == 0 || x + 1 == width, edgeY = y == 0 || y + 1 == height;
      // The pixel one step in from both edges, such as (1, 1), takes the rim's colour, which
      // closes the rim diagonally behind the cut corner.
      const bool nearX = x == 1 || x + 2 == width, nearY = y == 1 || y + 2 == height;
      u8* p = at(x, y);
      if (edgeX && edgeY) {
        p[3] = 0;  // the corners are cut, and the rim goes round them
      } else if (edgeX || edgeY || (nearX && nearY)) {
        p[0] = p[1] = p[2] = 170;
      }
    }
  }
  const int glyphWidth = 5 * kDot, gap = 2 * kDot;
  const int textWidth = 4 * glyphWidth + 3 * gap, textHeight = 7 * kDot;
  // The title is 4 * 10 + 3 * 4 = 52 wide and 14 high, so a 70 x 28 plate gives left 9 and top 7.
  // Signed arithmetic lets a smaller plate give negative margins, which the bounds test in the
  // loop then clips.
  const int left = (int(width) - textWidth) / 2, top = (int(height) - textHeight) / 2;
  for (int letter = 0; letter < 4; ++letter) {
    for (int row = 0; row < 7; ++row) {
      for (int column = 0; column < 5; ++column) {
        if (kDoneGlyphs[letter][row][column] != '#') continue;
        for (int dy = 0; dy < kDot; ++dy) {
          for (int dx = 0; dx < kDot; ++dx) {
            const int x = left + letter * (glyphWidth + gap) + column * kDot + dx;
            const int y = top + row * kDot + dy;
            if (x < 0 || y < 0 || x >= int(width) || y >= int(height)) continue;
            u8* p = at(u32(x), u32(y));
            p[0] = p[1] = p[2] = p[3] = 255;
          }
        }
      }
    }
  }
  return pixels;
}

/// A frame's pixels, rounded to whole ones.
struct SPixels {
  i32 x, y;
  u32 width, height;
};
// Position and size are rounded separately. A negative size becomes 0 first, since converting it
// to unsigned would give a huge one.
SPixels ToPixels(const SViewFrame& frame) {
  return {i32(std::lround(frame.m_fX)), i32(std::lround(frame.m_fY)), u32(std::max(0L, std::lround(frame.m_fWidth))),
          u32(std::max(0L, std::lround(frame.m_fHeight)))};
}

}  // namespace

CInAppBrowser::CInAppBrowser(WebViewFactory factory) : m_Factory(std::move(factory)) {
  if (!m_Factory) m_Factory = &CDesktopWebView::Make;
}

// For a 320 x 480 frame in landscape with the strip, the sides become 480 x 320 and the page 480 x
// 290. Its centre is (240, 145 + 30), so it spans y 30 to 320, right under the strip.
SBrowserLayout CInAppBrowser::Layout(float frameWidth, float frameHeight, i64 orientation, bool toolbar) {
  float width = frameWidth, height = frameHeight;
  if (orientation == kDeviceOrientationLandscapeLeft || orientation == kDeviceOrientationLandscapeRight) {
    std::swap(width, height);
  }
  // Taken off after the swap, so the strip shortens the height as seen on the screen in either
  // orientation.
  if (toolbar) height -= kToolbarHeight;
  SBrowserLayout layout;
  // The page sits below the strip.
  layout.m_WebView =
      SViewFrame{0.0f, 0.0f, width, height}.CentredAt(width / 2.0f, height / 2.0f + (toolbar ? kToolbarHeight : 0.0f));
  // The centre 15 is half of kToolbarHeight, which puts the strip's top at 0; the two values must
  // change together.
  if (toolbar) layout.m_Toolbar = SViewFrame{0.0f, 0.0f, width, kToolbarHeight}.CentredAt(width / 2.0f, 15.0f);
  layout.m_Done = SViewFrame{0.0f, 0.0f, kDoneWidth, kDoneHeight}.CentredAt(35.0f, 15.0f);
  layout.m_fActivityX = layout.m_WebView.CentreX();
  layout.m_fActivityY = layout.m_WebView.CentreY();
  return layout;
}

void CInAppBrowser::DisplayUrl(const char* text, const char* lang, bool isAddress, bool toolbar) {
  // The views of an earlier opening go first: their tags are taken again.
  ClearViews();
  const i64 orientation = Platform::GetShellOrientation();
  m_strLanguage = String(lang ? lang : "");
  SWebRequest request;
  if (isAddress) {
    request.m_sAddress = String(text ? text : "");
  } else {
    request.m_sAddress.Format("%s.html", text ? text : "");
    request.m_bBundlePage = true;
  }
  float displayWidth = 0.0f, displayHeight = 0.0f;
  const bool root = Platform::GetRootViewSize(displayWidth, displayHeight);
  // Layout wants the upright frame, short side first, and does the landscape swap itself. A 480 x
  // 320 display therefore goes in as 320 x 480.
  const SBrowserLayout layout =
      Layout(std::min(displayWidth, displayHeight), std::max(displayWidth, displayHeight), orientation, toolbar);

  m_WebView = m_Factory();
  if (!m_WebView) return;
  // The delegate is set before the load starts, so a report made from inside LoadRequest already
  // has a receiver.
  m_WebView->SetDelegate(this);
  m_WebView->LoadRequest(request);
  m_WebViewFrame.reset(new (std::nothrow) CShellView(kWebViewTag));
  m_Activity.reset(new (std::nothrow) CShellView(kActivityTag));
  if (toolbar) m_Toolbar.reset(new (std::nothrow) CShellView(kToolbarTag));
  m_ButBack.reset(new (std::nothrow) CShellView(kDoneTag));
  // Without a root view the browser still counts as open, because IsOpen looks at m_WebView alone.
  if (!root) return;

  const SPixels page = ToPixels(layout.m_WebView);
  if (Platform::AddEmptyView(kWebViewTag, page.x, page.y, page.width, page.height)) {
    Platform::SetViewTouch(kWebViewTag, {});
  }
  if (m_Toolbar) {
    const SPixels strip = ToPixels(layout.m_Toolbar);
    const std::vector<u8> black = Filled(strip.width, strip.height, 0, 0, 0, 255);
    if (Platform::AddView(kToolbarTag, strip.x, strip.y, strip.width, strip.height, black.data())) {
      Platform::SetViewTouch(kToolbarTag, {});
    }
  }
  const SPixels done = ToPixels(layout.m_Done);
  const std::vector<u8> button = DonePicture(done.width, done.height);
  if (Platform::AddView(kDoneTag, done.x, done.y, done.width, done.height, button.data())) {
    // The callback holds `this` and reads m_ButBack when the press comes, so the view must not
    // outlive the browser; the destructor clears the views for that reason.
    Platform::SetViewTouch(kDoneTag, [this] { handleEvent(m_ButBack.get()); });
  }
  // Last, so it is on top.
  Platform::AddIndicatorView(kActivityTag, kActivityStyle, layout.m_fActivityX, layout.m_fActivityY);
}

// Can be called when nothing is open, since resetting an empty pointer does nothing. The language
// is kept.
void CInAppBrowser::ClearViews() {
  // The page's load goes with its view.
  m_WebView.reset();
  m_WebViewFrame.reset();
  m_Toolbar.reset();
  m_ButBack.reset();
  m_Activity.reset();
}

void CInAppBrowser::handleEvent(const void* sender) {
  if (sender && sender == m_ButBack.get()) ClearViews();
}

void CInAppBrowser::SetActivity(bool spinning) {
  // A load report that comes while there is no indicator view is dropped.
  if (m_Activity) Platform::SetIndicatorSpinning(m_Activity->GetTag(), spinning);
}

void CInAppBrowser::webViewDidStartLoad(IWebView&) { SetActivity(true); }

void CInAppBrowser::webViewDidFinishLoad(IWebView&) { SetActivity(false); }

void CInAppBrowser::didFailLoadWithError(IWebView&, EWebError) { SetActivity(false); }

namespace Platform {

CInAppBrowser* GetInAppBrowser() { return g_pBrowser; }

CInAppBrowser* MakeInAppBrowser() {
  // A failed allocation leaves the pointer null, so a later call tries again.
  if (!g_pBrowser) g_pBrowser = new (std::nothrow) CInAppBrowser();
  return g_pBrowser;
}

void ReleaseInAppBrowser() {
  delete g_pBrowser;
  g_pBrowser = nullptr;
}

}  // namespace Platform
}  // namespace vost
