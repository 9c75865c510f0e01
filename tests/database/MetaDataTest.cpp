/*
 * Checks the named-value bag from single values up to whole stored blocks: typed reads and writes,
 * fields bound to entries, merging and copying between bags, index access, the binary form and the
 * sharing of names. Tests that depend on the exact variant kind place values with Put, while those
 * about bindings and notices go through the typed setters. Names() then shows which entries remain
 * and in what order, and pointer comparisons show whether a variant was shared, assigned into or
 * exchanged. The stored-block tests compare with bytes composed by hand, so a change of the format
 * shows up there. Each test makes its own bags and can run alone.
 */
#include "database/MetaData.h"
#include "database/MetaDataLink.h"
#include "foundation/VariantArray.h"
#include "foundation/VariantKinds.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>

#include "DBFixtures.h"

using namespace vost;
using namespace vost::test;

namespace {

// A bag that counts its Touch calls and its setters' notices.
class CCountingBag : public CMetaData {
 public:
  // Neither override calls the base class, so a counting bag records the call and does nothing
  // else for it.
  void Touch() override { ++m_nTouches; }
  void NoteValueSet() override { ++m_nNotices; }
  int m_nTouches = 0;
  int m_nNotices = 0;
};

// The caller has to name Kind, as no argument reveals it; T is deduced from the value.
template <typename Kind, typename T>
TSmartPtr<CVariant> Make(const T& value) {
  return TSmartPtr<CVariant>(new Kind(value, nullptr));
}

// Reaches what the typed setters do not offer: a chosen variant class, such as CVariantR32 instead
// of CVariantReal, or an entry with no value at all.
void Put(CMetaData& bag, const char* name, TSmartPtr<CVariant> value) {
  bag.MergeEntry(SMetaEntry{String(name), value}, true, false, CMetaData::kRuleReplace);
}

// Lists the names in entry order, with their stored spelling and with repeats, so one comparison
// checks order, case and duplicates.
std::string Names(const CMetaData& bag) {
  std::string all;
  for (u32 i = 0; i < bag.Count(); ++i) all += std::string(i ? "," : "") + bag.GetNameAt(i);
  return all;
}

}  // namespace

TEST(MetaDataTest, IntegerGettersWidenEachKindBySign) {
  // An expected 7 is the default passed to the getter and means that it refused the kind. Widening
  // follows the sign of the stored kind, not of the getter: i16 -2 read as u64 gives kAllOnes - 1,
  // while u32 max read as i64 stays 4294967295. Between signed and unsigned of one width the bits
  // are kept, so u32 max reads as int -1. The 32-bit getters refuse 64-bit kinds instead of
  // cutting them.
  struct Case {
    const char* what;
    TSmartPtr<CVariant> value;
    i32 asInt;
    u32 asUI32;
    u64 asUI64;
    i64 asI64;
  };
  const u64 kAllOnes = 0xFFFFFFFFFFFFFFFFull;
  const Case cases[] = {
      {"i8 -1", Make<CVariantI8>(i8(-1)), -1, 0xFFFFFFFFu, kAllOnes, -1},
      {"u8 200", Make<CVariantUI8>(u8(200)), 200, 200, 200, 200},
      {"i16 -2", Make<CVariantI16>(i16(-2)), -2, 0xFFFFFFFEu, kAllOnes - 1, -2},
      {"u16 65535", Make<CVariantUI16>(u16(65535)), 65535, 65535, 65535, 65535},
      {"i32 -1", Make<CVariantI32>(-1), -1, 0xFFFFFFFFu, kAllOnes, -1},
      {"u32 max", Make<CVariantUI32>(0xFFFFFFFFu), -1, 0xFFFFFFFFu, 0xFFFFFFFFull, 0xFFFFFFFFll},
      {"i64 min", Make<CVariantI64>(INT64_MIN), 7, 7, 0x8000000000000000ull, INT64_MIN},
      {"u64 max", Make<CVariantUI64>(kAllOnes), 7, 7, kAllOnes, -1},
      {"real", Make<CVariantReal>(3.0f), 7, 7, 7, 7},
      {"bool", Make<CVariantBool>(true), 7, 7, 7, 7},
  };
  for (const Case& c : cases) {
    CMetaData bag;
    Put(bag, "n", c.value);
    // The entry is stored as "n" and asked for as "N", so each read also goes through the
    // case-blind lookup.
    EXPECT_EQ(bag.GetInt("N", 7), c.asInt) << c.what;
    EXPECT_EQ(bag.GetUI32("N", 7), c.asUI32) << c.what;
    EXPECT_EQ(bag.GetUI64("N", 7), c.asUI64) << c.what;
    EXPECT_EQ(bag.GetI64("N", 7), c.asI64) << c.what;
  }
}

