// Localised strings: following the language and live values, the key as the
// fallback, new keys and copies, "LOCSTRING" values (nested and cyclic), and
// the by-URL getter.

#include "LocaleFixture.h"
#include "files/LocString.h"

#include <gtest/gtest.h>

#include <string>

using namespace vost;
using namespace vost::test;

TEST(LocStringTest, FollowsTheLanguageWithoutAnyFurtherCall) {
  SLocaleFixture f;
  f.SetUpTwoLanguages({{"ui_ok", "OK"}, {"ui_en_only", "only"}}, {{"ui_ok", "Gut"}});
  CLocString ok("ui_ok");
  CLocString enOnly("ui_en_only");
  EXPECT_EQ(Wide(ok.c_str()), u"ui_ok");  // no language yet: the key
  ASSERT_TRUE(f.locale.SetLanguage(String("en"), false));
  EXPECT_EQ(Wide(ok.c_str()), u"OK");
  EXPECT_EQ(Wide(enOnly.ToString()), u"only");
  ASSERT_TRUE(f.locale.SetLanguage(String("de"), false));
  EXPECT_EQ(Wide(ok.c_str()), u"Gut");
  EXPECT_EQ(Wide(enOnly.ToString()), u"ui_en_only");  // missing in German: the id
  ASSERT_TRUE(f.locale.SetLanguage(String("en"), false));
  EXPECT_EQ(Wide(enOnly.ToString()), u"only");  // found again once it exists
}

TEST(LocStringTest, TheKeyIsShownWhenNothingTranslatesIt) {
  SLocaleFixture f;
  f.SetUpTwoLanguages({{"ui_ok", "OK"}}, {});
  ASSERT_TRUE(f.locale.SetLanguage(String("en"), false));
  EXPECT_EQ(Wide(CLocString("missing_id").c_str()), u"missing_id");
  EXPECT_EQ(Wide(CLocString("").c_str()), u"");
  EXPECT_EQ(Wide(CLocString(static_cast<const char*>(nullptr)).c_str()), u"");
  EXPECT_EQ(Wide(CLocString().ToString()), u"");
  const std::string longKey(100, 'k');  // past the widening buffer's piece size
  EXPECT_EQ(Wide(CLocString(longKey.c_str()).ToString()), std::u16string(100, u'k'));
  EXPECT_EQ(Wide(CLocString("\xE9t\xE9").ToString()), u"\xFFE9t\xFFE9");  // bytes widened as signed

  CLocaleManager::SetInstance(nullptr);
  EXPECT_EQ(Wide(CLocString("ui_ok").c_str()), u"ui_ok");
}

TEST(LocStringTest, ShowsTheCurrentValueOfALiveVariable) {
  SLocaleFixture f;
  f.values->SetI32("credits", 1234);
  f.AddEntry("credits", "credits", "CURRENCY");
  f.SetUpTwoLanguages({{"ui_credits", "Credits: {credits}"}}, {});
  ASSERT_TRUE(f.locale.SetLanguage(String("en"), false));
  CLocString credits("ui_credits");
  EXPECT_EQ(Wide(credits.c_str()), u"Credits: $1,234");
  f.values->SetI32("credits", 99);
  EXPECT_EQ(Wide(credits.c_str()), u"Credits: $99");
  EXPECT_EQ(f.locale.GetRevision(), 1u);
}

TEST(LocStringTest, NewKeysCopiesAndReloadedTablesResolveAgain) {
  SLocaleFixture f;
  f.SetUpTwoLanguages({{"a", "Alpha"}, {"b", "Beta"}}, {});
  ASSERT_TRUE(f.locale.SetLanguage(String("en"), false));
  CLocString s("a");
  EXPECT_EQ(Wide(s.c_str()), u"Alpha");

  CLocString copy(s);
  EXPECT_STREQ(copy.GetKey().GetCStr(), "a");
  EXPECT_EQ(Wide(copy.c_str()), u"Alpha");

  s.SetKey(String("b"));
  EXPECT_EQ(Wide(s.c_str()), u"Beta");
  copy = s;
  EXPECT_EQ(Wide(copy.c_str()), u"Beta");

  // A forced reload destroys the templates held; the strings look again.
  ASSERT_TRUE(f.locale.SetLanguage(String("en"), true));
  EXPECT_EQ(Wide(s.c_str()), u"Beta");

  // An empty key shows nothing, not the previous key's text.
  s.SetKey(static_cast<const char*>(nullptr));
  EXPECT_EQ(Wide(s.c_str()), u"");
  // Nor does a new key while no manager can look it up: the old key's
  // template, still alive, is not the new key's text.
  EXPECT_EQ(Wide(copy.c_str()), u"Beta");
  CLocaleManager::SetInstance(nullptr);
  copy.SetKey("c");
  EXPECT_EQ(Wide(copy.c_str()), u"c");
}

