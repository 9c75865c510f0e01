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

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

/// An address cut where the navigation rule compares it: the scheme and
/// host in lower case, the port as a number (the scheme's own when none is
/// written; -1 for a scheme without one), and the rest from the path on.
struct SAddressParts {
  std::string m_sScheme;
  bool m_bAuthority = false;
  std::string m_sHost;
  i32 m_iPort = -1;
  std::string m_sRest;

  bool IsSameOrigin(const SAddressParts& other) const {
    return m_sScheme == other.m_sScheme && m_bAuthority == other.m_bAuthority && m_sHost == other.m_sHost &&
           m_iPort == other.m_iPort;
  }
};

i32 DefaultPort(const std::string& scheme) {
  if (scheme == "http") return 80;
  if (scheme == "https") return 443;
  return -1;
}

/// Reads the port's digits; false for anything else or a port past 65535.
bool ParsePort(const std::string& text, i32& port) {
  if (text.empty() || text.size() > 5) return false;
  port = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    port = port * 10 + (c - '0');
  }
  return port <= 65535;
}

/// Cuts `address`; false when it has no scheme or its port cannot be read.
/// The authority ends at the first '/', '?', '#' or '\' (which a browser
/// takes for '/'), and its host follows the last '@', so that neither a
/// name before an '@' nor a host that only begins with the same letters can
/// pass for the host.
bool SplitAddress(const std::string& address, SAddressParts& parts) {
  const std::string scheme = SchemeOf(address);
  if (scheme.empty()) return false;
  parts.m_sScheme = Lower(scheme);
  size_t at = scheme.size() + 1;
  parts.m_bAuthority = address.compare(at, 2, "//") == 0;
  parts.m_iPort = DefaultPort(parts.m_sScheme);
  if (parts.m_bAuthority) {
    at += 2;
    const size_t end = std::min(address.find_first_of("/?#\\", at), address.size());
    std::string hostPort = address.substr(at, end - at);
    const size_t user = hostPort.rfind('@');
    if (user != std::string::npos) hostPort.erase(0, user + 1);
    // An IPv6 host is in brackets, and its colons are not the port's.
    const size_t close = hostPort[0] == '[' ? hostPort.find(']') : 0;
    if (close == std::string::npos) return false;
    const size_t colon = hostPort.find(':', close);
    if (colon != std::string::npos) {
      const std::string port = hostPort.substr(colon + 1);
      if (!port.empty() && !ParsePort(port, parts.m_iPort)) return false;
      hostPort.erase(colon);
    }
    parts.m_sHost = Lower(hostPort);
    at = end;
  }
  parts.m_sRest = address.substr(at);
  return true;
}

/// Whether `address` is the request's page or one below it: the same
/// scheme (in any letter case), host and port, and the rest of the
/// address beginning with the request's (its path and query).
bool IsWithinRequest(const std::string& address, const std::string& request) {
  SAddressParts from, within;
  return SplitAddress(request, from) && SplitAddress(address, within) && within.IsSameOrigin(from) &&
         within.m_sRest.compare(0, from.m_sRest.size(), from.m_sRest) == 0;
}

/// Why `field` cannot go in the multipart body; null when it can. A quote
/// or a line end in a name would end its header line or its quoted
/// string; the boundary in a name or a value would end its part. A value
/// holds any other bytes as they are.
const char* RefuseField(const SFormField& field) {
  if (field.m_sName.find_first_of("\"\r\n") != std::string::npos) return "a name holds a quote or a line end";
  const char* boundary = CWebLoginDialog::kBoundary;
  if (field.m_sName.find(boundary) != std::string::npos || field.m_sValue.find(boundary) != std::string::npos) {
    return "a field holds the boundary";
  }
  return nullptr;
}

/// Why the posted `fields` cannot be carried; null when they can.
const char* RefuseForm(const std::vector<SFormField>* fields) {
  if (!fields) return nullptr;
  for (const SFormField& field : *fields) {
    if (const char* why = RefuseField(field)) return why;
  }
  return nullptr;
}

}  // namespace

CWebLoginDialog::CWebLoginDialog(WebViewFactory factory, String loginEndpoint)
    : m_Factory(std::move(factory)), m_sLoginEndpoint(std::move(loginEndpoint)) {
  if (!m_Factory) m_Factory = &CDesktopWebView::Make;
}

std::optional<std::string> CWebLoginDialog::generatePostBody(const std::vector<SFormField>* fields) {
  if (!fields || RefuseForm(fields)) return std::nullopt;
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
  const bool post = method && strcasecmp(method, "POST") == 0;
  if (const char* why = post ? RefuseForm(fields) : nullptr) {
    // Neither names nor values are shown: they may be secrets.
    String line;
    line.Format("web login: the form cannot be sent, %s; the login ends as cancelled", why);
    Platform::Log(line.GetCStr());
    End(kLoginFinished, String("cancel"));
    return;
  }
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
    if (post) {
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
  if (Lower(SchemeOf(text)) == kRedirectScheme) {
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
  if (IsWithinRequest(text, szRequestUrl.GetCStr())) {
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
