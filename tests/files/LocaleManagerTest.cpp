// The locale manager: languages read from the list, the lexicon's variables,
// selecting a language (revision, force, failures), string tables from locale
// files, and the format kind names.

#include "LocaleFixture.h"
#include "files/LocaleManager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using namespace vost;
using namespace vost::test;

namespace {

// A missing text comes back as "<null>", so a failed lookup and a text that renders empty give
// different results. The returned std::string copies the characters before the temporary String is
// destroyed.
std::string Rendered(const CTextTemplate* text) {
  if (!text) return "<null>";
  StringW out;
  text->Render(out);
  return String(out.GetCStr(), out.GetLength()).GetCStr();
}

// Drops the revision, for checks that care about the text alone. The template is rendered at once
// and its pointer is not kept, because a reload destroys the templates of the old table.
std::string Lookup(const CLocaleManager& locale, const char* id) {
  u32 revision = 0;
  return Rendered(locale.Lookup(id, revision));
}

}  // namespace

TEST(LocaleManagerTest, InitReadsTheLanguagesInOrderAndKeepsTheFirstOfAName) {
  SLocaleFixture f;
  f.AddLanguage("en", "en.qvb", "English");
  // The literal is split because a hex escape takes every hex digit that follows it: unsplit, the
  // "a" of "ais" would be read as part of \xA7.
  f.AddLanguage("fr", "fr.qvb",
                "Fran\xC3\xA7"
                "ais");  // no ASCII name: the shown name as UTF-8
  // AddLanguage returns the new node, so the flag is set on it after the names but still before
  // Init reads the list.
  f.AddLanguage("ja", "ja.qvb", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "Japanese")->SetBool("cjk", true);
  f.AddLanguage("en", "other.qvb", "Second English");
  f.AddLanguage("ar", "ar.qvb")->SetBool("right_to_left", true);
  ASSERT_TRUE(f.locale.Init(f.languages, f.lexicon));

  // Five nodes were added and four are kept: the second "en" takes no index, which puts "ar" at 3
  // instead of 4.
  ASSERT_EQ(f.locale.GetLanguageCount(), 4u);
  const char* names[] = {"en", "fr", "ja", "ar"};
  for (u32 i = 0; i < 4; ++i) EXPECT_STREQ(f.locale.GetLanguageName(i).GetCStr(), names[i]);
  // The file shows which "en" won: the second one would have given "other.qvb".
  EXPECT_STREQ(f.locale.GetLanguage(0)->GetFile().GetCStr(), "en.qvb");
  EXPECT_EQ(Wide(f.locale.GetLanguageDisplayName(1)), u"Fran\u00E7ais");
  EXPECT_STREQ(f.locale.GetLanguageAsciiName(1).GetCStr(),
               "Fran\xC3\xA7"
               "ais");
  // Nine UTF-8 bytes become three UTF-16 units; E6 97 A5, for one, is 0x6000 + 0x5C0 + 0x25 =
  // 0x65E5.
  EXPECT_EQ(Wide(f.locale.GetLanguageDisplayName(2)), u"\u65E5\u672C\u8A9E");
  EXPECT_STREQ(f.locale.GetLanguageAsciiName(2).GetCStr(), "Japanese");
  EXPECT_TRUE(f.locale.GetLanguage(2)->IsCJK());
  EXPECT_FALSE(f.locale.GetLanguage(2)->IsRightToLeft());
  EXPECT_TRUE(f.locale.GetLanguage(3)->IsRightToLeft());
  EXPECT_FALSE(f.locale.GetLanguage(0)->IsCJK());

  // Past the end: the shared empty strings.
  EXPECT_TRUE(f.locale.GetLanguageName(4).IsEmpty());
  EXPECT_TRUE(f.locale.GetLanguageAsciiName(4).IsEmpty());
  EXPECT_TRUE(f.locale.GetLanguageDisplayName(4).IsEmpty());
  EXPECT_EQ(f.locale.GetLanguage(4), nullptr);
}

