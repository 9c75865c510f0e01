#include "platform/linux/PlatformSystem.h"

#include "foundation/Object.h"
#include "foundation/TextEncoding.h"
#include "platform/Platform.h"
#include "platform/linux/InAppBrowser.h"
#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/ScreenReader.h"

#include <SDL2/SDL.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace vost::Platform {

namespace {

/// The user's first language as a Linux desktop's programs take it for
/// their messages: the first entry of LANGUAGE's list ("fr:de"), else the
/// locale of LC_ALL, LC_MESSAGES or LANG, the first one that is set and
/// not empty. Empty when none is.
std::string DesktopLocale() {
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (!value) continue;
    const std::string_view text(value);
    const size_t start = text.find_first_not_of(':');
    if (start == std::string_view::npos) continue;
    return std::string(text.substr(start, text.find(':', start) - start));
  }
  return {};
}

}  // namespace

String GetHardwareModel() {
  utsname names{};
  if (uname(&names) != 0) return String();
  return String(names.machine);
}

void CopySystemText(const char* value, char* buffer, i32 capacity) {
  if (!buffer || capacity < 1) return;
  buffer[0] = '\0';
  if (!value) return;
  const size_t length = std::strlen(value);
  if (length >= static_cast<size_t>(capacity)) return;
  for (size_t i = 0; i < length; ++i) {
    if (static_cast<unsigned char>(value[i]) > 0x7F) return;
  }
  std::memcpy(buffer, value, length + 1);
}

void GetPreferredLanguage(char* buffer, i32 capacity) {
  const std::string locale = DesktopLocale();
  // "language_TERRITORY.codeset@modifier": the codeset and modifier go.
  char language[64] = {};
  size_t n = std::min(locale.find_first_of(".@"), locale.size());
  if (n >= sizeof(language)) n = 0;
  std::memcpy(language, locale.data(), n);
  language[n] = '\0';
  for (char* c = language; *c; ++c) {
    if (*c == '_') *c = '-';
  }
  if (!language[0] || std::strcmp(language, "C") == 0 || std::strcmp(language, "POSIX") == 0) {
    std::strcpy(language, "en");
  }
  CopySystemText(language, buffer, capacity);
}

void GetBundleVersion(char* buffer, i32 capacity) {
  const CLinuxPlatform* platform = KindCast<CLinuxPlatform>(CPlatform::Get());
  CopySystemText(platform ? platform->GetSettings().m_sClientVersion.GetCStr() : nullptr, buffer, capacity);
}

bool IsScreenReaderActive() {
  CLinuxPlatform* platform = KindCast<CLinuxPlatform>(CPlatform::Get());
  return platform && AskScreenReader(platform->GetDesktopBus());
}

void Log(const char* text) { std::fprintf(stderr, "%s\n", text ? text : ""); }

