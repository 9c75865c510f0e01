/*
 * Turns binding text into two flat lists, one for keys and one for buttons, and looks codes up in
 * them. Load checks size and content, then hands the text to Parse, which cuts it into lines;
 * ParseLine splits each binding at its '=' and Bind stores the result. Parse works on a fresh
 * value and copies it over the object only at the end, so a failure at any stage leaves the old
 * bindings in force. Code 0 means "none" throughout: ParseCode rejects a line with it, and the
 * lookups return it for an unbound input.
 */
#include "platform/linux/DesktopBindings.h"

#include "foundation/TextEncoding.h"
#include "platform/InputDevice.h"
#include "platform/PlatformEvents.h"
#include "platform/linux/FixtureText.h"

#include <SDL2/SDL.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace vost {

namespace {

constexpr const char* kByteOrderMark = "\xEF\xBB\xBF";

// One table serves both spellings of a code: ParseCode matches the name first, then the number
// written in decimal.
struct SCodeName {
  const char* m_pszName;
  u32 m_uiCode;
};

constexpr SCodeName kCodeNames[] = {
    {"left", kKeyLeft},
    {"right", kKeyRight},
    {"up", kKeyUp},
    {"down", kKeyDown},
    {"a", kKeyA},
    {"b", kKeyB},
    {"back2", SDesktopBindings::kKeyBack2},
    {"x", kKeyX},
    {"y", kKeyY},
    {"l1", kKeyLeftShoulder},
    {"r1", kKeyRightShoulder},
    {"pause", kKeyPause},
    {"l2", kKeyLeftTrigger},
    {"r2", kKeyRightTrigger},
};

struct SDefault {
  SDL_Keycode m_Key;
  u32 m_uiCode;
};

// Several keys may share a code (Left and A both give kKeyLeft), but a key should stand here once:
// Defaults appends without Bind's check for duplicates, and Find stops at the first match.
constexpr SDefault kDefaultKeys[] = {
    {SDLK_LEFT, kKeyLeft},
    {SDLK_RIGHT, kKeyRight},
    {SDLK_UP, kKeyUp},
    {SDLK_DOWN, kKeyDown},
    {SDLK_a, kKeyLeft},
    {SDLK_d, kKeyRight},
    {SDLK_w, kKeyUp},
    {SDLK_s, kKeyDown},
    {SDLK_RETURN, kKeyA},
    {SDLK_SPACE, kKeyA},
    {SDLK_BACKSPACE, kKeyB},
    {SDLK_ESCAPE, SDesktopBindings::kKeyBack2},
    {SDLK_e, kKeyX},
    {SDLK_r, kKeyY},
    {SDLK_q, kKeyLeftShoulder},
    {SDLK_f, kKeyRightShoulder},
    {SDLK_LSHIFT, kKeyLeftTrigger},
    {SDLK_LCTRL, kKeyRightTrigger},
    {SDLK_p, kKeyPause},
};

struct SDefaultButton {
  SDL_GameControllerButton m_Button;
  u32 m_uiCode;
};

constexpr SDefaultButton kDefaultButtons[] = {
    {SDL_CONTROLLER_BUTTON_A, kKeyA},
    {SDL_CONTROLLER_BUTTON_B, kKeyB},
    {SDL_CONTROLLER_BUTTON_X, kKeyX},
    {SDL_CONTROLLER_BUTTON_Y, kKeyY},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, kKeyLeftShoulder},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, kKeyRightShoulder},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, kKeyLeft},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, kKeyRight},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, kKeyUp},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, kKeyDown},
    {SDL_CONTROLLER_BUTTON_START, kKeyPause},
};

// Also takes off the '\r' that a file with Windows line ends leaves before each '\n'. The casts
// matter because isspace is undefined for a negative char, which a UTF-8 byte can be.
std::string Trim(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  return text.substr(begin, end - begin);
}

/// A code name or one of the code numbers; 0 for anything else.
u32 ParseCode(const std::string& text) {
  for (const SCodeName& name : kCodeNames) {
    if (text == name.m_pszName) return name.m_uiCode;
  }
  for (const SCodeName& name : kCodeNames) {
    // The number is compared as text, so "64" is back2 while "064" or "+64" is unknown, and a
    // number outside the table is never accepted.
    if (text == std::to_string(name.m_uiCode)) return name.m_uiCode;
  }
  return 0;
}

u32 Find(const TArray<SDesktopBindings::SBinding>& list, i32 input) {
  for (const SDesktopBindings::SBinding& binding : list) {
    if (binding.m_iInput == input) return binding.m_uiCode;
  }
  return 0;
}

/// Adds or replaces the binding of `input` (a later line wins).
bool Bind(TArray<SDesktopBindings::SBinding>& list, i32 input, u32 code) {
  // Keeps one entry per input, which is what lets Find return the first match.
  for (SDesktopBindings::SBinding& binding : list) {
    if (binding.m_iInput == input) {
      binding.m_uiCode = code;
      return true;
    }
  }
  return list.Append(SDesktopBindings::SBinding{input, code}) != nullptr;
}

