// Scalar variants: acceptance between kinds, the relation test, copies, bound
// storage, string order, numeric views, stored-form corners and texts. The
// registry-driven walk over every kind is in tests/database.

#include "foundation/ChunkReader.h"
#include "foundation/ChunkWriter.h"
#include "foundation/MemoryStream.h"
#include "foundation/Stream.h"
#include "foundation/VariantKinds.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace vost;

namespace {

constexpr u32 kAny = CVariant::kRelationAny;
constexpr u32 kLess = CVariant::kRelationLess;
constexpr u32 kGreater = CVariant::kRelationGreater;

// K is named by the caller and T is deduced. The null second argument means no outside storage, so
// the variant keeps its value itself.
template <typename K, typename T>
TSmartPtr<K> Make(const T& value) {
  return TSmartPtr<K>(new K(value, nullptr));
}

// The writer sends the value to a memory stream, and the bytes are copied before that stream ends.
template <typename K>
std::vector<u8> Written(const K& v) {
  CMemoryStream s;
  CChunkWriter w;
  w.Attach(&s);
  EXPECT_TRUE(v.Write(w));
  return std::vector<u8>(s.GetData(), s.GetData() + s.GetLength());
}

// Takes the bytes by value, since the stream wants a pointer to non-const data and a braced list
// can then be passed directly. Stream and reader end with the call, so `v` is left with what it
// took from them. The result is that of Read, which lets the tests check failures too.
template <typename K>
bool ReadInto(K& v, std::vector<u8> bytes) {
  CStream s(bytes.data(), u32(bytes.size()), false);
  CChunkReader r;
  r.Begin(&s, true);
  return v.Read(r);
}

}  // namespace

// The base has no value to compare or copy, so Equals and TryAssign agree to whatever is passed
// here, null included, while Clone gives nothing. The ordered relation is still false.
TEST(Variant, TheBareBaseIsAnEmptyValue) {
  CVariant bare;
  CVariantI32 five(5, nullptr);
  EXPECT_FALSE(bare.Clone());
  EXPECT_TRUE(bare.Equals(&five));
  EXPECT_TRUE(bare.TryAssign(nullptr));
  EXPECT_TRUE(bare.Compare(nullptr, kAny));
  EXPECT_FALSE(bare.Compare(&five, kLess));
  EXPECT_TRUE(bare.ToString().IsEmpty());
  EXPECT_EQ(bare.GetClassRecord()->m_uTag, FourCC("VARI"));
  EXPECT_STREQ(bare.GetRTTI()->m_pParent->m_pszName, "CSerializable");
}

TEST(Variant, RelationsBetweenKindsAndValues) {
  auto five = Make<CVariantI32>(5);
  auto otherFive = Make<CVariantI32>(5);
  auto minusOne = Make<CVariantI32>(-1);
  auto one = Make<CVariantI32>(1);
  auto uintMax = Make<CVariantUI32>(4294967295u);
  auto uintOne = Make<CVariantUI32>(1u);

  // The table holds plain pointers; the smart pointers above own the variants and have to outlive
  // it.
  struct Case {
    const CVariant* a;
    const CVariant* b;
    u32 relation;
    bool expected;
  } cases[] = {
      {five.Get(), nullptr, kAny, true},            // any holds even against null
      {five.Get(), uintOne.Get(), kAny, true},      // and against another kind
      {five.Get(), otherFive.Get(), kLess, false},  // equal is neither less
      {five.Get(), otherFive.Get(), kGreater, false},
      {minusOne.Get(), one.Get(), kLess, true},
      {uintMax.Get(), uintOne.Get(), kLess, false},  // unsigned order
      {uintMax.Get(), uintOne.Get(), kGreater, true},
      {five.Get(), uintOne.Get(), kGreater, false},  // not accepted
      {five.Get(), nullptr, kGreater, false},
      {five.Get(), one.Get(), 3, false},  // unknown relation
  };
  for (const Case& c : cases) {
    // On a mismatch the text of the left value and the relation number identify the row.
    EXPECT_EQ(c.a->Compare(c.b, c.relation), c.expected) << c.a->ToString().GetCStr() << " " << c.relation;
  }
  EXPECT_TRUE(five->Equals(otherFive.Get()));
  EXPECT_FALSE(five->Equals(nullptr));
}

