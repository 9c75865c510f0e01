// The engine's locale tables: selecting a language (force, revision, unknown
// names, unreadable files), the plain tables, and the character map export
// checked against a reference written in Python.

#include "../foundation/ExternalTool.h"
#include "LocaleFixture.h"
#include "files/EngineLocaleManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace vost;
using namespace vost::test;

namespace {

/// Locale files written by the game's locale fixture, read by an engine
/// manager; exports go to a writable device over the scratch folder's "out".
struct SEngineLocaleFixture : SLocaleFixture {
  CFileDevice output;
  CEngineLocaleManager engine;

  SEngineLocaleFixture() {
    std::filesystem::create_directories(dir.GetPath() / "out");
    output.SetDocumentsRoot((dir.GetPath() / "out").c_str());
    output.SetRootKind(CFileDevice::kRootDocuments);
    engine.SetFileSystem(&device);
    engine.SetExportFileSystem(&output);
  }

  std::filesystem::path OutPath(const std::string& name) const { return dir.GetPath() / "out" / name; }

  std::string ReadOut(const std::string& name) const {
    std::ifstream in(OutPath(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
};

std::string JsonText(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

/// The reference bytes for `languages` (each a list of id/text pairs).
std::string ReferenceCharmap(const ScratchDir& dir, const std::vector<Texts>& languages) {
  std::string json = "[";
  for (size_t l = 0; l < languages.size(); ++l) {
    json += l ? ", [" : "[";
    for (size_t i = 0; i < languages[l].size(); ++i) {
      json += (i ? ", [" : "[") + JsonText(languages[l][i].first) + ", " + JsonText(languages[l][i].second) + "]";
    }
    json += "]";
  }
  json += "]";
  const std::string input = dir.Write("charmap_input.json", std::vector<unsigned char>(json.begin(), json.end()));
  return RunTool("/usr/bin/python3 '" VOST_TEST_DATA_DIR "/charmap_reference.py' '" + input + "'");
}

std::u16string Text(const CEngineLocaleManager& engine, const char* id) {
  StringW text;
  if (!engine.Lookup(id, text)) return u"<none>";
  return Wide(text);
}

}  // namespace

TEST(EngineLocaleManagerTest, SelectingLoadsAPlainTableAndMovesTheRevision) {
  SEngineLocaleFixture f;
  // Placeholders mean nothing here: the text stays as written.
  f.PutLocale("en.qvb", {{"ok", "OK {score}"}, {"go", "Go"}, {"ok", "second"}});
  f.PutLocale("de.qvb", {{"ok",
                          "Gr\xC3\xBC\xC3\x9F"
                          "e"}});
  f.engine.AddLanguage("en", "en.qvb");
  f.engine.AddLanguage("de", "de.qvb");
  f.engine.AddLanguage("en", "de.qvb");  // a later record of a taken name is never selected
  EXPECT_EQ(f.engine.GetTable(), nullptr);
  EXPECT_EQ(f.engine.GetRevision(), 0u);

  ASSERT_TRUE(f.engine.SelectLanguage("en", false));
  EXPECT_EQ(f.engine.GetRevision(), 1u);
  EXPECT_EQ(f.engine.GetCurrentLanguage(), f.engine.GetLanguage(0));
  EXPECT_EQ(f.engine.GetTable()->GetCount(), 2u);
  EXPECT_EQ(Text(f.engine, "ok"), u"OK {score}");  // the first text of an id wins
  EXPECT_EQ(Text(f.engine, "OK"), u"<none>");      // ids compare exactly

  EXPECT_TRUE(f.engine.SelectLanguage("en", false));  // already current: nothing reloads
  EXPECT_EQ(f.engine.GetRevision(), 1u);
  EXPECT_TRUE(f.engine.SelectLanguage("en", true));
  EXPECT_EQ(f.engine.GetRevision(), 2u);

  ASSERT_TRUE(f.engine.SelectLanguage("de", false));
  EXPECT_EQ(f.engine.GetRevision(), 3u);
  EXPECT_EQ(Text(f.engine, "ok"), u"Gr\u00FC\u00DFe");
  EXPECT_EQ(Text(f.engine, "go"), u"<none>");

  // An unknown name (letter case counts) changes nothing.
  EXPECT_FALSE(f.engine.SelectLanguage("DE", true));
  EXPECT_FALSE(f.engine.SelectLanguage("fr", false));
  EXPECT_EQ(f.engine.GetRevision(), 3u);
  EXPECT_EQ(f.engine.GetCurrentLanguage(), f.engine.GetLanguage(1));
}

TEST(EngineLocaleManagerTest, ALanguageWhoseFileDoesNotLoadIsSelectedWithAnEmptyTable) {
  SEngineLocaleFixture f;
  f.PutLocale("en.qvb", {{"ok", "OK"}});
  f.PutLocale("bad.qvb", {}, false);  // loads, but has no "strings"
  f.engine.AddLanguage("en", "en.qvb");
  f.engine.AddLanguage("xx", "missing.qvb");
  f.engine.AddLanguage("yy", "bad.qvb");
  ASSERT_TRUE(f.engine.SelectLanguage("en", false));
  for (const char* name : {"xx", "yy"}) {
    const u32 revision = f.engine.GetRevision();
    ASSERT_TRUE(f.engine.SelectLanguage(name, false)) << name;
    EXPECT_STREQ(f.engine.GetCurrentLanguage()->m_sName.GetCStr(), name);
    ASSERT_NE(f.engine.GetTable(), nullptr);
    EXPECT_EQ(f.engine.GetTable()->GetCount(), 0u);
    EXPECT_EQ(f.engine.GetRevision(), revision + 1);
  }
}

TEST(EngineLocaleManagerTest, CharmapOfSharedNonAsciiTextsMatchesTheReference) {
  SEngineLocaleFixture f;
  // Shared letters across languages, 2- and 3-byte characters, a repeated id
  // whose second text must not count, and an unreadable language in between.
  const Texts english = {{"title", "Caf\xC3\xA9 & Co"}, {"ok", "OK"}, {"title", "\xE2\x82\xAC unused"}};
  const Texts german = {{"title",
                         "Caf\xC3\xA9 Gr\xC3\xB6\xC3\x9F"
                         "e"},
                        {"price", "3 \xE2\x82\xAC"},
                        {"jp", "\xE6\x97\xA5\xE6\x9C\xAC OK"}};
  f.PutLocale("en.qvb", english);
  f.PutLocale("de.qvb", german);
  f.engine.AddLanguage("en", "en.qvb");
  f.engine.AddLanguage("xx", "missing.qvb");
  f.engine.AddLanguage("de", "de.qvb");

  f.engine.ExportCharmap("", 1, false);

  const std::string expected = ReferenceCharmap(f.dir, {english, {}, german});
  ASSERT_GT(expected.size(), 3u);
  EXPECT_EQ(f.ReadOut("charmap.txt"), expected);
  EXPECT_EQ(f.engine.GetCurrentLanguage(), f.engine.GetLanguage(2));  // the last one selected stays
  EXPECT_EQ(f.engine.GetRevision(), 3u);
  // English gives "Café &o" and "OK", German adds "Größe", "3€" and two kanji.
  EXPECT_EQ(f.engine.GetCharacterSet().GetCount(), 18u);
}

TEST(EngineLocaleManagerTest, CharmapWithoutLanguagesIsTheByteOrderMarkAlone) {
  SEngineLocaleFixture f;
  std::ofstream(f.OutPath("charmap.txt")) << "an older, longer character map";
  f.engine.ExportCharmap("/", 1, true);
  EXPECT_EQ(f.ReadOut("charmap.txt"), "\xEF\xBB\xBF");
  EXPECT_EQ(f.engine.GetCharacterSet().GetCount(), 0u);
  EXPECT_EQ(f.engine.GetCurrentLanguage(), nullptr);
}

TEST(EngineLocaleManagerTest, CharmapPathJoinsTheFolderAndTheFileName) {
  const struct {
    const char* directory;
    const char* path;
  } cases[] = {
      {"out", "out/charmap.txt"},           {"out/", "out/charmap.txt"}, {"a\\b\\", "a/b/charmap.txt"},
      {"a\\b", "a/b/charmap.txt"},          {"", "/charmap.txt"},        {nullptr, "/charmap.txt"},
      {"/abs/dir", "/abs/dir/charmap.txt"},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(CEngineLocaleManager::MakeCharmapPath(c.directory).GetCStr(), c.path)
        << (c.directory ? c.directory : "(null)");
  }
}

TEST(EngineLocaleManagerTest, CharmapGoesIntoTheGivenSubfolder) {
  SEngineLocaleFixture f;
  f.PutLocale("en.qvb", {{"a", "ab"}});
  f.engine.AddLanguage("en", "en.qvb");
  std::filesystem::create_directories(f.OutPath("sub/dir"));
  f.engine.ExportCharmap("sub\\dir", 1, false);
  EXPECT_EQ(f.ReadOut("sub/dir/charmap.txt"),
            "\xEF\xBB\xBF"
            "a\r\nb\r\n");
}

TEST(EngineLocaleManagerTest, CharmapThatCannotBeWrittenStillRebuildsTheSet) {
  SEngineLocaleFixture f;
  f.PutLocale("en.qvb", {{"a", "aa"}});
  f.engine.AddLanguage("en", "en.qvb");

  f.output.SetRootKind(CFileDevice::kRootResource);  // read-only
  f.engine.ExportCharmap("", 1, false);
  EXPECT_FALSE(std::filesystem::exists(f.OutPath("charmap.txt")));
  EXPECT_EQ(f.engine.GetCharacterSet().GetCount(), 1u);

  // A folder in the file's place is left alone.
  f.output.SetRootKind(CFileDevice::kRootDocuments);
  std::filesystem::create_directories(f.OutPath("charmap.txt/keep"));
  f.engine.ExportCharmap("", 1, false);
  EXPECT_TRUE(std::filesystem::is_directory(f.OutPath("charmap.txt/keep")));

  // Without an export file system nothing is written anywhere.
  f.engine.SetExportFileSystem(nullptr);
  f.engine.ExportCharmap("", 1, false);
  EXPECT_EQ(f.engine.GetCharacterSet().GetCount(), 1u);
  EXPECT_FALSE(std::filesystem::exists(f.dir.GetPath() / "charmap.txt"));
}

TEST(EngineLocaleManagerTest, CharmapStaysInsideTheExportFolder) {
  SEngineLocaleFixture f;
  f.PutLocale("en.qvb", {{"a", "ab"}});
  f.engine.AddLanguage("en", "en.qvb");
  std::filesystem::create_directories(f.OutPath("sub"));
  // The export folder is "out" inside the scratch folder, beside the data the
  // locale files are read from: a step up from it reaches that data.
  for (const char* directory : {"..", "../", "sub/../..", "..\\", "/../"}) {
    f.engine.ExportCharmap(directory, 1, false);
    EXPECT_FALSE(std::filesystem::exists(f.dir.GetPath() / "charmap.txt")) << directory;
    EXPECT_EQ(f.engine.GetCharacterSet().GetCount(), 2u) << directory;  // rebuilt all the same
  }
  // Names that only contain dots are names.
  for (const char* directory : {"..sub", "sub..", "sub/..."}) {
    std::filesystem::create_directories(f.OutPath(directory));
    f.engine.ExportCharmap(directory, 1, false);
    EXPECT_TRUE(std::filesystem::exists(f.OutPath(std::string(directory) + "/charmap.txt"))) << directory;
  }
}
