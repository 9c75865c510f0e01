// Every variant kind end to end: made by kind name and by tag through a
// registry, written as an object record with its exact payload, read back,
// compared, ordered and viewed as numbers.

#include "database/ObjectRegistry.h"
#include "database/ObjectStream.h"
#include "database/VariantFactory.h"
#include "foundation/MemoryStream.h"
#include "foundation/ReadAheadStream.h"
#include "foundation/Stream.h"
#include "foundation/VariantArray.h"
#include "foundation/VariantKinds.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace vost;

namespace {

using Bytes = std::vector<u8>;

// Shifts rather than a memory copy fix the order to low byte first on any host: 0xFFFFFFFE gives
// FE FF FF FF.
Bytes Le32(u32 v) { return {u8(v), u8(v >> 8), u8(v >> 16), u8(v >> 24)}; }
// The low word comes first, so 2^32 + 1 gives 01 00 00 00 01 00 00 00.
Bytes Le64(u64 v) {
  Bytes b = Le32(u32(v));
  Bytes h = Le32(u32(v >> 32));
  b.insert(b.end(), h.begin(), h.end());
  return b;
}
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}
// Words of whole or quarter values, so that every float here is exact in 16.16.
Bytes Words(std::initializer_list<i32> words) {
  // A negative word goes through u32 and keeps its two's complement bits: -98304, which is -1.5 in
  // 16.16, becomes 00 80 FE FF.
  Bytes all;
  for (i32 w : words) all = Cat({all, Le32(u32(w))});
  return all;
}
// Puts the first character in the lowest byte, so that Le32 of the result spells the tag in
// reading order. It reads exactly four characters, so `t` must have that many. The u8 casts keep a
// character above 0x7F from spreading its sign over the other bytes.
u32 Tag(const char* t) { return u32(u8(t[0])) | u32(u8(t[1])) << 8 | u32(u8(t[2])) << 16 | u32(u8(t[3])) << 24; }

// The form of one string inside a string array: the word 32, the length without a terminator, then
// 32 bytes padded with zeros. "ab" takes 40 bytes in all. The text must not exceed 32 characters,
// since the copy loop runs to its terminator without checking the block.
Bytes StringRecord(const char* text) {
  Bytes r = Cat({Le32(32), Le32(u32(std::string(text).size()))});
  Bytes units(32, 0);
  for (size_t i = 0; text[i]; ++i) units[i] = u8(text[i]);
  return Cat({r, units});
}
// As StringRecord with two bytes for each character: the leading word is still 32 but the block is
// 64 bytes, so "ab" takes 72. Only the low byte of each unit is filled, which limits `text` to
// characters up to 0xFF.
Bytes WideStringRecord(const char* text) {
  Bytes r = Cat({Le32(32), Le32(u32(std::string(text).size()))});
  Bytes units(64, 0);
  for (size_t i = 0; text[i]; ++i) units[i * 2] = u8(text[i]);
  return Cat({r, units});
}

using Setter = std::function<void(CVariant*, bool high)>;

// Captures both values by copy, so the setter stays usable after the table's temporaries are gone.
// If the cast fails, ASSERT_NE leaves only the lambda, and the calling test runs on with the value
// unset.
template <typename T>
Setter Scalar(T low, T high) {
  return [=](CVariant* v, bool isHigh) {
    auto* typed = KindCast<TVariant<T>>(v);
    ASSERT_NE(typed, nullptr);
    *typed->m_pValue = isHigh ? high : low;
  };
}

template <typename T>
Setter Elements(std::vector<T> low, std::vector<T> high) {
  return [=](CVariant* v, bool isHigh) {
    auto* typed = KindCast<TVariantArray<T>>(v);
    ASSERT_NE(typed, nullptr);
    // Emptied first so that the array ends up as exactly the chosen list, whatever it held before;
    // the low list of "int_array" has two elements and the high one only one.
    typed->m_pValue->Clear();
    for (const T& e : isHigh ? high : low) typed->m_pValue->Append(e);
  };
}

