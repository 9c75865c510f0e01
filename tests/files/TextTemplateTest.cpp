// Compiled texts: placeholders and braces, the variable table's binding rules,
// how each format kind renders a live value, and the characters a text uses.

#include "LocaleFixture.h"
#include "files/TextTemplate.h"
#include "files/TextVariableTable.h"
#include "foundation/NumberFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace vost;
using namespace vost::test;

namespace {

/// A variable table over a free-standing tree: root.values holds the
/// parameters, named by relative URLs.
struct SVariables {
  // Declared before values, because AddNode needs the root to hang the node on.
  CDBNodePtr root{new CDBNode()};
  CDBNodePtr values = AddNode(root, "values");
  CTextVariableTable table;

  SVariables() { table.SetRoot(root); }

  // Variable and parameter share one name: Add("count", kind) binds {count} to values.count. The
  // parameter must have been set beforehand, or the table refuses and this returns false.
  bool Add(const char* name, u32 kind) {
    return table.AddVariable(name, (std::string("values.") + name).c_str(), kind);
  }

  // Compiles the text anew on each call against the table as it stands, so a variable has to be
  // added before the text that uses it is rendered.
  std::u16string Render(const char16_t* text) {
    TSmartPtr<CTextTemplate> compiled(new CTextTemplate(StringW(text), table));
    StringW out;
    compiled->Render(out);
    return Wide(out);
  }
};

}  // namespace

TEST(TextTemplateTest, PlaceholdersAndBraces) {
  SVariables v;
  v.values->SetString("name", "Ann");
  ASSERT_TRUE(v.Add("name", kTextFormatPlain));
  const struct {
    const char16_t* text;
    const char16_t* rendered;
    // Fixed text and known variables each make a part: "Hi {name}!" gives "Hi ", the variable and
    // "!", so 3. An unknown or empty name makes none, which leaves "a{unknown}b" with 2 and "{}"
    // with 0, while a text without "{" is one part even when empty.
    u32 parts;
  } cases[] = {
      {u"plain } text", u"plain } text", 1},  // no "{": kept whole
      {u"", u"", 1},
      {u"{}", u"", 0},
      {u"Hi {name}!", u"Hi Ann!", 3},
      {u"a{unknown}b", u"ab", 2},
      {u"left {name", u"left ", 1},      // open at the end: dropped
      {u"{a{name}", u"Ann", 1},          // a "{" inside starts the name afresh
      {u"x}y{name}z}w", u"xyAnnzw", 3},  // a "}" outside a placeholder is ignored
      {u"{name}{name}", u"AnnAnn", 2},
      {u"{Name}", u"", 0},  // names compare exactly
      {u"\u00E9{name}\u4E2D", u"\u00E9Ann\u4E2D", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(String(c.text, -1).GetCStr()));
    TSmartPtr<CTextTemplate> compiled(new CTextTemplate(StringW(c.text), v.table));
    EXPECT_EQ(compiled->GetPartCount(), c.parts);
    StringW out(u">");
    compiled->Render(out);  // appends
    EXPECT_EQ(Wide(out), std::u16string(u">") + c.rendered);
  }
}

TEST(TextTemplateTest, VariablesAreSharedAndFollowTheirValueObject) {
  SVariables v;
  v.values->SetI32("count", 5);
  ASSERT_TRUE(v.Add("count", kTextFormatPlain));
  TSmartPtr<CTextTemplate> compiled(new CTextTemplate(StringW(u"n={count}"), v.table));
  // Part 0 is the fixed "n=". Part 1 is the table's own variable object, not a copy, so texts
  // compiled from one table share it.
  EXPECT_EQ(compiled->GetPart(1), v.table.GetVariable("count").Get());

  // Renders the same compiled text each time, so a changed result can come only from the value.
  auto render = [&] {
    StringW out;
    compiled->Render(out);
    return Wide(out);
  };
  EXPECT_EQ(render(), u"n=5");
  v.values->SetI32("count", 6);  // assigned in place
  EXPECT_EQ(render(), u"n=6");
  // Going from integer to text replaces the value object. The variable does not look the name up
  // again, so the placeholder renders as nothing instead of "six".
  v.values->SetString("count", "six");  // a new value object: no longer followed
  EXPECT_EQ(render(), u"n=");
}

TEST(TextTemplateTest, AddVariableRefusals) {
  SVariables v;
  v.values->SetI32("a", 1);
  EXPECT_TRUE(v.Add("a", kTextFormatPlain));
  EXPECT_FALSE(v.Add("a", kTextFormatCurrency));  // taken
  // The refused second Add must leave the first variable and its kind as they were.
  EXPECT_EQ(v.table.GetVariable("a")->GetKind(), u32(kTextFormatPlain));
  EXPECT_FALSE(v.Add("b", kTextFormatPlain));  // no such parameter
  EXPECT_FALSE(v.table.AddVariable(nullptr, "values.a", 0));
  EXPECT_FALSE(v.table.AddVariable("c", "values", 0));   // a node, not a parameter
  // Variable names are case-sensitive, so "A" is free although "a" is taken; both end up bound to
  // the one parameter values.a.
  EXPECT_TRUE(v.table.AddVariable("A", "values.A", 0));  // parameters match in any letter case
  EXPECT_TRUE(v.table.HasVariable(String("A")));
  EXPECT_FALSE(v.table.HasVariable(String("b")));

  // Without a root there is nothing to resolve the relative URL against.
  CTextVariableTable rootless;
  EXPECT_FALSE(rootless.AddVariable("a", "values.a", 0));
}

