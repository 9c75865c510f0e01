#pragma once

// CWebLoginDialog: an outside social service's web login page shown over
// the whole game, watched for where it navigates to learn how the login
// ended. The caller loads a request (for a POST, its form fields go out as
// a multipart body), polls getStatus and, once it is no longer open, reads
// getResult: the address the service redirected to (which carries its
// answer) or "cancel". Nothing in the game opens it.
//
// The navigation rule (shouldStartLoadWithRequest): an address of the
// scheme "fbconnect" (in any letter case) ends the dialog and is not
// loaded: with the resource "cancel" ("fbconnect:cancel") as cancelled by
// the service, with a log line, otherwise as finished; either way the
// result is that address. An address within the request's loads, unless
// it ends with "#", which finishes the dialog with it as the result:
// within is the request's scheme (in any letter case), host (the one after
// any "name@", in any letter case) and port (the scheme's own when none is
// written), with the rest of the address, from the path on, beginning with
// the request's. So "https://www.example.org.evil.example/#" or
// "https://www.example.org@evil.example/#" finishes no login asked of
// "https://www.example.org". Any other address loads, but one the player
// clicked goes to the desktop's browser (Platform::OpenExternalURL)
// instead, and the dialog stays.
//
// A posted form whose field names hold a quote, a CR or an LF, or whose
// names or values hold the boundary, would make parts or headers of its
// own in the body: such a request is not made, a line in the log says why
// (showing no name or value) and the dialog ends as the back button ends
// it (finished, "cancel"). A value holds any other bytes as they are.
//
// Views (the shell's, PlatformViews.h), in display pixels: the page fills
// the application frame, the display in the shell orientation (the phone's
// frame turned as the in-app browser turns it, so the dialog covers the
// game); a grey activity indicator, centred on it, turns from the request
// until a page finishes loading; the back button (addBackButton, 64 x 64 at
// the top right) ends the dialog as "cancel" with status finished. The
// button's picture, "back_button.png", is not among the game's data, so
// the button is laid without one, as the phone lays it without the file.
// The views stay until ClearViews or the back button; a login that ends by
// a redirect leaves them for the caller to clear once it has read the
// result. The page and the button take the pointers pressed in them.
//
// The desktop's web view shows no pages, and a sign-in page handed to the
// desktop's browser could never come back to the dialog: with such a view
// the dialog logs one line once its request is made and ends as the back
// button ends it (finished, "cancel"), its views and its load dropped.
// There is no cookie store on the desktop, so deleteCookies has nothing to
// delete.
//
// Owns its web view and views. Main thread only.

#include "foundation/FourCC.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "platform/linux/PlatformViews.h"
#include "platform/linux/WebView.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vost {

/// Where a login stands.
enum ELoginStatus : i32 {
  kLoginCancelled = -1,
  kLoginOpen = 0,
  kLoginFinished = 1,
};

/// One field of a posted form.
struct SFormField {
  std::string m_sName;
  std::string m_sValue;
};

class CWebLoginDialog : public IWebViewDelegate {
 public:
  /// The multipart body's boundary.
  static constexpr const char* kBoundary = "3i2ndDfv2rTHiSisAbouNdArYfORhtTPEefj3q2f";
  /// The scheme of the service's redirects.
  static constexpr const char* kRedirectScheme = "fbconnect";
  /// The login endpoint when none is given.
  static constexpr const char* kDefaultLoginEndpoint = "https://www.example.org/login";
  static constexpr float kBackButtonSide = 64.0f;
  // The views' tags (most significant character first).
  static constexpr u32 kWebViewTag = FourCCMsbFirst("LWEB");
  static constexpr u32 kSpinnerTag = FourCCMsbFirst("LSPN");
  static constexpr u32 kBackButtonTag = FourCCMsbFirst("LBCK");

  /// A null factory makes the desktop's web views. `loginEndpoint` is the
  /// service's login address, whose cookies deleteCookies would delete.
  explicit CWebLoginDialog(WebViewFactory factory = {}, String loginEndpoint = String(kDefaultLoginEndpoint));
  ~CWebLoginDialog() override { ClearViews(); }

  /// Drops the views of an earlier request, lays the page and the turning
  /// indicator, and loads `address` (null: none). With `method` (may be
  /// null) set as the HTTP method; for a POST (in any letter case) the
  /// multipart content type and, when `fields` is given, the body of them.
  /// The status becomes open; a form that cannot be carried ends it at once
  /// (finished, "cancel") and loads nothing.
  void createRequest(const char* address, const char* method, const std::vector<SFormField>* fields);
  /// The multipart body of `fields`, in their order; none for null, or
  /// when a field cannot be carried (a name with a quote, CR or LF, the
  /// boundary in a name or value).
  static std::optional<std::string> generatePostBody(const std::vector<SFormField>* fields);

  bool shouldStartLoadWithRequest(IWebView& view, const SWebRequest& request, EWebNavigation type) override;
  /// Stops the indicator (and so hides it).
  void webViewDidFinishLoad(IWebView& view) override;

  /// The back button, when there is a page and no button yet.
  void addBackButton();
  /// For the back button: finished, "cancel", and the views go.
  void handleEvent(const void* sender);
  /// Removes the page, the back button and the indicator.
  void ClearViews();
  void createWindow() {}
  /// Nothing: the desktop keeps no cookies for the dialog.
  void deleteCookies() {}

  ELoginStatus getStatus() const { return iStatus; }
  /// The result as UTF-8; empty before the first end.
  const char* getResult() const { return strResult.GetCStr(); }

  const String& GetLoginEndpoint() const { return m_sLoginEndpoint; }
  IWebView* GetWebView() const { return webView.get(); }
  const CShellView* GetBackButton() const { return m_ButBack.get(); }

 private:
  void End(ELoginStatus status, const String& result);

  WebViewFactory m_Factory;
  String m_sLoginEndpoint;
  std::unique_ptr<CShellView> m_ButBack;
  ELoginStatus iStatus = kLoginOpen;
  String strResult;
  std::unique_ptr<IWebView> webView;
  /// The page's place on the screen.
  std::unique_ptr<CShellView> m_WebViewFrame;
  std::unique_ptr<CShellView> spinner;
  String szRequestUrl;
  /// The page's frame in display pixels (the back button's superview).
  float m_fFrameX = 0.0f, m_fFrameY = 0.0f, m_fFrameWidth = 0.0f, m_fFrameHeight = 0.0f;
};

}  // namespace vost
