#include "foundation/Memory.h"
#include "foundation/String.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using namespace vost;

namespace {

String Repeat(char c, int n) { return String(std::string(n, c).c_str()); }

std::string Str(const String& s) { return std::string(s.GetCStr(), s.GetLength()); }

}  // namespace

TEST(String, InlineUpTo31UnitsAndHeapFrom32WithExactCapacity) {
  String s31 = Repeat('a', 31);
  EXPECT_EQ(s31.GetLength(), 31);
  EXPECT_EQ(s31.GetAllocated(), 32);
  EXPECT_EQ(s31.GetShareCount(), 0u);

  String s32 = Repeat('a', 32);
  EXPECT_EQ(s32.GetLength(), 32);
  EXPECT_EQ(s32.GetAllocated(), 33);
  EXPECT_EQ(s32.GetShareCount(), 1u);
  EXPECT_EQ(s32.GetCStr()[32], 0);
}

TEST(String, AppendsAtLeastDoubleTheCapacityUnlessSlimFit) {
  String s;
  std::string expected;
  std::vector<i32> capacities;
  for (int i = 0; i < 20000; ++i) {
    const char c = static_cast<char>('a' + i % 26);
    s.AppendChar(c);
    expected.push_back(c);
    if (capacities.empty() || capacities.back() != s.GetAllocated()) capacities.push_back(s.GetAllocated());
  }
  EXPECT_EQ(Str(s), expected) << "no stored unit changes";
  EXPECT_EQ(capacities, (std::vector<i32>{32, 64, 128, 256, 512, 1024, 2048, 4096, 8192, 16384, 32766}));
  EXPECT_FALSE(s.Append(std::string(20000, 'z').c_str()));  // cut at the ceiling, as before
  EXPECT_EQ(s.GetLength(), String::kMaxLength);

  // A write larger than the doubled capacity takes what it needs.
  String big = Repeat('b', 40);
  big.Append(std::string(100, 'c').c_str());
  EXPECT_EQ(big.GetAllocated(), 141);

  // Slim fit keeps the capacity exact.
  String slim;
  slim.SetSlimFit(true);
  for (int i = 0; i < 40; ++i) slim.AppendChar('s');
  EXPECT_EQ(slim.GetAllocated(), 41);
}

TEST(String, WideFormUses16BitUnits) {
  StringW w(u"h\u00e9llo");
  EXPECT_EQ(w.GetLength(), 5);
  EXPECT_EQ(w[1], u'\u00e9');
  EXPECT_TRUE(w == u"h\u00e9llo");
  w.Append(u"!");
  EXPECT_TRUE(w == u"h\u00e9llo!");
}

TEST(String, CopiesShareTheBlockUntilOneWrites) {
  String a = Repeat('x', 40);
  String b = a;
  EXPECT_EQ(a.GetShareCount(), 2u);
  EXPECT_EQ(a.GetCStr(), b.GetCStr());
  EXPECT_FALSE(b.IsSlimFit());

  b.WriteAt("y", 0, 1);
  EXPECT_EQ(a.GetShareCount(), 1u);
  EXPECT_EQ(b.GetShareCount(), 1u);
  EXPECT_EQ(a[0], 'x');
  EXPECT_EQ(b[0], 'y');
}

TEST(String, CopyStartsWithoutSlimFitWhileAssignmentKeepsTheTargetsFlag) {
  String source("abc");
  source.SetSlimFit(true);
  String copy(source);
  EXPECT_FALSE(copy.IsSlimFit());

  String target;
  target.SetSlimFit(true);
  target = String("zz");
  EXPECT_TRUE(target.IsSlimFit());
}

TEST(String, ResizeClampsAndShrinksOnlyWithSlimFit) {
  String s;
  s.Resize(40000, true);
  EXPECT_EQ(s.GetAllocated(), 32766);

  String t = Repeat('q', 20);
  t.Resize(100, true);
  t.Resize(50, true);
  EXPECT_EQ(t.GetAllocated(), 100);  // no slim fit: never shrinks

  t.SetSlimFit(true);
  t.Resize(10, true);
  EXPECT_EQ(t.GetAllocated(), 10);  // moved inline
  EXPECT_EQ(t.GetShareCount(), 0u);
  EXPECT_EQ(Str(t), std::string(9, 'q'));
}

TEST(String, WritesAreCutAtTheCeiling) {
  String s;
  std::string big(40000, 'z');
  s.Assign(big.c_str(), 40000);
  EXPECT_EQ(s.GetLength(), 32765);
  EXPECT_EQ(s.GetAllocated(), 32766);
  EXPECT_EQ(s.GetCStr()[32765], 0);

  String t = Repeat('a', 32760);
  EXPECT_FALSE(t.Append("0123456789"));  // cut: reports it
  EXPECT_EQ(t.GetLength(), 32765);
  EXPECT_EQ(Str(t).substr(32760), "01234");
  EXPECT_FALSE(t.Append("x"));
  EXPECT_EQ(t.GetLength(), 32765);
}

