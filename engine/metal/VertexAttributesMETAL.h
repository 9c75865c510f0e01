#pragma once

// The Metal vertex format and byte offset of each engine attribute slot (0
// to 12) for a vertex format mask, as a vertex buffer records them when it is
// made: pipelines and draws read them to build the vertex descriptor. A slot
// the format lacks has format 0 and offset 0xFFFFFFFF, so a shader's request
// to bind it is ignored.
//
// Internal to the metal library: the Metal vertex buffers' attribute records.

#include "foundation/Types.h"

namespace vost {

inline constexpr u32 kMetalAttributeSlots = 13;
inline constexpr u32 kMetalAttributeAbsent = 0xFFFFFFFF;

struct SMetalAttributeRecord {
  u64 m_uFormat = 0;
  u32 m_uOffset = kMetalAttributeAbsent;
};

/// Slot 0 position (always), 1 normal, 2 colour, 3-6 texture sets 0-3, 10
/// (mask bit 0x100000); slots 11 and 12 are recorded for every format, 7 to
/// 9 never. Offsets come from the vertex format.
void GetMetalAttributeRecords(u32 formatMask, SMetalAttributeRecord (&records)[kMetalAttributeSlots]);

}  // namespace vost
