#pragma once

// The argument readers of the script verbs that flow scripts and the console
// send to game objects and characters ("signal <name> <verb> <arguments>").
// Each reads a word from its start up to the first character it does not
// take; nothing is validated, and what cannot be read gives 0. Free
// functions, no state, any thread.

#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

/// Empty text gives 0. When the second character is 'x' or 'X', the
/// characters from the third on are hexadecimal digits (so "1x5" is 5), read
/// as a 32-bit word and saturating at 0xFFFFFFFF; otherwise an optional sign
/// and decimal digits, clamped to the i32 range.
i32 ReadArgInteger(const String& text);
/// An optional sign, decimal digits, an optional '.' and decimals; a '%'
/// right after the number divides it by 100 ("50%" is 0.5). Values beyond
/// the float range are clamped to it.
float ReadArgReal(const String& text);
/// Empty text is true; otherwise the integer is, when it is not 0.
bool ReadArgFlag(const String& text);

}  // namespace vost
