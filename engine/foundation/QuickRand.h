#pragma once

// QuickRand: the engine's shared fast 15-bit generator.
//
// One process-wide linear congruential state (state * 214013 + 2531011 mod
// 2^32, each draw yields (state >> 16) & 0x7FFF), 0 at program start. Effects,
// AI wandering and the network manager draw from it; only the network manager
// reseeds it. The same recurrence also steps states that callers own: the
// particle system keeps one of its own, so a network session's reseed never
// changes how particles fall. Not locked: main thread only.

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

/// Steps the caller's `state` by the same recurrence and returns a value in
/// [0, 32767]; the shared state is not touched.
u32 Next(u32& state);

/// Next(state) / 32768: a value in [0, 1).
float NextFloat(u32& state);

}  // namespace vost::QuickRand
