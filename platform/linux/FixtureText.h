#pragma once

// What the desktop's text fixtures (the game network's, the store's
// catalogue) share in reading: the line walk with its bounds, the UTF-8 check,
// the split into tab-separated fields and the number parsers. The files are
// outside input, so every rule is checked before a line is read.
//
// Plain functions; allocate only the field list. Any thread.

#include "foundation/MessageText.h"
#include "foundation/Types.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vost {

/// The whole field as a number of type T: digits only, with a leading "-"
/// for signed types; nothing outside T's range.
template <typename T>
bool ParseFixtureNumber(std::string_view field, T& out) {
  if (field.empty()) return false;
  const char* end = field.data() + field.size();
  const auto [stop, code] = std::from_chars(field.data(), end, out);
  return code == std::errc() && stop == end;
}

inline bool ParseFixtureReal(std::string_view field, double& out) {
  return ParseFixtureNumber(field, out) && std::isfinite(out);
}

/// Splits `line` at its tabs; false, with `why` set, when a field is longer
/// than `maxFieldBytes`.
bool SplitFixtureFields(std::string_view line, size_t maxFieldBytes, std::vector<std::string_view>& fields,
                        std::string& why);

/// Walks the lines of `size` bytes of `text` (LF or CRLF ends), refusing more
/// than `maxLines` lines, more than `maxBytes` bytes, a zero byte and text
/// that is not UTF-8, and hands every other line that is neither empty nor a
/// "#" comment to `read`, which sets `why` to refuse it. False at the first
/// refused line, with "<name>:<line>: <why>" in `error`.
bool ReadFixtureLines(const char* text, size_t size, size_t maxBytes, u32 maxLines, const char* name,
                      const std::function<void(std::string_view line, std::string& why)>& read, std::string& error);

/// `field` in single quotes for a message, its bytes below 0x20 and above
/// 0x7E escaped (MessageText) and cut after `most` bytes, so a refused line
/// cannot reach a terminal as control sequences.
std::string Quoted(std::string_view field, size_t most = kMessageTextBytes);
/// A path (a command line's, a setting's) quoted whole as Quoted quotes.
std::string QuotedPath(const char* path);

/// Reads the regular file at `path` whole when it holds at most `maxBytes`
/// bytes, one byte more otherwise (enough to name the line past the limit).
/// A FIFO, a device or a folder is refused without waiting on it. False
/// with the reason in `why` ("is a folder", "is not a regular file", "cannot
/// be opened: ...", "cannot be read: ...").
bool ReadRegularFile(const char* path, size_t maxBytes, std::string& text, std::string& why);

}  // namespace vost
