// The statement interpreter: statement gathering, scopes, node statements,
// conditional sections, imports, "#" commands, clones and the messages of
// every failure with their lines.

#include "ParserFixtures.h"
#include "database/DBNodeKinds.h"
#include "database/DBTemplate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vost;
using namespace vost::test;

namespace {

i32 IntAt(const CDBNodePtr& node, const char* name) { return node.IsValid() ? node->GetInt(name, -999) : -999; }

std::vector<std::string> ChildNames(const CDBNodePtr& node) {
  std::vector<std::string> names;
  for (u32 i = 0; i < node.GetChildCount(); ++i) names.push_back(node.GetChild(i).GetName().GetCStr());
  return names;
}

}  // namespace

TEST(DBParserExecuteTest, FailingStatementsReportTheirMessageAtTheirLine) {
  struct Case {
    const char* source;
    const char* output;
  } cases[] = {
      {"}\n", "t.hxx(1) : error DBCONSOLE: Node has no parent - Scope mismatch!\r\n"},
      {"\n\n@endif\n", "t.hxx(3) : error DBCONSOLE: Mismatched @endif\r\n"},
      {"nokind x\n{\n",
       "t.hxx(1) : error DBCONSOLE: Failed to create node (nokind) x.\r\n"
       "t.hxx(2) : error DBCONSOLE: No target node!\r\n"},
      {"node /a.b.c\n", "t.hxx(1) : error DBCONSOLE: Failed to find parent node for /a.b.c.\r\n"},
      {"\"x\" 5\n", "t.hxx(1) : error DBCONSOLE: Failed to create anonymous string x - too many paramters.\r\n"},
      {"/missing\n", "t.hxx(1) : error DBCONSOLE: Failed to create template (/missing).\r\n"},
      {"<a.b> copy\n", "t.hxx(1) : error DBCONSOLE: Failed to create template (a.b) copy.\r\n"},
      {"#import \"x.hxx\"\n", "t.hxx(1) : warning DBCONSOLE: Import ignored! - Import tracking is not enabled.\r\n"},
      {"int x 5\n", "t.hxx(1) : error DBCONSOLE: syntax error : 5 found after x but was expecting a =.\r\n"},
      {"int\n", "t.hxx(1) : error DBCONSOLE: syntax error : statement ended while expecting a user name.\r\n"},
      {"node 5\n", "t.hxx(1) : error DBCONSOLE: syntax error : 5 found after node but was expecting a user name.\r\n"},
      {"set x = 1\n", "t.hxx(1) : error DBCONSOLE: set : No parameter with name 'x'.\r\n"},
      // The "set" target messages carry token 1's line.
      {"set /*\n*/ /a.b.c = 1\n", "t.hxx(2) : error DBCONSOLE: set : Target node is invalid '/a.b.c'.\r\n"},
      {"set\n", "t.hxx(1) : error DBCONSOLE: syntax error : statement ended while expecting a user name.\r\n"},
      // Messages quote token texts; they are never formats.
      {"\"%s%n\" 1\n", "t.hxx(1) : error DBCONSOLE: Failed to create anonymous string %s%n - too many paramters.\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    ParserFixture f;
    EXPECT_EQ(f.Parse(c.source), c.output);
  }
}

TEST(DBParserExecuteTest, FailuresWithoutAUsableCurrentNode) {
  ParserFixture f;
  f.fs.files["n.hxx"] = "a\nset a = 1\n";
  // A node outside any database cannot make children.
  const CDBNodePtr loose(new CDBNode());
  f.parser.ImportInto(String("n.hxx"), loose, 0);
  EXPECT_EQ(f.out.Take(),
            "n.hxx(1) : error DBCONSOLE: Failed to create node a.\r\n"
            "n.hxx(2) : error DBCONSOLE: set : No parameter with name 'a'.\r\n");
  f.parser.ImportInto(String("n.hxx"), CDBNodePtr(), 0);
  EXPECT_EQ(f.out.Take(),
            "n.hxx(1) : error DBCONSOLE: Failed to create node a.\r\n"
            "n.hxx(2) : error DBCONSOLE: set : Current node is invalid.\r\n");
}

TEST(DBParserExecuteTest, BracesAreStatementsOfTheirOwn) {
  ParserFixture f;
  // "a {" is "a" and then "{"; after "}" the last node is a, so a second "{"
  // enters it again.
  EXPECT_EQ(f.Parse("a {\n}\n{\nint w = 2\n}\nb { int v = 3 }\n"), "");
  EXPECT_EQ(IntAt(f.Node("a"), "w"), 2);
  EXPECT_EQ(IntAt(f.Node("b"), "v"), 3);
  EXPECT_EQ(f.parser.GetCurrentNode(), f.db.GetRoot());
  EXPECT_EQ(f.parser.GetLastNode(), f.Node("b"));
  EXPECT_EQ(f.parser.GetScopeDepth(), 0u);
  EXPECT_EQ(ChildNames(f.db.GetRoot()), (std::vector<std::string>{"a", "b"}));
}

TEST(DBParserExecuteTest, NodeStatementForms) {
  ParserFixture f;
  EXPECT_EQ(f.Parse("a\nA\ntemplate\ntemplate\nnode_greater g\nnode_lesser /g.l\nnode /g.l\n"), "");
  const CDBNodePtr root = f.db.GetRoot();
  // A name twice is one child (letter case ignored); a kind name makes a new
  // unnamed node each time.
  EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"a", "", "", "g"}));
  EXPECT_NE(KindCast<CDBTemplate>(root.GetChild(1).Get()), nullptr);
  EXPECT_NE(KindCast<CDBGreaterNode>(f.Node("g").Get()), nullptr);
  // Kind and URL: made under the URL's parent; an existing child is kept
  // whatever its kind.
  EXPECT_NE(KindCast<CDBLesserNode>(f.Node("g.l").Get()), nullptr);
  EXPECT_EQ(f.Node("g").GetChildCount(), 1u);
  EXPECT_EQ(f.parser.GetLastNode(), f.Node("g.l"));

  // A missing parent keeps the last node; a failed creation empties it.
  // (Command lines leave the nodes where the file left them.)
  EXPECT_NE(f.Line("node /nowhere.x"), "");
  EXPECT_EQ(f.parser.GetLastNode(), f.Node("g.l"));
  EXPECT_NE(f.Line("nokind y"), "");
  EXPECT_FALSE(f.parser.GetLastNode().IsValid());
  // With a default kind an unknown kind name falls back to it.
  f.db.SetDefaultKindName("node_greater");
  EXPECT_EQ(f.Line("nokind y"), "");
  EXPECT_NE(KindCast<CDBGreaterNode>(f.Node("y").Get()), nullptr);
}