TEST(TextTemplateTest, FormatKinds) {
  const struct {
    const char* what;
    u32 kind;
    void (*set)(CMetaData& values);
    // Whole-second times drop the fraction: 3599.4 is 59 * 60 + 59 and shows 00:59:59. Decimals
    // round, so 2.5 gives 3, and 2.999 carries over to 3.00. A minus sign goes before the currency
    // sign, and a kind the table does not know renders as plain.
    const char16_t* rendered;
  } cases[] = {
      {"plain int", kTextFormatPlain, [](CMetaData& m) { m.SetI32("v", -42); }, u"-42"},
      {"plain text", kTextFormatPlain, [](CMetaData& m) { m.SetString("v", "caf\xC3\xA9"); }, u"caf\xFFC3\xFFA9"},
      {"unknown kind", 99, [](CMetaData& m) { m.SetI32("v", 3); }, u"3"},
      {"currency", kTextFormatCurrency, [](CMetaData& m) { m.SetI32("v", 1234); }, u"$1,234"},
      {"currency negative", kTextFormatCurrency, [](CMetaData& m) { m.SetI32("v", -5); }, u"-$5"},
      {"currency no prefix", kTextFormatCurrencyNoPrefix, [](CMetaData& m) { m.SetI32("v", 1234567); }, u"1,234,567"},
      {"hh:mm:ss", kTextFormatTimeHMS, [](CMetaData& m) { m.SetReal("v", 3599.4f); }, u"00:59:59"},
      {"mm:ss.hh", kTextFormatTimeMSh, [](CMetaData& m) { m.SetReal("v", 75.5f); }, u"01:15.50"},
      {"mm:ss.hh negative", kTextFormatTimeMSh, [](CMetaData& m) { m.SetReal("v", -1.25f); }, u"-00:01.25"},
      {"decimal 0", kTextFormatDecimal0, [](CMetaData& m) { m.SetReal("v", 2.5f); }, u"3"},
      {"decimal 1", kTextFormatDecimal1, [](CMetaData& m) { m.SetReal("v", 0.05f); }, u"0.1"},
      {"decimal 2", kTextFormatDecimal2, [](CMetaData& m) { m.SetReal("v", 2.999f); }, u"3.00"},
      {"decimal of an int", kTextFormatDecimal1, [](CMetaData& m) { m.SetI32("v", 4); }, u"4.0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row needs a new table, since the name "v" can be taken only once in a table.
    SVariables v;
    // The value is set first because AddVariable refuses a parameter that does not exist yet.
    c.set(*v.values.Get());
    ASSERT_TRUE(v.Add("v", c.kind));
    EXPECT_EQ(v.Render(u"{v}"), c.rendered);
  }
}

TEST(TextTemplateTest, CurrencyGoesThroughTheInstalledFormatterOrItsReplacement) {
  SVariables v;
  v.values->SetI32("v", 1234);
  ASSERT_TRUE(v.Add("v", kTextFormatCurrency));
  TSmartPtr<CNumberFormat> installed(new CNumberFormat());
  installed->SetCurrencyFirst(false);
  CNumberFormat::SetInstance(installed.Get());
  EXPECT_EQ(v.Render(u"{v}"), u"1,234 $");
  TSmartPtr<CNumberFormat> replacement(new CNumberFormat());
  replacement->SetSeparator('.');
  // The replacement is used with its own settings alone: the currency sign is in front again,
  // although the installed formatter puts it last.
  installed->SetReplacement(replacement.Get());
  EXPECT_EQ(v.Render(u"{v}"), u"$1.234");
  // The instance is shared by the whole process; left set, it would reach the tests that run after
  // this one.
  CNumberFormat::SetInstance(nullptr);
}

TEST(TextTemplateTest, CollectCharsGathersTheFixedTextOnce) {
  SVariables v;
  v.values->SetString("name", "xyz");
  ASSERT_TRUE(v.Add("name", kTextFormatPlain));
  TSmartPtr<CTextTemplate> compiled(new CTextTemplate(StringW(u"abca{name}\u00E9b"), v.table));
  TArray<u16> set;
  // Starting with 'c' shows that collecting adds to a set already in use. From "abca" only a and b
  // are new, then comes 0xE9, and the last b is a repeat. The variable's value "xyz" adds nothing,
  // since only fixed text is gathered.
  set.Append(u16('c'));
  for (u32 i = 0; i < compiled->GetPartCount(); ++i) compiled->GetPart(i)->CollectChars(set);
  const u16 expected[] = {'c', 'a', 'b', 0xE9};
  ASSERT_EQ(set.GetCount(), 4u);
  for (u32 i = 0; i < 4; ++i) EXPECT_EQ(set[i], expected[i]);
}