struct KindCase {
  const char* name;
  const char* tag;
  const char* valueRecord;  // the type record the kind's class descends from
  Setter set;
  Bytes payload;  // of the low value
  // Both number views are of the low value. Kinds that are not a single number, strings and arrays
  // included, give 0.
  i32 asInt;
  // Compared exactly, so it must be the float the conversion rounds to: 4294967294 has no float of
  // its own and gives 4294967296.
  float asFloat;
  bool ordered;  // and the low value sorts before the high one
};

// Elements count 0 to 8 along the rows, all different, so a swapped row and column or a skipped
// element shows in the payload.
Matrix33 Counting33() {
  Matrix33 m;
  for (int r = 0; r < 3; ++r) m.rows[r] = Vec3{r * 3.0f, r * 3.0f + 1, r * 3.0f + 2};
  return m;
}
Matrix43 Counting43() {
  Matrix43 m;
  for (int r = 0; r < 4; ++r) m.rows[r] = Vec3{r * 3.0f, r * 3.0f + 1, r * 3.0f + 2};
  return m;
}
// Fixed is filled with its raw 16.16 word, so these elements are 0/65536 to 8/65536 and not whole
// numbers. The payload is therefore CountingRawWords, not CountingFloatWords.
Matrix33x Counting33x() {
  Matrix33x m;
  for (int r = 0; r < 3; ++r) m.rows[r] = Vec3x{Fixed{r * 3}, Fixed{r * 3 + 1}, Fixed{r * 3 + 2}};
  return m;
}
Matrix43x Counting43x() {
  Matrix43x m;
  for (int r = 0; r < 4; ++r) m.rows[r] = Vec3x{Fixed{r * 3}, Fixed{r * 3 + 1}, Fixed{r * 3 + 2}};
  return m;
}
// The stored form of the floats 0 to n - 1: a whole number i is i << 16 in 16.16, so 3 is written
// 00 00 03 00.
Bytes CountingFloatWords(int n) {
  Bytes all;
  for (int i = 0; i < n; ++i) all = Cat({all, Le32(u32(i) << 16)});
  return all;
}
Bytes CountingRawWords(int n) {
  Bytes all;
  for (int i = 0; i < n; ++i) all = Cat({all, Le32(u32(i))});
  return all;
}

