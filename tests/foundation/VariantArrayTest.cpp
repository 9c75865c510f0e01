/*
 * Checks the array variants from outside: their texts, the bytes they write, what they accept when
 * reading, and how they assign, compare and clone. Fill puts values into an array through its
 * m_pValue, Written turns the array into bytes through a chunk writer, and Reading feeds hand-made
 * bytes back through a chunk reader. The stored form is a 32-bit count followed by the elements,
 * so most read tests build those bytes by hand to make count and contents disagree. Reading goes
 * either through an existing array's Read, which appends, or through the class record's stream
 * creator, which gives null on failure.
 */
#include "foundation/ChunkReader.h"
#include "foundation/ChunkWriter.h"
#include "foundation/MemoryStream.h"
#include "foundation/Stream.h"
#include "foundation/VariantArray.h"
#include "foundation/VariantKinds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace vost;

namespace {

using Bytes = std::vector<u8>;

// Low byte first, whatever the machine's own order: 100000 is 0x186A0 and gives A0 86 01 00.
Bytes Le32(u32 v) { return {u8(v), u8(v >> 8), u8(v >> 16), u8(v >> 24)}; }

void Append(Bytes& to, const Bytes& more) { to.insert(to.end(), more.begin(), more.end()); }

// Appends, so a second Fill on the same array adds to what is there. T is deduced from the braces,
// so the values of one call must share a type.
template <typename A, typename T>
void Fill(A& array, std::initializer_list<T> values) {
  for (const T& v : values) array.m_pValue->Append(v);
}

// The bytes are copied out before the local stream goes away. A failed Write is reported here, but
// the bytes written up to then are still returned.
template <typename A>
Bytes Written(const A& array) {
  CMemoryStream s;
  CChunkWriter w;
  w.Attach(&s);
  EXPECT_TRUE(array.Write(w));
  return Bytes(s.GetData(), s.GetData() + s.GetLength());
}

// Reads `bytes` into `array` (Read) or, with a null array, through the stream
// creator of `record`.
struct Reading {
  // The stream points into the member `bytes`, and the reader is started on the member `stream`.
  // This relies on the declaration order bytes, stream, reader, since members are initialised in
  // that order; moving `bytes` below `stream` would hand over the data of a vector not yet built.
  explicit Reading(Bytes b) : bytes(std::move(b)), stream(bytes.data(), u32(bytes.size()), false) {
    reader.Begin(&stream, true);
  }
  Bytes bytes;
  CStream stream;
  CChunkReader reader;
};

// Count and contents are given apart so that they can disagree: IntArrayBytes(3, 2) claims three
// elements and holds 0 and 1.
Bytes IntArrayBytes(u32 storedCount, u32 present) {
  Bytes b = Le32(storedCount);
  for (u32 i = 0; i < present; ++i) Append(b, Le32(i));
  return b;
}

}  // namespace

TEST(VariantArray, TextForms) {
  CVArrayI32 ints;
  EXPECT_STREQ(ints.ToString().GetCStr(), "[]");
  Fill(ints, {1, -2, 3});
  EXPECT_STREQ(ints.ToString().GetCStr(), "[ 1, -2, 3]");
  EXPECT_TRUE(ints.ToStringW() == u"[ 1, -2, 3]");

  CVArrayUI32 uints;
  Fill(uints, {4294967295u});
  EXPECT_STREQ(uints.ToString().GetCStr(), "[ 4294967295]");
  CVArrayReal reals;
  Fill(reals, {0.5f, 2.0f});
  EXPECT_STREQ(reals.ToString().GetCStr(), "[ 0.50, 2.00]");
  CVArrayVec3 vectors;
  Fill(vectors, {Vec3{1, 2, 3}});
  EXPECT_STREQ(vectors.ToString().GetCStr(), "[ 1.00 2.00 3.00]");
  CVArrayString strings;
  Fill(strings, {String("ab"), String("c\xE9")});
  EXPECT_STREQ(strings.ToString().GetCStr(), "[ ab, c\xE9]");
  EXPECT_TRUE(strings.ToStringW() == u"[ ab, c\xFFE9]");  // bytes widen as signed
  CVArrayStringW wide;
  Fill(wide, {StringW(u"\u0141")});
  EXPECT_STREQ(wide.ToString().GetCStr(), "[ A]");  // units cut to 8 bits
  EXPECT_TRUE(wide.ToStringW() == u"[ \u0141]");
}

TEST(VariantArray, StoredCountLimit) {
  // 100000 is the largest count accepted. The elements run from 0, so index 99999 holds 99999.
  Reading most(IntArrayBytes(100000, 100000));
  TSmartPtr<CVariant> read(KindCast<CVariant>(CVArrayI32::ms_ClassRecord.CreateFromStream(most.reader)));
  ASSERT_TRUE(read);
  auto* ints = KindCast<CVArrayI32>(read.Get());
  ASSERT_EQ(ints->m_pValue->GetCount(), 100000u);
  EXPECT_EQ((*ints->m_pValue)[99999], 99999);

  // All 100001 elements are present, so it is the count that gets this refused and not a lack of
  // data.
  Reading tooMany(IntArrayBytes(100001, 100001));
  EXPECT_EQ(CVArrayI32::ms_ClassRecord.CreateFromStream(tooMany.reader), nullptr);
}

