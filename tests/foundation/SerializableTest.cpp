/*
 * Exercises creation of objects through class records and the streaming of objects whose members
 * are walked automatically. Small local classes supply the cases: one with a hand-written Read,
 * and others that only declare members. FromBytes runs a record's stream creator over literal
 * bytes, and Written returns the bytes an object's Write produces. The instance count g_alive is
 * shared by the CPicky tests, so each must destroy what it creates for the zero checks to hold.
 */
#include "foundation/ChunkReader.h"
#include "foundation/ChunkWriter.h"
#include "foundation/MemoryStream.h"
#include "foundation/Serializable.h"
#include "foundation/Stream.h"

#include <gtest/gtest.h>

using namespace vost;

namespace {

// Raised by CPicky's constructor and lowered by its destructor, so a nonzero value after a test
// means that an object leaked.
int g_alive = 0;

// Reads one u32 and refuses the value 0.
class CPicky : public CSerializable {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  CPicky() { ++g_alive; }
  ~CPicky() override { --g_alive; }
  // The short circuit gives two ways to fail: too few bytes, or four bytes that decode to 0.
  bool Read(CChunkReader& reader) override { return reader.ReadU32(m_value) && m_value != 0; }
  u32 m_value = 0;
};
VOST_DEFINE_RTTI(CPicky, "CPicky", CSerializable);
VOST_DEFINE_CLASS_RECORD(CPicky, "PICK", nullptr);

// The stream and reader end with this call, but a non-null result belongs to the caller, who must
// delete it.
CSerializable* FromBytes(const CClassRecord& record, std::initializer_list<u8> bytes) {
  std::vector<u8> data(bytes);
  CStream s(data.data(), u32(data.size()), false);
  CChunkReader r;
  r.Begin(&s, true);
  return record.CreateFromStream(r);
}

}  // namespace

TEST(Serializable, RecordCreatorsMakeObjectsThatAnswerWithTheirRecords) {
  CSerializable* made = CPicky::ms_ClassRecord.Create();
  ASSERT_NE(made, nullptr);
  // The creator takes no reference of its own, so the object can be deleted directly below.
  EXPECT_EQ(made->m_uiRefCnt, 0u);
  EXPECT_EQ(made->GetClassRecord(), &CPicky::ms_ClassRecord);
  EXPECT_EQ(made->GetRTTI(), &CPicky::ms_RTTI);
  delete made;

  CSerializable* read = FromBytes(CPicky::ms_ClassRecord, {7, 0, 0, 0});
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(static_cast<CPicky*>(read)->m_value, 7u);
  EXPECT_EQ(read->GetClassRecord(), &CPicky::ms_ClassRecord);
  delete read;
  EXPECT_EQ(g_alive, 0);
}

TEST(Serializable, AFailedReadDestroysTheHalfMadeObject) {
  EXPECT_EQ(FromBytes(CPicky::ms_ClassRecord, {0, 0, 0, 0}), nullptr);  // refused value
  EXPECT_EQ(FromBytes(CPicky::ms_ClassRecord, {7, 0}), nullptr);        // short input
  // Both failures happen after construction, so a null result alone would not show that the object
  // was destroyed; the count does.
  EXPECT_EQ(g_alive, 0);
}

TEST(Serializable, TheBaseRecordMakesEmptyObjectsWithoutReading) {
  const CClassRecord& base = CSerializable::ms_ClassRecord;
  EXPECT_EQ(base.m_uTag, FourCC("BASE"));
  EXPECT_EQ(base.m_pszKindName, nullptr);
  EXPECT_EQ(base.m_uMaxVersion, 0u);

  std::vector<u8> data = {1, 2, 3, 4};
  CStream s(data.data(), 4, false);
  CChunkReader r;
  r.Begin(&s, true);
  CSerializable* object = base.CreateFromStream(r);
  ASSERT_NE(object, nullptr);
  // Four bytes were available, yet the position has not moved: the base object consumes no input.
  EXPECT_EQ(r.Tell(), 0u);
  EXPECT_EQ(object->GetClassRecord(), &base);
  EXPECT_STREQ(object->GetRTTI()->m_pszName, "CSerializable");
  EXPECT_STREQ(object->GetRTTI()->m_pParent->m_pszName, "vost::IObject");
  delete object;
  EXPECT_STREQ(CAutoSerializable::ms_RTTI.m_pParent->m_pszName, "CSerializable");
}