// One row for each kind, shared by all the tests below, which also check the number of rows. Kinds
// such as "vec2" and "vec2f" differ in name and tag but share a value type, and so a value record
// and payload. A lone string is stored with a 16-bit count that includes its terminator, 3 for
// "ab", unlike the padded records inside the string arrays.
std::vector<KindCase> AllKinds() {
  const Matrix33 m33 = Counting33();
  const Matrix43 m43 = Counting43();
  // The high matrices need only differ from the counting ones, since matrices have no order.
  const Matrix33 m33b{};
  const Matrix43 m43b{};
  return {
      {"byte", "_SI8", "TVariant<I8>", Scalar<i8>(-5, 7), {0xFB}, -5, -5.0f, true},
      {"ubyte", "_UI8", "TVariant<UI8>", Scalar<u8>(200, 201), {0xC8}, 200, 200.0f, true},
      {"short", "SI16", "TVariant<I16>", Scalar<i16>(-300, 5), {0xD4, 0xFE}, -300, -300.0f, true},
      {"ushort", "UI16", "TVariant<UI16>", Scalar<u16>(1000, 65535), {0xE8, 0x03}, 1000, 1000.0f, true},
      {"int", "SI32", "TVariant<I32>", Scalar<i32>(-2, 1), Le32(0xFFFFFFFE), -2, -2.0f, true},
      // The same bits read as signed; the float is the unsigned value.
      {"uint", "UI32", "TVariant<UI32>", Scalar<u32>(4294967294u, 4294967295u), Le32(0xFFFFFFFE), -2, 4294967296.0f,
       true},
      {"int64", "SI64", "TVariant<I64>", Scalar<i64>(-1, i64(1) << 40), Le64(~u64(0)), -1, -1.0f, true},
      // 2^32 + 1: the low 32 bits give AsInt 1.
      {"uint64", "UI64", "TVariant<UI64>", Scalar<u64>((u64(1) << 32) + 1, u64(1) << 33), Le64((u64(1) << 32) + 1), 1,
       4294967296.0f, true},
      {"bool", "bool", "TVariant<bool>", Scalar<bool>(false, true), {0x00}, 0, 0.0f, true},
      {"real", "REAL", "TVariant<Real32>", Scalar<float>(-1.5f, 2.25f), Words({-98304}), -1, -1.5f, true},
      {"float", "_R32", "TVariant<Real32>", Scalar<float>(0.5f, 1.0f), Words({0x8000}), 0, 0.5f, true},
      // -98304 is -1.5: the integer part toward zero is -1.
      {"fixed", "FIXD", "TVariant<Fixed>", Scalar<Fixed>(Fixed{-98304}, Fixed{6554}), Words({-98304}), -1, -1.5f, true},
      {"vec2", "VEC2", "TVariant<Vec2f>", Scalar<Vec2>({1.5f, -2}, {1, 2}), Words({98304, -131072}), 0, 0, false},
      {"vec2f", "VE2F", "TVariant<Vec2f>", Scalar<Vec2>({1.5f, -2}, {1, 2}), Words({98304, -131072}), 0, 0, false},
      {"vec2x", "VE2X", "TVariant<Vec2x>", Scalar<Vec2x>({Fixed{98304}, Fixed{-32768}}, {}), Words({98304, -32768}), 0,
       0, false},
      {"vec3", "VEC3", "TVariant<Vec3f>", Scalar<Vec3>({1, 2, 3}, {3, 2, 1}), Words({65536, 131072, 196608}), 0, 0,
       false},
      {"vec3f", "VE3F", "TVariant<Vec3f>", Scalar<Vec3>({1, 2, 3}, {3, 2, 1}), Words({65536, 131072, 196608}), 0, 0,
       false},
      {"vec3x", "VE3X", "TVariant<Vec3x>", Scalar<Vec3x>({Fixed{1}, Fixed{-1}, Fixed{65536}}, {}),
       Words({1, -1, 65536}), 0, 0, false},
      {"argb", "COL4", "TVariant<Color4>", Scalar<Color4>({1, 0.25f, 0.5f, 0.75f}, {}),
       Words({65536, 0x4000, 0x8000, 0xC000}), 0, 0, false},
      {"rect", "RECT", "TVariant<Rect>", Scalar<Rect>({0.25f, 0.5f, 0.75f, 1}, {}),
       Words({0x4000, 0x8000, 0xC000, 65536}), 0, 0, false},
      {"matrix33", "MT33", "TVariant<Matrix33f>", Scalar<Matrix33>(m33, m33b), CountingFloatWords(9), 0, 0, false},
      {"matrix33f", "M33F", "TVariant<Matrix33f>", Scalar<Matrix33>(m33, m33b), CountingFloatWords(9), 0, 0, false},
      {"matrix33x", "M33X", "TVariant<Matrix33x>", Scalar<Matrix33x>(Counting33x(), {}), CountingRawWords(9), 0, 0,
       false},
      {"matrix43", "MT43", "TVariant<Matrix43f>", Scalar<Matrix43>(m43, m43b), CountingFloatWords(12), 0, 0, false},
      // Read back as the 16.16 words it writes.
      {"matrix43f", "M43F", "TVariant<Matrix43f>", Scalar<Matrix43>(m43, m43b), CountingFloatWords(12), 0, 0, false},
      {"matrix43x", "M43X", "TVariant<Matrix43x>", Scalar<Matrix43x>(Counting43x(), {}), CountingRawWords(12), 0, 0,
       false},
      {"string",
       "STRI",
       "TVariant<vost::String>",
       Scalar<String>(String("ab"), String("abc")),
       {0x03, 0x00, 'a', 'b', 0x00},
       0,
       0,
       true},
      {"stringw",
       "STRW",
       "TVariant<vost::StringW>",
       Scalar<StringW>(StringW(u"ab"), StringW(u"b")),
       {0x03, 0x00, 'a', 0, 'b', 0, 0, 0},
       0,
       0,
       true},
      {"int_array", "INTA", "TVariantArray<I32>", Elements<i32>({1, -2}, {1}), Cat({Le32(2), Le32(1), Le32(u32(-2))}),
       0, 0, false},
      {"uint_array", "UINA", "TVariantArray<UI32>", Elements<u32>({4294967295u}, {}), Cat({Le32(1), Le32(0xFFFFFFFF)}),
       0, 0, false},
      {"real_array", "REAA", "TVariantArray<Real>", Elements<float>({0.5f, 2}, {0.5f}),
       Cat({Le32(2), Words({0x8000, 131072})}), 0, 0, false},
      {"vec3_array", "VC3A", "TVariantArray<Vec3>", Elements<Vec3>({{1, 2, 3}}, {{1, 2, 4}}),
       Cat({Le32(1), Words({65536, 131072, 196608})}), 0, 0, false},
      {"string_array", "STRA", "TVariantArray<String>", Elements<String>({String("ab")}, {String("ab"), String("")}),
       Cat({Le32(1), StringRecord("ab")}), 0, 0, false},
      {"stringw_array", "STWA", "TVariantArray<StringW>", Elements<StringW>({StringW(u"ab")}, {StringW(u"aB")}),
       Cat({Le32(1), WideStringRecord("ab")}), 0, 0, false},
  };
}

