#pragma once

// What the shell's programs (the game and the engine viewer) share of their
// command lines and logs: a frame count read from an option's value, and a
// line on standard error. Stateless; any thread.

#include "foundation/Types.h"

namespace vost {
namespace Platform {

/// The most frames a program's --frames takes: over 46 hours at 60 Hz,
/// more than any run wants, little enough to catch a slip of the keyboard.
constexpr u32 kMaxFrameCount = 10000000;

/// `text` as a decimal count from 0 to kMaxFrameCount: digits only, no sign,
/// nothing after them. False (and `out` untouched) otherwise.
bool ParseFrameCount(const char* text, u32& out);

/// Prints the formatted line and a line end on standard error.
void Report(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace Platform
}  // namespace vost
