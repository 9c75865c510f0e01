// Value statements (typed declarations, "set", values after node statements)
// and the literal rules that read token texts.

#include "ParserFixtures.h"
#include "foundation/VariantArray.h"
#include "foundation/VariantKinds.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

using namespace vost;
using namespace vost::test;

namespace {

/// "kind:text" of the parameter, or "none".
std::string Param(const CDBNodePtr& node, const char* name) {
  // An invalid node and a node without the parameter both give "none", so a test that must tell
  // them apart has to check the node itself.
  const CVariant* value = node.IsValid() ? node->Find(name) : nullptr;
  if (!value) return "none";
  // The kind name comes from the stored value, not from the keyword that declared it. That is how
  // the tables below can show "short" ending up as "int" and "rgb" as "argb".
  return std::string(value->GetClassRecord()->m_pszKindName) + ":" + value->ToString().GetCStr();
}

}  // namespace

// Signed results are compared as u32 bit patterns, so -7 appears as 0xFFFFFFF9. Reading stops at
// the first character that is not a digit: "2.9" gives 2 and "50%" gives 50. Larger numbers keep
// their low 32 bits, so 4294967296 (2^32) becomes 0 and 0x1FFFFFFFF becomes 0xFFFFFFFF.
TEST(DBParserValuesTest, IntegerRulesWrapAtTheTargetWidth) {
  struct Case {
    const char* text;
    u32 value;
  } signed32[] = {
      {"0x1F", 31},
      {"0X1f", 31},
      {"-7", 0xFFFFFFF9u},
      {"+5", 5},
      {"2.9", 2},
      {"50%", 50},
      {"", 0},
      {"4294967296", 0},
      {"0x1FFFFFFFF", 0xFFFFFFFFu},
      {"-2147483648", 0x80000000u},
  };
  for (const Case& c : signed32) EXPECT_EQ(CDBParser::ReadSigned32(c.text), c.value) << c.text;

  // The unsigned rule takes no sign. "-5" and "+5" both stop at their first character and give 0,
  // while "12ab" keeps the 12 read before the letter.
  const Case unsigned32[] = {{"-5", 0}, {"+5", 0}, {"0x10", 16}, {"4294967295", 0xFFFFFFFFu}, {"12ab", 12}};
  for (const Case& c : unsigned32) EXPECT_EQ(CDBParser::ReadUnsigned32(c.text), c.value) << c.text;

  // Negating 2^63 modulo 2^64 gives 2^63 again, so the smallest signed value comes out as its own
  // bit pattern. At the other end, 2^64 wraps to 0 just as 2^32 does in the 32-bit rule.
  EXPECT_EQ(CDBParser::ReadSigned64("-9223372036854775808"), 0x8000000000000000ull);
  EXPECT_EQ(CDBParser::ReadSigned64("-1"), ~0ull);
  EXPECT_EQ(CDBParser::ReadUnsigned64("18446744073709551615"), ~0ull);
  EXPECT_EQ(CDBParser::ReadUnsigned64("18446744073709551616"), 0ull);
}

TEST(DBParserValuesTest, RealRuleAccumulatesInSinglePrecision) {
  // Bit patterns from an independent single-precision model of the rule
  // (every step rounded to float). Where it differs from the correctly
  // rounded value ("3.14159265": 0x40490FDB, "0.7%": 0x3BE56042) the rule's
  // own result holds.
  struct Case {
    const char* text;
    u32 bits;
  } cases[] = {
      {"0.1", 0x3DCCCCCDu},         {"123.456", 0x42F6E979u}, {"3.14159265", 0x40490FD9u}, {"-2.675f", 0xC02B3333u},
      {"0.7%", 0x3BE56041u},        {"99.99%", 0x3F7FF972u},  {"16777217", 0x4B800000u},   {"50%", 0x3F000000u},
      {"0.123456789", 0x3DFCD6EAu}, {"+2.5", 0x40200000u},    {"7.", 0x40E00000u},         {"-0", 0x80000000u},
  };
  // Bits are compared instead of floats because == treats -0 and 0 as equal and would miss the
  // sign kept for "-0". "16777217" is 2^24 + 1, which a float cannot hold, so it reads as 16777216
  // (0x4B800000).
  for (const Case& c : cases) EXPECT_EQ(std::bit_cast<u32>(CDBParser::ReadReal(c.text)), c.bits) << c.text;
}

