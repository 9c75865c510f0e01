// Nodes written as database text, the string escape, and the node templates
// file of the game's kinds.

#include "../foundation/ExternalTool.h"
#include "DBFixtures.h"
#include "ParserFixtures.h"
#include "database/DBManager.h"
#include "database/DBTemplate.h"
#include "files/FileDevice.h"
#include "foundation/TextWriter.h"
#include "foundation/VariantKinds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace vost;
using namespace vost::test;

namespace {

/// A node kind whose class record has no kind name.
class CNamelessNode : public CDBNode {
  VOST_DECLARE_CLASS_RECORD()
};
VOST_DEFINE_CLASS_RECORD(CNamelessNode, "NoNm", nullptr);

/// A game kind whose constructor gives the defaults the templates file lists.
class CSlabDef : public CDBNode {
  VOST_DECLARE_CLASS_RECORD()

 public:
  CSlabDef() {
    SetI32("hp", 3);
    SetString("label", "a\tb\"c\\d");
    SetReal("scale", 0.5f);
  }
};
VOST_DEFINE_CLASS_RECORD(CSlabDef, "dbSL", "game_slab_def");

/// A game kind with a default of every scalar kind the text declares.
class CScalarsDef : public CDBNode {
  VOST_DECLARE_CLASS_RECORD()

 public:
  CScalarsDef() {
    SetBool("on", true);
    SetBool("off", false);
    SetUI32("mask", 0xFFFFFFFFu);
    SetI64("big", -9000000000LL);
    SetUI64("huge", 18446744073709551615ULL);
    SetReal("drop", -3.25f);
    SetString("path", "c:\\data\\db");
    SetString("none", "");
  }
};
VOST_DEFINE_CLASS_RECORD(CScalarsDef, "dbSC", "game_scalars_def");

/// Game kinds that the templates file leaves out: one makes no node, one has
/// no kind name.
CClassRecord g_valueGameKind = {&TClassCreators<CVariantI32>::kTable, 0, 0, FourCC("gmV2"), "game_value", 0};
CClassRecord g_namelessGameKind = {&TClassCreators<CDBNode>::kTable, 0, 0, FourCC("gmN2"), nullptr, 0};

/// What WriteText gives through a text writer on a memory stream.
std::string TextOf(const CDBNodePtr& node, bool recurse, u32 indent, bool useURL) {
  CMemoryStream stream;
  CChunkWriter writer;
  writer.Attach(&stream);
  CTextWriter text(&writer, false);
  CDBNode::WriteText(node, &text, recurse, indent, useURL);
  writer.End();
  return std::string(reinterpret_cast<const char*>(stream.GetData()), stream.GetLength());
}

/// The node `name` that `text`, read as a source file into `fresh`, makes
/// at its root; the parser must say nothing.
CDBNodePtr ReadBack(CDBManager& fresh, const std::string& text, const char* name) {
  CMemoryFileSystem files;
  files.files["back.hxx"] = text;
  fresh.SetFileSystem(&files);
  CDBParser parser(&fresh);
  COutput out(parser);
  parser.ImportList(String("back.hxx"), 0);
  EXPECT_EQ(out.Take(), "");
  fresh.SetFileSystem(nullptr);
  return fresh.GetRoot().ResolveChild(name);
}

}  // namespace

TEST(DBNodeTextTest, WritesAPlainNode) {
  CDBNodePtr node(new CDBNode());
  node.GetNode()->SetName("n");
  node->SetI32("a", 3);
  EXPECT_EQ(TextOf(node, true, 0, false), "node n\r\n{\r\n   int a = 3\r\n}\r\n");
  EXPECT_EQ(TextOf(CDBNodePtr(), true, 0, false), "");
  CDBNode::WriteText(node, nullptr, true, 0, false);
}

TEST(DBNodeTextTest, QuotesAndEscapesNarrowStringsOnly) {
  CDBNodePtr node(new CDBNode());
  node.GetNode()->SetName("s");
  node->SetString("path", "a\tb\"c\\d\r\n");
  node->SetStringW("wide", u"w \"x\"");
  node->SetString("empty", "");
  EXPECT_EQ(TextOf(node, false, 0, false),
            "node s\r\n{\r\n"
            "   string path = \"a\\tb\\\"c\\d\\r\\n\"\r\n"
            "   stringw wide = w \"x\"\r\n"
            "   string empty = \"\"\r\n"
            "}\r\n");

  struct Case {
    const char* text;
    const char* escaped;
  };
  const Case cases[] = {
      {"", ""},
      {"plain", "plain"},
      {"\t\n\r\"", "\\t\\n\\r\\\""},
      // A backslash stays single, as the text grammar reads it back; those at
      // the end are left out, since the closing quote would read as escaped.
      {"c:\\dir\\", "c:\\dir"},
      {"c:\\dir", "c:\\dir"},
      {"\\\\", ""},
  };
  for (const Case& c : cases) EXPECT_STREQ(CDBNode::EscapeString(c.text).GetCStr(), c.escaped) << c.text;
}

