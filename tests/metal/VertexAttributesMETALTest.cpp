// The attribute records a Metal vertex buffer keeps per engine slot.

#include "metal/MetalInterface.h"
#include "metal/VertexAttributesMETAL.h"

#include <gtest/gtest.h>

namespace vost::test {
namespace {

TEST(VertexAttributesMETAL, FormatsAndOffsetsOfAFloatVertex) {
  // Float position, float normal, colour and float texture set 0.
  SMetalAttributeRecord records[kMetalAttributeSlots];
  // Attributes lie one after another in slot order, so each offset is the sum of the sizes before
  // it: 12 bytes of position, 12 of normal and 4 of colour put the texture set at 28.
  GetMetalAttributeRecords(0x2121, records);
  const u64 formats[] = {30, 30, 9, 29};
  const u32 offsets[] = {0, 12, 24, 28};
  for (u32 slot = 0; slot < 4; ++slot) {
    EXPECT_EQ(records[slot].m_uFormat, formats[slot]) << slot;
    EXPECT_EQ(records[slot].m_uOffset, offsets[slot]) << slot;
  }
  for (u32 slot : {4u, 5u, 6u, 7u, 8u, 9u, 10u}) {
    EXPECT_EQ(records[slot].m_uFormat, 0u) << slot;
    EXPECT_EQ(records[slot].m_uOffset, kMetalAttributeAbsent) << slot;
  }
  EXPECT_EQ(records[11].m_uFormat, kMTLVertexUChar4) << "recorded for every format";
  // 36 is the end of the texture set, 28 + 8, although the mask asks for nothing there.
  EXPECT_EQ(records[11].m_uOffset, 36u);
  EXPECT_EQ(records[12].m_uFormat, kMTLVertexUChar4Normalized);
}

TEST(VertexAttributesMETAL, IntegerKindsAndAbsentNormals) {
  struct Case {
    u32 mask, slot;
    u64 format;
  };
  // Each row names a mask, the slot to look at and the format expected in it. The rows for slots
  // other than 0 also set 0x1, so a position is present too.
  const Case cases[] = {
      {0x2, 0, 33},
      {0x3, 0, 29},
      {0x4, 0, 34},
      {0x11, 1, 34},
      {0x1 | (1u << 14), 4, 33},
      {0x1 | (2u << 18), 6, 29},
      {0x1 | 0x100000, 10, 30},
  };
  for (const Case& c : cases) {
    // Declared inside the loop so that a record left by an earlier mask cannot satisfy a later
    // row.
    SMetalAttributeRecord records[kMetalAttributeSlots];
    GetMetalAttributeRecords(c.mask, records);
    EXPECT_EQ(records[c.slot].m_uFormat, c.format) << std::hex << c.mask;
    EXPECT_NE(records[c.slot].m_uOffset, kMetalAttributeAbsent) << std::hex << c.mask;
  }
  SMetalAttributeRecord records[kMetalAttributeSlots];
  GetMetalAttributeRecords(0x1, records);
  EXPECT_EQ(records[1].m_uOffset, kMetalAttributeAbsent) << "no normal bits: the normal slot is absent";
}

}  // namespace
}  // namespace vost::test
