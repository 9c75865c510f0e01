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

// The node text writer's format: three spaces per level, the kind word and
// name, the parameters with their value kinds, narrow strings escaped and
// quoted, children after an empty line.
std::string Escape(const char* text) {
  std::string out;
  for (; *text; ++text) {
    switch (*text) {
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        out += *text;
    }
  }
  return out;
}

void WriteNode(std::string& out, const CDBNode* node, u32 indent) {
  const std::string pad(indent * 3, ' ');
  const char* kind = node->GetClassRecord()->m_pszKindName;
  if (const auto* tmpl = KindCast<CDBTemplate>(node)) kind = tmpl->IsRegistered() ? "template" : "/*dormant*/template";
  out += pad + (kind ? std::string(kind) + " " : "") + node->GetName().GetCStr() + "\r\n";
  out += pad + "{\r\n";
  for (u32 i = 0; i < node->Count(); ++i) {
    const CVariant* value = node->GetValueAt(i);
    if (!value) continue;
    const char* valueKind = value->GetClassRecord()->m_pszKindName;
    out += pad + "   " + (valueKind ? std::string(valueKind) + " " : "") + node->GetNameAt(i) + " = ";
    const String text = value->ToString();
    out += value->IsString() ? "\"" + Escape(text.GetCStr()) + "\"" : std::string(text.GetCStr());
    out += "\r\n";
  }
  for (u32 i = 0; i < node->ChildCount(); ++i) {
    out += "\r\n";
    WriteNode(out, node->ChildAt(i), indent + 1);
  }
  out += pad + "}\r\n";
}

std::string Export(const CDBNodePtr& node) {
  std::string out;
  WriteNode(out, node.GetNode(), 0);
  return out;
}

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

  CDBCommandListener note;
};

}  // namespace

TEST(DBParserGoldenTest, EveryStatementForm) {
  GoldenFixture f;
  f.parser.EnableImportTracking(String("parser/"));
  f.parser.ImportList(String("parser/main.hxx"), 0);
  EXPECT_EQ(f.out.Take(), "");
  EXPECT_EQ(f.fs.opened, (std::vector<std::string>{"parser/main.hxx", "parser/kinds.hxx"}));
  ExpectGolden(Export(f.db.GetRoot()), "parser/main.txt");
}

TEST(DBParserGoldenTest, ErrorMessagesAndTheirLines) {
  GoldenFixture f;
  f.parser.ImportList(String("parser/errors.hxx"), 0);
  ExpectGolden(f.out.Take(), "parser/errors.txt");
  ExpectGolden(Export(f.db.GetRoot()), "parser/errors_tree.txt");
}