TEST(DBParserExecuteTest, AnonymousStringsAreAppendedInOrder) {
  ParserFixture f;
  EXPECT_EQ(f.Parse("n {\n\"one\"\n\"one\"\n\"two\"\n}\n"), "");
  const CDBNodePtr n = f.Node("n");
  ASSERT_EQ(n.GetParamCount(), 3u);
  for (u32 i = 0; i < 3; ++i) EXPECT_STREQ(n->GetNameAt(i), "?");
  EXPECT_EQ(n.GetParamTextAt(2, String()), String("two"));
}

TEST(DBParserExecuteTest, ConditionalSections) {
  struct Case {
    const char* source;
    std::vector<std::string> nodes;  // the root's children afterwards
  } cases[] = {
      {"bool on = true\n@ifdef on\nyes\n@endif\n@ifndef on\nno\n@endif\nafter\n", {"yes", "after"}},
      // Only a bool reads true; a missing parameter reads false.
      {"int one = 1\n@ifdef one\nno\n@endif\n@ifndef missing\nyes\n@endif\n", {"yes"}},
      // Inside a skipped section an "@ifdef" only deepens the skip.
      {"bool on = true\n@ifdef off\n@ifdef on\ninner\n@endif\nskipped\n@endif\nafter\n", {"after"}},
      // A nameless "@ifdef" opens nothing, even while skipping.
      {"@ifdef off\n@ifdef\n@endif\nshown\n", {"shown"}},
      // Braces in a skipped section are dropped like other statements.
      {"@ifdef off\nx {\n}\n}\n@endif\n", {}},
      // Conditions read from the current node through URLs.
      {"nn { bool ff = 1 }\n@ifdef nn.ff\nyes\n@endif\n", {"nn", "yes"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    ParserFixture f;
    EXPECT_EQ(f.Parse(c.source), "");
    EXPECT_EQ(ChildNames(f.db.GetRoot()), c.nodes);
    EXPECT_EQ(f.parser.GetSkipDepth(), 0);
    EXPECT_EQ(f.parser.GetOpenSections(), 0);
  }
}

TEST(DBParserExecuteTest, SectionCountersOutliveTheParse) {
  ParserFixture f;
  f.Parse("@ifdef off\n");
  EXPECT_EQ(f.parser.GetSkipDepth(), 1);
  f.Parse("never\n@endif\nnow\n");
  EXPECT_EQ(ChildNames(f.db.GetRoot()), (std::vector<std::string>{"now"}));
}

TEST(DBParserExecuteTest, ImportsComposeTheirPathAndRestoreTheNodes) {
  ParserFixture f;
  f.parser.EnableImportTracking(String("inc/"));
  f.fs.files["inc/sub.hxx"] = "int deep = 1\nelsewhere\n";
  EXPECT_EQ(f.Parse("a\n#import \"sub.hxx\"\n{\nint q = 1\n}\n#import \"/n|b.hxx\"\n#import <c.hxx>\n"), "");
  // The import ran at the root; "{" still entered a.
  EXPECT_EQ(IntAt(f.db.GetRoot(), "deep"), 1);
  EXPECT_EQ(IntAt(f.Node("a"), "q"), 1);
  EXPECT_EQ(f.fs.opened, (std::vector<std::string>{"t.hxx", "inc/sub.hxx", "/n|inc/b.hxx", "inc/c.hxx"}));
}

TEST(DBParserExecuteTest, HashStatementsRunCommandsWithoutTheHash) {
  ParserFixture f;
  std::vector<std::string> calls;
  CDBCommandListener listener;
  struct SSink {
    std::vector<std::string>* calls;
    void OnCall(const CDBCommandCall& call, CContext*) {
      std::string line;
      for (const SToken& t : *call.m_pTokens) line += std::string(t.text.GetCStr()) + ";";
      calls->push_back(line + call.m_node.GetName().GetCStr());
    }
  } sink{&calls};
  listener.Bind(&sink, &SSink::OnCall);
  f.db.GetCommands().Register(0, "cmd", "", listener);
  EXPECT_EQ(f.Parse("#\n# nothing\nn {\n# cmd 1 \"x\"\n}\n"), "");
  EXPECT_EQ(calls, (std::vector<std::string>{"cmd;1;x;n"}));
}

TEST(DBParserExecuteTest, ClonesFromURLs) {
  ParserFixture f;
  EXPECT_EQ(f.Parse("proto { int a = 1\nint b = 2 }\n"
                    "holder {\n"
                    "</proto> copy = 5\n"
                    "</proto> copy += 10\n"  // the existing copy is used unchanged, then added to
                    "</proto>\n"
                    "}\n"),
            "");
  EXPECT_EQ(ChildNames(f.Node("holder")), (std::vector<std::string>{"copy", "proto"}));
  EXPECT_EQ(IntAt(f.Node("holder.copy"), "a"), 15);
  EXPECT_EQ(IntAt(f.Node("holder.copy"), "b"), 2);
  EXPECT_EQ(IntAt(f.Node("proto"), "a"), 1);

  // A second token that is no name is reported, and the clone goes on under
  // the source's name with the values applied.
  EXPECT_EQ(f.Parse("other {\n</proto> = 7 8\n}\n"),
            "t.hxx(2) : error DBCONSOLE: syntax error : = found after /proto but was expecting a user name.\r\n");
  EXPECT_EQ(IntAt(f.Node("other.proto"), "a"), 7);
  EXPECT_EQ(IntAt(f.Node("other.proto"), "b"), 8);
}

TEST(DBParserExecuteTest, ClosingATemplateMakesItAKind) {
  ParserFixture f;
  EXPECT_EQ(f.Parse("template foe = \"FOE1\"\n{\nint hp = 3\n}\nfoe\nfoe boss = 7\n"), "");
  const CDBNodePtr root = f.db.GetRoot();
  ASSERT_EQ(root.GetChildCount(), 3u);
  const auto* tmpl = KindCast<CDBTemplate>(root.GetChild(0).Get());
  ASSERT_NE(tmpl, nullptr);
  EXPECT_TRUE(tmpl->IsRegistered());
  for (u32 i : {1u, 2u}) {
    const CDBNodePtr instance = root.GetChild(i);
    EXPECT_NE(KindCast<CDBTemplateInstance>(instance.Get()), nullptr);
    EXPECT_EQ(instance.GetParamCount(), 1u);  // no "serial_id"
  }
  EXPECT_EQ(IntAt(root.GetChild(1), "hp"), 3);
  EXPECT_EQ(IntAt(f.Node("boss"), "hp"), 7);
}

TEST(DBParserExecuteTest, TextNestsNodesAtMost256LevelsDeep) {
  // Each level costs the tree's walks (export, copy, destruction) a recursion
  // and each insertion a walk up to the root: text nesting without end would
  // overflow the stack, and take time growing with the square of its length.
  // 256 levels below the root is as deep as the object file reader reads.
  std::string nest;
  std::string url = "/a";
  for (int i = 0; i < 256; ++i) nest += "a {\n";
  for (int i = 1; i < 256; ++i) url += ".a";
  const std::string nodeRefused = " refused! - Nodes nest at most 256 levels deep.";
  const struct Case {
    std::string statement;
    std::string message;
  } cases[] = {
      {"b", "Node b" + nodeRefused},           {"b = 1", "Node b" + nodeRefused},
      {"node b", "Node b" + nodeRefused},      {"node " + url + ".b", "Node " + url + ".b" + nodeRefused},
      {"</a> b", "Clone of /a" + nodeRefused}, {"<.>", "Clone of ." + nodeRefused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    ParserFixture f;
    EXPECT_EQ(f.Parse(nest + c.statement + "\n{\nint x = 1\n"),
              "t.hxx(257) : error DBCONSOLE: " + c.message +
                  "\r\n"
                  "t.hxx(258) : error DBCONSOLE: No target node!\r\n");
    // The 256th "a" was made, nothing below it; the block's statements ran
    // where they stood.
    u32 depth = 0;
    CDBNodePtr node = f.db.GetRoot();
    for (; node.GetChildCount() > 0; node = node.GetChild(0)) ++depth;
    EXPECT_EQ(depth, 256u);
    EXPECT_EQ(IntAt(node, "x"), 1);
  }
}
