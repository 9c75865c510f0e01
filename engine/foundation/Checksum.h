#pragma once

// 32-bit checksums of byte blocks.
//
// Checksum32 is the engine's own table checksum that save data carries; its
// table is not the published CRC-32's, so it must never be swapped for zlib's.
// Crc32 is zlib's CRC-32, for the formats that name the published one. Both
// are pure functions of their input and safe from any thread.

#include "foundation/Types.h"

namespace vost {

/// The table checksum: 0 for n = 0; otherwise c = 0xFFFFFFFF, then per byte b
/// c = table[(c ^ b) & 0xFF] ^ (c >> 8), and the result is ~c. Table entry i
/// is the 32-bit bit reversal of i. `data` may be null only when n is 0.
u32 Checksum32(const u8* data, u32 n);

/// zlib's CRC-32 (reflected polynomial 0xEDB88320, start and final value
/// complemented): "123456789" gives 0xCBF43926. `data` may be null only when n
/// is 0.
u32 Crc32(const u8* data, u32 n);

}  // namespace vost