TEST(LocStringTest, LocStringValuesShowTheTextTheyName) {
  SLocaleFixture f;
  f.values->SetString("weapon", "w_gun");
  f.AddEntry("weapon", "weapon", "LOCSTRING");
  f.SetUpTwoLanguages({{"ui_equip", "Equip {weapon}?"}, {"w_gun", "Gun"}, {"w_saw", "Saw"}}, {});
  ASSERT_TRUE(f.locale.SetLanguage(String("en"), false));
  CLocString equip("ui_equip");
  EXPECT_EQ(Wide(equip.c_str()), u"Equip Gun?");
  f.values->SetString("weapon", "w_saw");
  EXPECT_EQ(Wide(equip.c_str()), u"Equip Saw?");
  f.values->SetString("weapon", "w_none");
  EXPECT_EQ(Wide(equip.c_str()), u"Equip w_none?");
}

TEST(LocStringTest, TextsThatNameThemselvesStopAtAFixedDepth) {
  SLocaleFixture f;
  f.values->SetString("self", "loop");
  f.values->SetString("first", "ping");
  f.values->SetString("second", "pong");
  f.AddEntry("self", "self", "LOCSTRING");
  f.AddEntry("first", "first", "LOCSTRING");
  f.AddEntry("second", "second", "LOCSTRING");
  f.SetUpTwoLanguages({{"loop", "<{self}>"}, {"ping", "i{second}"}, {"pong", "o{first}"}}, {});
  ASSERT_TRUE(f.locale.SetLanguage(String("en"), false));

  const size_t levels = CTextVariable::kMaxNesting + 1;  // the outer text, then each nested one
  EXPECT_EQ(Wide(CLocString("loop").c_str()), std::u16string(levels, u'<') + std::u16string(levels, u'>'));
  std::u16string pingPong;
  for (size_t i = 0; i < levels; ++i) pingPong += i % 2 ? u'o' : u'i';
  EXPECT_EQ(Wide(CLocString("ping").c_str()), pingPong);
  // The guard unwinds: the same text renders in full again.
  EXPECT_EQ(Wide(CLocString("loop").c_str()).size(), 2 * levels);
}

TEST(LocStringTest, ATextNamingItselfManyTimesRendersABoundedNumberOfTexts) {
  SLocaleFixture f;
  f.values->SetString("self", "fan");
  f.AddEntry("self", "self", "LOCSTRING");
  // Each level names the text 12 times: through the depth limit alone that is
  // 12 + 12^2 + 12^3 + 12^4 nested texts, and 100 names would never finish.
  std::string fan = "x";
  for (int i = 0; i < 12; ++i) fan += "{self}";
  f.SetUpTwoLanguages({{"fan", fan}}, {});
  ASSERT_TRUE(f.locale.SetLanguage(String("en"), false));

  // Every rendered text shows one "x": the outer one, then each nested one.
  const size_t texts = 1 + CTextVariable::kMaxNestedRenders;
  const std::u16string text = Wide(CLocString("fan").c_str());
  EXPECT_EQ(text.size(), texts);
  EXPECT_EQ(text.find_first_not_of(u'x'), std::u16string::npos);
  // The next text starts with the whole allowance again.
  EXPECT_EQ(Wide(CLocString("fan").c_str()).size(), texts);
}

TEST(LocStringTest, GetLocStringByURLTakesTheKeyFromAStringParameter) {
  SLocaleFixture f;
  f.SetUpTwoLanguages({{"ui_ok", "OK"}}, {});
  ASSERT_TRUE(f.locale.SetLanguage(String("en"), false));
  f.values->SetString("title", "ui_ok");
  f.values->SetI32("number", 3);

  const CDBURL url("/game.values.title");
  CLocString title = GetLocStringByURL(f.db.GetRoot(), url, String("fallback"));
  EXPECT_FALSE(url.IsParamLeaf());  // read through a copy
  EXPECT_STREQ(title.GetKey().GetCStr(), "ui_ok");
  EXPECT_EQ(Wide(title.c_str()), u"OK");

  EXPECT_STREQ(GetLocStringByURL(f.values, "number", String("def")).GetKey().GetCStr(), "def");  // not a string
  EXPECT_STREQ(GetLocStringByURL(f.values, "nowhere.title", String("def")).GetKey().GetCStr(), "def");
  EXPECT_STREQ(GetLocStringByURL(CDBNodePtr(), "title", String("def")).GetKey().GetCStr(), "def");
}
