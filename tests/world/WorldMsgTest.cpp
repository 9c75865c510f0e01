// World messages: the stored bytes of each kind through the "worldmsg"
// registry (ids last, target before sender; tags stored reversed), the
// payload limits of WMsg_Stream and the routing flags.

#include "database/DBFactory.h"
#include "database/DBManager.h"
#include "database/ObjectStream.h"
#include "foundation/ChunkReader.h"
#include "foundation/ChunkWriter.h"
#include "foundation/MemoryStream.h"
#include "foundation/Stream.h"
#include "world/WorldMsg.h"

#include <gtest/gtest.h>

#include <vector>

namespace vost {
namespace {

using Bytes = std::vector<u8>;

// GoogleTest builds a new fixture for each test, so each one starts with its own database and
// registers the message kinds anew. Record and ReadBack go through the same registry, which maps a
// stored tag to the class to create.
class WorldMsgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterWorldMessages(&m_Database);
    m_pRegistry = CDBFactory::GetRegistry(m_Database, "worldmsg");
  }

  /// The record the network sends: WriteObject on a fresh headerless stream.
  Bytes Record(const CSerializable& message, bool* ok = nullptr) {
    // The largest record written here takes 8 header bytes, 10 for ids and length and 1024 of
    // payload, 1042 in all, well under this size.
    CMemoryStream stream(2048);
    CChunkWriter writer;
    writer.Attach(&stream);
    const bool written = CObjectStream::WriteObject(m_pRegistry, &message, writer);
    if (ok) *ok = written;
    return Bytes(stream.GetData(), stream.GetData() + stream.GetLength());
  }

  // Gives the object the registry made for the tag, or null when the record is refused. The buffer
  // is a local copy that ends with the call, while the object lives on in the returned pointer.
  TSmartPtr<CSerializable> ReadBack(Bytes bytes) {
    CStream stream(bytes.data(), static_cast<u32>(bytes.size()), false);
    CChunkReader reader;
    reader.Begin(&stream, true);
    return TSmartPtr<CSerializable>(CObjectStream::ReadObject(m_pRegistry, reader));
  }

  CDBManager m_Database;
  CObjectRegistry* m_pRegistry = nullptr;
};

// The four tag bytes in stored order, then the size of the body, low byte first. The eight bytes
// of the header itself are not counted.
Bytes Header(u8 a, u8 b, u8 c, u8 d, u32 size) {
  return {a, b, c, d, u8(size), u8(size >> 8), u8(size >> 16), u8(size >> 24)};
}

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(WorldMsgTest, BaseMessageIsTargetThenSenderUnderItsReversedTag) {
  CWorldMsg message;
  message.SetSender(0x11223344);
  message.SetTarget(0xAABBCCDD);
  // The body is two ids of four bytes, low byte first: the target 0xAABBCCDD as DD CC BB AA, then
  // the sender.
  const Bytes expected = Header('G', 'S', 'M', 'W', 8) + Bytes{0xDD, 0xCC, 0xBB, 0xAA, 0x44, 0x33, 0x22, 0x11};
  EXPECT_EQ(Record(message), expected);
  // As a number the tag has 'W' in its highest byte. Written low byte first, 0x574D5347 becomes 47
  // 53 4D 57, which reads G, S, M, W in the header.
  EXPECT_EQ(CWorldMsg::ms_ClassRecord.m_uTag, 0x574D5347u);
  EXPECT_EQ(WMsg_Stream::ms_ClassRecord.m_uTag, 0x57537472u);

  TSmartPtr<CSerializable> read = ReadBack(Record(message));
  // KindCast gives null for an object of another kind, so this also checks that the tag led to the
  // right class.
  CWorldMsg* copy = KindCast<CWorldMsg>(read.Get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetSender(), 0x11223344u);
  EXPECT_EQ(copy->GetTarget(), 0xAABBCCDDu);
  EXPECT_EQ(copy->GetFlags(), CWorldMsg::kDeliver);
}

TEST_F(WorldMsgTest, SpawnIsTheLocatorThenTheIds) {
  WMsg_Spawn message;
  message.SetSender(0x01020304);
  message.SetTarget(0x0A0B0C0D);
  CWorldLocator& instance = message.GetInstance();
  instance.m_strName = "door";
  instance.m_Transform = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {2.5f, -1, 0}}};
  instance.m_uiInstanceFlags = 0x11;
  Bytes locator = {5, 0, 'd', 'o', 'o', 'r', 0};
  // Twelve transform words, a count of 1 and the flags. The translation shows the fixed-point
  // form: 2.5 is 0x28000 and -1 is 0xFFFF0000.
  for (u32 word : {0x10000u, 0u, 0u, 0u, 0x10000u, 0u, 0u, 0u, 0x10000u, 0x28000u, 0xFFFF0000u, 0u, 1u, 0x11u}) {
    locator.insert(locator.end(), {u8(word), u8(word >> 8), u8(word >> 16), u8(word >> 24)});
  }
  // The ids close the record, after the message's own data, with the target ahead of the sender.
  const Bytes body = locator + Bytes{0x0D, 0x0C, 0x0B, 0x0A, 0x04, 0x03, 0x02, 0x01};
  const Bytes expected = Header('a', 'p', 'S', 'W', static_cast<u32>(body.size())) + body;
  EXPECT_EQ(Record(message), expected);

  TSmartPtr<CSerializable> read = ReadBack(expected);
  WMsg_Spawn* copy = KindCast<WMsg_Spawn>(read.Get());
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy->GetInstance().m_strName.GetCStr(), "door");
  EXPECT_EQ(copy->GetInstance().m_Transform.Translation(), (Vec3{2.5f, -1, 0}));
  EXPECT_EQ(copy->GetInstance().m_uiInstanceFlags, 0x11u);
  EXPECT_EQ(copy->GetTarget(), 0x0A0B0C0Du);
  EXPECT_EQ(copy->GetFlags(), CWorldMsg::kDeliver);
}