TEST(String, WriteAtEraseAndMid) {
  String s("abc");
  EXPECT_TRUE(s.WriteAt("de", 3, 2));  // at the length: appends
  EXPECT_EQ(Str(s), "abcde");
  EXPECT_FALSE(s.WriteAt("z", 7, 1));  // past the length
  EXPECT_TRUE(s.WriteAt("XY", 1, 2));
  EXPECT_EQ(Str(s), "aXYde");

  struct EraseCase {
    int position, count;
    bool ok;
    const char* left;
  } erase[] = {{2, 100, true, "ab"}, {6, 1, false, "abcdef"}, {0, 1, true, "bcdef"}, {-1, 1, false, "abcdef"}};
  for (const auto& c : erase) {
    String e("abcdef");
    EXPECT_EQ(e.Erase(c.position, c.count), c.ok);
    EXPECT_EQ(Str(e), c.left);
  }

  String m("abcdef");
  EXPECT_EQ(Str(m.Mid(2, -1)), "cdef");
  EXPECT_EQ(Str(m.Mid(6, 1)), "");
  EXPECT_EQ(Str(m.Mid(1, 2)), "bc");
  EXPECT_EQ(Str(m.Mid(4, 10)), "ef");
}

TEST(String, AppendingItsOwnTextIsSafe) {
  String s = Repeat('k', 30);
  s.Append(s);
  EXPECT_EQ(Str(s), std::string(60, 'k'));
  s.Append(s.GetCStr() + 50, 10);
  EXPECT_EQ(s.GetLength(), 70);
}

TEST(String, AssigningItsOwnTextWhileSlimIsSafe) {
  // With slim fit the assignment shrinks the storage to the new text, which
  // must not free the text before it has been moved.
  struct Case {
    i32 from;
    i32 count;
    i32 allocated;
  };
  const Case cases[] = {
      {0, 5, 6},    // the same characters, shorter: back inline
      {3, 10, 11},  // a middle part: inline
      {2, 40, 41},  // a middle part that stays on the heap
      {0, 59, 60},  // the same characters, one shorter, on the heap
  };
  std::string text;
  for (int i = 0; i < 60; ++i) text.push_back(static_cast<char>('A' + i % 26));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    String s(text.c_str());
    s.SetSlimFit(true);
    s.Assign(s.GetCStr() + c.from, c.count);
    EXPECT_EQ(Str(s), text.substr(c.from, c.count));
    EXPECT_EQ(s.GetAllocated(), c.allocated);
    EXPECT_TRUE(s.IsSlimFit());

    String shared(text.c_str());
    String other(shared);
    shared.SetSlimFit(true);
    shared = shared.GetCStr() + c.from + c.count;  // up to the terminator
    EXPECT_EQ(Str(shared), text.substr(c.from + c.count));
    EXPECT_EQ(Str(other), text);
  }
}

TEST(String, AppendIntFormatAndHelpers) {
  struct Case {
    i64 value;
    bool plus;
    const char* expected;
  } cases[] = {{-45, false, "x-45"},
               {7, true, "x+7"},
               {0, false, "x0"},
               {-2147483648LL, false, "x-2147483648"},
               {INT64_MIN, false, "x-9223372036854775808"}};
  for (const auto& c : cases) {
    String s("x");
    s.AppendInt(c.value, c.plus);
    EXPECT_EQ(Str(s), c.expected);
  }

  String f;
  f.Format("%s=%d", "n", 42);
  EXPECT_EQ(Str(f), "n=42");
  std::string long_text(2000, 'w');
  f.Format("%s", long_text.c_str());
  EXPECT_EQ(f.GetLength(), 1023);

  String p;
  p.AssignPath("data\\db\\A.qvc");
  EXPECT_EQ(Str(p), "data/db/A.qvc");
  p.ToLower();
  EXPECT_EQ(Str(p), "data/db/a.qvc");

  String root = Repeat('\\', 40);
  const String before = root;
  root.ReplaceChar('\\', '/');
  EXPECT_EQ(Str(root), std::string(40, '/'));
  EXPECT_EQ(Str(before), std::string(40, '\\'));  // the shared block was copied first

  EXPECT_EQ(Str(String("ab") + String("cd")), "abcd");
}

