#include "platform/linux/WebLoginDialog.h"

#include "platform/linux/DesktopWebView.h"
#include "platform/linux/PlatformCallbackHub.h"
#include "platform/linux/PlatformSystem.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <new>

namespace vost {

namespace {

/// The indicator's style: a small grey ring.
constexpr u32 kSpinnerStyle = 0;

/// The scheme of `address` (the letters before its first ':' when they
/// make one); empty when it has none.
std::string SchemeOf(const std::string& address) {
  const size_t colon = address.find(':');
  if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(address[0]))) return {};
  for (size_t i = 1; i < colon; ++i) {
    const auto c = static_cast<unsigned char>(address[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return {};
  }
  return address.substr(0, colon);
}

bool EndsWith(const std::string& text, const char* end) {
  const size_t length = std::strlen(end);
  return text.size() >= length && text.compare(text.size() - length, length, end) == 0;
}

}  // namespace

CWebLoginDialog::CWebLoginDialog(WebViewFactory factory, String loginEndpoint)
    : m_Factory(std::move(factory)), m_sLoginEndpoint(std::move(loginEndpoint)) {
  if (!m_Factory) m_Factory = &CDesktopWebView::Make;
}

std::optional<std::string> CWebLoginDialog::generatePostBody(const std::vector<SFormField>* fields) {
  if (!fields) return std::nullopt;
  const std::string separator = std::string("\r\n--") + kBoundary + "\r\n";
  // No closing delimiter: the body ends with the separator after the last
  // field, as the service takes it.
  std::string body = std::string("--") + kBoundary + "\r\n";
  for (const SFormField& field : *fields) {
    body += "Content-Disposition: form-data; name=\"" + field.m_sName + "\"\r\n\r\n";
    body += field.m_sValue;
    body += separator;
  }
  return body;
}

void CWebLoginDialog::createRequest(const char* address, const char* method, const std::vector<SFormField>* fields) {
  ClearViews();
  // The application frame, turned to the shell orientation as the in-app
  // browser turns it.
  float displayWidth = 0.0f, displayHeight = 0.0f;
  const bool root = Platform::GetRootViewSize(displayWidth, displayHeight);
  float width = std::min(displayWidth, displayHeight), height = std::max(displayWidth, displayHeight);
  const i64 orientation = Platform::GetShellOrientation();
  if (orientation == kDeviceOrientationLandscapeLeft || orientation == kDeviceOrientationLandscapeRight) {
    std::swap(width, height);
  }
  m_fFrameWidth = width;
  m_fFrameHeight = height;
  const float centreX = std::ceil(width / 2.0f), centreY = std::ceil(height / 2.0f);
  m_fFrameX = centreX - width / 2.0f;
  m_fFrameY = centreY - height / 2.0f;

  szRequestUrl = String(address ? address : "");
  SWebRequest request;
  request.m_sAddress = szRequestUrl;
  if (method) {
    request.m_sMethod = String(method);
    if (strcasecmp(method, "POST") == 0) {
      request.SetHeader("Content-Type", std::string("multipart/form-data; boundary=") + kBoundary);
      if (std::optional<std::string> body = generatePostBody(fields)) request.m_sBody = std::move(*body);
    }
  }
  webView = m_Factory();
  if (webView) {
    webView->SetDelegate(this);
    webView->LoadRequest(request);
    m_WebViewFrame.reset(new (std::nothrow) CShellView(kWebViewTag));
    if (root && Platform::AddEmptyView(kWebViewTag, i32(std::lround(m_fFrameX)), i32(std::lround(m_fFrameY)),
                                       u32(std::lround(width)), u32(std::lround(height)))) {
      Platform::SetViewTouch(kWebViewTag, {});
    }
  }
  spinner.reset(new (std::nothrow) CShellView(kSpinnerTag));
  if (root && Platform::AddIndicatorView(kSpinnerTag, kSpinnerStyle, centreX, centreY)) {
    Platform::SetIndicatorSpinning(kSpinnerTag, true);
  }
  iStatus = kLoginOpen;

  if (webView && !webView->ShowsPages()) {
    Platform::Log("web login: the desktop shows no sign-in page; the login ends as cancelled");
    End(kLoginFinished, String("cancel"));
  }
}

bool CWebLoginDialog::shouldStartLoadWithRequest(IWebView&, const SWebRequest& request, EWebNavigation type) {
  const std::string text = request.m_sAddress.GetCStr();
  if (SchemeOf(text) == kRedirectScheme) {
    if (text.compare(std::strlen(kRedirectScheme) + 1, std::string::npos, "cancel") == 0) {
      String line;
      line.Format("fbconnect error: %s", text.c_str());
      Platform::Log(line.GetCStr());
      iStatus = kLoginCancelled;
    } else {
      iStatus = kLoginFinished;
    }
    strResult = request.m_sAddress;
    return false;
  }
  // An empty request address is the beginning of no address.
  const size_t length = static_cast<size_t>(szRequestUrl.GetLength());
  if (length > 0 && text.compare(0, length, szRequestUrl.GetCStr()) == 0) {
    if (!EndsWith(text, "#")) return true;
    iStatus = kLoginFinished;
    strResult = request.m_sAddress;
    return false;
  }
  if (type == EWebNavigation::kLinkClicked) {
    Platform::OpenExternalURL(text.c_str());
    return false;
  }
  return true;
}

void CWebLoginDialog::webViewDidFinishLoad(IWebView&) {
  if (spinner) Platform::SetIndicatorSpinning(spinner->GetTag(), false);
}

void CWebLoginDialog::addBackButton() {
  if (!webView || m_ButBack) return;
  m_ButBack.reset(new (std::nothrow) CShellView(kBackButtonTag));
  if (!m_ButBack || !Platform::HasView(kWebViewTag)) return;
  // On the page, its centre 32 pixels in from the top right corner.
  const float centreX = m_fFrameX + m_fFrameWidth - kBackButtonSide / 2.0f;
  const float centreY = m_fFrameY + kBackButtonSide / 2.0f;
  const i32 side = i32(kBackButtonSide);
  if (Platform::AddEmptyView(kBackButtonTag, i32(std::lround(centreX)) - side / 2, i32(std::lround(centreY)) - side / 2,
                             u32(side), u32(side))) {
    Platform::SetViewTouch(kBackButtonTag, [this] { handleEvent(m_ButBack.get()); });
  }
}

void CWebLoginDialog::handleEvent(const void* sender) {
  if (sender && sender == m_ButBack.get()) End(kLoginFinished, String("cancel"));
}

void CWebLoginDialog::End(ELoginStatus status, const String& result) {
  iStatus = status;
  strResult = result;
  ClearViews();
}

void CWebLoginDialog::ClearViews() {
  // The page's load goes with its view.
  webView.reset();
  m_WebViewFrame.reset();
  m_ButBack.reset();
  spinner.reset();
}

}  // namespace vost