TEST_F(WorldMsgTest, StreamCarriesUpTo1024Bytes) {
  // An empty payload, the smallest real one and the largest that is allowed.
  for (u32 size : {0u, 1u, 1024u}) {
    WMsg_Stream message(0x30002);
    message.SetSender(1);
    message.SetTarget(2);
    for (u32 i = 0; i < size; ++i) {
      // The product wraps at 256. Since 7 is odd, the values repeat only after 256 bytes, so a
      // byte that slipped out of place would show.
      const u8 byte = static_cast<u8>(i * 7);
      ASSERT_TRUE(message.GetWriter().Write(&byte, 1));
    }
    // The body is 8 bytes of ids, 2 of payload length and the payload. For 1024 bytes the size is
    // 1034 and the length is stored as 00 04.
    Bytes expected = Header('r', 't', 'S', 'W', 10 + size) + Bytes{2, 0, 0, 0, 1, 0, 0, 0, u8(size), u8(size >> 8)};
    for (u32 i = 0; i < size; ++i) expected.push_back(static_cast<u8>(i * 7));
    bool ok = false;
    const Bytes record = Record(message, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(record, expected) << size;

    TSmartPtr<CSerializable> read = ReadBack(record);
    WMsg_Stream* copy = KindCast<WMsg_Stream>(read.Get());
    ASSERT_NE(copy, nullptr) << size;
    // Flags are not stored (the scope is lost); a copy read from a stream
    // was sent, so it is marked so.
    EXPECT_EQ(copy->GetFlags(), CWorldMsg::kSend | CWorldMsg::kDeliver);
    ASSERT_EQ(copy->GetPayload().GetLength(), size);
    // Reading starts at the first payload byte without a seek, although the payload has just been
    // filled from the record.
    for (u32 i = 0; i < size; ++i) {
      u8 byte = 0;
      ASSERT_TRUE(copy->GetReader().Read(&byte, 1));
      ASSERT_EQ(byte, static_cast<u8>(i * 7));
    }
  }
}

TEST_F(WorldMsgTest, StreamRefusesMoreThan1024Bytes) {
  WMsg_Stream message;
  const Bytes payload(1025, 0x5A);
  // Filling the payload past the limit succeeds. The limit applies when the message is turned into
  // a record, which is where the failure is expected.
  ASSERT_TRUE(message.GetWriter().Write(payload.data(), 1025));
  bool ok = true;
  Record(message, &ok);
  EXPECT_FALSE(ok);

  // A record that claims 1025 bytes is refused when read, and a direct read
  // leaves the payload it had.
  const Bytes body = Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x04} + payload;
  // The length bytes 01 04 make 0x401, or 1025, and all 1025 bytes are present, so the refusal
  // comes from the limit and not from missing data.
  EXPECT_EQ(ReadBack(Header('r', 't', 'S', 'W', static_cast<u32>(body.size())) + body).Get(), nullptr);
  Bytes copy = body;
  CStream stream(copy.data(), static_cast<u32>(copy.size()), false);
  CChunkReader reader;
  reader.Begin(&stream, true);
  WMsg_Stream target;
  const u8 kept = 9;
  // Gives the target a payload of one byte, so that the length check after the failed read can
  // tell an untouched payload from a cleared or half-filled one.
  target.GetWriter().Write(&kept, 1);
  EXPECT_FALSE(target.Read(reader));
  EXPECT_EQ(target.GetPayload().GetLength(), 1u);
  // Cut short inside the bytes.
  Bytes cut = Header('r', 't', 'S', 'W', 14) + Bytes{0, 0, 0, 0, 0, 0, 0, 0, 8, 0, 1, 2, 3, 4};
  // The payload claims 8 bytes and 4 follow. The header's 14 is the true body size, 8 + 2 + 4, so
  // the length inside the body is the only thing that does not fit.
  EXPECT_EQ(ReadBack(cut).Get(), nullptr);
}

TEST_F(WorldMsgTest, RegistersTheKindsInTheWorldMessageFactory) {
  EXPECT_EQ(m_pRegistry->FindByTag(0x574D5347u), &CWorldMsg::ms_ClassRecord);
  EXPECT_EQ(m_pRegistry->FindByTag(0x57537472u), &WMsg_Stream::ms_ClassRecord);
  EXPECT_EQ(m_pRegistry->FindByTag(0x57537061u), &WMsg_Spawn::ms_ClassRecord);
  // A null database is accepted; the test is that the call returns.
  RegisterWorldMessages(nullptr);
}

}  // namespace
}  // namespace vost