TEST(MetaDataTest, ShapedGettersReadFloatAndFixedKinds) {
  CMetaData bag;
  Put(bag, "X", Make<CVariantFixed>(Fixed{98304}));  // 1.5
  Put(bag, "f", Make<CVariantR32>(2.25f));
  Put(bag, "s", Make<CVariantString>(String("1.5")));
  // Fixed numbers count in 65536ths, so these three components read as 1.0, -0.5 and 2.0.
  Put(bag, "v3x", Make<CVariantVec3x>(Vec3x{{65536}, {-32768}, {131072}}));
  Put(bag, "v3f", Make<CVariantVec3f>(Vec3{4, 5, 6}));
  Put(bag, "v2x", Make<CVariantVec2x>(Vec2x{{16384}, {-65536}}));
  Put(bag, "c", Make<CVariantColor4>(Color4{1, 0.5f, 0.25f, 0}));
  Put(bag, "b", Make<CVariantBool>(true));
  Put(bag, "w", Make<CVariantStringW>(StringW(u"wide")));
  // An entry may exist without a value; a getter then returns its default, just as for a missing
  // name.
  Put(bag, "none", TSmartPtr<CVariant>());

  EXPECT_EQ(bag.GetReal("x", 9.0f), 1.5f);
  EXPECT_EQ(bag.GetReal("f", 9.0f), 2.25f);
  // Text is not parsed: the string "1.5" gives the default, not 1.5.
  EXPECT_EQ(bag.GetReal("s", 9.0f), 9.0f);
  EXPECT_EQ(bag.GetReal("none", 9.0f), 9.0f);
  EXPECT_EQ(bag.GetReal("missing", 9.0f), 9.0f);
  EXPECT_EQ(bag.GetVec3("v3x", Vec3{}), (Vec3{1.0f, -0.5f, 2.0f}));
  EXPECT_EQ(bag.GetVec3("v3f", Vec3{}), (Vec3{4, 5, 6}));
  // The number of components must match. A two-part vector is not padded to three, and the default
  // comes back whole.
  EXPECT_EQ(bag.GetVec3("v2x", Vec3{7, 7, 7}), (Vec3{7, 7, 7}));
  EXPECT_EQ(bag.GetVec2("v2x", Vec2{}), (Vec2{0.25f, -1.0f}));
  EXPECT_EQ(bag.GetColor4("c", Color4{}), (Color4{1, 0.5f, 0.25f, 0}));
  EXPECT_TRUE(bag.GetBool("b", false));
  // The default is true here because a colour wrongly read as a false flag would otherwise go
  // unnoticed.
  EXPECT_TRUE(bag.GetBool("c", true));
  // A wide string is not converted for the narrow getter.
  EXPECT_EQ(bag.GetString("w", String("def")), "def");
  EXPECT_TRUE(bag.GetStringW("w", StringW()) == StringW(u"wide"));
}

TEST(MetaDataTest, NamesFoldOnlyAsciiLetters) {
  CMetaData bag;
  bag.SetI32("Speed", 1);
  // The hex escape ends at "r", which is no hex digit, so the name starts with the single byte C4.
  bag.SetI32("\xC4rger", 2);
  EXPECT_EQ(bag.GetInt("sPEED", 0), 1);
  // The whole name has to match; "Speed" being the start of "speeds" is not enough.
  EXPECT_EQ(bag.GetInt("speeds", 0), 0);
  EXPECT_EQ(bag.GetInt("\xE4rger", 0), 0);  // Latin-1 letters are not folded
  EXPECT_EQ(bag.GetInt("\xC4RGER", 0), 2);
  EXPECT_EQ(bag.Find(nullptr), nullptr);
}

// The lookup ignores case, so "Type" serves as "type", but the value must be a narrow string. Wide
// text or a number gives an empty name and is not converted.
TEST(MetaDataTest, TypeNameIsTheNarrowTypeEntryOnly) {
  CMetaData narrow, wide, number;
  narrow.SetString("Type", "door");
  wide.SetStringW("type", u"door");
  number.SetI32("type", 3);
  EXPECT_EQ(narrow.GetTypeName(), "door");
  EXPECT_TRUE(wide.GetTypeName().IsEmpty());
  EXPECT_TRUE(number.GetTypeName().IsEmpty());
}

