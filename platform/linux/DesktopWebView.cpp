#include "platform/linux/DesktopWebView.h"

#include "platform/linux/PlatformSystem.h"

#include <algorithm>
#include <new>
#include <vector>

namespace vost {

namespace {

struct SListedWebView {
  CDesktopWebView* m_pView;
  u64 m_uSerial;
};

std::vector<SListedWebView> g_aWebViews;
u64 g_uNextWebViewSerial = 0;

/// Whether the view made with `serial` at `view` is still there.
bool IsWebViewAlive(const CDesktopWebView* view, u64 serial) {
  return std::any_of(g_aWebViews.begin(), g_aWebViews.end(), [&](const SListedWebView& listed) {
    return listed.m_pView == view && listed.m_uSerial == serial;
  });
}

}  // namespace

CDesktopWebView::CDesktopWebView() : m_uSerial(g_uNextWebViewSerial++) {
  g_aWebViews.push_back(SListedWebView{this, m_uSerial});
}

CDesktopWebView::~CDesktopWebView() {
  g_aWebViews.erase(std::remove_if(g_aWebViews.begin(), g_aWebViews.end(),
                                   [this](const SListedWebView& listed) { return listed.m_pView == this; }),
                    g_aWebViews.end());
}

std::unique_ptr<IWebView> CDesktopWebView::Make() {
  return std::unique_ptr<IWebView>(new (std::nothrow) CDesktopWebView());
}

void CDesktopWebView::Update() {
  if (!m_Pending) return;
  const SWebRequest request = std::move(*m_Pending);
  m_Pending.reset();
  IWebViewDelegate* delegate = m_pDelegate;
  if (!delegate) return;
  // The delegate may destroy this view from any of its calls.
  const u64 serial = m_uSerial;
  if (!delegate->shouldStartLoadWithRequest(*this, request, EWebNavigation::kOther) || !IsWebViewAlive(this, serial))
    return;
  delegate->webViewDidStartLoad(*this);
  if (!IsWebViewAlive(this, serial)) return;
  if (request.m_bBundlePage) {
    delegate->didFailLoadWithError(*this, EWebError::kCannotShowPage);
  } else if (Platform::OpenExternalURL(request.m_sAddress.GetCStr())) {
    delegate->webViewDidFinishLoad(*this);
  } else {
    delegate->didFailLoadWithError(*this, EWebError::kNotOpened);
  }
}

namespace Platform {

void UpdateWebViews() {
  // A load may make or destroy views: each listed now runs once, if it is
  // still there.
  const std::vector<SListedWebView> views = g_aWebViews;
  for (const SListedWebView& listed : views) {
    if (IsWebViewAlive(listed.m_pView, listed.m_uSerial)) listed.m_pView->Update();
  }
}

}  // namespace Platform
}  // namespace vost
