#pragma once

// Fixed-width names used throughout the engine. Stored formats are
// little-endian and byte-exact, so every field that reaches a file or a peer
// is declared with one of these.

#include <cstddef>
#include <cstdint>

namespace vost {

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;
using i8 = std::int8_t;
using i16 = std::int16_t;
using i32 = std::int32_t;
using i64 = std::int64_t;

static_assert(sizeof(float) == 4 && sizeof(double) == 8, "IEEE single and double expected");

}  // namespace vost