TEST(VariantArray, AForgedCountReservesNoMoreThanTheStreamHolds) {
  // 100000 wide strings would be 7.2 MB; the record holds two elements.
  Bytes b = Le32(100000);
  // One wide record is two 32-bit words and 32 units of 16 bits: 8 + 64 = 72 bytes. The 32 set
  // below is the allocation field; the rest stays zero, which makes an empty text.
  Bytes record(72, 0);
  record[0] = 32;
  Append(b, record);
  Append(b, record);
  Reading forged(b);
  CVArrayStringW wide;
  EXPECT_FALSE(wide.Read(forged.reader));
  EXPECT_EQ(wide.m_pValue->GetCount(), 2u);       // what was read stays
  EXPECT_LT(wide.m_pValue->GetAllocated(), 16u);  // not 100000
}

TEST(VariantArray, ReadAppendsAndKeepsWhatWasReadBeforeAFailure) {
  CVArrayI32 ints;
  Fill(ints, {10, 20});
  // The three elements 0, 1, 2 go behind 10 and 20, so index 4 holds 2.
  Reading three(IntArrayBytes(3, 3));
  ASSERT_TRUE(ints.Read(three.reader));
  ASSERT_EQ(ints.m_pValue->GetCount(), 5u);
  EXPECT_EQ((*ints.m_pValue)[0], 10);
  EXPECT_EQ((*ints.m_pValue)[1], 20);
  EXPECT_EQ((*ints.m_pValue)[4], 2);

  // Two whole elements are taken before the partial one fails the read, and they are not rolled
  // back: 5 + 2 = 7.
  Bytes cut = IntArrayBytes(3, 2);
  cut.push_back(0xAA);  // a partial third element
  Reading partial(cut);
  EXPECT_FALSE(ints.Read(partial.reader));
  EXPECT_EQ(ints.m_pValue->GetCount(), 7u);

  // Two bytes cannot hold the 4-byte count, so the read fails before any element.
  Reading none(Bytes{1, 0});
  EXPECT_FALSE(ints.Read(none.reader));
  // No fresh Reading is made here: the creator gets the reader as the failed read left it, and
  // gives null rather than a part-filled array.
  EXPECT_EQ(CVArrayI32::ms_ClassRecord.CreateFromStream(partial.reader), nullptr);
}

TEST(VariantArray, RealsAndVectorsAreStoredAsFixedWords) {
  CVArrayReal reals;
  Fill(reals, {0.1f, -1.5f});
  // Values are scaled by 65536 and cut toward zero: 0.1 gives 6553.6 and is stored as 6553, -1.5
  // gives exactly -98304. That is why 0.1 comes back slightly smaller while -1.5 survives
  // unchanged.
  Bytes expected = Le32(2);
  Append(expected, Le32(6553));
  Append(expected, Le32(u32(-98304)));
  EXPECT_EQ(Written(reals), expected);
  Reading back(expected);
  CVArrayReal copy;
  ASSERT_TRUE(copy.Read(back.reader));
  EXPECT_EQ((*copy.m_pValue)[0], 6553.0f / 65536.0f);
  EXPECT_EQ((*copy.m_pValue)[1], -1.5f);

  CVArrayVec3 empty;
  EXPECT_EQ(Written(empty), Le32(0));
}

TEST(VariantArray, StringRecords) {
  CVArrayString strings;
  Fill(strings, {String("ab"), String("0123456789012345678901234567890123")});
  const Bytes bytes = Written(strings);
  // The count, then two records of 4 + 4 + 32 bytes: allocation, length, and 32 narrow units with
  // the terminator among them.
  ASSERT_EQ(bytes.size(), 4u + 2 * 40);
  Bytes first = Le32(32);
  Append(first, Le32(2));
  first.push_back('a');
  first.push_back('b');
  first.resize(40, 0);
  EXPECT_EQ(Bytes(bytes.begin() + 4, bytes.begin() + 44), first);
  // The second record starts at 4 + 40 = 44, so its length is at 48. The text has 34 characters,
  // and 31 are kept so that the last of the 32 units can be the zero checked below.
  EXPECT_EQ(bytes[48], 31);  // a longer text is cut to 31 units
  EXPECT_EQ(bytes[44 + 8 + 31], 0);

  Reading back(bytes);
  CVArrayString copy;
  ASSERT_TRUE(copy.Read(back.reader));
  EXPECT_TRUE((*copy.m_pValue)[0] == "ab");
  EXPECT_TRUE((*copy.m_pValue)[1] == "0123456789012345678901234567890");

  CVArrayStringW wide;
  Fill(wide, {StringW(u"\u20ACx")});
  const Bytes wideBytes = Written(wide);
  ASSERT_EQ(wideBytes.size(), 4u + 72);
  // The units are stored low byte first, so 0x20AC becomes AC 20. The length 2 counts units, not
  // bytes.
  EXPECT_EQ(Bytes(wideBytes.begin() + 4, wideBytes.begin() + 16), (Bytes{32, 0, 0, 0, 2, 0, 0, 0, 0xAC, 0x20, 'x', 0}));
}

