// Golden tests: fixture sources that together use every statement form are
// parsed, and the node text export of the result (and the messages of the
// failing fixture) are compared with committed expected texts.

#include "ParserFixtures.h"
#include "database/DBTemplate.h"
#include "foundation/VariantArray.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace vost::test {

/// A game-like kind whose constructor gives it an array parameter, which
/// text can only change through "set".
class CListNode : public CDBNode {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  CListNode() { InsertValue(0, SMetaEntry{String("list"), TSmartPtr<CVariant>(new CVArrayUI32())}); }
  TSmartPtr<CDBNode> Allocate() const override { return TSmartPtr<CDBNode>(new CListNode()); }
};

VOST_DEFINE_RTTI(CListNode, "CListNode", CDBNode);
VOST_DEFINE_CLASS_RECORD(CListNode, "TLST", "list_node");

}  // namespace vost::test

using namespace vost;
using namespace vost::test;

namespace {

/// Compares with the committed text; with VOST_WRITE_GOLDEN set, writes the
/// actual text next to it for review instead of failing silently on a diff.
void ExpectGolden(const std::string& actual, const char* name) {
  if (std::getenv("VOST_WRITE_GOLDEN")) {
    std::ofstream(std::string(VOST_TEST_DATA_DIR) + "/" + name + ".actual", std::ios::binary) << actual;
  }
  EXPECT_EQ(actual, ReadDataFile(name)) << name;
}

struct GoldenFixture : ParserFixture {
  GoldenFixture() {
    db.RegisterClass(&CListNode::ms_ClassRecord);
    PutCompiledFiles();
    note.Bind(this, &GoldenFixture::OnNote);
    db.GetCommands().Register(0, "note", "", note);
    for (const char* name : {"main.hxx", "kinds.hxx", "errors.hxx"}) {
      fs.files[std::string("parser/") + name] = ReadDataFile(std::string("parser/") + name);
    }
  }
  ~GoldenFixture() { db.UnregisterClass(&CListNode::ms_ClassRecord); }

  // "# note word": marks the current node with the word.
  void OnNote(const CDBCommandCall& call, CContext*) {
    call.m_node->SetString("noted", (*call.m_pTokens)[1].text.GetCStr());
  }

  // Compiled files the fixture imports: one merged into /game, one into the
  // root.
  void PutCompiledFiles() {
    CDBManager source;
    const CDBNodePtr level = source.GetRoot().GetOrAddChild("level");
    level->SetI32("from_level", 1);
    level.GetOrAddChild("loaded")->SetString("src", "qvb");
    PutCompiled("parser/level.qvb", level);
    const CDBNodePtr world = source.GetRoot().GetOrAddChild("world");
    world.GetOrAddChild("world_part")->SetI32("n", 2);
    PutCompiled("parser/world.qvb", world);
  }

  CDBCommandListener note;
};

}  // namespace

TEST(DBParserGoldenTest, EveryStatementForm) {
  // Loaded as the database loads a text source: a parser of its own, imports
  // relative to the source's folder and tracked, messages to its listener.
  GoldenFixture f;
  f.db.SetTextListener(&f.out.listener);
  EXPECT_TRUE(f.db.Load("parser/main.hxx"));
  EXPECT_EQ(f.out.Take(), "");
  EXPECT_EQ(f.fs.opened, (std::vector<std::string>{"parser/main.hxx", "parser/kinds.hxx"}));
  EXPECT_EQ(f.fs.openedDB, (std::vector<std::string>{"parser/level.qvb", "parser/world.qvb"}));
  ExpectGolden(ExportOf(f.db.GetRoot()), "parser/main.txt");
}

TEST(DBParserGoldenTest, ErrorMessagesAndTheirLines) {
  GoldenFixture f;
  f.parser.ImportList(String("parser/errors.hxx"), 0);
  ExpectGolden(f.out.Take(), "parser/errors.txt");
  ExpectGolden(ExportOf(f.db.GetRoot()), "parser/errors_tree.txt");
}
