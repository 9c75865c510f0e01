/*
 * Checks the vertex and index streams: the layout a format word gives, the conversion of stored
 * fixed-point data, reading and writing of records, and locks on the buffers. Test records are
 * assembled byte by byte as a 12-byte header and the data, then read through a chunk reader.
 * Creating a stream needs a global device, so the tests that do it run on a fixture that installs
 * the plain base device, whose buffers are ordinary memory. The last test checks the failure
 * without one.
 */
#include "RenderTestSupport.h"
#include "foundation/ChunkReader.h"
#include "foundation/ChunkWriter.h"
#include "foundation/MemoryStream.h"
#include "render/IndexStream.h"
#include "render/RenderBufferData.h"
#include "render/RenderTypes.h"
#include "render/VertexStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace vost;

namespace {

using Bytes = std::vector<u8>;

// Low byte first whatever the host, as records are stored little-endian.
void Put32(Bytes& out, u32 v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<u8>(v >> (8 * i)));
}
void Put16(Bytes& out, u16 v) {
  out.push_back(static_cast<u8>(v));
  out.push_back(static_cast<u8>(v >> 8));
}

// A stored stream record: the header, then `data`.
Bytes StreamRecord(u32 formatOrType, u32 count, u16 primitive, u16 usage, const Bytes& data) {
  Bytes out;
  Put32(out, formatOrType);
  Put32(out, count);
  Put16(out, primitive);
  Put16(out, usage);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// The source bytes and the stream object die with this call, so a stream that still has its data
// afterwards has made its own copy. setUsage and clearUsage are bits to switch on and off in the
// stored usage.
template <typename Stream>
bool ReadRecord(Stream& stream, Bytes bytes, u16 setUsage = 0, u16 clearUsage = 0) {
  CStream source(bytes.data(), static_cast<u32>(bytes.size()), false);
  CChunkReader reader;
  reader.Begin(&source, true);
  return stream.Read(reader, setUsage, clearUsage);
}

// Reading through memcpy keeps clear of the C++ aliasing and alignment rules.
float FloatAt(const void* base, u32 offset) {
  float f;
  std::memcpy(&f, static_cast<const u8*>(base) + offset, 4);
  return f;
}

i32 WordAt(const void* base, u32 offset) {
  i32 w;
  std::memcpy(&w, static_cast<const u8*>(base) + offset, 4);
  return w;
}

using StreamTest = vost::test::TDeviceTest<CRenderDevice>;

// A buffer class of some other device.
class COtherBufferData : public IRenderBufferData {};

}  // namespace

TEST(VertexFormat, StridesAndOffsets) {
  // Offsets of attributes 1 (normal), 2 (colour), 3 (UV set 0), 10 and 12;
  // 0 for an absent attribute's place means "not asked".
  struct Case {
    u32 format, stride, normal, colour, uv0, a10, a12;
  };
  // Attributes follow one another without padding: 0x2121 is 12 bytes of position, 12 of normal, 4
  // of colour and 8 of UV, 36 in all. An absent attribute reports the place where it would have
  // started.
  const Case cases[] = {
      {0x2103, 20, 8, 8, 12, 20, 20},      // two-float position, colour, UV 0
      {0x2101, 24, 12, 12, 16, 24, 24},    // three-float position, colour, UV 0
      {0x2121, 36, 12, 24, 28, 36, 36},    // plus a float normal
      {0x0, 12, 12, 12, 12, 12, 12},       // three fixed-point words
      {0x2, 8, 8, 8, 8, 8, 8},             // two fixed-point words
      {0xF, 12, 12, 12, 12, 12, 12},       // position values above 3 act as 0
      {0x2211, 32, 12, 24, 24, 32, 32},    // fixed normal; colour value 2 is no colour
      {0xAA101, 48, 12, 12, 16, 48, 48},   // UV sets 0 to 3
      {0xBA101, 40, 12, 12, 16, 40, 40},   // set 2 value 3 is absent
      {0x8AA101, 52, 12, 12, 16, 48, 48},  // sets 0 to 3 and bit 23: attribute 12 after all four sets
      {0x1AA101, 60, 12, 12, 16, 48, 60},  // attribute 10 after the sets
      {0x600001, 12, 12, 12, 12, 12, 12},  // bits 21-22 value 3: absent
      {0x200001, 16, 12, 12, 12, 12, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "format 0x" << c.format);
    EXPECT_EQ(CVertexStream::GetFormatStride(c.format), c.stride);
    EXPECT_EQ(CVertexStream::GetFormatAttributeOffset(c.format, 0), 0u);
    EXPECT_EQ(CVertexStream::GetFormatAttributeOffset(c.format, 1), c.normal);
    EXPECT_EQ(CVertexStream::GetFormatAttributeOffset(c.format, 2), c.colour);
    EXPECT_EQ(CVertexStream::GetFormatAttributeOffset(c.format, 3), c.uv0);
    EXPECT_EQ(CVertexStream::GetFormatAttributeOffset(c.format, 10), c.a10);
    EXPECT_EQ(CVertexStream::GetFormatAttributeOffset(c.format, 12), c.a12);
    // Attribute numbers without a place in the layout give 0, the same as position.
    for (u32 none : {7u, 8u, 9u, 13u, 100u}) EXPECT_EQ(CVertexStream::GetFormatAttributeOffset(c.format, none), 0u);
  }
}