TEST(VariantArray, StringRecordsAreReadAsDataNeverAsAddresses) {
  // Builds an array of one narrow record. The size `n` is passed because the text may contain zero
  // bytes, and it must not exceed the 32 bytes of the text field.
  auto recordArray = [](i32 allocation, const char* units, size_t n) {
    Bytes b = Le32(1);
    Append(b, Le32(u32(allocation)));
    Append(b, Le32(0x7FFFFFFF));  // the length field is not trusted
    Bytes text(32, 0);
    std::memcpy(text.data(), units, n);
    Append(b, text);
    return b;
  };
  // Bytes after the terminator are ignored.
  Reading garbage(recordArray(32, "hi\0zzzz", 7));
  CVArrayString a;
  ASSERT_TRUE(a.Read(garbage.reader));
  EXPECT_TRUE((*a.m_pValue)[0] == "hi");

  // No terminator: the 31 units a record can carry.
  Reading full(recordArray(32, "abcdefghijabcdefghijabcdefghijXY", 32));
  CVArrayString b;
  ASSERT_TRUE(b.Read(full.reader));
  EXPECT_EQ((*b.m_pValue)[0].GetLength(), 31);

  // A heap allocation means the data field held an address: refused.
  Reading heap(recordArray(64, "\x10\x20\x30\x40\x50\x60\x70\x80", 8));
  EXPECT_EQ(CVArrayString::ms_ClassRecord.CreateFromStream(heap.reader), nullptr);
  // The allocation is a signed field: -1 is stored as FFFFFFFF and refused like the 64 above.
  Reading negative(recordArray(-1, "x", 1));
  EXPECT_EQ(CVArrayString::ms_ClassRecord.CreateFromStream(negative.reader), nullptr);
}

TEST(VariantArray, AssignEqualsAndRelations) {
  CVArrayI32 ints;
  Fill(ints, {1, 2});
  CVArrayUI32 uints;
  Fill(uints, {1u, 2u});
  // Signed and unsigned arrays do not accept each other, even with elements of the same value.
  EXPECT_FALSE(ints.Equals(&uints));
  EXPECT_FALSE(ints.TryAssign(&uints));

  CVArrayI32 emptyA;
  CVArrayI32 emptyB;
  EXPECT_TRUE(emptyA.Equals(&emptyB));

  // Made by its record: a concrete scalar next to the array lets GCC warn about
  // the copy branch that the kind test rules out.
  TSmartPtr<CVariant> scalar(KindCast<CVariant>(CVariantI32::ms_ClassRecord.Create()));
  EXPECT_FALSE(ints.TryAssign(scalar.Get()));
  EXPECT_FALSE(ints.TryAssign(nullptr));
  // The three refused assignments left the elements alone.
  EXPECT_EQ(ints.m_pValue->GetCount(), 2u);

  ints.Assign(&ints);  // from itself keeps the elements
  ASSERT_EQ(ints.m_pValue->GetCount(), 2u);
  EXPECT_EQ((*ints.m_pValue)[1], 2);

  TSmartPtr<CVariant> copy = ints.Clone();
  EXPECT_EQ(copy->GetRTTI(), &CVArrayI32::ms_RTTI);
  EXPECT_FALSE(copy->Equals(&ints));  // a clone is empty
  EXPECT_TRUE(copy->TryAssign(&ints));
  EXPECT_TRUE(copy->Equals(&ints));
  EXPECT_EQ(KindCast<CVArrayI32>(copy.Get())->m_pValue->GetAllocated(), 2u);  // exactly the count
  // Assigning an empty array is a success that empties the target, unlike a refused one.
  EXPECT_TRUE(copy->TryAssign(&emptyA));
  EXPECT_EQ(KindCast<CVArrayI32>(copy.Get())->m_pValue->GetCount(), 0u);

  CVArrayI32 same;
  Fill(same, {1, 2});
  EXPECT_TRUE(ints.Compare(&same, CVariant::kRelationAny));
  EXPECT_TRUE(ints.Compare(nullptr, CVariant::kRelationAny));
  // Arrays have no order: less and greater are false for equal arrays and for a longer one against
  // an empty one. Of the relations tried here, kRelationAny alone holds.
  EXPECT_FALSE(ints.Compare(&same, CVariant::kRelationLess));
  EXPECT_FALSE(ints.Compare(&emptyA, CVariant::kRelationGreater));
  EXPECT_FALSE(ints.Less(&emptyA));
  EXPECT_EQ(ints.AsInt(), 0);
  EXPECT_EQ(ints.AsFloat(), 0.0f);

  CVArrayString texts;
  Fill(texts, {String("Ab")});
  CVArrayString lower;
  Fill(lower, {String("ab")});
  EXPECT_FALSE(texts.Equals(&lower));  // case matters
}
