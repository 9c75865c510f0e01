#pragma once

// The web view as the in-app browser (InAppBrowser.h) and the web login
// dialog (WebLoginDialog.h) use it: a view that loads a request and tells
// its delegate what becomes of the load: whether a navigation may go ahead,
// its start, its finish or its failure. Nothing is told inside the call
// that asked for the load; the desktop's view (DesktopWebView.h) tells it
// with the next frame.
//
// The view's place on the screen is its owner's, which lays an empty view
// of the shell (PlatformViews.h) where the page would be.

#include "foundation/String.h"
#include "foundation/Types.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vost {

/// How a navigation came about, in the phone's web view's numbering.
enum class EWebNavigation : i32 {
  kLinkClicked = 0,
  kFormSubmitted = 1,
  kBackForward = 2,
  kReload = 3,
  kFormResubmitted = 4,
  kOther = 5,
};

/// Why a load failed.
enum class EWebError : i32 {
  /// The view cannot show this page (the desktop's shows none).
  kCannotShowPage = 1,
  /// The page was to be shown elsewhere, and that was refused.
  kNotOpened = 2,
};

/// What a view is asked to load.
struct SWebRequest {
  /// The address, or for a page of the data folder its file name.
  String m_sAddress;
  /// A page that ships with the game, in the data folder.
  bool m_bBundlePage = false;
  /// The HTTP method; empty for the default (GET).
  String m_sMethod;
  /// Header fields in the order set; a field set again is replaced.
  std::vector<std::pair<std::string, std::string>> m_aHeaders;
  std::string m_sBody;

  void SetHeader(const std::string& name, const std::string& value) {
    for (auto& header : m_aHeaders) {
      if (header.first == name) {
        header.second = value;
        return;
      }
    }
    m_aHeaders.emplace_back(name, value);
  }
  /// The value of header `name`; null when it is not set.
  const std::string* FindHeader(const std::string& name) const {
    for (const auto& header : m_aHeaders) {
      if (header.first == name) return &header.second;
    }
    return nullptr;
  }
};

class IWebView;

/// What a view tells its owner. The default answers let every navigation
/// load and ignore the rest.
class IWebViewDelegate {
 public:
  IWebViewDelegate() = default;
  IWebViewDelegate(const IWebViewDelegate&) = delete;
  IWebViewDelegate& operator=(const IWebViewDelegate&) = delete;
  virtual ~IWebViewDelegate() = default;

  /// Whether `request` may load; false drops it.
  virtual bool shouldStartLoadWithRequest(IWebView& view, const SWebRequest& request, EWebNavigation type) {
    (void)view, (void)request, (void)type;
    return true;
  }
  virtual void webViewDidStartLoad(IWebView& view) { (void)view; }
  virtual void webViewDidFinishLoad(IWebView& view) { (void)view; }
  virtual void didFailLoadWithError(IWebView& view, EWebError error) { (void)view, (void)error; }
};

class IWebView {
 public:
  IWebView() = default;
  IWebView(const IWebView&) = delete;
  IWebView& operator=(const IWebView&) = delete;
  virtual ~IWebView() = default;

  /// Not owned; null tells no one.
  virtual void SetDelegate(IWebViewDelegate* delegate) = 0;
  /// Starts loading `request`, in place of a load not yet begun.
  virtual void LoadRequest(const SWebRequest& request) = 0;
  /// Whether the view shows pages itself.
  virtual bool ShowsPages() const = 0;
};

/// Makes the web views of a browser or dialog; null on failure.
using WebViewFactory = std::function<std::unique_ptr<IWebView>()>;

}  // namespace vost