TEST(MetaDataTest, BoundSetterWritesTheFirstBoundField) {
  CMetaData bag;
  float first = 0, second = -1;
  // Binding makes the field the storage of the entry: the value is written there at once and later
  // reads come from it. The field therefore has to live as long as the entry uses it.
  bag.SetReal("health", 100.0f, &first);
  EXPECT_EQ(first, 100.0f);
  // An entry of the same kind already exists, so 5 goes into the field it is bound to. The new
  // pointer is ignored, and second keeps its -1.
  bag.SetReal("HEALTH", 5.0f, &second);
  EXPECT_EQ(first, 5.0f);
  EXPECT_EQ(second, -1.0f);
  EXPECT_EQ(bag.Count(), 1u);

  first = 42.0f;  // the entry reads the field
  EXPECT_EQ(bag.GetReal("health", 0), 42.0f);

  CMetaData incoming;
  incoming.SetReal("health", 7.0f);
  bag.CopyFrom(incoming, CMetaData::kRuleReplace);
  EXPECT_EQ(first, 7.0f);  // a merge assigns into the field

  // The last argument says whether an existing entry may be overwritten; with false, the 8 is
  // dropped.
  bag.SetReal(String("health"), 8.0f, nullptr, false);
  EXPECT_EQ(first, 7.0f);  // without replace the entry stays
}

TEST(MetaDataTest, SetterOfAnotherKindReplacesTheVariant) {
  CMetaData bag;
  float field = 0;
  bag.SetReal("n", 2.5f, &field);
  // An integer cannot be assigned into a real variant, so the entry gets a new variant, and the
  // tie to the field goes with the old one. The field keeps 2.5 through both later writes.
  bag.SetI32("n", 3);
  EXPECT_EQ(bag.GetReal("n", 0), 0.0f);
  EXPECT_EQ(bag.GetInt("n", 0), 3);
  EXPECT_EQ(bag.Count(), 1u);
  bag.SetI32("n", 4);
  EXPECT_EQ(field, 2.5f);  // the binding went with the old variant
}

TEST(MetaDataTest, MergingAnotherKindUnderRuleZeroDropsTheBinding) {
  CMetaData bag;
  i32 field = 0;
  bag.SetI32("hp", 10, &field);
  CMetaData incoming;
  incoming.SetReal("hp", 2.5f);
  bag.CopyFrom(incoming, CMetaData::kRuleReplace);
  EXPECT_EQ(bag.GetReal("hp", 0), 2.5f);
  // The kinds differ, so the entry takes over the incoming variant itself and both bags now share
  // it. For equal kinds the value would be assigned into the present variant and the binding would
  // survive.
  EXPECT_EQ(bag.Find("hp"), incoming.Find("hp"));
  EXPECT_EQ(field, 10);
}

// Setting a name that starts with "?" adds an entry even if the name is present. Lookup finds the
// first of them, and Remove takes away only that one, which uncovers the second.
TEST(MetaDataTest, QuestionNamesRepeat) {
  CMetaData bag;
  bag.SetString("?a", "one");
  bag.SetString("?a", "two");
  EXPECT_EQ(Names(bag), "?a,?a");
  EXPECT_EQ(bag.GetString("?a", String()), "one");
  bag.Remove("?A");
  EXPECT_EQ(bag.GetString("?a", String()), "two");
}

TEST(MetaDataTest, EmptyNamesAreIgnoredWithoutTouch) {
  CCountingBag bag;
  bag.SetString("", "x");
  bag.MergeEntry(SMetaEntry{String(), Make<CVariantI32>(1)}, true, false, CMetaData::kRuleReplace);
  // A refused insertion returns null, so the returned slot must be checked before use.
  EXPECT_EQ(bag.InsertValue(0, SMetaEntry{String(), Make<CVariantI32>(1)}), nullptr);
  EXPECT_EQ(bag.Count(), 0u);
  EXPECT_EQ(bag.m_nTouches, 0);
}

