// Scene-graph files against a tree worked out by hand (data/golden_tree.hex)
// and an independent reader (data/sgfile.py); sgdump on the same file.

#include "SGTestSupport.h"
#include "foundation/Log.h"
#include "scenegraph/SGUtil.h"

#include "../foundation/ExternalTool.h"

#include <sys/wait.h>

#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace vost {
namespace {

using test::Bytes;
using test::RunTool;
using test::ScratchDir;

const std::string kData = VOST_TEST_DATA_DIR;
// The same tree is stored twice, as this binary and as golden_tree.hex. The first test compares
// the two, so the tests that read only the binary depend on that comparison. Change both files
// together.
const std::string kGoldenFile = kData + "/golden_tree.sg";

// A file that cannot be opened yields an empty vector, because the iterators meet at once. A
// missing file therefore shows up as a failed comparison rather than an error here.
Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// The bytes of the annotated hex file, comments dropped.
Bytes HexFile(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::string hex;
  while (std::getline(in, line)) {
    // Without a '#', find returns npos and substr keeps the whole line.
    line = line.substr(0, line.find('#'));
    for (char c : line) {
      // Only spaces are skipped. A tab or carriage return in the hex file would be passed on to
      // FromHex as a digit.
      if (c != ' ') hex += c;
    }
  }
  return test::FromHex(hex);
}

/// The tree of golden_tree.hex, built in code.
TSmartPtr<CSGGroup> GoldenTree() {
  TSmartPtr<CSGGroup> root(new CSGGroup());
  root->SetNameFromCString("root");
  root->SetI32("hp", 5);
  TSmartPtr<CSGNode> node(new CSGNode());
  // The first three rows are the axes and the fourth is the translation, so the node sits at x =
  // 10.
  node->m_Spatial.SetLocalTransform({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {10, 0, 0}}});
  TSmartPtr<CSGSpatial> leaf = test::MakeSpatial("a", {1, 2, 3}, 1.5f);
  leaf->m_Spatial.m_Local.m_Sphere.m_vCentre = {0, 0.5f, 0};
  leaf->m_Spatial.m_Box.m_vMax = {1, 1, 1};
  leaf->m_uiLayerMask = 2;
  leaf->SetHidden(true);
  node->AddChild(leaf.Get());
  root->AddChild(node.Get());
  return root;
}

class CRecordingLog : public ILog {
 public:
  void Write(const char* format, va_list args) override {
    char buffer[1024];
    // One call keeps at most 1023 characters and cuts the rest, so a longer line would make the
    // compared text differ.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    m_Text += buffer;
  }
  std::string m_Text;
};

class SGFileTest : public test::SceneGraphTest {};

TEST_F(SGFileTest, WrittenTreeMatchesTheBytesWorkedOutByHand) {
  const Bytes golden = HexFile(kData + "/golden_tree.hex");
  // This stops the test if the hex file is missing or has lost bytes, before the comparisons below
  // run against the wrong data.
  ASSERT_EQ(golden.size(), 285u);
  EXPECT_EQ(ReadBytes(kGoldenFile), golden);
  const TSmartPtr<CSGGroup> tree = GoldenTree();
  const Bytes written = Write(tree.Get());
  EXPECT_EQ(test::ToHex(written.data(), written.size()), test::ToHex(golden.data(), golden.size()));
}

TEST_F(SGFileTest, IndependentReaderReadsTheWrittenTree) {
  ScratchDir dir;
  const TSmartPtr<CSGGroup> tree = GoldenTree();
  const std::string path = dir.Write("tree.sg", Write(tree.Get()));
  // The reader lists the node's child before the node's own radius and matrix. The leaf's hidden
  // flag appears as flags=1 and its layer mask as mask=2.
  EXPECT_EQ(RunTool("/usr/bin/python3 '" + kData + "/sgfile.py' '" + path + "'"),
            "file 00010045\n"
            "SGGR 'root' flags=0 mask=0 active=-1\n"
            "  hp SI32 5\n"
            "  SGNO '' flags=0 mask=0 active=-1\n"
            "    SGSP 'a' flags=1 mask=2\n"
            "      radius=1.5 centre=(0,0.5,0) half=(1,1,1) axes=(1,0,0)(0,1,0)(0,0,1) translation=(1,2,3) "
            "billboard=0\n"
            "      #RES\n"
            "    radius=0 centre=(0,0,0) half=(0,0,0) axes=(1,0,0)(0,1,0)(0,0,1) translation=(10,0,0) "
            "billboard=0\n"
            "    #RES\n");
}

