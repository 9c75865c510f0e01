// Subtree walks over resource nodes, resource and box objects, and the node
// source reports.

#include "DBFixtures.h"
#include "database/DBManager.h"
#include "database/DBResourceNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vost;
using namespace vost::test;

namespace {

/// What the test resources were asked to do, in order.
std::vector<std::string> g_calls;

// Only the addresses of these two objects are compared, to tell a loaded resource from a box's
// tile.
IObject g_loadedObject;
IObject g_tileObject;

/// A resource that logs its loads and unloads and may be told to fail.
class CTestResource : public CDBResourceNode {
 public:
  explicit CTestResource(bool fails = false) : m_bFails(fails) {}

  TSmartPtr<CDBNode> Allocate() const override { return TSmartPtr<CDBNode>(new CTestResource(m_bFails)); }
  // The call is logged and the context kept before the failure check, so a resource that fails
  // still shows up in g_calls. Its object then stays null.
  bool Load(CFactoryContext* context, u32 option) override {
    g_calls.push_back("load " + std::string(GetName().GetCStr()) + " " + std::to_string(option));
    m_pContext = context;
    if (m_bFails) return false;
    m_pObject = &g_loadedObject;
    return true;
  }
  // Logs even when nothing was loaded, which lets a test see that an unload reached a resource
  // whose load had failed.
  void Unload() override {
    g_calls.push_back("unload " + std::string(GetName().GetCStr()));
    m_pObject = nullptr;
  }
  IObject* GetObject() override { return m_pObject; }

  CFactoryContext* m_pContext = nullptr;

 private:
  bool m_bFails;
  IObject* m_pObject = nullptr;
};

/// A box whose tile is found on first use.
class CTestBox : public CDBBoxNode {
 public:
  explicit CTestBox(IObject* tile) : m_pTile(tile) {}
  TSmartPtr<CDBNode> Allocate() const override { return TSmartPtr<CDBNode>(new CTestBox(m_pTile)); }
  IObject* GetObject() override {
    ++m_nAsked;
    return m_pTile;
  }
  // Counts the GetObject calls, so a test can tell that one lookup asks the box once.
  int m_nAsked = 0;

 private:
  IObject* m_pTile;
};

// An unnamed node adds an empty item: the root followed by r0 gives ",r0".
std::string Names(const TArray<CDBNodePtr>& nodes) {
  std::string all;
  for (u32 i = 0; i < nodes.GetCount(); ++i) all += std::string(i ? "," : "") + nodes[i].GetName().GetCStr();
  return all;
}

/// r0 { r1, plain { r2 (fails), r3 }, r4 (fails) }, all but plain resources
struct SWalkFixture : ::testing::Test {
  // The log is a global shared by the tests of this program, while the fixture is built anew for
  // each test, so it has to be emptied here.
  SWalkFixture() {
    g_calls.clear();
    mission = AddChild(db.GetRoot(), "r0", new CTestResource());
    AddChild(mission, "r1", new CTestResource());
    plain = AddChild(mission, "plain");
    AddChild(plain, "r2", new CTestResource(true));
    AddChild(plain, "r3", new CTestResource());
    AddChild(mission, "r4", new CTestResource(true));
  }
  CDBManager db;
  CDBNodePtr mission, plain;
};

}  // namespace

TEST_F(SWalkFixture, LoadResourcesAsksEveryResourceInWalkOrder) {
  auto* context = reinterpret_cast<CFactoryContext*>(&g_calls);  // only passed on
  // A parent is asked before its children, and siblings in the order they were added. The failures
  // of r2 and r4 make the result false but do not stop the walk: all five calls are logged.
  EXPECT_FALSE(mission.LoadResources(context, 7));
  const std::vector<std::string> expected = {"load r0 7", "load r1 7", "load r2 7", "load r3 7", "load r4 7"};
  EXPECT_EQ(g_calls, expected);
  EXPECT_EQ(static_cast<CTestResource*>(plain.ResolveChild("r3").Get())->m_pContext, context);

  g_calls.clear();
  EXPECT_FALSE(plain.LoadResources(nullptr, 0));  // r2 fails, r3 still asked
  EXPECT_EQ(g_calls, (std::vector<std::string>{"load r2 0", "load r3 0"}));
  // Success means that no resource in the subtree failed: r3 alone succeeds, and so does a node
  // with no resource in it. Only the null node fails without asking anything.
  EXPECT_TRUE(plain.ResolveChild("r3").LoadResources(nullptr, 0));
  EXPECT_TRUE(AddChild(db.GetRoot(), "empty").LoadResources(nullptr, 0));
  EXPECT_FALSE(CDBNodePtr().LoadResources(nullptr, 0));

  g_calls.clear();
  mission.UnloadResources();
  // Unloading does not look at whether the load worked: r2 and r4 failed and are still told to
  // unload.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"unload r0", "unload r1", "unload r2", "unload r3", "unload r4"}));
  CDBNodePtr().UnloadResources();
}