TEST(MetaDataTest, EverySetterThatStoresAValueNotesItOnce) {
  // Each typed setter, in both forms, on a new name, through an entry of its
  // kind (into the bound field) and over an entry of another kind; a setter
  // that stores nothing notes nothing. Setters never Touch.
  float real = 0;
  bool flag = false;
  String text;
  const Vec3 v3{1, 2, 3};
  const Vec2 v2{1, 2};
  const Color4 red{1, 0, 0, 1};
  struct SCase {
    const char* what;
    std::function<void(CMetaData&)> set;
    int notices;
  };
  const SCase cases[] = {
      {"real, new", [&](CMetaData& b) { b.SetReal("r", 1.0f, &real); }, 1},
      {"real, bound", [&](CMetaData& b) { b.SetReal("r", 2.0f); }, 1},
      {"real, named form", [&](CMetaData& b) { b.SetReal(String("r"), 3.0f, nullptr, true); }, 1},
      {"real, kept", [&](CMetaData& b) { b.SetReal(String("r"), 4.0f, nullptr, false); }, 0},
      {"bool, new", [&](CMetaData& b) { b.SetBool("b", true, &flag); }, 1},
      {"bool, bound", [&](CMetaData& b) { b.SetBool("B", false); }, 1},
      {"string, new", [&](CMetaData& b) { b.SetString("s", "a", &text); }, 1},
      {"string, bound", [&](CMetaData& b) { b.SetString(String("s"), String("b"), nullptr, true); }, 1},
      {"wide string", [&](CMetaData& b) { b.SetStringW("w", u"x"); }, 1},
      {"u32 over a real", [&](CMetaData& b) { b.SetUI32("r", 7); }, 1},
      {"i32", [&](CMetaData& b) { b.SetI32("i", -7); }, 1},
      {"u64", [&](CMetaData& b) { b.SetUI64("u", 7); }, 1},
      {"i64", [&](CMetaData& b) { b.SetI64("j", -7); }, 1},
      {"vec3", [&](CMetaData& b) { b.SetVec3("v", v3); }, 1},
      {"vec2", [&](CMetaData& b) { b.SetVec2("p", v2); }, 1},
      {"color", [&](CMetaData& b) { b.SetColor4("c", red); }, 1},
      {"rect", [&](CMetaData& b) { b.SetRect("q", Rect{}); }, 1},
      {"empty name", [&](CMetaData& b) { b.SetReal("", 1.0f); }, 0},
  };
  // One bag runs through all cases in order, because later cases build on earlier entries: "real,
  // bound" needs the field bound by "real, new", and "u32 over a real" needs "r" to hold a real
  // still.
  CCountingBag bag;
  for (const SCase& c : cases) {
    const int before = bag.m_nNotices;
    c.set(bag);
    EXPECT_EQ(bag.m_nNotices - before, c.notices) << c.what;
  }
  // The field holds the last real that was accepted: 4 was refused by the replace flag, and the 7
  // went into a new u32 variant not tied to the field.
  EXPECT_EQ(real, 3.0f);
  EXPECT_FALSE(flag);
  EXPECT_EQ(text, "b");
  EXPECT_EQ(bag.m_nTouches, 0);
}