namespace {

/// Why an address is refused, and whether the log may show it.
struct SRefusal {
  const char* m_pszWhy;
  bool m_bEcho;
};

/// Whether the UTF-8 sequence at `c` is a C1 control (U+0080 to U+009F).
bool IsC1Control(const unsigned char* c) { return c[0] == 0xC2 && c[1] >= 0x80 && c[1] <= 0x9F; }

/// Whether the UTF-8 sequence at `c` is a mark that turns the direction of
/// the text after it (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to
/// U+2069): shown in a browser's address bar or a terminal, it makes an
/// address read as another.
bool IsDirectionMark(const unsigned char* c) {
  if (c[0] == 0xD8) return c[1] == 0x9C;
  if (c[0] != 0xE2) return false;
  if (c[1] == 0x80) return c[2] == 0x8E || c[2] == 0x8F || (c[2] >= 0xAA && c[2] <= 0xAE);
  return c[1] == 0x81 && c[2] >= 0xA6 && c[2] <= 0xA9;
}

/// Why `url` is not handed to the desktop; none when it may be.
std::optional<SRefusal> RefuseAddress(const char* url) {
  if (!url || !*url) return SRefusal{"there is no address", false};
  static_assert(kMaxAddressBytes == 65536, "the reason below names the limit");
  const size_t length = std::strlen(url);
  if (length > kMaxAddressBytes) return SRefusal{"it is longer than 65536 bytes", false};
  // Each character has one form in valid UTF-8, so the tests below, which
  // look at bytes, see every control character and mark: an overlong form
  // of one would pass them, and the desktop may decode it all the same.
  if (!IsValidUtf8(url, length)) return SRefusal{"it is not valid UTF-8", false};
  // The sequences are read only up to the terminator: each test stops at
  // the first byte that does not match, and the terminator matches none.
  for (const auto* c = reinterpret_cast<const unsigned char*>(url); *c; ++c) {
    if (*c < 0x20 || *c == 0x7F || IsC1Control(c)) return SRefusal{"it holds a control character", false};
    if (IsDirectionMark(c)) return SRefusal{"it holds a direction mark", false};
  }
  const char* colon = std::strchr(url, ':');
  const size_t scheme = colon ? static_cast<size_t>(colon - url) : 0;
  const bool web = (scheme == 4 && strncasecmp(url, "http", 4) == 0) ||
                   (scheme == 5 && strncasecmp(url, "https", 5) == 0) ||
                   (scheme == 6 && strncasecmp(url, "mailto", 6) == 0);
  if (!web) return SRefusal{"only http, https and mailto addresses are opened", true};
  if (colon[1] == '\0') return SRefusal{"there is nothing after its scheme", true};
  return std::nullopt;
}

}  // namespace

bool IsOnPath(const char* program) {
  if (!program || !*program || std::strchr(program, '/')) return false;
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/bin:/usr/bin";
  size_t start = 0;
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    // An empty entry is the current folder, as exec takes it.
    const std::string folder = folders.substr(start, end - start);
    const std::string file = (folder.empty() ? std::string(".") : folder) + "/" + program;
    struct stat info {};
    if (stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(file.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

bool OpenExternalURL(const char* url) {
  String line;
  if (const std::optional<SRefusal> refusal = RefuseAddress(url)) {
    line.Format("open address: not opened, %s%s%s", refusal->m_pszWhy, refusal->m_bEcho ? ": " : "",
                refusal->m_bEcho ? url : "");
  } else if (!IsOnPath("xdg-open")) {
    line.Format("open address: not opened, there is no xdg-open on PATH");
  } else if (SDL_OpenURL(url) != 0) {
    line.Format("open address: xdg-open could not be started: %s", SDL_GetError());
  } else {
    return true;
  }
  Log(line.GetCStr());
  return false;
}

bool OpenInAppBrowser(const char* text, bool isAddress) {
  CInAppBrowser* browser = GetInAppBrowser();
  // An open page is not replaced.
  if (browser && browser->IsOpen()) return true;
  bool ascii = text != nullptr;
  for (const char* c = text; ascii && *c; ++c) ascii = static_cast<unsigned char>(*c) <= 0x7F;
  browser = MakeInAppBrowser();
  if (browser) browser->DisplayUrl(ascii ? text : nullptr, "en", isAddress, true);
  return true;
}

void StartAnalytics() {}

namespace {
AnalyticsWatcher& Watcher() {
  static AnalyticsWatcher watcher;
  return watcher;
}
}  // namespace

void SendAnalyticsEvent(const String& name, const TArray<CEventParam>& params) {
  if (!Watcher()) return;
  // The client takes the parameters as a dictionary: one value a key, a
  // later pair's in place of an earlier one's. The keys keep the order in
  // which they first came.
  TArray<CEventParam> dictionary;
  for (const CEventParam& param : params) {
    CEventParam* entry = nullptr;
    for (CEventParam& kept : dictionary) {
      if (kept.m_sKey == param.m_sKey) entry = &kept;
    }
    if (entry) {
      entry->m_sValue = param.m_sValue;
    } else if (!dictionary.Append(param)) {
      return;
    }
  }
  Watcher()(name, dictionary);
}

void SetAnalyticsWatcher(AnalyticsWatcher watcher) { Watcher() = std::move(watcher); }

}  // namespace vost::Platform