// Acceptance follows the type of the stored value, not the class: real and R32 both hold a float,
// vec3 and vec3f the same vector. The x vector is a kind of its own, and signed and unsigned
// integers stay apart although their size is equal.
TEST(Variant, KindsSharingAValueTypeAcceptEachOtherAndNoOthers) {
  CVariantReal real(0.0f, nullptr);
  CVariantR32 flt(2.5f, nullptr);
  EXPECT_TRUE(real.TryAssign(&flt));
  EXPECT_EQ(*real.m_pValue, 2.5f);
  EXPECT_TRUE(real.Equals(&flt));
  EXPECT_TRUE(flt.Equals(&real));

  CVariantI32 i(3, nullptr);
  CVariantUI32 u(4u, nullptr);
  EXPECT_FALSE(i.TryAssign(&u));
  EXPECT_FALSE(i.TryAssign(nullptr));
  // Assign gives no result to test, so the unchanged 3 is what shows that the other kind was
  // refused.
  i.Assign(&u);
  EXPECT_EQ(*i.m_pValue, 3);
  EXPECT_FALSE(i.Equals(&u));

  CVariantVec3 v3(Vec3{1, 2, 3}, nullptr);
  CVariantVec3f v3f;
  CVariantVec3x v3x;
  // Vectors of the two accepting kinds become equal after the copy, in both directions.
  v3f.Assign(&v3);
  EXPECT_TRUE(v3f.Equals(&v3));
  EXPECT_TRUE(v3.Equals(&v3f));
  EXPECT_FALSE(v3x.TryAssign(&v3));
  EXPECT_FALSE(v3x.TryAssign(&v3f));
  EXPECT_FALSE(v3.Compare(&v3f, kLess));  // unordered
  EXPECT_FALSE(v3.Compare(&v3f, kGreater));
}

// Copying takes two steps: Clone picks the right class and makes a default value, Assign then
// brings the value over. A caller that leaves out the second step gets 0 or an empty text.
TEST(Variant, CloneMakesADefaultOfTheKindAndAssignCompletesTheCopy) {
  CVariantI32 seven(7, nullptr);
  TSmartPtr<CVariant> clone = seven.Clone();
  ASSERT_TRUE(clone);
  // The one reference is the smart pointer's own; a higher count here would mean a clone that is
  // not freed.
  EXPECT_EQ(clone->m_uiRefCnt, 1u);
  EXPECT_EQ(clone->GetRTTI(), &CVariantI32::ms_RTTI);
  EXPECT_EQ(clone->AsInt(), 0);  // value not taken from the source

  clone->Assign(&seven);
  EXPECT_EQ(clone->AsInt(), 7);
  CVariantI32 nine(9, nullptr);
  // Writing 9 into the clone must not reach `seven`, which shows that the two do not share
  // storage.
  clone->Assign(&nine);
  EXPECT_EQ(*seven.m_pValue, 7);  // independent of the source

  CVariantString text(String("shared"), nullptr);
  TSmartPtr<CVariant> textCopy = text.Clone();
  EXPECT_TRUE(textCopy->ToString().IsEmpty());
  textCopy->Assign(&text);
  EXPECT_TRUE(textCopy->Equals(&text));
}

// With a second argument the variant works on the outside field through m_pValue. The field must
// outlive the variant, hence the inner scopes.
TEST(Variant, ABoundVariantReadsAndWritesTheOutsideField) {
  i32 field = 11;
  {
    CVariantI32 bound(field, &field);  // the initial value is the storage itself
    EXPECT_EQ(bound.m_pValue, &field);
    EXPECT_EQ(bound.AsInt(), 11);
    CVariantI32 twenty(20, nullptr);
    // Assign writes through the pointer, so the plain variable changes. The next steps go the
    // other way: the variable is set to 30 and the variant shows it without being told.
    bound.Assign(&twenty);
    EXPECT_EQ(field, 20);
    field = 30;
    EXPECT_EQ(bound.AsInt(), 30);
    EXPECT_TRUE(bound.ToString() == "30");
  }
  EXPECT_EQ(field, 30);  // destroying the variant leaves the field

  String name("old");
  {
    // The initial value goes straight into the bound string, replacing "old", and the variant's
    // own m_value stays empty.
    CVariantString bound(String("new"), &name);
    EXPECT_TRUE(name == "new");
    EXPECT_TRUE(bound.m_value.IsEmpty());
  }
  EXPECT_TRUE(name == "new");
}