TEST_F(SWalkFixture, CollectionsListTheSubtreeInWalkOrder) {
  TArray<CDBNodePtr> found;
  found.Append(db.GetRoot());  // appended to, not replaced
  mission.CollectResources(found);
  // The leading comma comes from the unnamed root already in the array. "plain" is walked through
  // but not listed, as it is no resource.
  EXPECT_EQ(Names(found), ",r0,r1,r2,r3,r4");

  mission.ResolveChild("r1")->SetBool("hidden", true);
  plain->SetBool("hidden", false);
  plain.ResolveChild("r3")->SetBool("hidden", true);
  mission.ResolveChild("r4")->SetI32("hidden", 0);  // not a bool: never collected
  TArray<CDBNodePtr> hidden, shown;
  // The flag's name is matched without regard to case. A node lacking the flag goes in neither
  // list, so r0 and r2 are missing from both.
  mission.CollectByFlag("HIDDEN", true, hidden);
  mission.CollectByFlag("hidden", false, shown);
  EXPECT_EQ(Names(hidden), "r1,r3");
  EXPECT_EQ(Names(shown), "plain");
  CDBNodePtr().CollectResources(found);
  // The root plus five resources make six, and the null node has added nothing.
  EXPECT_EQ(found.GetCount(), 6u);
}

TEST_F(SWalkFixture, GetResourceNeverLoads) {
  const CDBNodePtr r1 = mission.ResolveChild("r1");
  // An unloaded resource answers with null, and the empty log shows that asking did not start a
  // load.
  EXPECT_EQ(r1.GetResource(), nullptr);
  EXPECT_FALSE(r1.IsResourceLoaded());
  EXPECT_TRUE(g_calls.empty());

  r1.LoadResources(nullptr, 0);
  EXPECT_EQ(r1.GetResource(), &g_loadedObject);
  EXPECT_TRUE(r1.IsResourceLoaded());
  EXPECT_EQ(plain.GetResource(), nullptr);  // not a resource
  EXPECT_EQ(CDBNodePtr().GetResource(), nullptr);

  EXPECT_EQ(db.GetRoot().GetResourceByURL(CDBURL("/r0.r1")), &g_loadedObject);
  EXPECT_EQ(db.GetRoot().GetResourceByURL(CDBURL("r0.missing")), nullptr);
  // A URL marked by a typed access names the node above its last segment.
  CDBURL marked("r0.r1.r2");
  // With the mark the path stops at r0.r1. Without it, "r2" would be looked up below r1, which has
  // no children, and nothing would be found.
  marked.SetParamLeaf(true);
  EXPECT_EQ(db.GetRoot().GetResourceByURL(marked), &g_loadedObject);
}

TEST_F(SWalkFixture, GetBoxObjectGivesTheNamedBoxsTileOrTheDefault) {
  IObject fallback;
  // The raw pointer is kept only to read m_nAsked later; it stays valid because the node remains
  // in the tree below "plain".
  auto* box = new CTestBox(&g_tileObject);
  AddChild(plain, "icon", box);
  AddChild(plain, "empty_icon", new CTestBox(nullptr));
  const CDBNodePtr inner = AddChild(AddChild(plain, "inner", new CTestBox(&g_tileObject)), "leaf");

  EXPECT_EQ(plain.GetBoxObject("ICON", &fallback), &g_tileObject);
  EXPECT_EQ(box->m_nAsked, 1);
  // The default covers three separate cases here: a box without a tile, a node that is no box, and
  // a name that finds no node. The default may itself be null.
  EXPECT_EQ(plain.GetBoxObject("empty_icon", &fallback), &fallback);
  EXPECT_EQ(plain.GetBoxObject("r3", &fallback), &fallback);
  EXPECT_EQ(plain.GetBoxObject("missing", nullptr), nullptr);
  // The name may also be the parent step: from "leaf", ".." leads to "inner", which is a box with
  // a tile.
  EXPECT_EQ(inner.GetBoxObject("..", &fallback), &g_tileObject);
  EXPECT_EQ(CDBNodePtr().GetBoxObject("icon", &fallback), &fallback);
}

TEST(DBNodeReportTest, ReportsNameTheNodeOrParameterWithoutASource) {
  CDBManager db;
  const CDBNodePtr ui = AddChild(db.GetRoot(), "ui");
  ui->SetString("type", "screen");
  EXPECT_STREQ(ui.DescribeSource().GetCStr(), "(0) : 'ui'\r\n");
  // The report repeats the name as it was asked for, "TYPE", and not the stored spelling "type".
  EXPECT_STREQ(ui.DescribeParamSource(String("TYPE")).GetCStr(), "(0) : 'TYPE'\r\n");
  EXPECT_STREQ(ui.DescribeParamSource(String("Nope")).GetCStr(), "Invalid parameter. 'Nope'\r\n");
  EXPECT_STREQ(CDBNodePtr().DescribeSource().GetCStr(), "Who: Invalid node.\r\n");
  EXPECT_STREQ(CDBNodePtr().DescribeParamSource(String("type")).GetCStr(), "Invalid node.\r\n");

  // A long name keeps its closing quote and line end.
  const std::string longName(2000, 'n');
  ui.GetNode()->SetName(longName.c_str());
  EXPECT_EQ(std::string(ui.DescribeSource().GetCStr()), "(0) : '" + longName + "'\r\n");
}
