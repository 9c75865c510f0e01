#include "foundation/MessageText.h"

#include <cstdio>
#include <cstring>

namespace vost {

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
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      text.Append(escape);
    }
  }
  if (shown < length) text.Append("...");
  return text;
}

String MessageText(const char* text) { return MessageText(text, text ? std::strlen(text) : 0); }

}  // namespace vost
