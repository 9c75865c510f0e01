// Metal buffer data behind the streams: what each unlock uploads, nested
// locks, static data freed after its first upload, dynamic data in ring
// blocks, the attribute records, and a stream of no bytes.

#include "MetalTestSupport.h"
#include "metal/BufferDataMETAL.h"
#include "metal/FrameStateMETAL.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace vost::test {
namespace {

// The fixture looks at uploads from both sides: Data reaches the Metal object behind a stream, and
// Uploaded reads what that object would have a draw fetch. The tests lock, write and unlock, then
// compare the bytes in the Metal buffer with those written to the CPU copy.
class BufferDataMETAL : public CMetalDeviceTest {
 protected:
  // The cast's result is dereferenced at once, so the buffer must be one the Metal device made.
  static CBufferData_METAL& Data(const IRenderBufferData* buffer) {
    return *KindCast<CBufferData_METAL>(const_cast<IRenderBufferData*>(buffer));
  }
  /// The Metal buffer's bytes (the ring's block for dynamic data).
  std::vector<u8> Uploaded(const CBufferData_METAL& data, u32 size) {
    // The bind offset moves with each ring upload, so the bytes come from the latest block only.
    // The size is not checked here: ask for no more than was uploaded. The result is a copy, which
    // later uploads leave alone.
    const auto* bytes = static_cast<const u8*>(m_Metal.GetContents(data.GetMetalBuffer())) + data.GetBindOffset();
    return std::vector<u8>(bytes, bytes + size);
  }
};

// The first full upload leaves zeros to compare against. The outer lock then covers indices 10 to
// 19 and the inner one 4 to 7, so their union is 4 to 19, or bytes 8 to 39 at two bytes an index.
// Index 4 holds 50 at byte 8, and index 19 holds 100 + 9 = 109 at byte 38.
TEST_F(BufferDataMETAL, NestedIndexLocksUploadTheirUnionAtTheOutermostUnlock) {
  CIndexStream indices;
  ASSERT_TRUE(indices.Create(kDataUInt16, 20, kPrimitiveTriangles, 0));
  ASSERT_NE(indices.Lock(0, 20), nullptr);
  indices.Unlock();
  CBufferData_METAL& data = Data(indices.m_spBuffer.Get());
  ASSERT_TRUE(data.IsUploaded());
  auto* late = static_cast<u16*>(indices.Lock(10, 10));
  auto* early = static_cast<u16*>(indices.Lock(4, 4));
  ASSERT_TRUE(late && early);
  for (u16 i = 0; i < 10; ++i) late[i] = u16(100 + i);
  for (u16 i = 0; i < 4; ++i) early[i] = u16(50 + i);
  indices.Unlock();
  EXPECT_EQ(Uploaded(data, 40)[8], 0u) << "the inner unlock uploads nothing";
  indices.Unlock();
  const std::vector<u8> bytes = Uploaded(data, 40);
  EXPECT_EQ(bytes[8], 50u) << "index 4";
  EXPECT_EQ(bytes[38], 109u) << "index 19";
  const u32 mark = Mark();
  indices.Unlock();
  EXPECT_EQ(Mark(), mark) << "an unlock without a lock does nothing";
}

// A position takes 12 bytes, so the lock of vertex 2 points at byte 24 and stepping back 24
// reaches the stream's start. All 48 bytes become 7 on the CPU, but a count of 1 uploads bytes 0
// to 11 alone; the rest keep the zeros of the first upload.
TEST_F(BufferDataMETAL, AVertexUnlockUploadsItsFirstVerticesWhateverWasLocked) {
  CVertexStream vertices;
  ASSERT_TRUE(vertices.Create(kPositionFormat, 4, kPrimitiveTriangles, 0));
  std::memset(vertices.Lock(0, 4), 0, 48);
  vertices.Unlock();
  auto* tail = static_cast<u8*>(vertices.Lock(2, 2));
  std::memset(tail - 24, 7, 48);  // the CPU copy holds the whole stream
  Device().UnlockVertexBuffer(vertices, 1);
  const std::vector<u8> bytes = Uploaded(Data(vertices.m_spBuffer.Get()), 48);
  EXPECT_EQ(bytes[11], 7u) << "vertex 0 uploaded";
  EXPECT_EQ(bytes[12], 0u) << "vertex 1 not";
  EXPECT_EQ(bytes[36], 0u) << "nor the locked vertex 3";
}

TEST_F(BufferDataMETAL, StaticDataIsFreedAfterItsFirstUpload) {
  CVertexStream vertices;
  ASSERT_TRUE(vertices.Create(kPositionFormat, 2, kPrimitiveTriangles, 0x1));
  auto* bytes = static_cast<u8*>(vertices.Lock(0, 2));
  ASSERT_NE(bytes, nullptr);
  bytes[0] = 9;
  vertices.Unlock();
  CBufferData_METAL& data = Data(vertices.m_spBuffer.Get());
  EXPECT_EQ(Uploaded(data, 24)[0], 9u);
  // The creation must be the last command recorded, so no separate upload may follow it.
  EXPECT_EQ(m_Metal.GetCommands()[Mark() - 1].m_auArgs[3], 1u) << "made with the CPU copy's bytes";
  EXPECT_EQ(vertices.Lock(0, 1), nullptr) << "the CPU copy is gone";
  EXPECT_EQ(vertices.Lock(1, 5), nullptr);
}

// What a caller asks past a buffer's end, or of a copy already freed, must
// not reach past the CPU copy or the Metal buffer (the sanitiser stops the
// test where one would).
TEST_F(BufferDataMETAL, NoLockOrUnlockReachesPastTheCPUCopy) {
  CIndexStream indices;
  ASSERT_TRUE(indices.Create(kDataUInt16, 4, kPrimitiveTriangles, 0));
  ASSERT_NE(indices.Lock(0, 4), nullptr);
  indices.Unlock();
  // Indices 2 to 5 are asked of a stream of 4. Were the lock granted, the 8 bytes written from
  // byte 4 would end 4 bytes past the 8-byte copy.
  if (void* past = indices.Lock(2, 4)) {
    std::memset(past, 0xAB, 4 * 2);
    indices.Unlock();
    ADD_FAILURE() << "a lock past the end was granted";
  }

  // The first unlock makes the Metal buffer, so the oversized count meets a later upload: 12000
  // bytes asked of a copy of 24. Nothing is asserted after it; the sanitiser is the check.
  for (u16 usage : {u16(0), u16(0x2)}) {
    CVertexStream vertices;
    ASSERT_TRUE(vertices.Create(kPositionFormat, 2, kPrimitiveTriangles, usage));
    ASSERT_NE(vertices.Lock(0, 2), nullptr);
    vertices.Unlock();
    ASSERT_NE(vertices.Lock(0, 2), nullptr);
    Device().UnlockVertexBuffer(vertices, 1000);  // a count of 1000 vertices of 2
  }

  CVertexStream freed;
  ASSERT_TRUE(freed.Create(kPositionFormat, 2, kPrimitiveTriangles, 0x1));
  ASSERT_NE(freed.Lock(0, 2), nullptr);
  freed.Unlock();
  EXPECT_EQ(freed.Lock(0, 2), nullptr);
  // The refused lock leaves nothing to upload, and this unlock must neither read the freed copy
  // nor clear the uploaded state.
  freed.Unlock();
  EXPECT_TRUE(Data(freed.m_spBuffer.Get()).IsUploaded());
}

TEST_F(BufferDataMETAL, DynamicDataTakesAFreshRingBlockAtEveryUpload) {
  CVertexStream vertices;
  ASSERT_TRUE(vertices.Create(kPositionFormat, 2, kPrimitiveTriangles, 0x2 | 0x4));
  vertices.Lock(0, 2);
  vertices.Unlock();
  CBufferData_METAL& data = Data(vertices.m_spBuffer.Get());
  const MetalHandle ring = CMetalFrameState::Get().GetRingBuffer();
  EXPECT_NE(data.GetMetalBuffer(), ring) << "the first upload makes a buffer of its own";

  auto* bytes = static_cast<u8*>(vertices.Lock(1, 1));
  bytes[0] = 5;
  vertices.Unlock();
  EXPECT_EQ(data.GetMetalBuffer(), ring);
  const u32 first = data.GetBindOffset();
  EXPECT_EQ(Uploaded(data, 1)[0], 5u) << "only the locked vertex, at the block's start";
  // The draw needs both vertices in one block, and the block before holds only the 12 bytes of
  // vertex 1. Those 12 bytes still move the ring on by 64.
  vertices.Lock(0, 2);
  vertices.Unlock();
  EXPECT_EQ(data.GetBindOffset(), first + 64) << "a second block; the draw binds the last one";

  Device().BeginFrame();
  const u32 mark = Mark();
  CRenderCall record = Record(vertices);
  Device().DrawEntry(record, 0, 2, 0);
  // The fields after the command's name are the buffer, the offset and the index it is bound at.
  EXPECT_EQ(Transcript(m_Metal, mark, {kCmdVertexBuffer}).back(),
            "enc1 vertexBuffer " + std::to_string(ring) + " " + std::to_string(first + 64) + " 0");
  m_spView->DrawView();
}

// Attribute 3 at byte 28 leaves 16 bytes after attribute 1's start, four of them the normalized
// bytes of attribute 2. Format 0x2101 lacks the 0x20 bit, and attribute 1 goes with it.
TEST_F(BufferDataMETAL, AttributeRecordsFollowTheVertexFormat) {
  CVertexStream particles;
  MakeVertices(particles, 1, 0x2121);
  const CBufferData_METAL& data = Data(particles.m_spBuffer.Get());
  EXPECT_EQ(data.GetAttribute(1).m_uOffset, 12u);
  EXPECT_EQ(data.GetAttribute(2).m_uFormat, u64(kMTLVertexUChar4Normalized));
  EXPECT_EQ(data.GetAttribute(3).m_uOffset, 28u);
  CVertexStream flat;
  MakeVertices(flat, 1, 0x2101);
  EXPECT_EQ(Data(flat.m_spBuffer.Get()).GetAttribute(1).m_uOffset, kMetalAttributeAbsent) << "no normal";
  Device().SetVertexStream(flat, 1, 1);
  EXPECT_EQ(Device().GetUsedSlots(), 0u) << "a request to bind it is ignored";
}

TEST_F(BufferDataMETAL, AStreamOfNoBytesGetsNoMetalBufferAndDrawsNothing) {
  CVertexStream empty;
  MakeVertices(empty, 0);
  const CBufferData_METAL& data = Data(empty.m_spBuffer.Get());
  // An empty stream counts as uploaded, so that state alone does not mean there is a Metal buffer
  // to bind.
  EXPECT_TRUE(data.IsUploaded());
  EXPECT_EQ(data.GetMetalBuffer(), 0u) << "Metal makes no buffer of size 0";
  Device().BeginFrame();
  const u32 mark = Mark();
  Device().DrawEntry(Record(empty), 0, 3, 0);
  EXPECT_TRUE(Transcript(m_Metal, mark, {kCmdDraw}).empty());
  // The last character of each line is the bind index; the stream itself would show as 0.
  for (const std::string& bound : Transcript(m_Metal, mark, {kCmdVertexBuffer})) {
    EXPECT_EQ(bound.back(), '1') << "only the uniform block is bound, at index 1: " << bound;
  }
  m_spView->DrawView();
}

}  // namespace
}  // namespace vost::test
