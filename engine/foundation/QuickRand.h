#pragma once

// QuickRand: the engine's shared fast 15-bit generator.
//
// One process-wide linear congruential state (state * 214013 + 2531011 mod
// 2^32, each draw yields (state >> 16) & 0x7FFF), 0 at program start. Effects,
// particles, AI wandering and the network manager all draw from it; only the
// network manager reseeds it. Not locked: main thread only.

#include "foundation/Types.h"

namespace vost::QuickRand {

/// Steps the state and returns a value in [0, 32767].
u32 Next();

/// Next() / 32768: a value in [0, 1).
float NextFloat();

/// Sets the start value and the state to `value`.
void Seed(u32 value);

/// The start value last given to Seed (0 before any).
u32 GetSeed();

}  // namespace vost::QuickRand