TEST(MetaDataTest, MergeRulesDecideReplacement) {
  struct Case {
    const char* what;
    u32 rule;
    std::function<TSmartPtr<CVariant>()> present, incoming;
    bool replaced;
  };
  // Each helper returns a maker, not a variant, so present and incoming values are separate
  // objects built when their case runs. That matters because a merge may write into the present
  // one.
  auto i32v = [](i32 v) { return [v] { return Make<CVariantI32>(v); }; };
  auto vec = [](float x) { return [x] { return Make<CVariantVec3>(Vec3{x, 0, 0}); }; };
  auto col = [](float a) { return [a] { return Make<CVariantColor4>(Color4{a, 0, 0, 0}); }; };
  // The array variant is filled after it is made, hence the cast from the base pointer back to its
  // class.
  auto arr = [](i32 v) {
    return [v] {
      TSmartPtr<CVariant> a(new CVArrayI32());
      static_cast<CVArrayI32*>(a.Get())->m_value.Append(v);
      return a;
    };
  };
  // The greater and lesser rules can only replace values that have an order. Vectors, colours and
  // arrays have none here, so under both rules the present value stays, whichever way round the
  // two are. A real does not replace an integer under the greater rule either, though 9 is more
  // than 3.
  const Case cases[] = {
      {"greater: 5 over 3", CMetaData::kRuleKeepGreater, i32v(3), i32v(5), true},
      {"greater: 2 over 3", CMetaData::kRuleKeepGreater, i32v(3), i32v(2), false},
      {"lesser: 2 over 3", CMetaData::kRuleKeepLesser, i32v(3), i32v(2), true},
      {"lesser: 5 over 3", CMetaData::kRuleKeepLesser, i32v(3), i32v(5), false},
      {"replace: 2 over 3", CMetaData::kRuleReplace, i32v(3), i32v(2), true},
      {"greater: vec", CMetaData::kRuleKeepGreater, vec(1), vec(2), false},
      {"lesser: vec", CMetaData::kRuleKeepLesser, vec(2), vec(1), false},
      {"replace: vec", CMetaData::kRuleReplace, vec(1), vec(2), true},
      {"greater: colour", CMetaData::kRuleKeepGreater, col(1), col(2), false},
      {"replace: colour", CMetaData::kRuleReplace, col(1), col(2), true},
      {"greater: array", CMetaData::kRuleKeepGreater, arr(1), arr(2), false},
      {"lesser: array", CMetaData::kRuleKeepLesser, arr(2), arr(1), false},
      {"replace: array", CMetaData::kRuleReplace, arr(1), arr(2), true},
      {"greater: real over int", CMetaData::kRuleKeepGreater, i32v(3), [] { return Make<CVariantReal>(9.0f); }, false},
  };
  for (const Case& c : cases) {
    CMetaData bag, other;
    TSmartPtr<CVariant> present = c.present(), incoming = c.incoming();
    Put(bag, "v", present);
    Put(other, "v", incoming);
    bag.CopyFrom(other, c.rule);
    // The values of present and incoming differ in each case, so being equal to the incoming one
    // proves that the replacement took place.
    EXPECT_EQ(bag.Find("v")->Equals(incoming.Get()), c.replaced) << c.what;
    // The pointer stays the same even for replaced values. This holds for the whole table because
    // the one case with two different kinds is refused.
    EXPECT_EQ(bag.Find("v"), present.Get()) << c.what;  // a value of the same kind is assigned into it
  }
}

TEST(MetaDataTest, TildeEntriesRemoveInOrder) {
  CMetaData incomingAfter, incomingBefore;
  Put(incomingAfter, "~speed", Make<CVariantI32>(0));
  Put(incomingAfter, "speed", Make<CVariantI32>(2));
  Put(incomingBefore, "speed", Make<CVariantI32>(2));
  Put(incomingBefore, "~SPEED", Make<CVariantI32>(0));

  CMetaData bag;
  bag.SetI32("speed", 1);
  bag.SetI32("mass", 5);
  // Incoming entries are applied one after another. "~speed" first removes speed, leaving only
  // mass; the following "speed" finds no entry and is appended with 2.
  bag.CopyFrom(incomingAfter, CMetaData::kRuleReplace);
  EXPECT_EQ(Names(bag), "mass,speed");  // removed, then added at the end
  EXPECT_EQ(bag.GetInt("speed", 0), 2);

  // Here the order is reversed: speed is set first and then removed by "~SPEED", whose name is
  // also matched without regard to case.
  bag.CopyFrom(incomingBefore, CMetaData::kRuleReplace);
  EXPECT_EQ(Names(bag), "mass");

  CMetaData tilde;
  // A tilde with no name behind it removes nothing and is merged as an ordinary entry.
  Put(tilde, "~", Make<CVariantI32>(3));
  bag.CopyFrom(tilde, CMetaData::kRuleReplace);
  EXPECT_EQ(Names(bag), "mass,~");
}

TEST(MetaDataTest, ShallowMergeSharesValuesDeepCopyDoesNot) {
  CMetaData source;
  source.SetReal("r", 1.0f);
  CMetaData shallow, deep;
  shallow.CopyFrom(source, CMetaData::kRuleReplace);
  deep.CopyEntries(source, true);
  // Assigns into the variant that source and shallow share, so shallow reads 2 as well. The deep
  // copy has a variant of its own and keeps 1.
  source.SetReal("r", 2.0f);
  EXPECT_EQ(shallow.GetReal("r", 0), 2.0f);
  EXPECT_EQ(deep.GetReal("r", 0), 1.0f);
  // A deep copy keeps the exact variant class, not just a value that reads the same.
  EXPECT_EQ(deep.Find("r")->GetRTTI(), &CVariantReal::ms_RTTI);
}

