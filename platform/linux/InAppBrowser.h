#pragma once

// CInAppBrowser: a web page, or a page that ships with the game, shown over
// the game without leaving it: Platform::OpenInAppBrowser (PlatformSystem.h)
// opens it for the menu's in-game address action. It lays a web view, an
// optional black strip, a "Done" button and an activity indicator over the
// game (the shell's views, PlatformViews.h); "Done" takes them all away.
//
// Layout, in display pixels: the application frame is the display upright
// (short side by long side), as the phone gives it; in a landscape shell
// orientation its sides are swapped. With the strip, the page is 30 pixels
// shorter and sits below the strip, which spans the top; "Done" (70 x 28)
// sits at the top left, also without the strip; the indicator is centred
// on the page. Without a display there is no root view: the browser opens
// and loads all the same, and lays no views.
//
// The web view comes from the factory given (the desktop's by default,
// which draws no page: an address goes to the desktop's browser, and its
// load finishes, or fails when that is refused; a page of the data folder
// fails). The indicator spins from the load's start to its finish or
// failure; a failed load shows no message and leaves the empty page with
// "Done". The page, the strip and the button take the pointers pressed in
// them, so the game beneath sees none while the browser is open; a press
// released on "Done" closes it.
//
// Closed (no web view) -> open (DisplayUrl) -> closed (Done). Each opening
// makes new views; opening again while open replaces the views. The
// process's browser is made by the first OpenInAppBrowser and kept until
// the busy indicator is destroyed (GetInAppBrowser, ReleaseInAppBrowser).
// Owns its web view and its views. Main thread only.

#include "foundation/FourCC.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "platform/linux/PlatformViews.h"
#include "platform/linux/WebView.h"

#include <memory>

namespace vost {

/// A frame in display pixels: top left and size.
struct SViewFrame {
  float m_fX = 0.0f;
  float m_fY = 0.0f;
  float m_fWidth = 0.0f;
  float m_fHeight = 0.0f;

  float CentreX() const { return m_fX + m_fWidth / 2.0f; }
  float CentreY() const { return m_fY + m_fHeight / 2.0f; }
  /// The same size, moved so its centre is (x, y).
  SViewFrame CentredAt(float x, float y) const {
    return {x - m_fWidth / 2.0f, y - m_fHeight / 2.0f, m_fWidth, m_fHeight};
  }
};

/// Where the browser's views go.
struct SBrowserLayout {
  SViewFrame m_WebView;
  /// Zero size without the strip.
  SViewFrame m_Toolbar;
  SViewFrame m_Done;
  float m_fActivityX = 0.0f;
  float m_fActivityY = 0.0f;
};

class CInAppBrowser : public IWebViewDelegate {
 public:
  // The views' tags (most significant character first, as the splash's).
  static constexpr u32 kWebViewTag = FourCCMsbFirst("BWEB");
  static constexpr u32 kToolbarTag = FourCCMsbFirst("BBAR");
  static constexpr u32 kDoneTag = FourCCMsbFirst("BDON");
  static constexpr u32 kActivityTag = FourCCMsbFirst("BACT");
  /// The strip's height, and the button's size.
  static constexpr float kToolbarHeight = 30.0f;
  static constexpr float kDoneWidth = 70.0f;
  static constexpr float kDoneHeight = 28.0f;

  /// The language is "en" until a page gives another; a null factory makes
  /// the desktop's web views.
  explicit CInAppBrowser(WebViewFactory factory = {});
  ~CInAppBrowser() override { ClearViews(); }

  /// Shows `text` (null: none): an address when `isAddress`, else the data
  /// folder's page named `text` with the extension "html"; with the strip
  /// when `toolbar`. `lang` is kept as the page's language.
  void DisplayUrl(const char* text, const char* lang, bool isAddress, bool toolbar);
  bool IsOpen() const { return m_WebView != nullptr; }
  /// Removes the page, the strip, the button and the indicator.
  void ClearViews();
  /// ClearViews when `sender` is the "Done" button.
  void handleEvent(const void* sender);

  void webViewDidStartLoad(IWebView& view) override;
  void webViewDidFinishLoad(IWebView& view) override;
  void didFailLoadWithError(IWebView& view, EWebError error) override;

  /// Where the views go for an upright application frame of `frameWidth` x
  /// `frameHeight` in shell orientation `orientation` (an
  /// EDeviceOrientation).
  static SBrowserLayout Layout(float frameWidth, float frameHeight, i64 orientation, bool toolbar);

  const String& GetLanguage() const { return m_strLanguage; }
  IWebView* GetWebView() const { return m_WebView.get(); }
  const CShellView* GetDoneButton() const { return m_ButBack.get(); }

 private:
  void SetActivity(bool spinning);

  WebViewFactory m_Factory;
  std::unique_ptr<CShellView> m_ButBack;
  std::unique_ptr<IWebView> m_WebView;
  /// The page's place on the screen.
  std::unique_ptr<CShellView> m_WebViewFrame;
  std::unique_ptr<CShellView> m_Toolbar;
  std::unique_ptr<CShellView> m_Activity;
  String m_strLanguage{"en"};
};

namespace Platform {

/// The process's browser; null before the first OpenInAppBrowser.
CInAppBrowser* GetInAppBrowser();
/// Makes the process's browser when there is none; null when it cannot.
CInAppBrowser* MakeInAppBrowser();
/// Deletes the process's browser, with its views.
void ReleaseInAppBrowser();

}  // namespace Platform
}  // namespace vost
