#pragma once

// The engine's own formatted print into 16-bit units, used for all on-screen
// text. Unlike SWPrintf (Runtime.h) it walks a 16-bit format itself, so "%s"
// takes a 16-bit string and "%S" an 8-bit one.
//
// Conversions: "%%"; "%c"/"%C" one unit; "%d"/"%D" a signed int; "%u"/"%U" an
// unsigned int; "%f"/"%F" a double; "%s" a 16-bit zero-terminated string (null
// prints nothing); "%S" an 8-bit zero-terminated string, cut to 127 bytes, each
// byte widened as unsigned. A width and precision made only of digits and "."
// may precede "d", "u" or "f" (any letter case); "f" with them prints the value
// rounded to single precision first; before "c" or "s" they print nothing but
// the argument is still taken. Any other conversion prints nothing and takes
// no argument, and a "%" at the end of the format is dropped. Numbers are cut
// to 127 characters each.
//
// Output never passes `size` units, terminator included; longer text is cut.
// Does not allocate; reentrant.

#include "foundation/Types.h"

#include <cstdarg>

namespace vost {

/// Formats into `destination` of `size` units and terminates it (when size
/// > 0). Returns the units written before the terminator.
int WSPrintf(char16_t* destination, size_t size, const char16_t* format, ...);
int VWSPrintf(char16_t* destination, size_t size, const char16_t* format, va_list args);

}  // namespace vost