TEST(MetaDataTest, ConformKeepsOnlyTheSameClassAndCopiesWhatIsMissing) {
  CMetaData bag, model;
  bag.SetI32("keep", 1);
  Put(bag, "other_class", Make<CVariantReal>(1.0f));
  bag.SetI32("gone", 1);
  model.SetI32("keep", 9);
  // Both classes hold a float and GetReal reads either, so only the comparison of the classes can
  // tell them apart.
  Put(model, "other_class", Make<CVariantR32>(2.0f));  // same value type, another class
  model.SetString("added", "a");

  // Afterwards the bag has the model's names and kinds: "gone" is dropped, "other_class" is
  // exchanged for the model's class, and "added" is copied in. An entry of the right class keeps
  // its own value, so "keep" stays 1 and does not become 9.
  bag.ConformTo(model);
  EXPECT_EQ(Names(bag), "keep,other_class,added");
  EXPECT_EQ(bag.GetInt("keep", 0), 1);
  EXPECT_EQ(bag.Find("other_class")->GetRTTI(), &CVariantR32::ms_RTTI);
  EXPECT_NE(bag.Find("added"), model.Find("added"));
  // The added value is a copy, so a later change to the model does not reach the bag.
  model.SetString("added", "b");
  EXPECT_EQ(bag.GetString("added", String()), "a");
}

TEST(MetaDataTest, IndexAccessAndRangeRemoval) {
  CMetaData bag;
  // Makes the seven entries "a" to "g", so 6 is the last valid index.
  for (char c = 'a'; c < 'h'; ++c) bag.SetI32(std::string(1, c).c_str(), c);
  EXPECT_EQ(bag.GetValueAt(7), nullptr);
  EXPECT_NE(bag.GetValueAt(6), nullptr);
  // An index past the last entry removes nothing.
  bag.RemoveAt(7, 1);
  EXPECT_EQ(bag.Count(), 7u);
  // A count running past the end is cut short: from index 5 only "f" and "g" are left to remove.
  bag.RemoveAt(5, 10);
  EXPECT_EQ(Names(bag), "a,b,c,d,e");
  // A position beyond the end means append, so 99 places "z" at index 5. The variant is shared
  // with "a" and not copied.
  SMetaEntry* slot = bag.InsertValue(99, SMetaEntry{String("z"), bag.Find("a")});
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(Names(bag), "a,b,c,d,e,z");
  EXPECT_EQ(bag.Find("z"), bag.Find("a"));
  bag.Clear();
  EXPECT_EQ(bag.Count(), 0u);
}

TEST(MetaDataTest, StoredBlockBytes) {
  DatabaseRegistry registry;
  CMetaData bag;
  bag.SetI32("a", 5);
  Put(bag, "b", TSmartPtr<CVariant>());
  ByteWriter out(&registry);
  ASSERT_TRUE(bag.WriteEntries(out.writer));
  // The block is the entry count followed by each name and its value record. An entry without a
  // value is still counted and named, with two zero words in place of its record.
  EXPECT_EQ(out.Written(), Cat({Le32(2), Str("a"), Record("SI32", Le32(5)), Str("b"), Le32(0), Le32(0)}));

  // Read back into a bag whose field is bound first: the stored value lands there.
  CMetaData target;
  i32 field = 0;
  // Bound as "A" while the block says "a": the stored value finds the entry regardless of case,
  // and the entry keeps the spelling it had.
  target.SetI32("A", 0, &field);
  ByteReader in(registry, out.Written());
  ASSERT_TRUE(target.ReadEntries(in.reader, true));
  EXPECT_EQ(field, 5);
  EXPECT_EQ(Names(target), "A");  // the entry without a value is skipped
}

TEST(MetaDataTest, StoredBlockLimitIs2048) {
  DatabaseRegistry registry;
  // The limit is checked on both sides: 2048 entries are read in full, and one more makes the
  // reader refuse the whole block, not just the surplus.
  for (u32 n : {2048u, 2049u}) {
    Bytes block = Le32(n);
    for (u32 i = 0; i < n; ++i) {
      const Bytes entry = Cat({Str("k" + std::to_string(i)), Record("SI32", Le32(i))});
      block.insert(block.end(), entry.begin(), entry.end());
    }
    CCountingBag bag;
    ByteReader in(registry, block);
    EXPECT_EQ(bag.ReadEntries(in.reader, true), n == 2048) << n;
    EXPECT_EQ(bag.Count(), n == 2048 ? 2048u : 0u) << n;
    // A refused block must leave the bag as it was, so it may not report a change either.
    EXPECT_EQ(bag.m_nTouches > 0, n == 2048) << n;
    // A count that is too large is refused by the bag and does not put the reader in its failed
    // state, so callers have to look at the result of ReadEntries.
    EXPECT_FALSE(in.reader.HasFailed());
  }
}

