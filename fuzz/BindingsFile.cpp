// Fuzz target: the desktop's key and button bindings ("bindings.txt" of the
// player's folder) through SDesktopBindings::Parse, as Load hands it the
// file's text.
//
// Input: the file's bytes, read as text up to the first zero byte (Load
// refuses a file holding one). Beyond not crashing, it checks that:
// - a refused file changes nothing of the bindings it was read into, and
//   its error is one line of printable ASCII that names a line the text
//   has ("line N: ") or says it binds nothing;
// - an accepted file binds at least one key or button, each to one of the
//   key codes, each key or button once, each found by FindKey or
//   FindButton, with the touch or the controller source;
// - the same text after a UTF-8 byte-order mark reads the same;
// - nothing allocated is kept.

#include "common/FuzzCheck.h"
#include "foundation/Memory.h"
#include "platform/PlatformEvents.h"
#include "platform/linux/DesktopBindings.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

using namespace vost;
using vost::fuzz::Check;

namespace {

constexpr size_t kMaxBytes = 1 << 16;
constexpr const char* kByteOrderMark = "\xEF\xBB\xBF";

bool IsMessageText(const String& text) {
  for (i32 i = 0; i < text.GetLength(); ++i) {
    const u8 byte = static_cast<u8>(text[i]);
    if (byte < 0x20 || byte >= 0x7F) return false;
  }
  return !text.IsEmpty();
}

/// One of the one-bit key codes, 1 to 8192.
bool IsKeyCode(u32 code) { return code != 0 && code <= 8192 && (code & (code - 1)) == 0; }

bool SameList(const TArray<SDesktopBindings::SBinding>& a, const TArray<SDesktopBindings::SBinding>& b) {
  if (a.GetCount() != b.GetCount()) return false;
  for (u32 i = 0; i < a.GetCount(); ++i) {
    if (a[i].m_iInput != b[i].m_iInput || a[i].m_uiCode != b[i].m_uiCode) return false;
  }
  return true;
}

bool Same(const SDesktopBindings& a, const SDesktopBindings& b) {
  return a.m_uiKeySource == b.m_uiKeySource && SameList(a.m_aKeys, b.m_aKeys) && SameList(a.m_aButtons, b.m_aButtons);
}

void CheckList(const TArray<SDesktopBindings::SBinding>& list, bool buttons, const SDesktopBindings& bindings) {
  for (u32 i = 0; i < list.GetCount(); ++i) {
    const SDesktopBindings::SBinding& binding = list[i];
    Check(IsKeyCode(binding.m_uiCode));
    if (buttons) {
      Check(binding.m_iInput > SDL_CONTROLLER_BUTTON_INVALID && binding.m_iInput < SDL_CONTROLLER_BUTTON_MAX);
      Check(bindings.FindButton(binding.m_iInput) == binding.m_uiCode);
    } else {
      Check(binding.m_iInput != SDLK_UNKNOWN);
      Check(bindings.FindKey(binding.m_iInput) == binding.m_uiCode);
    }
    for (u32 j = 0; j < i; ++j) Check(list[j].m_iInput != binding.m_iInput);
  }
}

void Run(const std::string& text) {
  const SDesktopBindings defaults = SDesktopBindings::Defaults();
  SDesktopBindings bindings = SDesktopBindings::Defaults();
  String error;
  const bool read = bindings.Parse(text.c_str(), error);
  if (!read) {
    Check(Same(bindings, defaults));
    Check(IsMessageText(error));
    const size_t lines = 1 + static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
    unsigned line = 0;
    Check(std::strcmp(error.GetCStr(), "binds no key and no button") == 0 ||
          (std::sscanf(error.GetCStr(), "line %u: ", &line) == 1 && line >= 1 && line <= lines));
  } else {
    Check(!bindings.m_aKeys.IsEmpty() || !bindings.m_aButtons.IsEmpty());
    Check(bindings.m_uiKeySource == SDesktopBindings::kSourceTouch ||
          bindings.m_uiKeySource == Event_Key::kSourceGameController);
    CheckList(bindings.m_aKeys, false, bindings);
    CheckList(bindings.m_aButtons, true, bindings);
  }

  if (text.compare(0, std::strlen(kByteOrderMark), kByteOrderMark) == 0) return;
  SDesktopBindings marked = SDesktopBindings::Defaults();
  String markedError;
  Check(marked.Parse((kByteOrderMark + text).c_str(), markedError) == read);
  Check(Same(marked, bindings));
  Check(markedError == error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxBytes) return 0;
  const i64 blocks = GetLiveBlockCount();
  const char* text = reinterpret_cast<const char*>(data);
  Run(std::string(text, strnlen(text, size)));
  Check(GetLiveBlockCount() == blocks);
  return 0;
}
