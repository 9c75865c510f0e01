// The OpenGL ES device's vertex and index buffers: the lock protocol, what
// each unlock hands to GL, static buffers and buffers GL names are reused
// for.

#include "RenderGLESSupport.h"
#include "foundation/Memory.h"
#include "gles/BufferDataGLES20.h"

#include <gtest/gtest.h>

namespace vost::test {
namespace {

using BufferDataGLES20 = CRenderGLESTest;

CBufferData_GLES20* GLBuffer(const TSmartPtr<IRenderBufferData>& buffer) {
  return KindCast<CBufferData_GLES20>(buffer.Get());
}

TEST_F(BufferDataGLES20, LocksWidenTheWrittenRangeAndTheOutermostUnlockUploads) {
  CIndexStream indices;
  ASSERT_TRUE(indices.Create(kDataInt32, 20, kPrimitiveTriangles, 0));
  CBufferData_GLES20* buffer = GLBuffer(indices.m_spBuffer);
  ASSERT_NE(buffer, nullptr);
  EXPECT_NE(buffer->GetGLName(), 0u);
  EXPECT_FALSE(buffer->IsUploaded()) << "creation uploads nothing";

  CGLRecorder gl;
  auto* outer = static_cast<u8*>(indices.Lock(10, 5));
  auto* inner = static_cast<u8*>(indices.Lock(2, 3));
  EXPECT_EQ(outer, buffer->GetData() + 40);
  EXPECT_EQ(inner, buffer->GetData() + 8);
  EXPECT_EQ(buffer->GetDirtyStart(), 8u);
  EXPECT_EQ(buffer->GetDirtyLength(), 52u);

  indices.Unlock();
  EXPECT_TRUE(gl.Uploads().empty()) << "a nested unlock uploads nothing";
  indices.Unlock();
  ASSERT_EQ(gl.Uploads().size(), 1u);
  const CGLRecorder::SUpload first = gl.Uploads()[0];
  EXPECT_FALSE(first.m_bSub);
  EXPECT_EQ(first.m_uTarget, u32(GL_ELEMENT_ARRAY_BUFFER));
  EXPECT_EQ(first.m_iSize, 80) << "the first upload sends the whole buffer";
  EXPECT_EQ(first.m_pData, buffer->GetData());
  EXPECT_TRUE(buffer->IsUploaded());

  indices.Unlock();
  EXPECT_EQ(gl.Uploads().size(), 1u) << "an unlock without a lock does nothing";
}

TEST_F(BufferDataGLES20, LaterUploadsSendWhatTheFlagsAsk) {
  // 200 vertices of 12 bytes, or 20 indices of 4; each locks a range after
  // the first upload and unlocks it.
  const struct {
    bool index;
    u16 usage;
    u32 first, count;
    u32 unlockCount;  // vertex unlocks only
    bool sub;
    i64 offset, size, dataOffset;
  } cases[] = {
      {false, 6, 20, 10, 100, false, 0, 1200, 0},   // re-specified with the first 100 vertices
      {false, 6, 20, 10, 1000, false, 0, 2400, 0},  // a count past the end is cut at the end
      {false, 6, 20, 10, 0, false, 0, 120, 240},    // count 0: the written range
      {false, 2, 20, 10, 100, false, 0, 2400, 0},   // the whole buffer again
      {false, 0, 20, 10, 0, true, 240, 120, 240},   // the written range patched
      {true, 0, 5, 3, 0, true, 20, 12, 20},         // indices: the written range patched
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.index ? "index" : "vertex") << " usage " << c.usage << " unlock count "
                                    << c.unlockCount);
    CVertexStream vertices;
    CIndexStream indices;
    if (c.index) {
      ASSERT_TRUE(indices.Create(kDataInt32, 20, kPrimitiveTriangles, c.usage));
      ASSERT_NE(indices.Lock(0, 20), nullptr);
      indices.Unlock();
    } else {
      ASSERT_TRUE(vertices.Create(kPositionColorFormat, 200, kPrimitiveTriangles, c.usage));
      ASSERT_NE(vertices.Lock(0, 200), nullptr);
      vertices.Unlock();
    }
    CBufferData_GLES20* buffer = GLBuffer(c.index ? indices.m_spBuffer : vertices.m_spBuffer);
    ASSERT_TRUE(buffer && buffer->IsUploaded());

    CGLRecorder gl;
    if (c.index) {
      ASSERT_NE(indices.Lock(c.first, c.count), nullptr);
      indices.Unlock();
    } else {
      ASSERT_NE(vertices.Lock(c.first, c.count), nullptr);
      Device().UnlockVertexBuffer(vertices, c.unlockCount);
    }
    ASSERT_EQ(gl.Uploads().size(), 1u);
    const CGLRecorder::SUpload upload = gl.Uploads()[0];
    EXPECT_EQ(upload.m_bSub, c.sub);
    EXPECT_EQ(upload.m_iOffset, c.offset);
    EXPECT_EQ(upload.m_iSize, c.size);
    EXPECT_EQ(upload.m_pData, buffer->GetData() + c.dataOffset);
  }
}