// Returns the whole record: tag, payload size, payload. The bytes are copied out because the
// memory stream ends with this function. A failed write is reported but still returns what was
// written.
Bytes WriteRecord(CObjectRegistry& registry, const CVariant* v) {
  CMemoryStream s;
  CChunkWriter w;
  w.Attach(&s);
  EXPECT_TRUE(CObjectStream::WriteObject(&registry, v, w));
  return Bytes(s.GetData(), s.GetData() + s.GetLength());
}

// Takes the bytes by value to have a writable buffer that lives as long as the stream over it. The
// position check covers the header as well as the payload, so a reader that leaves part of a
// record behind fails even if the value came out right.
TSmartPtr<CVariant> ReadRecord(CObjectRegistry& registry, Bytes bytes) {
  CStream s(bytes.data(), u32(bytes.size()), false);
  CChunkReader r;
  r.Begin(&s, true);
  TSmartPtr<CVariant> v(KindCast<CVariant>(CObjectStream::ReadObject(&registry, r)));
  EXPECT_EQ(r.Tell(), bytes.size()) << "a record is read to its end";
  return v;
}

}  // namespace

TEST(VariantKinds, EveryKindByNameAndTagWithItsStoredFormOrderAndNumbers) {
  CObjectRegistry registry(0xDA7ABA5E, 0x10000, 0x10000);
  CVariantFactory::RegisterAllTypes(registry);
  const std::vector<KindCase> kinds = AllKinds();
  // Catches a row lost from or added to the table; the counts in the registration test below
  // depend on it too.
  ASSERT_EQ(kinds.size(), 34u);

  for (const KindCase& k : kinds) {
    SCOPED_TRACE(k.name);
    const CClassRecord* record = registry.FindByTag(Tag(k.tag));
    ASSERT_NE(record, nullptr);
    // Compares pointers: name and tag must lead to the same record, not to two equal ones.
    EXPECT_EQ(registry.FindByName(k.name), record);
    EXPECT_STREQ(record->m_pszKindName, k.name);
    EXPECT_EQ(record->m_uMinVersion, 0u);
    EXPECT_EQ(record->m_uMaxVersion, 0u);
    EXPECT_EQ(record->m_uRegistryId, 0u);

    // `low` takes its own reference within this statement, while the pointer returned by
    // CreateByName still holds the object.
    TSmartPtr<CVariant> low(KindCast<CVariant>(registry.CreateByName(k.name).Get()));
    ASSERT_TRUE(low);
    EXPECT_EQ(low->GetClassRecord(), record);
    const CRTTI* own = low->GetRTTI();
    ASSERT_NE(own->m_pParent, nullptr);
    // The class chain has a fixed depth: the kind's own class, then the record of its value type,
    // then CVariant.
    EXPECT_STREQ(own->m_pParent->m_pszName, k.valueRecord);
    EXPECT_EQ(own->m_pParent->m_pParent, &CVariant::ms_RTTI);
    k.set(low.Get(), false);

    const Bytes written = WriteRecord(registry, low.Get());
    // For "byte" with -5 this is nine bytes: the tag _SI8, the size 01 00 00 00 and the payload
    // FB.
    EXPECT_EQ(written, Cat({Le32(Tag(k.tag)), Le32(u32(k.payload.size())), k.payload}));

    TSmartPtr<CVariant> back = ReadRecord(registry, written);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetClassRecord(), record);
    EXPECT_TRUE(back->Equals(low.Get()));
    EXPECT_TRUE(low->Equals(back.Get()));
    // Writing the copy again checks the stored form byte for byte, which does not rest on what
    // Equals chooses to compare.
    EXPECT_EQ(WriteRecord(registry, back.Get()), written);

    TSmartPtr<CVariant> high = low->Clone();
    ASSERT_TRUE(high);
    EXPECT_EQ(high->GetClassRecord(), record);
    k.set(high.Get(), true);
    EXPECT_FALSE(low->Equals(high.Get()));
    EXPECT_EQ(low->IsOrdered(), k.ordered);
    // For kinds without an order Less is false both ways although the values differ, so a false
    // Less must not be taken to mean equal or greater.
    EXPECT_EQ(low->Less(high.Get()), k.ordered);
    EXPECT_FALSE(high->Less(low.Get()));
    EXPECT_EQ(low->Compare(high.Get(), CVariant::kRelationLess), k.ordered);
    EXPECT_EQ(high->Compare(low.Get(), CVariant::kRelationGreater), k.ordered);
    EXPECT_FALSE(low->Compare(high.Get(), CVariant::kRelationGreater));
    EXPECT_FALSE(low->Compare(back.Get(), CVariant::kRelationLess));
    // This relation holds for unordered kinds as well, where less and greater are both false.
    EXPECT_TRUE(low->Compare(high.Get(), CVariant::kRelationAny));

    EXPECT_EQ(low->AsInt(), k.asInt);
    EXPECT_EQ(low->AsFloat(), k.asFloat);

    // A deep copy is Clone and Assign.
    TSmartPtr<CVariant> copy = low->Clone();
    copy->Assign(low.Get());
    EXPECT_TRUE(copy->Equals(low.Get()));
  }
}