TEST(VertexFormat, AttributeTypesAndComponents) {
  CVertexStream s;
  struct Case {
    u32 format, attribute, type, components;
  };
  // Type 0 means the attribute is absent or its value is not a known type; the component count is
  // reported all the same.
  const Case cases[] = {
      {0x0, 0, kGLFixed, 3},
      {0x1, 0, kGLFloat, 3},
      {0x2, 0, kGLFixed, 2},
      {0x3, 0, kGLFloat, 2},
      {0x9, 0, kGLFixed, 3},
      {0x11, 1, kGLFixed, 3},
      {0x21, 1, kGLFloat, 3},
      {0x31, 1, 0, 3},
      {0x101, 2, kGLUnsignedByte, 4},
      {0x1, 2, 0, 4},
      {0x1001, 3, kGLFixed, 2},
      {0x8001, 4, kGLFloat, 2},
      {0x3001, 3, 0, 2},
      {0x100001, 10, kGLFloat, 3},
      {0x1, 10, 0, 3},
      {0x1, 11, kGLUnsignedByte, 4},
      {0x1, 12, kGLUnsignedByte, 4},
      {0x3, 8, 0, 2},
  };
  for (const Case& c : cases) {
    s.m_uFormat = c.format;
    EXPECT_EQ(s.GetAttributeType(c.attribute), c.type) << std::hex << c.format << " attribute " << c.attribute;
    EXPECT_EQ(s.GetAttributeComponents(c.attribute), c.components) << std::hex << c.format << " " << c.attribute;
  }
}

TEST_F(StreamTest, FixedPointPositionsAreReadAsFloats) {
  Bytes data;
  // Fixed-point words carry 16 fraction bits: 65536 is 1.0, and 3 * 65536 + 16384 is 3.25.
  for (i32 w : {65536, -32768, 0, 3 * 65536 + 16384, 1, -65536}) Put32(data, static_cast<u32>(w));
  CVertexStream s;
  ASSERT_TRUE(ReadRecord(s, StreamRecord(0x0, 2, kPrimitiveTriangles, 0, data)));
  // Reading turns a fixed three-word position into floats and moves the format from 0 to 1 to
  // match.
  EXPECT_EQ(s.m_uFormat, 0x1u);
  EXPECT_EQ(s.m_uStride, 12u);
  EXPECT_EQ(s.m_uCount, 2u);
  EXPECT_EQ(s.m_uPrimitive, kPrimitiveTriangles);
  const void* v = s.Lock(0, 2);
  ASSERT_NE(v, nullptr);
  const float want[] = {1.0f, -0.5f, 0.0f, 3.25f, 1.0f / 65536, -1.0f};
  for (u32 i = 0; i < 6; ++i) EXPECT_EQ(FloatAt(v, 4 * i), want[i]) << i;
  s.Unlock();
}