TEST(LocaleManagerTest, NothingIsCurrentBeforeTheFirstLanguage) {
  SLocaleFixture f;
  f.SetUpTwoLanguages({{"ui_ok", "OK"}}, {{"ui_ok", "Gut"}});
  // Starts at a value no lookup here would give, so the 0 below proves that Lookup writes the
  // revision even when it finds nothing.
  u32 revision = 99;
  EXPECT_EQ(f.locale.Lookup("ui_ok", revision), nullptr);
  EXPECT_EQ(revision, 0u);
  EXPECT_FALSE(f.locale.HasString("ui_ok"));
  EXPECT_TRUE(f.locale.GetCurrentLanguageName().IsEmpty());
  EXPECT_EQ(f.locale.GetCurrentLanguage(), nullptr);
}

TEST(LocaleManagerTest, SetLanguageMovesTheRevisionOnlyWhenATableIsInstalled) {
  SLocaleFixture f;
  f.SetUpTwoLanguages({{"ui_ok", "OK"}}, {{"ui_ok", "Gut"}});
  f.AddLanguage("xx", "missing.qvb");  // listed after Init: not offered
  ASSERT_TRUE(f.locale.SetLanguage(String("en"), false));
  EXPECT_EQ(f.locale.GetRevision(), 1u);
  EXPECT_STREQ(f.locale.GetCurrentLanguageName().GetCStr(), "en");
  u32 revision = 0;
  EXPECT_EQ(Rendered(f.locale.Lookup("ui_ok", revision)), "OK");
  EXPECT_EQ(revision, 1u);
  EXPECT_TRUE(f.locale.HasString("ui_ok"));
  EXPECT_FALSE(f.locale.HasString("UI_OK"));  // ids compare exactly
  EXPECT_EQ(Lookup(f.locale, "nothing"), "<null>");

  // The current language again: nothing reloads unless forced.
  CTextTemplate* before = f.locale.Lookup("ui_ok", revision);
  // Succeeds without doing anything: the revision stays at 1 and the same template pointer comes
  // back, so the table was not rebuilt.
  EXPECT_TRUE(f.locale.SetLanguage(String("en"), false));
  EXPECT_EQ(f.locale.GetRevision(), 1u);
  EXPECT_EQ(f.locale.Lookup("ui_ok", revision), before);
  // Forcing reads the file again and installs a new table, which counts as a change although the
  // language is the same. The pointer in `before` must not be used from here on.
  EXPECT_TRUE(f.locale.SetLanguage(String("en"), true));
  EXPECT_EQ(f.locale.GetRevision(), 2u);

  EXPECT_TRUE(f.locale.SetLanguage(String("de"), false));
  EXPECT_EQ(f.locale.GetRevision(), 3u);
  EXPECT_EQ(Lookup(f.locale, "ui_ok"), "Gut");

  // Failures change nothing: a name in another letter case, an unknown one.
  EXPECT_FALSE(f.locale.SetLanguage(String("DE"), true));
  EXPECT_FALSE(f.locale.SetLanguage(String("xx"), false));
  EXPECT_EQ(f.locale.GetRevision(), 3u);
  EXPECT_STREQ(f.locale.GetCurrentLanguageName().GetCStr(), "de");
  EXPECT_EQ(Lookup(f.locale, "ui_ok"), "Gut");
}