TEST_F(SGFileTest, GoldenFileReadsBackAsTheTree) {
  // This pointer owns the whole tree. The raw root, node and leaf pointers below are valid only
  // while it lives.
  TSmartPtr<CSerializable> read = Read(ReadBytes(kGoldenFile));
  CSGGroup* root = KindCast<CSGGroup>(read.Get());
  ASSERT_TRUE(root);
  EXPECT_EQ(root->GetInt("hp", 0), 5);
  CSGNode* node = KindCast<CSGNode>(root->GetChildObject(0));
  ASSERT_TRUE(node);
  CSGSpatial* leaf = KindCast<CSGSpatial>(node->GetChildObject(0));
  ASSERT_TRUE(leaf);
  EXPECT_EQ(leaf->m_uiLayerMask, 2u);
  EXPECT_EQ(leaf->GetParent(), nullptr);

  CRecordingLog log;
  SG::DebugPrint(root, &log, false, false, 0);
  EXPECT_EQ(log.m_Text,
            "[CSGGroup](  ) 'root'\r\n"
            "  [CSGNode]( D) ''\r\n"
            "    [CSGSpatial](HD) 'a'\r\n");

  // The world's way of using a loaded tree: a clone, whose links are set.
  TSmartPtr<CSGObject> clone = root->Clone();
  CSGGroup* copy = KindCast<CSGGroup>(clone.Get());
  ASSERT_TRUE(copy);
  CSGGroup* nodeCopy = KindCast<CSGGroup>(copy->GetChildObject(0));
  ASSERT_TRUE(nodeCopy);
  EXPECT_EQ(nodeCopy->GetParent(), copy);
  EXPECT_EQ(nodeCopy->GetChildObject(0)->GetParent(), nodeCopy);

  // Updated, the hidden leaf keeps its place and the node its translation.
  root->UpdateTransform(nullptr, CSGObject::kUpdateHidden);
  // The node's (10,0,0) plus the leaf's (1,2,3) gives (11,2,3).
  EXPECT_EQ(leaf->m_Spatial.GetWorldPosition(), (Vec3{11, 2, 3}));
}

/// sgdump run on `args`.
test::ProgramRun SGDump(const std::string& args) { return test::RunProgram("'" VOST_SGDUMP "' " + args); }

TEST(SGDump, PrintsTheGoldenTree) {
  const test::ProgramRun run = SGDump("'" + kGoldenFile + "'");
  EXPECT_EQ(run.status, 0) << run;
  EXPECT_EQ(run.output,
            "[CSGGroup](  ) 'root'\n"
            "  [CSGNode]( D) ''\n"
            "    [CSGSpatial](HD) 'a'\n");
  // The W columns are zero although the L columns are not, because the file holds local transforms
  // and no update has run on the loaded tree. BP and BR are the local sphere's centre and radius,
  // (0, 0.5, 0) and 1.5 for the leaf.
  EXPECT_EQ(SGDump("-s -m '" + kGoldenFile + "'").output,
            "[CSGGroup](  ) 'root'\n"
            "  int hp = 5\n"
            "  [CSGNode]( D) '' L(10.00,0.00,0.00) W(0.00,0.00,0.00) BP(0.00,0.00,0.00) BR(0.00)\n"
            "    [CSGSpatial](HD) 'a' L(1.00,2.00,3.00) W(0.00,0.00,0.00) BP(0.00,0.50,0.00) BR(1.50)\n");
}

TEST(SGDump, RefusesWhatItCannotPrint) {
  ScratchDir dir;
  const std::string notScene = dir.Write("bad.sg", {1, 2, 3, 4, 5, 6, 7, 8});
  // Status 1 stands for a file that is missing or is no scene, and 2 for a wrong command line,
  // here one with no file and one with an unknown option.
  const struct {
    std::string args;
    int status;
  } kCases[] = {{"'" + notScene + "'", 1},
                {"'" + (dir.GetPath() / "missing.sg").string() + "'", 1},
                {"", 2},
                {"-x '" + kGoldenFile + "'", 2}};
  for (const auto& c : kCases) {
    const test::ProgramRun run = SGDump(c.args);
    EXPECT_EQ(run.status, c.status) << run;
  }
}

}  // namespace
}  // namespace vost
