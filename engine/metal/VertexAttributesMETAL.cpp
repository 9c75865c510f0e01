/*
 * Translates a vertex format mask into one Metal format and offset per attribute slot. It first
 * works out the formats, then asks the vertex stream for the offset of those present, leaving the
 * others at their absent defaults.
 */
#include "metal/VertexAttributesMETAL.h"

#include "metal/MetalInterface.h"
#include "render/VertexStream.h"

namespace vost {

namespace {

u64 PositionFormat(u32 code) {
  switch (code) {
    case 1:
      return kMTLVertexFloat3;
    case 2:
      return kMTLVertexInt2;
    case 3:
      return kMTLVertexFloat2;
    default:
      return kMTLVertexInt3;
  }
}

// A texture set's two-bit field: 2 floats, 1 32-bit integers, else absent.
u64 TextureFormat(u32 field) { return field == 2 ? kMTLVertexFloat2 : field == 1 ? kMTLVertexInt2 : kMTLVertexInvalid; }

}  // namespace

void GetMetalAttributeRecords(u32 mask, SMetalAttributeRecord (&records)[kMetalAttributeSlots]) {
  // Slots 7 to 9 are not assigned below and stay 0, the invalid format. Mask 0x102121, for
  // example, gives three-float slots 0, 1 and 10, a normalized byte colour and two floats for
  // texture set 0; sets 1 to 3 are absent.
  u64 formats[kMetalAttributeSlots] = {};
  formats[0] = PositionFormat(mask & 0xF);
  const u32 normal = mask & 0xF0;
  formats[1] = normal == 0x20 ? kMTLVertexFloat3 : normal == 0x10 ? kMTLVertexInt3 : kMTLVertexInvalid;
  formats[2] = (mask & 0xF00) == 0x100 ? kMTLVertexUChar4Normalized : kMTLVertexInvalid;
  for (u32 set = 0; set < 4; ++set) formats[3 + set] = TextureFormat((mask >> (12 + 2 * set)) & 3);
  formats[10] = (mask & 0x100000) ? kMTLVertexFloat3 : kMTLVertexInvalid;
  formats[11] = kMTLVertexUChar4;
  formats[12] = kMTLVertexUChar4Normalized;
  for (u32 slot = 0; slot < kMetalAttributeSlots; ++slot) {
    records[slot] = SMetalAttributeRecord{};
    if (formats[slot] == kMTLVertexInvalid) continue;
    records[slot].m_uFormat = formats[slot];
    records[slot].m_uOffset = CVertexStream::GetFormatAttributeOffset(mask, slot);
  }
}

}  // namespace vost