TEST_F(BufferDataGLES20, AStaticBufferLetsGoOfItsClientCopy) {
  CVertexStream vertices;
  Fill(vertices, {{-1, -1, 1, 1, 1, 1}, {3, -1, 1, 1, 1, 1}, {-1, 3, 1, 1, 1, 1}}, kPrimitiveTriangles, kUsageStatic);
  CBufferData_GLES20* buffer = GLBuffer(vertices.m_spBuffer);
  ASSERT_NE(buffer, nullptr);
  EXPECT_TRUE(buffer->IsUploaded());
  EXPECT_EQ(buffer->GetData(), nullptr);
  EXPECT_EQ(vertices.Lock(0, 1), nullptr);
  EXPECT_EQ(buffer->GetLockCount(), 0u) << "a refused lock opens nothing";

  // GL keeps what was uploaded: the static triangle still draws.
  ClearView();
  Device().Submit(Record(vertices), 0, 3, 0, RQ_IMMEDIATE);
  EXPECT_EQ(Pixel(kWidth / 2, kHeight / 2), (std::array<u8, 4>{255, 255, 255, 255}));
}

TEST_F(BufferDataGLES20, ABufferWithoutAClientCopyGetsGLStorageOfItsSize) {
  // The client copy cannot be had: the first allocation from here fails.
  FailNthAllocation(1);
  TSmartPtr<CBufferData_GLES20> buffer = new CBufferData_GLES20(GL_ARRAY_BUFFER, 96, 0);
  FailNthAllocation(0);
  ASSERT_FALSE(buffer->HasData());
  ASSERT_NE(buffer->GetGLName(), 0u);

  CGLRecorder gl;
  EXPECT_EQ(buffer->Lock(12, 2, 4), nullptr);
  EXPECT_EQ(buffer->GetLockCount(), 1u) << "the lock counts, so its unlock uploads";
  EXPECT_EQ(buffer->Lock(12, 8, 1), nullptr) << "past the end";
  EXPECT_EQ(buffer->GetLockCount(), 1u);
  buffer->Unlock(0, 0);
  ASSERT_EQ(gl.Uploads().size(), 1u);
  EXPECT_FALSE(gl.Uploads()[0].m_bSub);
  EXPECT_EQ(gl.Uploads()[0].m_iSize, 96);
  EXPECT_EQ(gl.Uploads()[0].m_pData, nullptr);
  EXPECT_TRUE(buffer->IsUploaded());

  GLint size = 0;
  GLState::BindBuffer(GL_ARRAY_BUFFER, buffer->GetGLName());
  glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
  EXPECT_EQ(size, 96);

  // Later locks have nothing to write into and nothing to send.
  EXPECT_EQ(buffer->Lock(12, 0, 1), nullptr);
  EXPECT_EQ(buffer->GetLockCount(), 0u);
  buffer->Unlock(0, 0);
  EXPECT_EQ(gl.Uploads().size(), 1u);
}

TEST_F(BufferDataGLES20, LocksRefuseRangesPastTheEndAndBuffersOfOtherKinds) {
  CIndexStream indices;
  ASSERT_TRUE(indices.Create(kDataUInt16, 20, kPrimitiveTriangles, 0));
  CBufferData_GLES20* buffer = GLBuffer(indices.m_spBuffer);
  EXPECT_EQ(indices.Lock(15, 10), nullptr);
  EXPECT_EQ(indices.Lock(0xFFFFFFFF, 2), nullptr) << "no wrap-around";
  EXPECT_EQ(buffer->GetLockCount(), 0u);
  EXPECT_NE(indices.Lock(15, 5), nullptr) << "up to the last index";
  indices.Unlock();

  // A buffer of the base device's kind is not this device's to lock.
  indices.m_spBuffer = new CRenderBufferData(40);
  CGLRecorder gl;
  EXPECT_EQ(Device().LockIndexBuffer(indices, 0, 1), nullptr);
  Device().UnlockIndexBuffer(indices, 0);
  EXPECT_TRUE(gl.Uploads().empty());
}

TEST_F(BufferDataGLES20, ANewBufferUnderADeletedOnesNameDrawsItsOwnVertices) {
  // Left half red, drawn and let go; then the right half green in a buffer
  // under the same name (as drivers hand deleted names out again; Mesa
  // would only later, so the tests' table does it now). Its attribute looks
  // the same as the one last sent, but GL forgot that one with the buffer.
  ClearView();
  static u32 s_uName = 0;
  {
    CVertexStream left;
    Fill(left, {{-1, -1, 1, 0, 0, 1}, {0, -1, 1, 0, 0, 1}, {-1, 1, 1, 0, 0, 1}, {0, 1, 1, 0, 0, 1}},
         kPrimitiveTriangleStrip);
    s_uName = GLBuffer(left.m_spBuffer)->GetGLName();
    Device().Submit(Record(left), 0, 4, 0, RQ_IMMEDIATE);
  }
  CVertexStream right;
  {
    SGLFunctions reusing = GL();
    reusing.glGenBuffers = [](GLsizei n, GLuint* names) {
      for (GLsizei i = 0; i < n; ++i) names[i] = s_uName;
    };
    const SGLFunctions* previous = InstallGLFunctions(&reusing);
    Fill(right, {{0, -1, 0, 1, 0, 1}, {1, -1, 0, 1, 0, 1}, {0, 1, 0, 1, 0, 1}, {1, 1, 0, 1, 0, 1}},
         kPrimitiveTriangleStrip);
    InstallGLFunctions(previous);
  }
  ASSERT_EQ(GLBuffer(right.m_spBuffer)->GetGLName(), s_uName);
  ASSERT_TRUE(GLBuffer(right.m_spBuffer)->IsUploaded()) << "the bind under the old name reached GL";
  Device().Submit(Record(right), 0, 4, 0, RQ_IMMEDIATE);
  EXPECT_EQ(Pixel(kWidth / 4, kHeight / 2), (std::array<u8, 4>{255, 0, 0, 255}));
  EXPECT_EQ(Pixel(kWidth * 3 / 4, kHeight / 2), (std::array<u8, 4>{0, 255, 0, 255}));
}

}  // namespace
}  // namespace vost::test