/// Reads one line into `into`; false with the reason in `why`.
bool ParseLine(const std::string& line, SDesktopBindings& into, std::string& why) {
  // The last '=' is the separator, because '=' is itself a key name: "key = = a" splits into "key
  // =" and "a". No code or source word holds one.
  const size_t equals = line.rfind('=');
  if (equals == std::string::npos) return why = "no '='", false;
  const std::string left = Trim(line.substr(0, equals));
  const std::string right = Trim(line.substr(equals + 1));
  // Handled before ParseCode, since the right side here is a source word and not a code.
  if (left == "source") {
    if (right == "controller") return into.m_uiKeySource = Event_Key::kSourceGameController, true;
    if (right == "touch") return into.m_uiKeySource = SDesktopBindings::kSourceTouch, true;
    return why = "the source is 'controller' or 'touch', not " + Quoted(right), false;
  }
  const u32 code = ParseCode(right);
  if (code == 0) return why = "unknown code " + Quoted(right), false;
  // The space is part of the prefix. A line such as "key = a" is trimmed to "key" on the left, so
  // it matches neither prefix and ends at the last error.
  if (left.rfind("key ", 0) == 0) {
    const std::string name = Trim(left.substr(4));
    // SDL takes a name of one character for that character's key and
    // decodes it without checking it: "\xC0\xC1" would bind key 1.
    const SDL_Keycode key = IsValidUtf8(name.data(), name.size()) ? SDL_GetKeyFromName(name.c_str()) : SDLK_UNKNOWN;
    if (key == SDLK_UNKNOWN) return why = "unknown key " + Quoted(name), false;
    // Bind fails only when the list cannot grow; the comma then sets the reason and yields false.
    return Bind(into.m_aKeys, key, code) || (why = "out of memory", false);
  }
  if (left.rfind("pad ", 0) == 0) {
    const std::string name = Trim(left.substr(4));
    const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(name.c_str());
    if (button == SDL_CONTROLLER_BUTTON_INVALID) return why = "unknown button " + Quoted(name), false;
    return Bind(into.m_aButtons, button, code) || (why = "out of memory", false);
  }
  return why = "a line begins with 'key', 'pad' or 'source'", false;
}

}  // namespace

SDesktopBindings SDesktopBindings::Defaults() {
  // The key source is left at its member default, touch.
  SDesktopBindings bindings;
  for (const SDefault& key : kDefaultKeys) bindings.m_aKeys.Append(SBinding{key.m_Key, key.m_uiCode});
  for (const SDefaultButton& button : kDefaultButtons) {
    bindings.m_aButtons.Append(SBinding{button.m_Button, button.m_uiCode});
  }
  return bindings;
}

bool SDesktopBindings::Parse(const char* text, String& error) {
  SDesktopBindings parsed;
  u32 number = 0;
  const char* line = text ? text : "";
  // Some editors start a UTF-8 file with a byte-order mark.
  if (std::strncmp(line, kByteOrderMark, std::strlen(kByteOrderMark)) == 0) line += std::strlen(kByteOrderMark);
  while (*line) {
    // Null on a last line that has no line feed.
    const char* end = std::strchr(line, '\n');
    const size_t length = end ? static_cast<size_t>(end - line) : std::strlen(line);
    // Blank and comment lines count too, so the number in an error is the one an editor shows.
    ++number;
    const std::string content = Trim(std::string(line, length));
    std::string why;
    // '#' counts only as the first character after trimming. Behind a binding it is part of the
    // code: "pad a = a # jump" fails with an unknown code.
    if (!content.empty() && content[0] != '#' && !ParseLine(content, parsed, why)) {
      error.Format("line %u: %s", number, why.c_str());
      return false;
    }
    // Steps over the line feed, or onto the terminating zero when there was none, which ends the
    // loop.
    line += length + (end ? 1 : 0);
  }
  // Read in place of the defaults, a file of no bindings would leave the
  // player without a key.
  if (parsed.m_aKeys.IsEmpty() && parsed.m_aButtons.IsEmpty()) {
    error = "binds no key and no button";
    return false;
  }
  *this = parsed;
  return true;
}

bool SDesktopBindings::Load(const char* path, String& error) {
  // A settings file is small; anything longer is not one.
  constexpr size_t kLimit = 1 << 16;
  std::string text;
  std::string why;
  if (!ReadRegularFile(path, kLimit, text, why)) {
    error.Format("%s %s", path ? QuotedPath(path).c_str() : "(no path)", why.c_str());
    return false;
  }
  // A file of exactly 65536 bytes still passes.
  if (text.size() > kLimit) {
    error.Format("%s is longer than %u bytes", QuotedPath(path).c_str(), static_cast<u32>(kLimit));
    return false;
  }
  // Parse takes a C string and would stop at the first zero byte, silently dropping the bindings
  // behind it.
  if (text.find('\0') != std::string::npos) {
    error.Format("%s is not text", QuotedPath(path).c_str());
    return false;
  }
  return Parse(text.c_str(), error);
}

u32 SDesktopBindings::FindKey(i32 key) const { return Find(m_aKeys, key); }

u32 SDesktopBindings::FindButton(i32 button) const { return Find(m_aButtons, button); }

}  // namespace vost
