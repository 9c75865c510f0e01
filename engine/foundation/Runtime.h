#pragma once

// The thin wrappers through which engine code reaches the C library for
// memory, strings and formatting. Wrappers that take a destination size honour
// it: strings are cut and terminated, copies are clamped to the destination.

#include "foundation/Memory.h"
#include "foundation/Types.h"

#include <cstdarg>

namespace vost {

/// memmove of min(count, destinationSize) bytes.
void* MemMove(void* destination, size_t destinationSize, const void* source, size_t count);
/// memcpy of min(count, destinationSize) bytes; the ranges must not overlap.
void* MemCopy(void* destination, size_t destinationSize, const void* source, size_t count);
/// memset; the value is cut to 8 bits.
void* MemSet(void* destination, int value, size_t count);
int MemCmp(const void* a, const void* b, size_t count);
void QSort(void* base, size_t count, size_t size, int (*compare)(const void*, const void*));

/// Copies `source` into `destination` of `size` bytes, cut to fit and always
/// terminated (when size > 0). Returns `destination`.
char* StrCopy(char* destination, size_t size, const char* source);
/// Appends `source` to the text in `destination` of `size` bytes, cut to fit and
/// always terminated.
char* StrCat(char* destination, size_t size, const char* source);
/// strncpy of at most `count` bytes, never past `size` bytes; the result is
/// terminated whenever the destination has room for it.
char* StrNCpy(char* destination, size_t size, const char* source, size_t count);

int SNPrintf(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
int VSNPrintf(char* buffer, size_t size, const char* format, va_list args);

const char* StrStr(const char* text, const char* needle);
char* StrStr(char* text, const char* needle);
const char* StrChr(const char* text, int c);
int StrCmp(const char* a, const char* b);
int StrCaseCmp(const char* a, const char* b);
/// `c` with only the ASCII letters A to Z lowered, whatever the locale.
constexpr char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
/// Whether the byte runs are equal with only A to Z folded (FoldAscii): same
/// lengths, and zero bytes compare like any other. The engine's names compare
/// this way, never by the locale.
bool EqualsFoldedAscii(const char* a, size_t aLength, const char* b, size_t bLength);
/// The same for two terminated texts; neither may be null.
bool EqualsFoldedAscii(const char* a, const char* b);
size_t StrLen(const char* text);
/// Lowers in place up to `count` characters or the terminator.
void ToLowerN(char* text, size_t count);

/// 16-bit units before the terminator; 0 for null.
size_t WStrLen(const char16_t* text);
/// Copies 16-bit units up to and including the terminator, cut to `size` units
/// (terminator included). Returns `destination`.
char16_t* WStrCopy(char16_t* destination, size_t size, const char16_t* source);
/// Formats the narrow form of a 16-bit format (each unit cut to 8 bits) with
/// the C formatter and stores each resulting byte as one unit: at most half of
/// `sizeInBytes` units, terminator included. Returns the units stored before
/// the terminator.
int SWPrintf(char16_t* buffer, size_t sizeInBytes, const char16_t* format, ...);

/// usleep.
void Sleep(u32 microseconds);

}  // namespace vost