TEST_F(StreamTest, VerticesOfFixedPositionNormalAndUVAreConvertedWordForWord) {
  // The exporter's layout, every word fixed-point (converted as one run):
  // 13 vertices, so that the run does not end on a whole vector.
  Bytes data;
  std::vector<i32> words;
  // 104 words of both signs, from -2048050 to 2170933. They fit in a float's 24-bit mantissa, so
  // exact comparison works.
  for (i32 i = 0; i < 13 * 8; ++i) words.push_back((i - 50) * 40961);
  for (i32 w : words) Put32(data, static_cast<u32>(w));
  CVertexStream s;
  ASSERT_TRUE(ReadRecord(s, StreamRecord(0x1010, 13, kPrimitiveTriangles, 0, data)));
  // Normal and UV 0 move from value 1 to 2, fixed to float, and the position from 0 to 1; sizes
  // stay the same, at 32 bytes.
  EXPECT_EQ(s.m_uFormat, 0x2021u);
  ASSERT_EQ(s.m_uStride, 32u);
  const void* v = s.Lock(0, 13);
  ASSERT_NE(v, nullptr);
  for (u32 i = 0; i < words.size(); ++i) EXPECT_EQ(FloatAt(v, 4 * i), float(words[i]) / 65536.0f) << i;
  s.Unlock();
}

TEST_F(StreamTest, NormalAndFirstUVSetAreConvertedButOtherSetsStayFixed) {
  // Two-fixed position (stays), fixed normal, colour, fixed UV 0 and fixed
  // UV 1: 8 + 12 + 4 + 8 + 8 = 40 bytes.
  const u32 format = 0x5112;
  Bytes data;
  for (i32 w : {65536, 2 * 65536}) Put32(data, static_cast<u32>(w));  // position
  for (i32 w : {32768, -65536, 0}) Put32(data, static_cast<u32>(w));  // normal
  Put32(data, 0x11223344);                                            // colour
  for (i32 w : {16384, 65536 * 4}) Put32(data, static_cast<u32>(w));  // UV 0
  for (i32 w : {7, 8}) Put32(data, static_cast<u32>(w));              // UV 1
  CVertexStream s;
  ASSERT_TRUE(ReadRecord(s, StreamRecord(format, 1, 0, 0, data)));
  // 0x5112 becomes 0x6122: the normal's digit goes from 1 to 2, and in the top digit UV 0 goes
  // from 1 to 2 while UV 1 keeps its 1.
  EXPECT_EQ(s.m_uFormat, 0x6122u);
  EXPECT_EQ(s.m_uStride, 40u);
  const void* v = s.Lock(0, 1);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(WordAt(v, 0), 65536);
  EXPECT_EQ(FloatAt(v, 8), 0.5f);
  EXPECT_EQ(FloatAt(v, 12), -1.0f);
  EXPECT_EQ(WordAt(v, 20), 0x11223344);
  EXPECT_EQ(FloatAt(v, 24), 0.25f);
  EXPECT_EQ(FloatAt(v, 28), 4.0f);
  EXPECT_EQ(WordAt(v, 32), 7);
  EXPECT_EQ(WordAt(v, 36), 8);
  s.Unlock();
}

TEST_F(StreamTest, StoredUsageKeepsOnlyTheStaticBitForVerticesAndAllBitsForIndices) {
  CVertexStream v;
  ASSERT_TRUE(ReadRecord(v, StreamRecord(0x1, 0, 0, 6, {})));
  EXPECT_EQ(v.m_uUsage, 0u);
  ASSERT_TRUE(ReadRecord(v, StreamRecord(0x1, 0, 0, 7, {}), 0x10, 0));
  // 7 & 1 = 1, and the set bit 0x10 makes it 0x11.
  EXPECT_EQ(v.m_uUsage, 0x11u);
  ASSERT_TRUE(ReadRecord(v, StreamRecord(0x1, 0, 0, 7, {}), 0, 1));
  EXPECT_EQ(v.m_uUsage, 0u);

  CIndexStream i;
  ASSERT_TRUE(ReadRecord(i, StreamRecord(kDataUInt16, 0, 5, 6, {})));
  EXPECT_EQ(i.m_uUsage, 6u);
  ASSERT_TRUE(ReadRecord(i, StreamRecord(kDataUInt16, 0, 5, 7, {}), 0x10, 2));
  // 7 | 0x10 = 0x17, and clearing 2 leaves 0x15.
  EXPECT_EQ(i.m_uUsage, 0x15u);
}

