#pragma once

// Conversions between narrow text (8-bit units) and wide text (16-bit units):
// UTF-8 to and from 16-bit units for text that comes from files, the platform
// and the network, and the plain byte-for-unit widening and narrowing that the
// string constructors use.
//
// IsValidUtf8 is the strict check for text from outside (settings files,
// addresses handed to the desktop) that must be read as the sender meant it.
//
// Every 16-bit unit is one character: surrogate pairs are neither formed nor
// joined, and a 4-byte UTF-8 sequence keeps only the low 16 bits of its code
// point. The decoder is lenient: a lead byte takes the bytes after it without
// checking them, bytes that start no sequence are passed over, and a sequence
// cut off by the end of the input is dropped. Nothing here fails or allocates;
// output goes to caller buffers and is cut silently when they are full.
// Reentrant.

#include "foundation/Types.h"

namespace vost {

/// Decodes UTF-8 into 16-bit units. Reads the whole zero-terminated `source`
/// when `byteLimit` is negative, else at most `byteLimit` bytes (stopping early
/// at a terminator). Writes at most `capacity` - 1 units and a terminator.
/// Returns the units written; 0, writing nothing, for a null argument, a
/// capacity below 2 or a byte limit of 0.
i32 StrToWide(char16_t* destination, i32 capacity, const char* source, i32 byteLimit);

/// Whether the `size` bytes at `text` are well-formed UTF-8: no stray
/// continuation bytes, no overlong forms, no surrogates, nothing above
/// U+10FFFF, no sequence cut by the end. A zero byte is a character like any
/// other; no bytes are well-formed.
bool IsValidUtf8(const char* text, size_t size);

/// Characters of a zero-terminated UTF-8 text: bytes below 0x80 and lead bytes
/// (110xxxxx, 1110xxxx, 11110xxx) are counted. 0 for null.
i32 Utf8Length(const char* text);

/// UTF-8 bytes that `count` units take: 1 below 0x80, 2 below 0x800, else 3.
i32 Utf16ToUtf8Length(const char16_t* units, i32 count);

/// Encodes `count` units as UTF-8, storing at most `capacity` bytes (a
/// sequence may be cut at the end). Writes no terminator: size the buffer with
/// Utf16ToUtf8Length and terminate it yourself. Always returns 0.
i32 Utf16ToUtf8(char* destination, i32 capacity, const char16_t* source, i32 count);

/// Utf16ToUtf8 where a negative `count` means up to the source's terminator.
i32 WideToUtf8(char* destination, i32 capacity, const char16_t* source, i32 count);

/// Utf16ToUtf8Length of a whole zero-terminated wide text.
i32 WideUtf8Length(const char16_t* text);

/// Copies `count` units, each cut to its low 8 bits. Returns `count`.
i32 WideToNarrow(char* destination, i32 count, const char16_t* source);

/// Copies `count` bytes, each widened as a signed value: bytes 0x80 to 0xFF
/// become the units 0xFF80 to 0xFFFF. Returns `count`.
i32 NarrowToWide(char16_t* destination, i32 count, const char* source);

/// strncpy of `size` bytes that always terminates (when size > 0). Returns
/// the length of the resulting text.
size_t StrCopyN(char* destination, size_t size, const char* source);

/// Bytes before the terminator of a narrow text (the C library's strlen);
/// 0 for null, as WStrLen answers for wide text.
size_t StrLen2(const char* text);

}  // namespace vost
