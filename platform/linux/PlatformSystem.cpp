#include "platform/linux/PlatformSystem.h"

#include "foundation/Object.h"
#include "platform/Platform.h"
#include "platform/linux/InAppBrowser.h"
#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/ScreenReader.h"

#include <SDL2/SDL.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

namespace vost::Platform {

namespace {

/// The value of the first of the variables that is set and not empty.
const char* FirstSetVariable(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    const char* value = std::getenv(name);
    if (value && value[0]) return value;
  }
  return nullptr;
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
  const char* locale = FirstSetVariable({"LC_ALL", "LANG"});
  // "language_TERRITORY.codeset@modifier": the codeset and modifier go.
  char language[64] = {};
  if (locale) {
    size_t n = std::strcspn(locale, ".@");
    if (n >= sizeof(language)) n = 0;
    std::memcpy(language, locale, n);
    language[n] = '\0';
    for (char* c = language; *c; ++c) {
      if (*c == '_') *c = '-';
    }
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

/// Why `url` is not handed to the desktop; null when it may be.
const char* RefuseAddress(const char* url) {
  if (!url || !*url) return "there is no address";
  for (const char* c = url; *c; ++c) {
    const auto byte = static_cast<unsigned char>(*c);
    if (byte < 0x20 || byte == 0x7F) return "it holds a control character";
  }
  const char* colon = std::strchr(url, ':');
  const size_t scheme = colon ? static_cast<size_t>(colon - url) : 0;
  const bool web = (scheme == 4 && strncasecmp(url, "http", 4) == 0) ||
                   (scheme == 5 && strncasecmp(url, "https", 5) == 0) ||
                   (scheme == 6 && strncasecmp(url, "mailto", 6) == 0);
  if (!web) return "only http, https and mailto addresses are opened";
  if (colon[1] == '\0') return "there is nothing after its scheme";
  return nullptr;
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
  if (const char* why = RefuseAddress(url)) {
    // A refused address is not echoed when it holds control characters.
    const bool echo = url && *url && std::strcmp(why, "it holds a control character") != 0;
    line.Format("open address: not opened, %s%s%s", why, echo ? ": " : "", echo ? url : "");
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
  if (Watcher()) Watcher()(name, params);
}

void SetAnalyticsWatcher(AnalyticsWatcher watcher) { Watcher() = std::move(watcher); }

}  // namespace vost::Platform
