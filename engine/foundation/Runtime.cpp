/*
 * Forwards the engine's memory, string and formatting calls to the C library, adding limits where
 * a destination size is passed. Cuts are mostly silent: the copying functions return the
 * destination whether or not everything fitted. The 16-bit text functions are plain loops, except
 * SWPrintf, which formats through two temporary narrow buffers and widens the result.
 */
#include "foundation/Runtime.h"

#include <strings.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vost {

void* MemMove(void* destination, size_t destinationSize, const void* source, size_t count) {
  return std::memmove(destination, source, count < destinationSize ? count : destinationSize);
}

void* MemCopy(void* destination, size_t destinationSize, const void* source, size_t count) {
  return std::memcpy(destination, source, count < destinationSize ? count : destinationSize);
}

void* MemSet(void* destination, int value, size_t count) { return std::memset(destination, value & 0xFF, count); }

int MemCmp(const void* a, const void* b, size_t count) { return std::memcmp(a, b, count); }

void QSort(void* base, size_t count, size_t size, int (*compare)(const void*, const void*)) {
  std::qsort(base, count, size, compare);
}

char* StrCopy(char* destination, size_t size, const char* source) {
  if (size == 0) return destination;
  size_t n = std::strlen(source);
  // Keeps one byte for the terminator: "hello" into 4 bytes gives n = 3 and the text "hel".
  if (n >= size) n = size - 1;
  std::memmove(destination, source, n);
  destination[n] = 0;
  return destination;
}

char* StrCat(char* destination, size_t size, const char* source) {
  if (size == 0) return destination;
  // The search stops at size, so a destination without a terminator is not read past its end.
  const size_t used = strnlen(destination, size);
  if (used >= size) {
    destination[size - 1] = 0;  // was not terminated within its size
    return destination;
  }
  StrCopy(destination + used, size - used, source);
  return destination;
}

char* StrNCpy(char* destination, size_t size, const char* source, size_t count) {
  if (size == 0) return destination;
  // A count equal to size is already a cut: with both 8, 7 characters are copied and the last byte
  // is the terminator.
  const bool cut = count >= size;
  std::strncpy(destination, source, cut ? size - 1 : count);
  if (cut) destination[size - 1] = 0;
  return destination;
}

// Returns the length the whole text would have had, so a result of size or more means it was cut;
// a negative one is a formatting error.
int SNPrintf(char* buffer, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, size, format, args);
  va_end(args);
  return n;
}

int VSNPrintf(char* buffer, size_t size, const char* format, va_list args) {
  return std::vsnprintf(buffer, size, format, args);
}

const char* StrStr(const char* text, const char* needle) { return std::strstr(text, needle); }
char* StrStr(char* text, const char* needle) { return std::strstr(text, needle); }
const char* StrChr(const char* text, int c) { return std::strchr(text, c); }
int StrCmp(const char* a, const char* b) { return std::strcmp(a, b); }
int StrCaseCmp(const char* a, const char* b) { return strcasecmp(a, b); }
size_t StrLen(const char* text) { return std::strlen(text); }

bool EqualsFoldedAscii(const char* a, size_t aLength, const char* b, size_t bLength) {
  if (aLength != bLength) return false;
  for (size_t i = 0; i < aLength; ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

bool EqualsFoldedAscii(const char* a, const char* b) {
  // Needs no test for the end of b: its terminator cannot equal a non-zero character of a. For
  // "ab" and "abc" the loop stops at a's end, and the last comparison sets 0 against 'c'.
  for (; *a && FoldAscii(*a) == FoldAscii(*b); ++a, ++b) {
  }
  return FoldAscii(*a) == FoldAscii(*b);
}

void ToLowerN(char* text, size_t count) {
  for (size_t i = 0; i < count && text[i] != 0; ++i) {
    // tolower is undefined for negative values, hence the unsigned cast. Unlike FoldAscii it
    // follows the locale.
    text[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
  }
}

size_t WStrLen(const char16_t* text) {
  if (!text) return 0;
  size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

char16_t* WStrCopy(char16_t* destination, size_t size, const char16_t* source) {
  if (size == 0) return destination;
  size_t i = 0;
  for (; i + 1 < size && source[i] != 0; ++i) destination[i] = source[i];
  destination[i] = 0;
  return destination;
}

// The arguments go to the narrow formatter unchanged, so a %s takes char text, not char16_t.
int SWPrintf(char16_t* buffer, size_t sizeInBytes, const char16_t* format, ...) {
  // A buffer of 20 bytes holds 10 units, so at most 9 characters and the terminator.
  const size_t units = sizeInBytes / 2;
  if (units == 0) return 0;
  // The narrow form of the format, cut to 8 bits per unit.
  const size_t formatLength = WStrLen(format);
  char* narrowFormat = static_cast<char*>(Alloc(formatLength + 1));
  char* narrow = static_cast<char*>(Alloc(units));
  int written = 0;
  // If either allocation failed, written stays 0 and the caller gets an empty text.
  if (narrowFormat && narrow) {
    for (size_t i = 0; i < formatLength; ++i) narrowFormat[i] = static_cast<char>(format[i] & 0xFF);
    narrowFormat[formatLength] = 0;
    va_list args;
    va_start(args, format);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const int n = std::vsnprintf(narrow, units, narrowFormat, args);
#pragma GCC diagnostic pop
    va_end(args);
    // Measured from the buffer because n is the uncut length and could run past it.
    if (n > 0) written = static_cast<int>(std::strlen(narrow));
    // The unsigned cast keeps byte 0xE9 as 0x00E9; sign extension would make it 0xFFE9.
    for (int i = 0; i < written; ++i) buffer[i] = static_cast<unsigned char>(narrow[i]);
  }
  buffer[written] = 0;
  Free(narrowFormat);
  Free(narrow);
  return written;
}

void Sleep(u32 microseconds) { usleep(microseconds); }

}  // namespace vost