TEST(MetaDataTest, ReadDropsEntriesThatAreNotValues) {
  DatabaseRegistry registry;
  // The first two entries yield no value: one record holds a node, the other has the tag ZZZZ.
  // Both are passed over with the reader still in step, so the third is read correctly and the
  // block counts as read.
  const Bytes block = Cat({Le32(3), Str("node"), Record("DBNO", Cat({Str("n"), Le32(0), Le32(0)})), Str("gone"),
                           Record("ZZZZ", Le32(1)), Str("kept"), Record("SI32", Le32(4))});
  CMetaData bag;
  ByteReader in(registry, block);
  ASSERT_TRUE(bag.ReadEntries(in.reader, true));
  EXPECT_EQ(Names(bag), "kept");
  EXPECT_EQ(bag.GetInt("kept", 0), 4);
}

TEST(MetaDataTest, StoredBlockNeedsARegistryAndAStreamThatTakesIt) {
  DatabaseRegistry registry;
  CMetaData bag;
  bag.SetString("name", "a text long enough not to fit");
  ByteWriter noRegistry(nullptr);
  EXPECT_FALSE(bag.WriteEntries(noRegistry.writer));
  // Even a block of zero entries is refused when the reader has no registry.
  ByteReader noRegistryIn(registry, Le32(0));
  noRegistryIn.reader.SetRegistry(nullptr);
  EXPECT_FALSE(bag.ReadEntries(noRegistryIn.reader, true));

  // Twelve bytes are too few for the text of this entry alone, so the write has to run out of room
  // and report it.
  u8 small[12];
  CStream tight(small, sizeof small, true);
  CChunkWriter writer;
  writer.SetRegistry(&registry);
  writer.Attach(&tight);
  EXPECT_FALSE(bag.WriteEntries(writer));
}

TEST(MetaDataTest, BlockAboveTheReadLimitIsNotWritten) {
  DatabaseRegistry registry;
  CMetaData bag;
  // These names are all different, so 2049 entries result, one above what ReadEntries accepts.
  for (u32 i = 0; i < 2049; ++i) bag.SetI32(("?k" + std::to_string(i)).c_str(), 1);
  ByteWriter out(&registry);
  EXPECT_FALSE(bag.WriteEntries(out.writer));
  bag.RemoveAt(0, 1);
  // The same writer is used again, so the refusal must not have left it unusable. With one entry
  // removed, the bag is exactly at the limit.
  EXPECT_TRUE(bag.WriteEntries(out.writer));
}

TEST(MetaDataTest, LinkReadsWhileTheBagLives) {
  CMetaDataLink link(77);
  EXPECT_EQ(link.GetId(), 77u);
  // Without a target each getter gives its default, so a link can be used before it is set.
  EXPECT_EQ(link.GetUI32("n", 3), 3u);
  {
    TSmartPtr<CMetaData> bag(new CMetaData());
    bag->SetUI32("n", 9);
    bag->SetString("s", "text");
    bag->SetVec2("v", Vec2{1, 2});
    link.SetTarget(bag.Get());
    EXPECT_EQ(link.GetUI32("n", 3), 9u);
    EXPECT_EQ(link.GetString("s", String()), "text");
    EXPECT_EQ(link.GetVec2("v", Vec2{}), (Vec2{1, 2}));
  }
  // The link does not keep the bag alive: when the last smart pointer goes at the end of the block
  // above, the target becomes null and the getters return to their defaults.
  EXPECT_EQ(link.GetTarget(), nullptr);
  EXPECT_EQ(link.GetUI32("n", 3), 3u);
  EXPECT_EQ(link.GetVec2("v", Vec2{5, 5}), (Vec2{5, 5}));
}

