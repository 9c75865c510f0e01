#pragma once

// The system queries and services the game platform asks of Linux: the
// hardware model, the user's language, the installed version, the system
// log, addresses and the in-app browser, the screen reader and the
// usage-analytics client.
//
// The screen reader is asked on the desktop's session bus. What the desktop
// has not got is answered plainly: there is no analytics client (no key, so
// no session is started and events go nowhere).
//
// Addresses go to the desktop's browser or mail program through xdg-open,
// which SDL_OpenURL starts with the address as its one argument (no shell
// reads it). Only web and mail addresses (http, https, mailto) are handed
// on: any other scheme could name a local file or program, which is not
// what the game's links are. SDL answers success even when xdg-open is
// missing, so it is looked for on PATH first.
//
// Stateless but for the analytics watcher and the in-app browser (main
// thread only); the texts are copied into the caller's buffers.

#include "foundation/Array.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "platform/EventParam.h"

#include <cstddef>
#include <functional>

namespace vost::Platform {

/// The machine's hardware name as uname gives it ("x86_64", "aarch64");
/// empty when the system cannot tell.
String GetHardwareModel();

/// Copies `value` with its terminator into `buffer` when it fits within
/// `capacity` bytes and is plain ASCII; otherwise `buffer` is left empty.
/// Nothing happens for a null buffer or a capacity below 1; a null value
/// leaves the buffer empty.
void CopySystemText(const char* value, char* buffer, i32 capacity);

/// The user's language in the order a Linux desktop reads it for its
/// messages: the first entry of LANGUAGE's list ("fr:de"), else LC_ALL,
/// LC_MESSAGES or LANG (the first one that is set and not empty), as "en",
/// "de-DE": the codeset and modifier are dropped and "_" becomes "-". The C
/// and POSIX locales, and no locale at all, give "en". Copied as
/// CopySystemText does.
void GetPreferredLanguage(char* buffer, i32 capacity);

/// The installed application's version text: the client-version setting of
/// the current Linux platform (none without one). Copied as CopySystemText
/// does, so a text that does not fit leaves the buffer empty.
void GetBundleVersion(char* buffer, i32 capacity);

/// Whether the desktop's screen reader runs, asked on the current Linux
/// platform's session bus (AskScreenReader); false without one.
bool IsScreenReaderActive();

/// Writes `text` and a line end to the standard error stream.
void Log(const char* text);

/// The longest address handed on, in bytes. exec refuses an argument of
/// 128 KiB or more, and SDL answers success even when xdg-open's exec
/// failed, so a longer address would be answered true and open nothing.
constexpr size_t kMaxAddressBytes = 65536;

/// Hands `url` (UTF-8) to the desktop through xdg-open; true once it is
/// started. False, with one line in the log and nothing started, for an
/// address that is not http, https or mailto (the scheme's letter case does
/// not matter), one with nothing after its scheme, one longer than
/// kMaxAddressBytes, one that is not valid UTF-8 (IsValidUtf8), one with a
/// control character (C0, DEL or C1) or a direction mark (U+061C, U+200E,
/// U+200F, U+202A to U+202E, U+2066 to U+2069), when no xdg-open is on
/// PATH, or when it cannot be started. The line shows the address only when
/// its scheme or what follows it is refused.
bool OpenExternalURL(const char* url);
/// Whether `program` is an executable file in one of PATH's folders (PATH
/// unset: /bin and /usr/bin, where the C library's exec looks then).
bool IsOnPath(const char* program);
/// Shows `text` in the in-app browser (InAppBrowser.h), with the toolbar:
/// an address when `isAddress`, else a page of the data folder. Nothing
/// while the browser shows a page. Always true. The text is taken as ASCII:
/// one with any other byte is taken as no text.
bool OpenInAppBrowser(const char* text, bool isAddress);

/// The usage-analytics client: off here (no application key). An event is
/// handed to the watcher when one is set, and goes nowhere else, with one
/// parameter a key: a key given twice keeps the later value, in the place
/// where it first came.
void StartAnalytics();
void SendAnalyticsEvent(const String& name, const TArray<CEventParam>& params);

/// Who sees every usage event sent (a run's transcript); null for none.
using AnalyticsWatcher = std::function<void(const String& name, const TArray<CEventParam>& params)>;
void SetAnalyticsWatcher(AnalyticsWatcher watcher);

}  // namespace vost::Platform