// The integer is cut to its low eight bits and then scaled by 1/255. So -1 counts as 255 and gives
// 1.0, 256 counts as 0, and 0x180 (384) counts as 128.
TEST(DBParserValuesTest, ByteRuleKeepsTheLowEightBits) {
  EXPECT_EQ(CDBParser::ReadByte("255"), 1.0f);
  EXPECT_EQ(CDBParser::ReadByte("-1"), 1.0f);
  EXPECT_EQ(CDBParser::ReadByte("256"), 0.0f);
  EXPECT_EQ(std::bit_cast<u32>(CDBParser::ReadByte("128")), 0x3F008081u);  // 128 * float(1/255)
  EXPECT_EQ(CDBParser::ReadByte("0x180"), CDBParser::ReadByte("128"));
}

TEST(DBParserValuesTest, TypedDeclarations) {
  struct Case {
    const char* source;
    const char* param;  // "kind:text" of n afterwards
  } cases[] = {
      {"int n = 0x1F", "int:31"},
      {"int n = -7", "int:-7"},
      {"int n = 2.9", "int:2"},
      {"int n = 50%", "int:50"},
      {"short n = 70000", "int:70000"},  // the small keywords make 32-bit parameters
      {"ubyte n = 300", "uint:300"},
      {"uint n = -5", "uint:0"},
      {"uint n = 0xFFFFFFFF", "uint:4294967295"},
      {"int64 n = -9000000000", "int64:-9000000000"},
      {"uint64 n = 18446744073709551615", "uint64:18446744073709551615"},
      {"real n = 50%", "real:0.50"},
      {"float n = -1.25f", "real:-1.25"},
      {"Real n = 3", "real:3.00"},
      {"bool n = true", "bool:true"},
      {"bool n = 2", "bool:true"},
      {"bool n = 0x0", "bool:false"},
      {"vec3 n (1, 2, 3)", "vec3:1.00 2.00 3.00"},
      {"vec2 n = 0.5 -1", "vec2:0.50 -1.00"},
      {"rect n = 1, 2, 3, 4", "rect:1.00 2.00 3.00 4.00"},
      {"rgb n = 0.5 0.25 1", "argb:1.00 0.50 0.25 1.00"},
      {"argb n = 0.5, 1, 0, 0", "argb:0.50 1.00 0.00 0.00"},
      {"byte_rgb n = 255, 128, 0", "argb:1.00 1.00 0.50 0.00"},
      {"byte_argb n = 256, 255, 255, 255", "argb:0.00 1.00 1.00 1.00"},
      {"string n = \"a\\tb\"", "string:a\tb"},
      {"string n = <a.b>", "string:a.b"},
      // Defaults.
      {"rgb n", "argb:1.00 1.00 1.00 1.00"},
      {"vec3 n", "vec3:0.00 0.00 0.00"},
      {"String n", "string:"},
      {"bool n", "bool:false"},
      // Tokens after the values are ignored.
      {"int n = 5 7", "int:5"},
      {"int n = 5 $(tag)", "int:5"},
  };
  // Each row gets a fresh fixture, so an n left by an earlier row cannot make a later one pass.
  // Empty output shows that the declaration raised no error, even where extra tokens follow the
  // value.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    ParserFixture f;
    EXPECT_EQ(f.Line(c.source), "");
    EXPECT_EQ(Param(f.db.GetRoot(), "n"), c.param);
  }

  // The table's text has only two decimals, so 128/255 prints as 0.50 there. This compares the
  // exact floats, with alpha first: byte_rgb supplies 1.0 for it and the three given bytes follow.
  ParserFixture f;
  f.Line("byte_rgb c = 255, 128, 0");
  const Color4 c = f.db.GetRoot()->GetColor4("c", Color4{});
  EXPECT_EQ(c, (Color4{1.0f, 1.0f, 128.0f * (1.0f / 255.0f), 0.0f}));
  // Wide strings take each byte as one unit, sign-extended.
  f.Line("stringw w = \"A\xE9\"");
  const StringW& w = f.db.GetRoot()->GetStringW("w", StringW());
  // Stops the test on a wrong length, so the indexing below cannot run past the end. The byte 0xE9
  // is -23 as a signed char, which widens to 0xFFE9.
  ASSERT_EQ(w.GetLength(), 2);
  EXPECT_EQ(w[0], u'A');
  EXPECT_EQ(w[1], char16_t(0xFFE9));
}