namespace {

// Members a, b, c declared in that order; b refuses to read or write when
// asked to.
class CThreeMembers : public CAutoSerializable {
 public:
  // Each member is passed its owner, which lets the inherited Read and Write reach it without an
  // override here. The second argument is the value held until a read succeeds.
  TAutoMember<u32> m_A{*this, 0xA};
  TAutoMember<u32> m_B{*this, 0xB};
  TAutoMember<u32> m_C{*this, 0xC};
};

class CNoMembers : public CAutoSerializable {};

// Returns whatever reached the stream; the result of Write is reported only when the caller passes
// ok.
std::vector<u8> Written(const CSerializable& object, bool* ok = nullptr) {
  CMemoryStream stream(64);
  CChunkWriter writer;
  writer.Attach(&stream);
  const bool written = object.Write(writer);
  if (ok) *ok = written;
  return std::vector<u8>(stream.GetData(), stream.GetData() + stream.GetLength());
}

}  // namespace

TEST(AutoSerializable, MembersStreamFromTheLastDeclaredToTheFirst) {
  CThreeMembers object;
  // The defaults differ so that the byte order reveals the walk: C, B, then A, each a
  // little-endian u32.
  EXPECT_EQ(Written(object), (std::vector<u8>{0xC, 0, 0, 0, 0xB, 0, 0, 0, 0xA, 0, 0, 0}));

  std::vector<u8> data = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0};
  CStream s(data.data(), u32(data.size()), false);
  CChunkReader r;
  r.Begin(&s, true);
  CThreeMembers read;
  ASSERT_TRUE(read.Read(r));
  EXPECT_EQ(read.m_C.m_Value, 1u);
  EXPECT_EQ(read.m_B.m_Value, 2u);
  EXPECT_EQ(read.m_A.m_Value, 3u);

  // Cut inside the second member: the walk stops there.
  CStream cut(data.data(), 6, false);
  r.Begin(&cut, true);
  CThreeMembers partial;
  // Six bytes give C its four and leave two for B, which fails. A comes after B in the walk, so it
  // still holds its default 0xA, while C keeps the 1 already read.
  EXPECT_FALSE(partial.Read(r));
  EXPECT_EQ(partial.m_C.m_Value, 1u);
  EXPECT_EQ(partial.m_A.m_Value, 0xAu);

  bool ok = false;
  EXPECT_TRUE(Written(CNoMembers(), &ok).empty());
  EXPECT_TRUE(ok);
  // With no members there is nothing to fetch, so reading succeeds.
  r.Begin(&cut, true);
  EXPECT_TRUE(CNoMembers().Read(r));
}

namespace {

// A real and a vector after a word: the shapes a world message's fields take.
class CRealMembers : public CAutoSerializable {
 public:
  TAutoMember<u32> m_Word{*this, 7};
  TAutoMember<float> m_Real{*this, 0.9f};
  TAutoMember<Vec3> m_Vector{*this, Vec3{-1.5f, 0, 2}};
};

}  // namespace

TEST(AutoSerializable, RealsAndVectorsStreamAsSignedFixedWords) {
  CRealMembers object;
  // The vector (x, y, z), the real, then the word; 0.9 is the 16.16 word
  // 58982 (0xE666) and -1.5 is 0xFFFE8000.
  EXPECT_EQ(Written(object),
            (std::vector<u8>{0x00, 0x80, 0xFE, 0xFF, 0, 0, 0, 0, 0, 0, 2, 0, 0x66, 0xE6, 0, 0, 7, 0, 0, 0}));

  // As little-endian words these are 0x00010000, 0xFFFF0000 and 0x00004000, which divided by 65536
  // give 1, -1 and 0.25; then 0xE666 for the real and 9 for the word.
  std::vector<u8> data = {0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0x00, 0x40, 0, 0, 0x66, 0xE6, 0, 0, 9, 0, 0, 0};
  CStream s(data.data(), u32(data.size()), false);
  CChunkReader r;
  r.Begin(&s, true);
  CRealMembers read;
  ASSERT_TRUE(read.Read(r));
  EXPECT_EQ(read.m_Vector.m_Value, (Vec3{1, -1, 0.25f}));
  // 0.9 * 65536 is 58982.4, and the fraction is lost in the word, so 0.9 itself does not come
  // back. The quotient is exact in a float, which allows the equality test.
  EXPECT_EQ(read.m_Real.m_Value, 58982.0f / 65536.0f);
  EXPECT_NEAR(read.m_Real.m_Value, 0.899994f, 1e-6f);
  EXPECT_EQ(read.m_Word.m_Value, 9u);

  // A vector cut after two words is not taken: the member keeps its value.
  CStream cut(data.data(), 8, false);
  // Eight bytes cover x and y only. Had the components been stored as they arrived, the vector
  // would begin with 1, -1 instead of its default.
  r.Begin(&cut, true);
  CRealMembers partial;
  EXPECT_FALSE(partial.Read(r));
  EXPECT_EQ(partial.m_Vector.m_Value, (Vec3{-1.5f, 0, 2}));
}