// 300000 is the largest vertex count taken, 524287 the largest index count; one more is refused.
TEST_F(StreamTest, StoredCountLimits) {
  CVertexStream v;
  ASSERT_TRUE(ReadRecord(v, StreamRecord(0x3, 300000, 1, 0, Bytes(300000 * 8, 0))));
  EXPECT_EQ(v.m_uCount, 300000u);
  // Kept to show that a refused read does not swap the buffer.
  IRenderBufferData* before = v.m_spBuffer.Get();
  EXPECT_FALSE(ReadRecord(v, StreamRecord(0x3, 300001, 1, 0, Bytes(300001 * 8, 0))));
  EXPECT_EQ(v.m_uCount, 300000u) << "a refused count leaves the handle unchanged";
  EXPECT_EQ(v.m_spBuffer.Get(), before);

  CIndexStream i;
  ASSERT_TRUE(ReadRecord(i, StreamRecord(kDataUInt8, 524287, 5, 0, Bytes(524287, 1))));
  EXPECT_EQ(i.m_uCount, 524287u);
  EXPECT_FALSE(ReadRecord(i, StreamRecord(kDataUInt8, 524288, 5, 0, Bytes(524288, 1))));
  EXPECT_EQ(i.m_uCount, 524287u);
}

TEST_F(StreamTest, ShortRecordsFail) {
  const Bytes full = StreamRecord(0x3, 2, 5, 0, Bytes(16, 9));
  // The cuts fall before the header, inside its count, one byte short of its end, and one byte
  // short of the 16 data bytes.
  for (size_t cut : {size_t{0}, size_t{7}, size_t{11}, size_t{12 + 15}}) {
    CVertexStream v;
    EXPECT_FALSE(ReadRecord(v, Bytes(full.begin(), full.begin() + static_cast<long>(cut)))) << cut;
  }
  CIndexStream i;
  // Four 16-bit indices need 8 bytes; 7 are there.
  EXPECT_FALSE(ReadRecord(i, StreamRecord(kDataUInt16, 4, 5, 0, Bytes(7, 0))));
}

TEST_F(StreamTest, WrittenStreamsReadBackByteForByte) {
  CVertexStream v;
  // Two vertices of 36 bytes make the 72 bytes filled below.
  ASSERT_TRUE(v.Create(0x2121, 2, kPrimitiveTriangleStrip, 7));
  auto* bytes = static_cast<u8*>(v.Lock(0, 2));
  ASSERT_NE(bytes, nullptr);
  for (u32 k = 0; k < 72; ++k) bytes[k] = static_cast<u8>(k * 7);
  v.Unlock();

  CMemoryStream out;
  CChunkWriter writer;
  writer.Attach(&out);
  ASSERT_TRUE(v.Write(writer));
  Bytes stored(out.GetData(), out.GetData() + out.GetLength());
  // bytes is read after Unlock; this works because the base device's buffer is plain memory that
  // stays where it is.
  Bytes want = StreamRecord(0x2121, 2, kPrimitiveTriangleStrip, 1, Bytes(bytes, bytes + 72));
  EXPECT_EQ(stored, want) << "usage is stored as its static bit only";

  CVertexStream back;
  ASSERT_TRUE(ReadRecord(back, stored));
  EXPECT_EQ(back.m_uFormat, 0x2121u);
  EXPECT_EQ(std::memcmp(back.Lock(0, 2), bytes, 72), 0);
  back.Unlock();

  CIndexStream i;
  ASSERT_TRUE(i.Create(kDataUInt16, 3, kPrimitiveTriangles, 6));
  auto* idx = static_cast<u16*>(i.Lock(0, 3));
  ASSERT_NE(idx, nullptr);
  // 0x8000 shows the byte order in the stored record: 0, then 0x80.
  idx[0] = 2, idx[1] = 1, idx[2] = 0x8000;
  i.Unlock();
  CMemoryStream indexOut;
  writer.Attach(&indexOut);
  ASSERT_TRUE(i.Write(writer));
  EXPECT_EQ(Bytes(indexOut.GetData(), indexOut.GetData() + indexOut.GetLength()),
            StreamRecord(kDataUInt16, 3, kPrimitiveTriangles, 6, Bytes{2, 0, 1, 0, 0, 0x80}));
}

