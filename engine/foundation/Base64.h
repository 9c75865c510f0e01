#pragma once

// Base64 text of byte blocks: the standard alphabet of RFC 4648 with "="
// padding, no line breaks. Decoding is lenient: characters outside the
// alphabet are skipped, and it stops at the first padded or broken group.
// Encode allocates the returned string (and a scratch block while it works);
// Decode writes only into the caller's buffer. Safe from any thread.

#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost::Base64 {

/// Longest input Encode accepts: its text fills an engine string.
constexpr i32 kMaxEncodeBytes = (String::kMaxLength / 4) * 3;

/// The Base64 text of n bytes, padded with "=" to a multiple of 4 characters.
/// Empty for n <= 0, and for n above kMaxEncodeBytes, whose text would not fit
/// in an engine string (a cut text would silently lose data).
String Encode(const u8* data, i32 n);

/// Decodes `text` into `out` and returns the number of bytes written. Each
/// group of four symbols ("=" or alphabet; anything else is skipped) gives 3
/// bytes, fewer for trailing "=" padding, 0 when an "=" comes before an
/// alphabet symbol; decoding ends after the first group that gives fewer than
/// 3, and a missing tail counts as padding. Returns -1 for an empty text, an
/// outSize below 1, or a group that does not fit in the room left (the bytes
/// written before it stay).
i32 Decode(const String& text, u8* out, i32 outSize);

/// Decodes one group of four symbols; writes and returns its byte count (0 to
/// 3) from the high end of the 24-bit value.
i32 DecodeBlock(const char group[4], u8 bytes[3]);

}  // namespace vost::Base64