TEST(String, ToIntAndToUIntReadDecimalOrHexadecimal) {
  struct Case {
    const char* text;
    i32 asInt;
    u32 asUInt;
  } cases[] = {
      {"", 0, 0},
      {"42", 42, 42},
      {"-7", -7, 0},
      {"+7", 7, 0},
      {"12ab", 12, 12},
      {"abc", 0, 0},
      {"--5", 0, 0},
      {" 5", 0, 0},
      {"x", 0, 0},
      {"0x10", 16, 16},
      {"0X1fG", 31, 31},
      {"-x10", 16, 16},  // the second unit decides, whatever the first is
      {"1x5", 5, 5},
      {"0x", 0, 0},
      {"0xffffffff", -1, 0xffffffffu},
      {"4294967297", 1, 1},  // wraps, unchecked
      {"-2147483648", INT32_MIN, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(String(c.text).ToInt(), c.asInt) << c.text;
    EXPECT_EQ(String(c.text).ToUInt(), c.asUInt) << c.text;
  }
}

TEST(String, AssignNullAndClearKeepTheInvariant) {
  String s = Repeat('r', 50);
  String shared = s;
  s.Clear();
  EXPECT_EQ(s.GetLength(), 0);
  EXPECT_EQ(s.GetCStr()[0], 0);
  EXPECT_EQ(Str(shared), std::string(50, 'r'));  // the other holder is untouched

  s.Assign(nullptr, 5);
  EXPECT_TRUE(s.IsEmpty());
}

TEST(String, SplitStringKeepsEmptyPiecesTokenizeDropsThem) {
  struct Case {
    const char* source;
    bool tokenize;
    std::vector<std::string> pieces;
  } cases[] = {
      {"a,,b", false, {"a", "", "b"}},
      {"a,,b", true, {"a", "b"}},
      {"a,b,", false, {"a", "b", ""}},
      {",a", false, {"", "a"}},
      {"abc", false, {"abc"}},
      {"abc", true, {"abc"}},
      {"", false, {""}},
      {"", true, {""}},
      {",a,", true, {"a"}},
  };
  for (const auto& c : cases) {
    TArray<String> parts =
        c.tokenize ? Tokenize(String(c.source), ",", false) : SplitString(String(c.source), ',', false);
    ASSERT_EQ(parts.GetCount(), c.pieces.size()) << c.source;
    for (u32 i = 0; i < parts.GetCount(); ++i) EXPECT_EQ(Str(parts[i]), c.pieces[i]) << c.source;
  }

  TArray<String> blind = SplitString(String("aXbxc"), 'X', true);
  ASSERT_EQ(blind.GetCount(), 3u);
  EXPECT_EQ(Str(blind[2]), "c");

  TArray<String> multi = Tokenize(String("one::two::::three"), "::", false);
  ASSERT_EQ(multi.GetCount(), 3u);
  EXPECT_EQ(Str(multi[2]), "three");
}

TEST(String, WritesNeverReachABlockStillSharedWhenNoCopyCanBeMade) {
  // Each change needs a private copy of the shared block first; the first
  // allocation fails. The other string must keep its text, and the changed
  // one must stay terminated at its length.
  const std::string text = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCD";  // 40 units: on the heap
  struct Case {
    const char* name;
    std::function<void(String&)> change;
  } cases[] = {
      {"ToLower", [](String& s) { s.ToLower(); }},
      {"ReplaceChar", [](String& s) { s.ReplaceChar('A', 'z'); }},
      {"Erase", [](String& s) { s.Erase(0, 5); }},
      {"GetBuffer", [](String& s) { s.GetBuffer()[0] = 'z'; }},
      {"slim Resize",
       [](String& s) {
         s.SetSlimFit(true);
         s.Resize(35, true);
       }},
      // The larger block fails; the private copy that follows must not carry
      // the new length's worth of units out of the smaller shared block.
      {"Assign a longer text",
       [](String& s) {
         const std::string longer(200, 'q');
         s.Assign(longer.c_str(), 200);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const String original(text.c_str());
    String copy(original);
    ASSERT_EQ(copy.GetShareCount(), 2u);
    FailNthAllocation(1);
    c.change(copy);
    FailNthAllocation(0);
    EXPECT_EQ(Str(original), text);
    EXPECT_EQ(copy.GetCStr()[copy.GetLength()], 0);
  }
}

TEST(String, Utf8ConversionsMatchTheStandardEncoding) {
  // "Aé€" is 41, C3 A9, E2 82 AC in UTF-8 (one, two and three bytes).
  const char16_t wide[] = {u'A', 0x00E9, 0x20AC, 0};
  const char utf8[] = "A\xC3\xA9\xE2\x82\xAC";

  String narrow("old text");
  narrow.AssignUtf8FromWide(StringW(wide));
  EXPECT_EQ(Str(narrow), std::string(utf8));

  StringW back(u"old text");
  back.AssignWideFromUtf8(utf8);
  EXPECT_EQ(back, StringW(wide));

  back.AssignWideFromUtf8(nullptr);
  EXPECT_TRUE(back.IsEmpty());
  narrow.AssignUtf8FromWide(StringW());
  EXPECT_TRUE(narrow.IsEmpty());
}

TEST(String, Utf8FromWideIsCutBeforeACharacterThatDoesNotFitWhole) {
  // 32764 ASCII units and one three-byte character: 32767 bytes, past the
  // 32765 a string holds, so the character is left out rather than cut.
  std::u16string units(32764, u'a');
  units.push_back(0x20AC);
  StringW wide;
  wide.Assign(units.data(), 32765);
  String narrow;
  narrow.AssignUtf8FromWide(wide);
  EXPECT_EQ(narrow.GetLength(), 32764);
  EXPECT_EQ(narrow[32763], 'a');
}