// A value is taken whole where the stream's memory holds its payload, else
// field by field: both give the same value. A record cut anywhere in its
// payload gives no object (the cut bytes are the end of their block, so a
// read past them would be caught).
TEST(VariantKinds, EveryKindReadsTheSameWholeOrFieldByFieldAndNothingWhenCut) {
  CObjectRegistry registry(0xDA7ABA5E, 0x10000, 0x10000);
  CVariantFactory::RegisterAllTypes(registry);
  std::vector<KindCase> kinds = AllKinds();
  // Any byte but 0 is true.
  kinds.push_back({"bool", "bool", "", Scalar<bool>(true, true), {0x02}, 1, 1.0f, false});
  for (const KindCase& k : kinds) {
    SCOPED_TRACE(k.name);
    // Built from the table instead of by WriteRecord, so that the reader also meets the extra bool
    // row's 0x02.
    const Bytes written = Cat({Le32(Tag(k.tag)), Le32(u32(k.payload.size())), k.payload});
    TSmartPtr<CVariant> whole = ReadRecord(registry, written);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->AsInt(), k.asInt);
    // Windows this small keep a payload of several words from lying whole in the stream's memory,
    // and 3 makes four-byte words straddle its edge.
    for (const u32 window : {1u, 3u}) {
      SCOPED_TRACE(window);
      Bytes bytes = written;
      CStream in(bytes.data(), u32(bytes.size()), false);
      CReadAheadStream ahead(&in, window);
      CChunkReader reader;
      reader.Begin(&ahead, true);
      TSmartPtr<CVariant> fields(KindCast<CVariant>(CObjectStream::ReadObject(&registry, reader)));
      ASSERT_TRUE(fields);
      EXPECT_EQ(fields->GetClassRecord(), whole->GetClassRecord());
      EXPECT_TRUE(fields->Equals(whole.Get()));
      // Reading ahead must not show in the position: it ends right after the record.
      EXPECT_EQ(ahead.Tell(), u32(written.size()));
    }
    // Starts after the eight header bytes, so tag and size stay intact and the size promises more
    // than is there. An "int" record of 12 bytes is cut at 8, 9, 10 and 11.
    for (size_t cut = 8; cut < written.size(); ++cut) {
      Bytes bytes(written.begin(), written.begin() + std::ptrdiff_t(cut));  // a block of exactly these bytes
      CStream in(bytes.data(), u32(cut), false);
      CChunkReader reader;
      reader.Begin(&in, true);
      // Held as CSerializable without a KindCast, so an object of any other class would be noticed
      // too, and released.
      TSmartPtr<CSerializable> none(CObjectStream::ReadObject(&registry, reader));
      EXPECT_FALSE(none) << cut;
    }
  }
}

