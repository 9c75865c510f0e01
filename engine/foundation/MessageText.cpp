/*
 * Turns raw bytes into one-line text by two routes. MessageText judges each byte alone, so UTF-8
 * comes out as escapes, while LogLineText steps by whole characters, using CharacterBytes and
 * IsControl. Both apply the limit to input bytes, so the result can be four times longer plus the
 * dots.
 */
#include "foundation/MessageText.h"

#include "foundation/TextEncoding.h"

#include <cstdio>
#include <cstring>

namespace vost {

namespace {

void AppendEscaped(String& text, u8 byte) {
  // Backslash, x, two hex digits and the ending zero fill the five bytes exactly.
  char escape[5];
  std::snprintf(escape, sizeof escape, "\\x%02X", byte);
  text.Append(escape);
}

/// Bytes of the well-formed UTF-8 character at `bytes` (`left` of them
/// there), or 0 when none starts there.
size_t CharacterBytes(const char* bytes, size_t left) {
  const u8 lead = static_cast<u8>(bytes[0]);
  size_t length = 0;
  if (lead < 0x80) {
    length = 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
  }
  // The length test comes before IsValidUtf8 so that a character cut short, such as E2 82 with 2
  // left, is not read past its end.
  return length != 0 && length <= left && IsValidUtf8(bytes, length) ? length : 0;
}

/// Whether the character of `length` bytes at `bytes` is a control
/// character a log line must not carry raw.
bool IsControl(const char* bytes, size_t length) {
  const u8 first = static_cast<u8>(bytes[0]);
  if (length == 1) return (first < 0x20 && first != '\t') || first == 0x7F;
  return length == 2 && first == 0xC2 && static_cast<u8>(bytes[1]) < 0xA0;
}

}  // namespace

String MessageText(const char* bytes, size_t length, size_t most) {
  String text;
  if (!bytes) return text;
  const size_t shown = length < most ? length : most;
  for (size_t i = 0; i < shown; ++i) {
    const u8 byte = static_cast<u8>(bytes[i]);
    if (byte == '\\') {
      text.Append("\\\\");
    } else if (byte >= 0x20 && byte < 0x7F) {
      text.AppendChar(static_cast<char>(byte));
    } else {
      AppendEscaped(text, byte);
    }
  }
  if (shown < length) text.Append("...");
  return text;
}

String MessageText(const char* text) { return MessageText(text, text ? std::strlen(text) : 0); }

String LogLineText(const char* bytes, size_t length, size_t most) {
  String text;
  if (!bytes) return text;
  const size_t shown = length < most ? length : most;
  for (size_t i = 0; i < shown;) {
    // The cut can split a character: abc, C3, A9 with a limit of 4 gives abc\xC3 and the dots.
    const size_t n = CharacterBytes(bytes + i, shown - i);
    const bool escaped = n == 0 || IsControl(bytes + i, n);
    // A malformed byte is escaped alone and the scan resumes right after it; a step of 0 would
    // never end.
    const size_t step = n == 0 ? 1 : n;
    for (size_t k = 0; k < step; ++k) {
      if (escaped) {
        AppendEscaped(text, static_cast<u8>(bytes[i + k]));
      } else {
        text.AppendChar(bytes[i + k]);
      }
    }
    i += step;
  }
  if (shown < length) text.Append("...");
  return text;
}

}  // namespace vost