TEST(Variant, StringOrder) {
  struct Case {
    const char* a;
    const char* b;
    bool aBeforeB;
    bool bBeforeA;
  } cases[] = {
      {"abc", "abd", true, false}, {"ab", "abc", true, false},
      {"", "\xE9", false, true},  // the byte 0xE9 counts as negative
      {"a", "a\x80", false, true}, {"abc", "abc", false, false},
      {"B", "a", true, false},  // case matters: "B" is 66
  };
  // Greater is checked against the swapped less, so each row tests both relations. With "ab" and
  // "abc" the terminator 0 meets 'c' and the shorter text comes first; with \x80 or \xE9 it meets
  // a negative number, so the longer one does.
  for (const Case& c : cases) {
    CVariantString a(String(c.a), nullptr);
    CVariantString b(String(c.b), nullptr);
    EXPECT_EQ(a.Compare(&b, kLess), c.aBeforeB) << c.a << " / " << c.b;
    EXPECT_EQ(b.Compare(&a, kLess), c.bBeforeA) << c.a << " / " << c.b;
    EXPECT_EQ(a.Compare(&b, kGreater), c.bBeforeA) << c.a << " / " << c.b;
  }

  // A text read from a file may go on with a zero byte: the shorter text still
  // comes first, and only one of the two is the greater.
  CVariantString ab(String("ab"), nullptr);
  // The length is given because the text has a zero inside; without it the string would end at
  // "ab".
  CVariantString abZero(String("ab\0", 3), nullptr);
  ASSERT_EQ(abZero.m_pValue->GetLength(), 3);
  EXPECT_TRUE(ab.Compare(&abZero, kLess));
  EXPECT_FALSE(ab.Compare(&abZero, kGreater));
  EXPECT_FALSE(abZero.Compare(&ab, kLess));
  EXPECT_TRUE(abZero.Compare(&ab, kGreater));

  CVariantStringW abW(StringW(u"ab"), nullptr);
  CVariantStringW aB(StringW(u"aB"), nullptr);
  CVariantStringW high(StringW(u"\xE9"), nullptr);
  CVariantStringW empty;
  // Case counts for wide texts as well: 'b' is 98 and 'B' is 66, so "ab" is the greater.
  EXPECT_FALSE(abW.Equals(&aB));
  EXPECT_TRUE(abW.Compare(&aB, kGreater));
  // The same \xE9 is 233 as a wide unit, above the terminator 0, so the result is the reverse of
  // the narrow case.
  EXPECT_TRUE(empty.Less(&high));  // wide units are unsigned: the end comes first
  EXPECT_FALSE(high.Less(&empty));
}

// AsInt cuts toward zero, so -98304 / 65536 = -1.5 gives -1 and 98303 / 65536 gives 1. Floats out
// of range stop at the ends of i32, while wide integers keep their low 32 bits: 4294967297 is 2^32
// + 1 and gives 1. As floats such numbers round to 2^32, since neighbouring floats there are
// hundreds apart.
TEST(Variant, NumericViewsAtTheirEdges) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    TSmartPtr<CVariant> v;
    i32 asInt;
    float asFloat;
  } cases[] = {
      {Make<CVariantFixed>(Fixed{-98304}), -1, -1.5f},
      {Make<CVariantFixed>(Fixed{-0x7FFFFFFF - 1}), -32768, -32768.0f},
      {Make<CVariantFixed>(Fixed{98303}), 1, 98303.0f / 65536.0f},
      {Make<CVariantReal>(-1.5f), -1, -1.5f},
      {Make<CVariantReal>(3e9f), 0x7FFFFFFF, 3e9f},  // saturates
      {Make<CVariantReal>(-3e9f), -0x7FFFFFFF - 1, -3e9f},
      {Make<CVariantUI32>(4294967295u), -1, 4294967296.0f},
      {Make<CVariantUI64>(u64(4294967297u)), 1, 4294967296.0f},
      {Make<CVariantI64>(i64(-4294967297)), -1, -4294967296.0f},
      {Make<CVariantBool>(true), 1, 1.0f},
      {Make<CVariantUI8>(u8(255)), 255, 255.0f},
      {Make<CVariantString>(String("12")), 0, 0.0f},  // text is not parsed
      {Make<CVariantVec2>(Vec2{3, 4}), 0, 0.0f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.v->AsInt(), c.asInt) << c.v->GetRTTI()->m_pszName;
    EXPECT_EQ(c.v->AsFloat(), c.asFloat) << c.v->GetRTTI()->m_pszName;
  }
  CVariantReal notANumber(nan, nullptr);
  // NaN has no integer value; the view gives 0 for it.
  EXPECT_EQ(notANumber.AsInt(), 0);
  EXPECT_FALSE(notANumber.Equals(&notANumber));  // NaN equals nothing, itself included
  EXPECT_FALSE(notANumber.Less(&notANumber));
  CVariantReal minusZero(-0.0f, nullptr);
  CVariantReal zero(0.0f, nullptr);
  EXPECT_TRUE(minusZero.Equals(&zero));
}

