#pragma once

// Outside input quoted in a message: a log line, an error text. Printable
// ASCII stays as it is; a backslash is doubled and every other byte (control
// characters, zero bytes, bytes of 0x7F and above) becomes "\xNN", so a
// message is one line of plain text whatever the input held. LogLineText
// keeps readable text, UTF-8 too, as it stands. Long input is cut after
// `most` bytes and marked with "...". Only the result allocates. Reentrant.

#include "foundation/String.h"
#include "foundation/Types.h"

#include <cstddef>

namespace vost {

/// The input bytes a message quotes by default.
inline constexpr size_t kMessageTextBytes = 80;
/// The bytes of a path a message quotes: all of any path the system opens.
inline constexpr size_t kMessagePathBytes = 4096;

/// The first `length` bytes of `bytes` (null for none) as message text.
String MessageText(const char* bytes, size_t length, size_t most = kMessageTextBytes);
/// A zero-ended text as message text, cut after kMessageTextBytes bytes.
String MessageText(const char* text);

/// The first `length` bytes of `bytes` as a log line shows outside text that
/// it prints as it stands (a file's echoed lines, a file name): well-formed
/// UTF-8, tabs and backslashes are kept; control characters (C0 but the tab,
/// DEL, and U+0080 to U+009F, which some terminals obey as C1 controls) and
/// bytes that are no part of well-formed UTF-8 become "\xNN", a byte each,
/// so that the line stays one line of text a terminal or a UTF-8 reader
/// takes as it is. Cut after `most` bytes and marked with "...".
String LogLineText(const char* bytes, size_t length, size_t most);

}  // namespace vost
