#pragma once

// CDesktopWebView: the web view on the desktop, which draws no page. A web
// address it is asked to load goes to the desktop's browser instead
// (Platform::OpenExternalURL: http, https and mail addresses, through
// xdg-open): the load finishes when it was handed on and fails
// (kNotOpened) when that was refused. A page of the data folder, which it
// cannot show and no browser is given, fails (kCannotShowPage).
//
// A load is asked of the view and runs with the next frame
// (Platform::UpdateWebViews): the delegate is asked whether the request may
// load (as a navigation of type kOther), then told the start and the
// finish or failure. A later request replaces one not yet run; a view
// destroyed first runs none. A delegate may destroy the view from any of
// these calls.
//
// Every view is listed, for the frame, from its making to its destruction.
// Main thread only.

#include "platform/linux/WebView.h"

#include <memory>
#include <optional>

namespace vost {

class CDesktopWebView : public IWebView {
 public:
  CDesktopWebView();
  ~CDesktopWebView() override;

  void SetDelegate(IWebViewDelegate* delegate) override { m_pDelegate = delegate; }
  void LoadRequest(const SWebRequest& request) override { m_Pending = request; }
  bool ShowsPages() const override { return false; }

  /// Runs the load asked for since the last update, if any.
  void Update();
  bool IsLoadPending() const { return m_Pending.has_value(); }

  /// Makes one (the browser's and the dialog's default factory).
  static std::unique_ptr<IWebView> Make();

 private:
  IWebViewDelegate* m_pDelegate = nullptr;
  std::optional<SWebRequest> m_Pending;
  /// Tells this view from one made later at the same address.
  u64 m_uSerial;
};

namespace Platform {

/// Once per frame: runs the loads the desktop's web views were asked for.
void UpdateWebViews();

}  // namespace Platform
}  // namespace vost