TEST(LocaleManagerTest, AFileThatDoesNotLoadKeepsThePreviousLanguage) {
  SLocaleFixture f;
  f.PutLocale("en.qvb", {{"ui_ok", "OK"}});
  f.AddLanguage("en", "en.qvb");
  f.AddLanguage("gone", "gone.qvb");
  f.AddLanguage("bad", "bad.qvb");
  // The temporary stream closes at the end of this statement, so the bytes are in the file before
  // anything tries to load it.
  std::ofstream(f.dir.GetPath() / "bad.qvb", std::ios::binary) << "not an object file";
  // Init succeeds although one listed file is absent and another is unreadable as an object file;
  // such faults show up in SetLanguage.
  ASSERT_TRUE(f.locale.Init(f.languages, f.lexicon));
  ASSERT_TRUE(f.locale.SetLanguage(String("en"), false));

  for (const char* name : {"gone", "bad"}) {
    SCOPED_TRACE(name);
    // The new table has to load before the current one is given up, so revision, name and texts
    // all stay as "en" left them.
    EXPECT_FALSE(f.locale.SetLanguage(String(name), false));
    EXPECT_EQ(f.locale.GetRevision(), 1u);
    EXPECT_STREQ(f.locale.GetCurrentLanguageName().GetCStr(), "en");
    EXPECT_EQ(Lookup(f.locale, "ui_ok"), "OK");
  }
  // Without any file system nothing loads.
  CLocaleManager bare;
  EXPECT_EQ(bare.GetFileSystem(), nullptr);
  EXPECT_FALSE(bare.LoadStringTable(String("en.qvb")));
}

TEST(LocaleManagerTest, StringTablesKeepTheFirstTextOfAnIdAndAcceptAFileWithoutStrings) {
  SLocaleFixture f;
  f.PutLocale("en.qvb", {{"a", "first"}, {"b", "bee"}, {"a", "second"}, {"", "no id"}});
  f.PutLocale("empty.qvb", {}, false);
  f.AddLanguage("en", "en.qvb");
  f.AddLanguage("empty", "empty.qvb");
  ASSERT_TRUE(f.locale.Init(f.languages, f.lexicon));

  TSmartPtr<CStringTable> table = f.locale.LoadStringTable(String("en.qvb"));
  ASSERT_TRUE(table);
  // Four texts give three ids: the second "a" is dropped, while the empty id counts as an id like
  // the others.
  EXPECT_EQ(table->GetCount(), 3u);
  EXPECT_EQ(Rendered(table->Find(String("a"))), "first");
  EXPECT_EQ(Rendered(table->Find(String(""))), "no id");

  ASSERT_TRUE(f.locale.SetLanguage(String("empty"), false));
  // Still the first revision: LoadStringTable above only returned a table and installed nothing.
  EXPECT_EQ(f.locale.GetRevision(), 1u);
  EXPECT_FALSE(f.locale.HasString("a"));
  u32 revision = 0;
  EXPECT_EQ(f.locale.Lookup("a", revision), nullptr);
  // A miss under a current language reports that language's revision, unlike the 0 given before
  // any language is set.
  EXPECT_EQ(revision, 1u);
}

TEST(LocaleManagerTest, TextsAreUtf8AndBindTheVariablesOfTheirLoadingTime) {
  SLocaleFixture f;
  f.values->SetI32("late", 7);
  f.PutLocale("en.qvb", {{"t", "\xE2\x82\xAC{late}"}});
  f.AddLanguage("en", "en.qvb");
  ASSERT_TRUE(f.locale.Init(f.languages, f.lexicon));
  ASSERT_TRUE(f.locale.SetLanguage(String("en"), false));
  u32 revision = 0;
  StringW out;
  f.locale.Lookup("t", revision)->Render(out);
  EXPECT_EQ(Wide(out), u"\u20AC");  // "late" was no variable when the text was compiled

  ASSERT_TRUE(f.locale.AddVariable("late", "/game.values.late", kTextFormatPlain));
  // The force is needed: without it the current language would keep its table, and with it the
  // template compiled before "late" existed.
  ASSERT_TRUE(f.locale.SetLanguage(String("en"), true));
  // The buffer is used twice, so it is emptied to compare the second text alone.
  out.Clear();
  f.locale.Lookup("t", revision)->Render(out);
  EXPECT_EQ(Wide(out),
            u"\u20AC"
            "7");
}