// A declaration takes effect as a whole or not at all. "vec3 n = 1, 2" has read two good numbers
// when the statement ends, yet the node must still have no parameters. The message names the
// offending token and the one before it.
TEST(DBParserValuesTest, FailedDeclarationsSetNothing) {
  struct Case {
    const char* source;
    const char* output;
  } cases[] = {
      {"int n += 5", " error DBCONSOLE: syntax error : += found after n but was expecting a =.\r\n"},
      {"vec3 n = 1, 2", " error DBCONSOLE: syntax error : statement ended while expecting a real constant.\r\n"},
      {"vec3 n = (1, 2, 3)", " error DBCONSOLE: syntax error : ( found after = but was expecting a real constant.\r\n"},
      {"uint n = 1.5", " error DBCONSOLE: syntax error : 1.5 found after = but was expecting a int constant.\r\n"},
      {"string n = 5", " error DBCONSOLE: syntax error : 5 found after = but was expecting a string constant.\r\n"},
      {"int ab.cd = 1", " error DBCONSOLE: syntax error : ab.cd found after int but was expecting a user name.\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    ParserFixture f;
    EXPECT_EQ(f.Line(c.source), c.output);
    EXPECT_EQ(f.db.GetRoot().GetParamCount(), 0u);
  }
}

// The literal rules wrap, but a statement refuses a number its kind cannot hold. Hex is limited by
// width, not sign: 0xFFFFFFFF fits 32 bits and becomes int -1, while 0x100000000 is refused. The
// byte kinds still wrap small excesses such as 256, but refuse 4294967296.
TEST(DBParserValuesTest, NumbersOutOfTheirKindsRangeAreRefused) {
  // Forty nines are just under 10^40, past the largest float (about 3.4 * 10^38), so the text is a
  // well-formed number that no real can hold.
  const std::string forty(40, '9');
  struct Case {
    std::string source;
    const char* param;  // "kind:text" of n afterwards; "none" when refused
  } cases[] = {
      {"int n = 2147483647", "int:2147483647"},
      {"int n = -2147483648", "int:-2147483648"},
      {"int n = 0xFFFFFFFF", "int:-1"},
      {"int n = 2147483648", "none"},
      {"int n = -2147483649", "none"},
      {"int n = 0x100000000", "none"},
      {"int n = 99999999999999999999.5", "none"},
      {"uint n = 4294967295", "uint:4294967295"},
      {"uint n = 4294967296", "none"},
      {"int64 n = -9223372036854775808", "int64:-9223372036854775808"},
      {"int64 n = 9223372036854775808", "none"},
      {"uint64 n = 18446744073709551616", "none"},
      {"bool n = 4294967296", "none"},  // it wrapped to 0: false
      {"real n = 1000000", "real:1000000.00"},
      {"real n = " + forty, "none"},
      {"vec3 n = 1 2 " + forty, "none"},
      {"byte_rgb n = 1 2 4294967296", "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    ParserFixture f;
    const std::string printed = f.Line(c.source.c_str());
    EXPECT_EQ(Param(f.db.GetRoot(), "n"), c.param);
    // Ties the two results together: a stored value must come with no message, and a refusal must
    // print one. A silent drop fails here, and so does a value stored despite a complaint.
    EXPECT_EQ(printed.empty(), std::string(c.param) != "none") << printed;
  }

  // A console line changes nothing it cannot hold, and says so.
  ParserFixture f;
  // The lines below share this fixture, so their effects add up. 5 + 2147483647 passes the int
  // limit although the operand alone fits, which makes the sum the thing refused.
  f.Line("int credits = 5; real r = 1; uint u = 7");
  const struct {
    std::string line;
    std::string output;
  } lines[] = {
      {"set credits = 99999999999999999999",
       " error DBCONSOLE: Value 99999999999999999999 refused! - It is out of the range of int.\r\n"},
      {"set credits += 2147483647",
       " error DBCONSOLE: Value 2147483647 refused! - The sum is out of the range of int.\r\n"},
      {"set r = " + forty, " error DBCONSOLE: Value " + forty + " refused! - It is out of the range of real.\r\n"},
      {"set r += 300000000000000000000000000000000000000; set r += 300000000000000000000000000000000000000",
       " error DBCONSOLE: Value 300000000000000000000000000000000000000 refused! - The sum is out of the range of "
       "real.\r\n"},
      {"set u = 18446744073709551616",
       " error DBCONSOLE: Value 18446744073709551616 refused! - It is out of the range of uint.\r\n"},
  };
  for (const auto& l : lines) EXPECT_EQ(f.Line(l.line.c_str()), l.output) << l.line;
  EXPECT_EQ(Param(f.db.GetRoot(), "credits"), "int:5");
  EXPECT_EQ(Param(f.db.GetRoot(), "u"), "uint:7");
  // The first addition of 3 * 10^38 fits and stays. The second would reach about 6 * 10^38 and is
  // refused, leaving r at the first sum, which is worked out here in float as well.
  EXPECT_EQ(f.db.GetRoot()->GetReal("r", 0.0f), 1.0f + CDBParser::ReadReal("300000000000000000000000000000000000000"));
}

// The second declaration of a changes its kind and value under the same name. The count of 2 shows
// that the int did not remain beside the real.
TEST(DBParserValuesTest, DeclarationsReplaceAParameterOfAnotherKind) {
  ParserFixture f;
  f.Line("int a = 1; real a = 2; int b = 3");
  EXPECT_EQ(Param(f.db.GetRoot(), "a"), "real:2.00");
  EXPECT_EQ(f.db.GetRoot().GetParamCount(), 2u);
}

TEST(DBParserValuesTest, SetChangesExistingParametersOnly) {
  ParserFixture f;
  const CDBNodePtr root = f.db.GetRoot();
  // The array starts empty and is put on the node directly, so the "set list" rows have a
  // parameter of this kind to work on.
  root->InsertValue(0, SMetaEntry{String("list"), TSmartPtr<CVariant>(new CVArrayUI32())});
  f.Line("uint u = 1; bool b = true; string s = \"a\"; vec3 v = 1 2 3; argb c = 1 1 1 1; int64 big = 5; int i = 2");
  struct Case {
    const char* line;
    const char* output;
    const char* param;
    const char* value;
  } cases[] = {
      {"set u = -1", "", "u", "uint:4294967295"},
      // A sum past the kind's range is refused: it neither wraps nor traps.
      {"set u += 2", " error DBCONSOLE: Value 2 refused! - The sum is out of the range of uint.\r\n", "u",
       "uint:4294967295"},
      {"set u -= 4294967295; set u += -1",
       " error DBCONSOLE: Value -1 refused! - The sum is out of the range of uint.\r\n", "u", "uint:0"},
      {"set i -= 0x7FFFFFFF; set i -= 5",
       " error DBCONSOLE: Value 5 refused! - The sum is out of the range of int.\r\n", "i", "int:-2147483645"},
      {"set b += 1", "", "b", "bool:true"},
      {"set b = 0", "", "b", "bool:false"},
      {"set b -= \"x\"", " error DBCONSOLE: syntax error : x found after -= but was expecting a int constant.\r\n", "b",
       "bool:false"},
      {"set s += \"_b\"", "", "s", "string:a_b"},
      {"set s -= \"a\"", "", "s", "string:a_b"},
      {"set s = <x.y>", "", "s", "string:x.y"},
      {"set v += 1 1 1", "", "v", "vec3:2.00 3.00 4.00"},
      {"set v = 1 2", " error DBCONSOLE: syntax error : statement ended while expecting a real constant.\r\n", "v",
       "vec3:2.00 3.00 4.00"},
      {"set c -= 0.5 0 0.25 1", "", "c", "argb:0.50 1.00 0.75 0.00"},
      {"set list = 5; set list += 7; set list += 5; set list -= 5", "", "list", "uint_array:[ 7, 5]"},
      {"set list -= 9", "", "list", "uint_array:[ 7, 5]"},
      {"set big = 9", "", "big", "int64:5"},  // no rule for the kind: nothing, silently
      {"set i = 1 $(tag)", "", "i", "int:1"},
      {"set i = $(tag) 9", "", "i", "int:1"},
  };
  // Rows run in order on one node and start from what earlier rows left. For i, 2 - 2147483647
  // gives -2147483645, and taking 5 more would pass -2147483648, so that step is refused. The list
  // grows to 5, 7, 5; "-= 5" removes the first match only and leaves 7, 5. A vector given too few
  // numbers keeps all its old components.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(f.Line(c.line), c.output);
    EXPECT_EQ(Param(root, c.param), c.value);
  }

  // "set" reaches other nodes by URL and raises the target's change counter
  // even when the value was refused.
  f.Line("holder { int hp = 1 }");
  const CDBNodePtr holder = f.Node("holder");
  // Taken before the two "set" lines so that the check below measures only them: one succeeds (1 +
  // 4 = 5) and one offers a string to an int.
  const u32 changes = holder.GetChangeCount();
  EXPECT_EQ(f.Line("set /holder.hp += 4"), "");
  EXPECT_EQ(holder->GetInt("hp", 0), 5);
  f.Line("set holder.hp = \"x\"");
  EXPECT_EQ(holder.GetChangeCount(), changes + 2);
  EXPECT_EQ(f.Line("set holder.none = 1"), " error DBCONSOLE: set : No parameter with name 'holder.none'.\r\n");
  // Unlike a declaration, "set" does not create what it fails to find. The message repeats the
  // path as it was typed.
  EXPECT_EQ(holder->Find("none"), nullptr);
}

TEST(DBParserValuesTest, AnyOperatorButAddAndSubtractAssigns) {
  // Called directly, with the gathered statement's tokens as the values (the
  // token sets are filled with the grammar).
  CDBParser::BuildGrammar();
  ParserFixture f;
  SToken one;
  one.code = TOKEN_INT;
  one.text = "1";
  // Executing a hand-made token leaves it as the gathered statement, which is where AssignValue
  // looks for its values.
  f.parser.Execute(one);
  struct Case {
    TSmartPtr<CVariant> variant;
    const char* after;  // the value after AssignValue with TOKEN_NONE
  } cases[] = {
      {TSmartPtr<CVariant>(new CVariantBool()), "true"},
      {TSmartPtr<CVariant>(new CVariantI32()), "1"},
      {TSmartPtr<CVariant>(new CVariantReal()), "1.00"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.after);
    // Reset for each variant so that all of them read the same token. AssignValue moves it past
    // what it consumed, here from 0 to 1.
    u32 position = 0;
    EXPECT_TRUE(f.parser.AssignValue(c.variant.Get(), position, TOKEN_NONE));
    EXPECT_EQ(position, 1u);
    EXPECT_STREQ(c.variant->ToString().GetCStr(), c.after);
  }
  EXPECT_EQ(f.out.Take(), "");
}

TEST(DBParserValuesTest, AnAppendPastWhatAStringHoldsFailsAndKeepsTheText) {
  // It was stored cut short at the string's limit and counted as taken.
  ParserFixture f;
  // Two halves together exceed the limit whether it is even or odd. With a limit of 100, half is
  // 51: "a" plus one half is 52 and fits, a second half would make 103.
  const std::string half(String::kMaxLength / 2 + 1, 'y');
  f.Line("string s = \"a\"");
  EXPECT_EQ(f.Line(("set s += \"" + half + "\"").c_str()), "");
  const i32 before = f.db.GetRoot()->GetString("s", String()).GetLength();
  // The first append must have gone in whole; otherwise the unchanged length checked after the
  // second append would prove nothing.
  ASSERT_EQ(before, static_cast<i32>(half.size()) + 1);
  // The refused append prints nothing, so the unchanged length is the only sign of it.
  EXPECT_EQ(f.Line(("set s += \"" + half + "\"").c_str()), "");
  EXPECT_EQ(f.db.GetRoot()->GetString("s", String()).GetLength(), before);

  // As a positional value it stops the values after it.
  f.Line("holder { string t = \"b\"\nint n = 0 }");
  f.Line(("set holder.t = \"" + half + "\"").c_str());
  // t already holds one half, so this append fails. The 5 after it must then not reach n, which
  // keeps its 0 instead of taking a value out of turn.
  EXPECT_EQ(f.Line(("node holder += \"" + half + "\" 5").c_str()), "");
  EXPECT_EQ(f.Node("holder")->GetString("t", String()).GetLength(), static_cast<i32>(half.size()));
  EXPECT_EQ(f.Node("holder")->GetInt("n", -1), 0);
}

// Values go to the parameters in the order the template declares them, and the operator applies to
// each: foe's hp is 5, then 5 + 1 = 6. Surplus values are dropped without a message, as with the 9
// after many's three parameters, or the 5 given to plain, which has none.
TEST(DBParserValuesTest, ValuesAfterANodeStatementFillItsParametersInOrder) {
  ParserFixture f;
  EXPECT_EQ(f.Parse("template t_kind = \"TKND\" { int hp = 0\nreal speed = 1\nstring tag = \"none\" }\n"
                    "t_kind foe = 5, 2.5\n"
                    "t_kind foe += 1\n"
                    "t_kind many = 1 2 \"x\" 9\n"
                    "node plain = 5\n"),
            "");
  EXPECT_EQ(Param(f.Node("foe"), "hp"), "int:6");
  EXPECT_EQ(Param(f.Node("foe"), "speed"), "real:2.50");
  EXPECT_EQ(Param(f.Node("foe"), "tag"), "string:none");  // left as the template had it
  EXPECT_EQ(Param(f.Node("many"), "tag"), "string:x");
  EXPECT_EQ(f.Node("plain").GetParamCount(), 0u);

  // The first value that does not fit stops the rest; those before it stay.
  EXPECT_EQ(f.Parse("t_kind odd = 3 \"x\" 4\n"),
            "t.hxx(1) : error DBCONSOLE: syntax error : x found after 3 but was expecting a real constant.\r\n");
  // Values before the bad one are kept, unlike the components of a single vec3. The 3 reached hp,
  // "x" did not fit speed, and the 4 after it was not used, so speed keeps the template's 1.
  EXPECT_EQ(Param(f.Node("odd"), "hp"), "int:3");
  EXPECT_EQ(Param(f.Node("odd"), "speed"), "real:1.00");
  // A value-less operator still counts as a change.
  const u32 changes = f.Node("odd").GetChangeCount();
  f.Parse("t_kind odd =\n");
  EXPECT_EQ(f.Node("odd").GetChangeCount(), changes + 1);
  // No operator where one belongs.
  EXPECT_EQ(f.Parse("t_kind odd 7\n"),
            "t.hxx(1) : error DBCONSOLE: syntax error : 7 found after odd but was expecting a =.\r\n");
}
