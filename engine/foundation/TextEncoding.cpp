#include "foundation/TextEncoding.h"

#include "foundation/Runtime.h"

#include <cstring>

namespace vost {

namespace {

// Bytes after the lead byte, or -1 for a byte that starts no sequence
// (a continuation byte or 0xF8 to 0xFF).
int TrailCount(u8 lead) {
  if (lead < 0x80) return 0;
  if ((lead & 0xE0) == 0xC0) return 1;
  if ((lead & 0xF0) == 0xE0) return 2;
  if ((lead & 0xF8) == 0xF0) return 3;
  return -1;
}

// The unit a sequence gives. The trail bytes are taken as they are, without
// checking that they are continuation bytes; a 4-byte sequence keeps the low
// 16 bits of its code point, which its first trail byte's low nibble starts.
char16_t DecodeSequence(const u8* bytes, int trail) {
  switch (trail) {
    case 0:
      return bytes[0];
    case 1:
      return static_cast<char16_t>(((bytes[0] & 0x1F) << 6) | (bytes[1] & 0x3F));
    case 2:
      return static_cast<char16_t>(((bytes[0] & 0x0F) << 12) | ((bytes[1] & 0x3F) << 6) | (bytes[2] & 0x3F));
    default:
      return static_cast<char16_t>(((bytes[1] & 0x0F) << 12) | ((bytes[2] & 0x3F) << 6) | (bytes[3] & 0x3F));
  }
}

int EncodedLength(char16_t unit) {
  if (unit < 0x80) return 1;
  if (unit < 0x800) return 2;
  return 3;
}

}  // namespace

i32 StrToWide(char16_t* destination, i32 capacity, const char* source, i32 byteLimit) {
  if (!source || !destination || capacity < 2 || byteLimit == 0) return 0;
  const size_t available = byteLimit < 0 ? std::strlen(source) : strnlen(source, static_cast<size_t>(byteLimit));
  const auto* bytes = reinterpret_cast<const u8*>(source);
  // Units beyond the capacity would only be dropped, so the walk stops there.
  const i32 room = capacity - 1;
  i32 written = 0;
  size_t at = 0;
  while (at < available && written < room) {
    const int trail = TrailCount(bytes[at]);
    if (trail < 0) {
      ++at;
      continue;
    }
    if (static_cast<size_t>(trail) >= available - at) break;  // cut off by the end
    destination[written++] = DecodeSequence(bytes + at, trail);
    at += static_cast<size_t>(trail) + 1;
  }
  destination[written] = 0;
  return written;
}

bool IsValidUtf8(const char* text, size_t size) {
  const auto* bytes = reinterpret_cast<const u8*>(text);
  for (size_t i = 0; i < size;) {
    const u8 lead = bytes[i];
    if (lead < 0x80) {
      ++i;
      continue;
    }
    // The second byte's range leaves out the overlong forms (E0, F0), the
    // surrogates (ED) and what lies above U+10FFFF (F4).
    size_t length = 0;
    u8 low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (size - i < length) return false;
    if (bytes[i + 1] < low || bytes[i + 1] > high) return false;
    for (size_t k = 2; k < length; ++k) {
      if (bytes[i + k] < 0x80 || bytes[i + k] > 0xBF) return false;
    }
    i += length;
  }
  return true;
}

i32 Utf8Length(const char* text) {
  if (!text) return 0;
  i32 count = 0;
  for (const auto* p = reinterpret_cast<const u8*>(text); *p != 0; ++p) {
    if (TrailCount(*p) >= 0) ++count;
  }
  return count;
}

i32 Utf16ToUtf8Length(const char16_t* units, i32 count) {
  if (!units) return 0;
  i32 bytes = 0;
  for (i32 i = 0; i < count; ++i) bytes += EncodedLength(units[i]);
  return bytes;
}

i32 Utf16ToUtf8(char* destination, i32 capacity, const char16_t* source, i32 count) {
  if (!destination || !source) return 0;
  i32 stored = 0;
  auto put = [&](unsigned byte) {
    if (stored < capacity) destination[stored++] = static_cast<char>(byte);
  };
  for (i32 i = 0; i < count && stored < capacity; ++i) {
    const unsigned u = source[i];
    switch (EncodedLength(source[i])) {
      case 1:
        put(u);
        break;
      case 2:
        put(0xC0 | (u >> 6));
        put(0x80 | (u & 0x3F));
        break;
      default:
        put(0xE0 | (u >> 12));
        put(0x80 | ((u >> 6) & 0x3F));
        put(0x80 | (u & 0x3F));
        break;
    }
  }
  return 0;
}

i32 WideToUtf8(char* destination, i32 capacity, const char16_t* source, i32 count) {
  if (count < 0) {
    count = 0;
    if (source) {
      while (source[count] != 0) ++count;
    }
  }
  return Utf16ToUtf8(destination, capacity, source, count);
}

i32 WideUtf8Length(const char16_t* text) {
  if (!text) return 0;
  i32 bytes = 0;
  for (; *text != 0; ++text) bytes += EncodedLength(*text);
  return bytes;
}

i32 WideToNarrow(char* destination, i32 count, const char16_t* source) {
  for (i32 i = 0; i < count; ++i) destination[i] = static_cast<char>(source[i] & 0xFF);
  return count;
}

i32 NarrowToWide(char16_t* destination, i32 count, const char* source) {
  for (i32 i = 0; i < count; ++i) {
    destination[i] = static_cast<char16_t>(static_cast<i16>(static_cast<signed char>(source[i])));
  }
  return count;
}

size_t StrCopyN(char* destination, size_t size, const char* source) {
  if (size == 0) return 0;
  std::strncpy(destination, source, size);
  destination[size - 1] = 0;
  return std::strlen(destination);
}

size_t StrLen2(const char* text) { return text ? StrLen(text) : 0; }

}  // namespace vost