TEST(VariantKinds, BasicRegistrationLeavesOutTheResourceOnlyKinds) {
  const char* resourceOnly[] = {"fixed", "vec3x", "vec2x", "matrix43x", "matrix33x",
                                "float", "vec3f", "vec2f", "matrix43f", "matrix33f"};
  CObjectRegistry basic(0xDA7ABA5E, 0x10000, 0x10000);
  CVariantFactory::RegisterBasicTypes(basic);
  CObjectRegistry all(0, 0, 0);
  CVariantFactory::RegisterAllTypes(all);

  int basicKnown = 0;
  int allKnown = 0;
  for (const KindCase& k : AllKinds()) {
    basicKnown += basic.FindByName(k.name) != nullptr;
    allKnown += all.FindByName(k.name) != nullptr;
  }
  // The 34 kinds less the ten listed above.
  EXPECT_EQ(basicKnown, 24);
  EXPECT_EQ(allKnown, 34);
  for (const char* name : resourceOnly) {
    EXPECT_EQ(basic.FindByName(name), nullptr) << name;
    EXPECT_FALSE(basic.CreateByName(name)) << name;
    EXPECT_NE(all.FindByName(name), nullptr) << name;
  }

  // A "VE3F" record in a database stream is skipped; the next record is read.
  CVariantVec3f v;
  *v.m_pValue = Vec3{1, 2, 3};
  // Written through `all`, since `basic` does not have this kind.
  Bytes stream = WriteRecord(all, &v);
  const Bytes next = Cat({Le32(Tag("SI32")), Le32(4), Le32(42)});
  stream.insert(stream.end(), next.begin(), next.end());
  CStream s(stream.data(), u32(stream.size()), false);
  CChunkReader r;
  r.Begin(&s, true);
  EXPECT_EQ(CObjectStream::ReadObject(&basic, r), nullptr);
  // The eight header bytes and three words of payload: the size field lets the reader step over a
  // kind it cannot make. A null result therefore does not mean the end of the stream.
  EXPECT_EQ(r.Tell(), 20u);
  // The same reader goes on at byte 20, where the SI32 record begins.
  TSmartPtr<CVariant> i(KindCast<CVariant>(CObjectStream::ReadObject(&basic, r)));
  ASSERT_TRUE(i);
  EXPECT_EQ(i->AsInt(), 42);
  // All 34 read it.
  CStream again(stream.data(), u32(stream.size()), false);
  // Begin points the used reader at a new stream over the same bytes, so the first record is met
  // again.
  r.Begin(&again, true);
  TSmartPtr<CVariant> vec(KindCast<CVariant>(CObjectStream::ReadObject(&all, r)));
  ASSERT_TRUE(vec);
  EXPECT_TRUE(vec->Equals(&v));
}