TEST_F(StreamTest, IndexTypesGiveTheirSizes) {
  // Types 0 and 9 have no size; creating such a stream still succeeds, with a buffer of 0 bytes.
  const u32 sizes[] = {0, 1, 1, 2, 2, 4, 4, 4, 4, 0};
  for (u32 type = 0; type < 10; ++type) {
    CIndexStream i;
    ASSERT_TRUE(i.Create(type, 5, kPrimitiveTriangles, 0)) << type;
    EXPECT_EQ(i.m_uStride, sizes[type]) << type;
    EXPECT_EQ(static_cast<CRenderBufferData*>(i.m_spBuffer.Get())->GetSize(), 5 * sizes[type]) << type;
  }
}

TEST_F(StreamTest, LocksStayInsideTheBuffer) {
  CVertexStream v;
  ASSERT_TRUE(v.Create(0x3, 10, 0, 0));
  u8* base = static_cast<u8*>(v.Lock(0, 10));
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(v.Lock(9, 1), base + 72);
  // At 8 bytes per vertex, the end is byte 80. An empty range may start there, but not beyond.
  EXPECT_EQ(v.Lock(10, 0), base + 80);
  EXPECT_EQ(v.Lock(9, 2), nullptr);
  EXPECT_EQ(v.Lock(11, 0), nullptr);
  // 0xFFFFFFFF + 2 wraps to 1 in 32 bits, so a bounds check on the plain sum would let this
  // through.
  EXPECT_EQ(v.Lock(0xFFFFFFFF, 2), nullptr);

  CIndexStream i;
  ASSERT_TRUE(i.Create(kDataUInt16, 4, 0, 0));
  EXPECT_NE(i.Lock(0, 4), nullptr);
  EXPECT_EQ(i.Lock(2, 3), nullptr);
}

TEST_F(StreamTest, ABufferOfAnotherClassDoesNotLock) {
  CVertexStream v;
  ASSERT_TRUE(v.Create(0x3, 4, 0, 0));
  // Lock checks the buffer's class before it uses it, and gives null for one it does not know.
  v.m_spBuffer = new COtherBufferData;
  EXPECT_EQ(v.Lock(0, 1), nullptr);
  v.Release();
  EXPECT_EQ(v.Lock(0, 1), nullptr);
}

TEST_F(StreamTest, CreatingAgainReleasesTheFirstBuffer) {
  CVertexStream v;
  ASSERT_TRUE(v.Create(0x3, 4, 0, 0));
  // A weak pointer does not keep the buffer alive, so it turns null once the stream lets go.
  TWeakPtr<IRenderBufferData> first(v.m_spBuffer.Get());
  ASSERT_TRUE(v.Create(0x1, 2, 0, 0));
  EXPECT_EQ(first.Get(), nullptr);
  EXPECT_EQ(v.m_uStride, 12u);

  CIndexStream i;
  ASSERT_TRUE(i.Create(kDataUInt32, 4, 5, 1));
  TWeakPtr<IRenderBufferData> firstIndices(i.m_spBuffer.Get());
  i.Release();
  EXPECT_EQ(firstIndices.Get(), nullptr);
  // One sum for five fields: Release sets them back to 0.
  EXPECT_EQ(i.m_uType + i.m_uCount + i.m_uStride + i.m_uUsage + i.m_uPrimitive, 0u);
}

TEST(StreamsWithoutADevice, FailQuietly) {
  // Depends on earlier tests having taken their device out of the global slot, which the device's
  // destructor does.
  ASSERT_EQ(CRenderDevice::Get(), nullptr);
  CVertexStream v;
  EXPECT_FALSE(v.Create(0x1, 3, 0, 0));
  EXPECT_EQ(v.Lock(0, 1), nullptr);
  v.Unlock();
  CIndexStream i;
  EXPECT_FALSE(i.Create(kDataUInt16, 3, 0, 0));
}