// Names read through one name table share their text across bags, yet each
// entry keeps its bytes exactly: a name differing in case is its own.
TEST(MetaDataTest, BagsReadWithANameTableShareNamesAndKeepTheirBytes) {
  DatabaseRegistry registry;
  const std::string longName(100, 'n');
  const Bytes first = Cat({Le32(3), Str("speed"), Record("SI32", Le32(1)), Str("colour"), Record("SI32", Le32(2)),
                           Str(longName), Record("SI32", Le32(3))});
  const Bytes second = Cat({Le32(3), Str("colour"), Record("SI32", Le32(4)), Str("Speed"), Record("SI32", Le32(5)),
                            Str(longName), Record("SI32", Le32(6))});
  // Both blocks lie in one stream, so the second read starts where the first one stopped.
  ByteReader in(registry, Cat({first, second}));
  CMetaNameTable names;
  in.reader.SetNameTable(&names);
  CMetaData a, b;
  ASSERT_TRUE(a.ReadEntries(in.reader, true));
  ASSERT_TRUE(b.ReadEntries(in.reader, true));
  EXPECT_EQ(Names(a), "speed,colour," + longName);
  EXPECT_EQ(Names(b), "colour,Speed," + longName);
  // GetNameAt returns a C string pointer, so this compares addresses: equal means shared text, not
  // merely the same spelling.
  EXPECT_EQ(a.GetNameAt(1), b.GetNameAt(0));  // one text for both
  EXPECT_EQ(a.GetNameAt(2), b.GetNameAt(2));
  // "speed" and "Speed" have to stay two texts, or one bag would show the other's spelling. The
  // lookup by name below still ignores case.
  EXPECT_NE(a.GetNameAt(0), b.GetNameAt(1));
  EXPECT_EQ(b.GetInt("SPEED", 0), 5);
  EXPECT_EQ(b.GetInt(longName.c_str(), 0), 6);
}

// A name has exactly its bytes: at every length the word compares take in
// turn (1 to 20), a name differing in any one byte, or only in its case, is
// not it, and a name of the same bytes is.
TEST(MetaDataTest, ANameHasExactlyItsBytesAtEveryLength) {
  const std::string text = "abcdefghijklmnopqrst";
  for (size_t n = 1; n <= text.size(); ++n) {
    // The name is the first n bytes of a longer text with no terminator after them, so the length
    // alone sets its end.
    const CMetaName name(text.data(), i32(n));
    EXPECT_TRUE(name.HasBytes(text.data(), i32(n))) << n;
    // One byte fewer is a mere beginning of the name and must not match; for n of 1 that is the
    // empty name.
    EXPECT_FALSE(name.HasBytes(text.data(), i32(n - 1))) << n;
    for (size_t at = 0; at < n; ++at) {
      std::string other = text.substr(0, n);
      // Changes one letter to its capital, so a compare that folded case or skipped this position
      // would wrongly accept it.
      other[at] = char(other[at] - 'a' + 'A');
      EXPECT_FALSE(name.HasBytes(other.data(), i32(n))) << n << " " << at;
    }
  }
}

// A place remembers the two names given last for it, so that bags of two
// layouts in turn share their names; a third name, or one differing in case
// only, is made with its own bytes and never mistaken for them.
TEST(MetaDataTest, ANameTableRemembersTwoNamesAPlace) {
  CMetaNameTable names;
  // The last argument is the place; the whole test uses place 0, so all its names compete for the
  // same two memories.
  const CMetaName count = names.Get("count", 5, 0);
  const CMetaName frames = names.Get("frames", 6, 0);
  EXPECT_TRUE(names.Get("count", 5, 0).SharesText(count));
  EXPECT_TRUE(names.Get("frames", 6, 0).SharesText(frames));
  // Differs from "count" only in case and is a third name for this place, so neither remembered
  // text may be handed out for it.
  const CMetaName upper = names.Get("Count", 5, 0);
  EXPECT_STREQ(upper.GetCStr(), "Count");
  EXPECT_FALSE(upper.SharesText(count));
  // Four different names take turns at a place that remembers two, so some return after being
  // pushed out. Only bytes and length are checked, since whether the text is still shared depends
  // on what the place remembers at that moment.
  for (const char* name : {"count", "rate", "frames", "Count", "count"}) {
    const CMetaName got = names.Get(name, i32(std::strlen(name)), 0);
    EXPECT_STREQ(got.GetCStr(), name);
    EXPECT_EQ(got.GetLength(), i32(std::strlen(name)));
  }
}
