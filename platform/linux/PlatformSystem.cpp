#include "platform/linux/PlatformSystem.h"

#include "foundation/Object.h"
#include "platform/Platform.h"
#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/ScreenReader.h"

#include <sys/utsname.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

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

bool OpenExternalURL(const char* url) {
  String line;
  line.Format("open address (not opened on this platform): %s", url ? url : "");
  Log(line.GetCStr());
  return false;
}

bool OpenInAppBrowser(const char* text, bool isAddress) {
  String line;
  line.Format("in-app browser (not shown on this platform): %s %s", isAddress ? "address" : "page", text ? text : "");
  Log(line.GetCStr());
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
