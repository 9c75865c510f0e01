#pragma once

// The digit runs of number texts, for the readers that scan numbers
// themselves (versions, the text parser's values, the game's script
// numbers): a hexadecimal digit's value, the base a number text announces,
// and a run of digits in that base. The readers differ in what they do past
// 32 bits, so the run takes its limit from the caller. No state, any thread.

#include "foundation/Types.h"

namespace vost {

/// The value of the hexadecimal digit `c` (0 to 9, a to f, A to F); -1 for
/// any other character.
i32 HexDigit(char c);

/// The base a number text at `p` is written in: 16 when its second
/// character is 'x' or 'X', whatever the first ("0x1F", "1x5"), with `p`
/// moved past both; else 10, with `p` left where it is.
u32 ReadNumberBase(const char*& p);

/// The digits of `base` (10 or 16) from `p` on, up to the first other
/// character, where `p` is left. The value is held at `limit` once it goes
/// past it; without a limit it wraps as unsigned 64-bit sums do, so its low
/// 32 bits are those of a 32-bit sum.
u64 ReadDigits(const char*& p, u32 base, u64 limit = ~u64(0));

}  // namespace vost
