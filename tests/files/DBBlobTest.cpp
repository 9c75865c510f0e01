// Blob nodes: their payload through a compiled database, the size limit, and
// copies.

#include "FileTestSupport.h"
#include "database/DBManager.h"
#include "files/DBBlob.h"
#include "foundation/MemoryStream.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vost {
namespace {

// Puts a blob's payload through a database object file held in memory and checks what comes back.
// SetUp makes the node that the tests share, Fill gives it bytes and keeps them for comparison,
// and RoundTrip writes the node, keeps the stored form and returns the node read from it, or null
// when reading is refused.
class DBBlobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterDBBlob(m_Database);
    m_Node = m_Database.GetRoot().FindOrCreateChild("blob", "data");
    m_pBlob = KindCast<CDBBlob>(m_Node.Get());
    ASSERT_NE(m_pBlob, nullptr);
  }

  void Fill(u32 size) {
    m_Bytes = test::RandomBytes(size, size);
    m_pBlob->m_Payload.Seek(0, IStream::kSeekStart);
    ASSERT_EQ(m_pBlob->m_Payload.Write(m_Bytes.data(), size), i32(size));
  }

  /// The blob written as an object file and read back.
  TSmartPtr<CDBNode> RoundTrip() {
    CMemoryStream stream;
    EXPECT_TRUE(m_Database.WriteNode(&stream, m_Node));
    // Copied out because the stream dies with this call, while tests inspect and cut the stored
    // bytes afterwards.
    m_Stored.assign(stream.GetData(), stream.GetData() + stream.GetLength());
    stream.Seek(0, IStream::kSeekStart);
    return m_Database.ReadNode(&stream);
  }

  CDBManager m_Database;
  // Declared after the database, so it is released first; m_pBlob is a plain pointer into this
  // node.
  CDBNodePtr m_Node;
  CDBBlob* m_pBlob = nullptr;
  test::Bytes m_Bytes;
  test::Bytes m_Stored;
};

TEST_F(DBBlobTest, TheLargestPayloadRoundTripsAndOneByteMoreIsRefused) {
  Fill(CDBBlob::kMaxBytes);
  // Wherever the payload stands, the whole of it is written.
  m_pBlob->m_Payload.Seek(100, IStream::kSeekStart);
  TSmartPtr<CDBNode> copy = RoundTrip();
  ASSERT_NE(copy.Get(), nullptr);
  CDBBlob* blob = KindCast<CDBBlob>(copy.Get());
  ASSERT_NE(blob, nullptr);
  EXPECT_EQ(copy->GetName(), "data");
  ASSERT_EQ(blob->m_Payload.GetLength(), CDBBlob::kMaxBytes);
  EXPECT_EQ(blob->m_Payload.Tell(), 0u);
  EXPECT_EQ(std::memcmp(blob->m_Payload.GetData(), m_Bytes.data(), m_Bytes.size()), 0);

  // RoundTrip expects the write to succeed even here, so the refusal has to come from ReadNode.
  Fill(CDBBlob::kMaxBytes + 1);
  EXPECT_EQ(RoundTrip().Get(), nullptr);
}

TEST_F(DBBlobTest, TheBodyEndsWithTheCountAndTheBytes) {
  Fill(5);
  ASSERT_NE(RoundTrip().Get(), nullptr);
  const test::Bytes tail = {5, 0, 0, 0};
  // Four count bytes plus five payload bytes; a shorter file would put the iterators below before
  // its start.
  ASSERT_GE(m_Stored.size(), 9u);
  EXPECT_EQ(test::Bytes(m_Stored.end() - 9, m_Stored.end() - 5), tail);
  EXPECT_EQ(test::Bytes(m_Stored.end() - 5, m_Stored.end()), m_Bytes);
  // Cut short inside the payload: refused.
  CMemoryStream cut;
  // The count still says 5, but only 4 payload bytes follow.
  cut.Write(m_Stored.data(), u32(m_Stored.size() - 1));
  cut.Seek(0, IStream::kSeekStart);
  EXPECT_EQ(m_Database.ReadNode(&cut).Get(), nullptr);
}

TEST_F(DBBlobTest, AnEmptyBlobRoundTrips) {
  TSmartPtr<CDBNode> copy = RoundTrip();
  ASSERT_NE(KindCast<CDBBlob>(copy.Get()), nullptr);
  EXPECT_EQ(KindCast<CDBBlob>(copy.Get())->m_Payload.GetLength(), 0u);
}

TEST_F(DBBlobTest, AssignCopiesThePayloadDeeply) {
  Fill(300);
  TSmartPtr<CDBNode> copy = m_pBlob->Allocate();
  copy->Assign(m_pBlob);
  CDBBlob* blob = KindCast<CDBBlob>(copy.Get());
  ASSERT_NE(blob, nullptr);
  ASSERT_EQ(blob->m_Payload.GetLength(), 300u);
  // Equal bytes alone would also pass if both blobs shared one buffer.
  EXPECT_NE(blob->m_Payload.GetData(), m_pBlob->m_Payload.GetData());
  EXPECT_EQ(std::memcmp(blob->m_Payload.GetData(), m_Bytes.data(), 300), 0);
}

}  // namespace
}  // namespace vost