TEST(LocaleManagerTest, LexiconEntriesBindTheirUrlsFromTheRootOfTheirDatabase) {
  SLocaleFixture f;
  f.values->SetI32("credits", 1234);
  f.values->SetReal("time", 61.0f);
  f.AddEntry("credits", "credits", "currency");
  f.AddEntry("time", "time", "Time_HHMMSS");
  f.AddEntry("plain", "credits");    // no format: "default"
  f.AddEntry("credits", "time");     // name taken
  f.AddEntry("missing", "nowhere");  // names no parameter
  AddNode(f.lexicon, "empty");       // no url at all
  ASSERT_TRUE(f.locale.Init(f.languages, f.lexicon));
  // Six entries leave "credits", "time" and "plain". Two variables may share a url, as "credits"
  // and "plain" do, but not a name.
  EXPECT_EQ(f.locale.GetVariableCount(), 3u);
  EXPECT_EQ(f.locale.GetRoot(), f.db.GetRoot());
  // The currency kind shows that the first "credits" was kept, since the later one has no format
  // and would be plain.
  EXPECT_EQ(f.locale.GetVariable("credits")->GetKind(), u32(kTextFormatCurrency));
  EXPECT_EQ(f.locale.GetVariable("time")->GetKind(), u32(kTextFormatTimeHMS));
  EXPECT_EQ(f.locale.GetVariable("plain")->GetKind(), u32(kTextFormatPlain));
  EXPECT_FALSE(f.locale.GetVariable("missing"));
  EXPECT_FALSE(f.locale.AddLexiconEntry(CDBNodePtr()));
}

TEST(LocaleManagerTest, InitWithoutAnyDatabaseKeepsTheLanguagesAndBindsNothing) {
  CDBNodePtr languages(new CDBNode());
  AddNode(languages, "en");
  CDBNodePtr lexicon(new CDBNode());
  CLocaleManager locale;
  // False here does not mean that nothing happened: the languages have been read, but neither node
  // belongs to a database that urls could start from.
  EXPECT_FALSE(locale.Init(languages, lexicon));
  EXPECT_EQ(locale.GetLanguageCount(), 1u);
  EXPECT_TRUE(locale.GetRoot().IsNull());

  // A null lexicon takes the language list's database.
  SLocaleFixture f;
  EXPECT_TRUE(f.locale.Init(f.languages, CDBNodePtr()));
  EXPECT_EQ(f.locale.GetRoot(), f.db.GetRoot());
}

TEST(LocaleManagerTest, FormatKindNamesIgnoreLetterCaseOnly) {
  const struct {
    const char* name;
    u32 kind;
  } cases[] = {
      {"TIME_HHMMSS", 1}, {"TIME_MMSSMS", 2}, {"CURRENCY", 3},  {"CURRENCY_NOPREFIX", 4}, {"DECIMAL_0", 5},
      {"DECIMAL_1", 6},   {"decimal_1", 6},   {"Decimal_1", 6}, {"DECIMAL_2", 7},         {"LocString", 8},
      {"DECIMAL1", 0},    {"default", 0},     {"", 0},          {"CURRENCY ", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A name that matches no kind gives 0, the same as "default", so a misspelt format is not
    // reported. Spaces are not trimmed, as "CURRENCY " shows.
    EXPECT_EQ(CLocaleManager::GetFormatKind(String(c.name)), c.kind);
  }
}

TEST(LocaleManagerTest, TheGlobalInstanceIsClearedWhenItGoes) {
  {
    // The inner block destroys the manager before the last check. SLocaleFixture relies on the
    // same clearing: it registers its own manager and has no teardown that unregisters it.
    CLocaleManager locale;
    CLocaleManager::SetInstance(&locale);
    EXPECT_TRUE(CLocaleManager::Exists());
    EXPECT_EQ(CLocaleManager::Get(), &locale);
  }
  EXPECT_FALSE(CLocaleManager::Exists());
}
