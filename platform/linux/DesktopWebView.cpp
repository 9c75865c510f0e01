#include "platform/linux/DesktopWebView.h"

#include "platform/linux/PlatformSystem.h"

#include <algorithm>
#include <new>
#include <vector>

namespace vost {

namespace {

struct SListed {
  CDesktopWebView* m_pView;
  u64 m_uSerial;
};

std::vector<SListed> g_aViews;
u64 g_uNextSerial = 0;

/// Whether the view made with `serial` at `view` is still there.
bool IsAlive(const CDesktopWebView* view, u64 serial) {
  return std::any_of(g_aViews.begin(), g_aViews.end(),
                     [&](const SListed& listed) { return listed.m_pView == view && listed.m_uSerial == serial; });
}

}  // namespace

CDesktopWebView::CDesktopWebView() : m_uSerial(g_uNextSerial++) { g_aViews.push_back(SListed{this, m_uSerial}); }

CDesktopWebView::~CDesktopWebView() {
  g_aViews.erase(std::remove_if(g_aViews.begin(), g_aViews.end(),
                                [this](const SListed& listed) { return listed.m_pView == this; }),
                 g_aViews.end());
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
  if (!delegate->shouldStartLoadWithRequest(*this, request, EWebNavigation::kOther) || !IsAlive(this, serial)) return;
  delegate->webViewDidStartLoad(*this);
  if (!IsAlive(this, serial)) return;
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
  const std::vector<SListed> views = g_aViews;
  for (const SListed& listed : views) {
    if (IsAlive(listed.m_pView, listed.m_uSerial)) listed.m_pView->Update();
  }
}

}  // namespace Platform
}  // namespace vost