TEST(DBNodeTextTest, HeadersNameKindsTemplatesAndURLs) {
  CDBManager db;
  CDBNodePtr game = AddChild(db.GetRoot(), "game");
  game->SetI32("x", 1);
  AddChild(game, "slab", new CDBLesserNode());
  AddChild(game, "dormant", new CDBTemplate());
  CDBNodePtr weapon = AddChild(game, "weapon", new CDBTemplate());
  weapon->SetString(CDBTemplate::kSerialParam, "WpN1");
  ASSERT_TRUE(static_cast<CDBTemplate*>(weapon.GetNode())->RegisterKind(db.GetRegistry()));
  TSmartPtr<CDBNode> gun = db.CreateNode("weapon", false);
  gun->RemoveAt(0, gun->Count());
  AddChild(game, "gun", gun.Get());
  AddChild(game, "anon", new CNamelessNode());

  EXPECT_EQ(TextOf(game, false, 0, true),
            "node /game\r\n{\r\n"
            "   int x = 1\r\n"
            "   node_lesser slab\r\n"
            "   /*dormant*/template dormant\r\n"
            "   template weapon\r\n"
            "   weapon gun\r\n"
            "    anon\r\n"
            "}\r\n");

  game.GetNode()->RemoveChildAt(3);
  game.GetNode()->RemoveChildAt(2);
  EXPECT_EQ(TextOf(game, true, 1, false),
            "   node game\r\n   {\r\n"
            "      int x = 1\r\n"
            "\r\n"
            "      node_lesser slab\r\n      {\r\n      }\r\n"
            "\r\n"
            "      /*dormant*/template dormant\r\n      {\r\n         string serial_id = \"\"\r\n      }\r\n"
            "\r\n"
            "      anon\r\n      {\r\n      }\r\n"
            "   }\r\n");

  // The root's URL is "/"; a bag that is no node has none.
  EXPECT_EQ(TextOf(db.GetRoot(), false, 0, true), "node /\r\n{\r\n   node game\r\n}\r\n");
  CMemoryStream stream;
  CChunkWriter writer;
  writer.Attach(&stream);
  CTextWriter text(&writer, false);
  db.ExportText(CDBNodePtr(new CMetaData()), &text, true, true);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream.GetData()), stream.GetLength()), "\r\n{\r\n}\r\n");
}

TEST(DBNodeTextTest, LongStringsReachATextWriterWhole) {
  // A text writer keeps 510 characters of each text it is given.
  CDBNodePtr node(new CDBNode());
  node.GetNode()->SetName("long");
  const std::string value(3000, 'v');
  node->SetString("s", (value + "\t").c_str());
  EXPECT_EQ(TextOf(node, true, 0, false), "node long\r\n{\r\n   string s = \"" + value + "\\t\"\r\n}\r\n");
}

TEST(DBNodeTextTest, AStringEndingInABackslashKeepsTheTextAfterItWhenReadBack) {
  // Written as it is, its last backslash would escape the closing quote and
  // the string would take in every line up to the next quote, without a
  // word from the parser.
  CDBManager db;
  CDBNodePtr node = AddChild(db.GetRoot(), "paths");
  node->SetString("dir", "c:\\data\\");
  node->SetString("quoted", "say \\\"hi\\\"");
  node->SetI32("after", 1);
  AddChild(node, "child")->SetString("name", "x");

  const std::string text = TextOf(node, true, 0, false);
  CDBManager fresh;
  const CDBNodePtr back = ReadBack(fresh, text, "paths");
  ASSERT_TRUE(back.IsValid()) << text;
  EXPECT_STREQ(back->GetString("dir", String("missing")).GetCStr(), "c:\\data");
  // A backslash before an escaped quote comes back too.
  EXPECT_STREQ(back->GetString("quoted", String("missing")).GetCStr(), "say \\\"hi\\\"");
  EXPECT_EQ(back->GetInt("after", 0), 1);
  const CDBNodePtr child = back.ResolveChild("child");
  ASSERT_TRUE(child.IsValid());
  EXPECT_STREQ(child->GetString("name", String()).GetCStr(), "x");
}