TEST(Variant, StoredFormCorners) {
  // 0.1 is cut toward zero to 6553/65536 on both sides of zero.
  CVariantReal real(0.1f, nullptr);
  // 6553 is 0x1999, stored low byte first in four bytes.
  EXPECT_EQ(Written(real), (std::vector<u8>{0x99, 0x19, 0, 0}));
  ASSERT_TRUE(ReadInto(real, Written(real)));
  EXPECT_EQ(*real.m_pValue, 6553.0f / 65536.0f);
  CVariantReal negative(-0.1f, nullptr);
  ASSERT_TRUE(ReadInto(negative, Written(negative)));
  EXPECT_EQ(*negative.m_pValue, -6553.0f / 65536.0f);

  // The fixed kind stores its word as it is, with no scaling, so 6554 comes back exact.
  CVariantFixed fixed(Fixed{6554}, nullptr);
  ASSERT_TRUE(ReadInto(fixed, Written(fixed)));
  EXPECT_EQ(fixed.m_pValue->value, 6554);

  CVariantBool flag(false, nullptr);
  // Any nonzero byte would be a loose reading of the rule, but 7 is shown to read as true, and it
  // is written back as 1. The stored byte is thus not preserved.
  ASSERT_TRUE(ReadInto(flag, {7}));
  EXPECT_TRUE(*flag.m_pValue);
  EXPECT_EQ(Written(flag), (std::vector<u8>{1}));
  EXPECT_FALSE(ReadInto(flag, {}));  // a failed read keeps the value
  EXPECT_TRUE(*flag.m_pValue);

  CVariantI64 wide(0, nullptr);
  // The kind needs eight bytes and gets four, so the read fails rather than filling up with zeros.
  EXPECT_FALSE(ReadInto(wide, {1, 2, 3, 4}));  // short payload

  // A string count of 32767 or more is refused, and the stream creator gives null.
  std::vector<u8> tooLong = {0xFF, 0x7F, 'a'};
  // FF 7F read low byte first is 0x7FFF = 32767, the smallest count that is refused.
  CStream s(tooLong.data(), u32(tooLong.size()), false);
  CChunkReader r;
  r.Begin(&s, true);
  EXPECT_EQ(CVariantString::ms_ClassRecord.CreateFromStream(r), nullptr);
}

// A fixed scalar prints its raw word, but a fixed vector prints the scaled values: 98304 / 65536 =
// 1.50 and -32768 / 65536 = -0.50. The unit 0x0141 keeps its low byte 0x41, 'A'. The literal
// "\x41" is closed before the "a" because a hex escape would otherwise take in the letter as a
// further digit.
TEST(Variant, TextForms) {
  struct Case {
    TSmartPtr<CVariant> v;
    const char* text;
  } cases[] = {
      {Make<CVariantI8>(i8(-128)), "-128"},
      {Make<CVariantUI8>(u8(200)), "200"},
      {Make<CVariantI16>(i16(-5)), "-5"},
      {Make<CVariantUI32>(4294967295u), "4294967295"},
      {Make<CVariantI64>(std::numeric_limits<i64>::min()), "-9223372036854775808"},
      {Make<CVariantBool>(true), "true"},
      {Make<CVariantReal>(-0.0f), "-0.00"},
      {Make<CVariantFixed>(Fixed{98304}), "98304"},  // the raw word
      {Make<CVariantVec2x>(Vec2x{Fixed{98304}, Fixed{-32768}}), "1.50 -0.50"},
      {Make<CVariantString>(String("x y")), "x y"},
      {Make<CVariantStringW>(StringW(u"\u0141a")),
       "\x41"
       "a"},  // units cut to 8 bits
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(c.v->ToString().GetCStr(), c.text) << c.v->GetRTTI()->m_pszName;
  }

  CVariantI32 answer(42, nullptr);
  EXPECT_TRUE(answer.ToStringW() == u"42");
  CVariantBool no(false, nullptr);
  EXPECT_TRUE(no.ToStringW() == u"false");
  CVariantString high(String("a\xE9"), nullptr);
  EXPECT_TRUE(high.ToStringW() == u"a\xFFE9");  // bytes widen as signed
  CVariantStringW wide(StringW(u"\u20AC"), nullptr);
  EXPECT_TRUE(wide.ToStringW() == u"\u20AC");

  // IsString means the narrow kind alone; a wide string variant answers false.
  EXPECT_TRUE(high.IsString());
  EXPECT_FALSE(wide.IsString());
  EXPECT_TRUE(no.IsBool());
  EXPECT_FALSE(answer.IsBool());
}