TEST(DBNodeTextTest, ADeepTreeIsIndentedThreeSpacesALevelAndReadsBackTheSame) {
  CDBManager db;
  CDBNodePtr node = AddChild(db.GetRoot(), "top");
  const CDBNodePtr top = node;
  for (u32 depth = 1; depth < 250; ++depth) {
    node = AddChild(node, "n");
    node->SetI32("depth", static_cast<i32>(depth));
  }
  const std::string text = TextOf(top, true, 0, false);
  // The deepest lines, past what one piece to the log holds.
  const std::string deepest = std::string(3 * 249, ' ') + "{\r\n" + std::string(3 * 250, ' ') + "int depth = 249\r\n";
  EXPECT_NE(text.find("\r\n" + deepest + std::string(3 * 249, ' ') + "}\r\n"), std::string::npos);
  size_t longest = 0;
  for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    longest = std::max(longest, end - start);
  }
  EXPECT_EQ(longest, 3 * 250 + std::string("int depth = 249").size());

  CDBManager fresh;
  CDBNodePtr back = ReadBack(fresh, text, "top");
  for (u32 depth = 1; depth < 250 && back; ++depth) {
    back = back.ResolveChild("n");
    ASSERT_TRUE(back.IsValid()) << depth;
    EXPECT_EQ(back->GetInt("depth", 0), static_cast<i32>(depth));
  }
  EXPECT_EQ(back.GetChildCount(), 0u);
}

TEST(DBNodeTextTest, TemplateHeaderListsTheGameKindsWithTheirDefaults) {
  ScratchDir data;
  ScratchDir exports;
  CFileDevice dataDevice(data.GetPath().c_str(), exports.GetPath().c_str());
  CFileDevice exportDevice(data.GetPath().c_str(), exports.GetPath().c_str());
  exportDevice.SetRootKind(CFileDevice::kRootDocuments);

  CDBManager db;
  db.SetFileSystem(&dataDevice);
  db.RegisterClass(&CSlabDef::ms_ClassRecord);
  db.RegisterClass(&g_valueGameKind);
  db.RegisterClass(&g_namelessGameKind);

  // Nothing is written without a writable export place.
  EXPECT_FALSE(db.WriteTemplateHeader("templates.inl"));
  db.SetExportFileSystem(&dataDevice);
  EXPECT_FALSE(db.WriteTemplateHeader("templates.inl"));
  EXPECT_TRUE(std::filesystem::is_empty(data.GetPath()));

  db.SetExportFileSystem(&exportDevice);
  ASSERT_TRUE(db.WriteTemplateHeader("templates.inl"));
  std::ifstream in(exports.GetPath() / "templates.inl", std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Strings are escaped as in node text, so the file reads back as written.
  EXPECT_EQ(written,
            "node templates\r\n{\r\n"
            "\r\n"
            "\ttemplate game_slab_def = \"dbSL\"\r\n"
            "\t{\r\n"
            "\t\tint hp = 3;\r\n"
            "\t\tstring label = \"a\\tb\\\"c\\d\";\r\n"
            "\t\treal scale = 0.50;\r\n"
            "\t}\r\n"
            "}\r\n");
}

TEST(DBNodeTextTest, TemplateHeaderParsesBackIntoTheSameKinds) {
  // Scalar and narrow-string defaults survive the text: a fresh database that
  // reads the file makes nodes of each kind equal to the compiled kind's.
  ScratchDir exports;
  CFileDevice exportDevice(nullptr, exports.GetPath().c_str());
  exportDevice.SetRootKind(CFileDevice::kRootDocuments);
  CDBManager db;
  db.SetExportFileSystem(&exportDevice);
  db.RegisterClass(&CSlabDef::ms_ClassRecord);
  db.RegisterClass(&CScalarsDef::ms_ClassRecord);
  ASSERT_TRUE(db.WriteTemplateHeader("templates.inl"));

  CFileDevice readDevice(exports.GetPath().c_str(), nullptr);
  CDBManager fresh;
  fresh.SetFileSystem(&readDevice);
  CDBParser parser(&fresh);
  COutput out(parser);
  parser.ImportList(String("templates.inl"), 0);
  EXPECT_EQ(out.Take(), "");

  for (const char* kind : {"game_slab_def", "game_scalars_def"}) {
    SCOPED_TRACE(kind);
    const CDBNodePtr tmpl = fresh.GetRoot().ResolveString(String("templates")).ResolveChild(kind);
    ASSERT_TRUE(tmpl.IsValid());
    EXPECT_TRUE(static_cast<CDBTemplate*>(tmpl.GetNode())->IsRegistered());
    const CDBNodePtr original(db.CreateNode(kind, false));
    const CDBNodePtr parsed(fresh.CreateNode(kind, false));
    ASSERT_TRUE(parsed.IsValid());
    EXPECT_EQ(TextOf(parsed, true, 0, false), TextOf(original, true, 0, false));
  }
}
