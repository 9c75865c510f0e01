// The instance container's shared operations, on the paths container: unique
// names through the process-wide rename counter, and finding instances by
// index, "_last", name and cell.

#include "InstanceTestSupport.h"
#include "gameworld/GamePath.h"
#include "gameworld/GamePaths.h"

namespace vost::test {
namespace {

// Runs a CGamePaths container over the "world.paths" node of a fresh application database and
// checks what adding, renaming, finding and removing do to nodes and their parents. AddInstance
// names a node and, while a source node is set, hangs it below that node; the tests then read name
// and parent back through the pointer they passed in. Numbers in names come from process-wide
// state, so the tests that expect them hold the counter at 0 first.
CDBNodePtr NewPath(const char* name = "") {
  TSmartPtr<CDBGamePath> path(new CDBGamePath());
  path->SetName(name);
  return CDBNodePtr(path.Get());
}

class InstanceContainerTest : public ::testing::Test {
 protected:
  InstanceContainerTest() { paths->SetSourceNode(app.Path("world.paths")); }
  CDBNodePtr Source() { return paths->GetInstanceRoot(); }

  CInstanceTestApp app;
  TSmartPtr<CGamePaths> paths{new CGamePaths()};
};

TEST_F(InstanceContainerTest, UnnamedInstancesTakeTheKindWordAndTheCounter) {
  CRenameCounter counter(0);
  // The second name carries no number and the third goes on with 1, so the names depend on the
  // order of the additions.
  const char* expected[] = {"path_0", "path_", "path_1"};
  for (const char* name : expected) {
    const CDBNodePtr path = NewPath();
    EXPECT_TRUE(paths->AddInstance(path));
    EXPECT_EQ(path.GetParent(), Source());
    EXPECT_STREQ(path.GetName().GetCStr(), name);
  }
  EXPECT_EQ(Source().GetChildCount(), 3u);
}

TEST_F(InstanceContainerTest, ANameTakenInAnyCaseIsMadeUnique) {
  CRenameCounter counter(0);
  ASSERT_TRUE(paths->AddInstance(NewPath("Gate")));
  const CDBNodePtr gate = NewPath("gate");
  ASSERT_TRUE(paths->AddInstance(gate));
  // The clash with "Gate" is found ignoring case, but the new node keeps its own spelling and only
  // gains the counter's 0.
  EXPECT_STREQ(gate.GetName().GetCStr(), "gate0");
  const CDBNodePtr west = NewPath("west");
  ASSERT_TRUE(paths->AddInstance(west));
  EXPECT_STREQ(west.GetName().GetCStr(), "west");

  EXPECT_TRUE(paths->RenameInstance(west, String("GATE")));
  EXPECT_STREQ(west.GetName().GetCStr(), "GATE1");
  EXPECT_TRUE(paths->RenameInstance(west, String()));
  // By now gate0 and GATE1 have used 0 and 1, yet an emptied name becomes path_0, so this 0 is not
  // the counter's next value.
  EXPECT_STREQ(west.GetName().GetCStr(), "path_0");
  EXPECT_FALSE(paths->RenameInstance(CDBNodePtr(), String("x")));
}

TEST_F(InstanceContainerTest, InstancesAreFoundByIndexLastAndName) {
  const CDBNodePtr alpha = NewPath("alpha");
  const CDBNodePtr capital = NewPath("_LAST");
  const CDBNodePtr omega = NewPath("omega");
  for (const CDBNodePtr& path : {alpha, capital, omega}) ASSERT_TRUE(paths->AddInstance(path));
  struct Case {
    const char* name;
    CMetaData* found;
  };
  // Three instances give indexes 0 to 2. "_last" is tried before names: it gives omega, although
  // "_LAST" would match it ignoring case.
  const Case cases[] = {
      {"0", alpha.Get()},
      {"2", omega.Get()},
      {"002", omega.Get()},
      {"3", nullptr},
      {"99999999999", nullptr},
      {"_last", omega.Get()},
      {"_LAST", capital.Get()},
      {"ALPHA", alpha.Get()},
      {"missing", nullptr},
      {"..", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(paths->FindInstance(String(c.name)), c.found) << c.name;

  // A child that is no instance is never found.
  Source().GetOrAddChild("plain");
  // The plain node is now child 3 and also the last child, so "_last" gives null rather than
  // falling back to omega.
  EXPECT_EQ(paths->FindInstance(String("3")), nullptr);
  EXPECT_EQ(paths->FindInstance(String("_last")), nullptr);
  EXPECT_EQ(paths->FindInstance(String("plain")), nullptr);
}

TEST_F(InstanceContainerTest, WithoutASourceNodeNothingIsFoundButAdditionsAreNamed) {
  CRenameCounter counter(0);
  paths->SetSourceNode(CDBNodePtr());
  const CDBNodePtr path = NewPath();
  EXPECT_TRUE(paths->AddInstance(path));
  EXPECT_STREQ(path.GetName().GetCStr(), "path_0");
  EXPECT_TRUE(path.GetParent().IsNull());
  for (const char* name : {"0", "_last", "path_0"}) EXPECT_EQ(paths->FindInstance(String(name)), nullptr) << name;
  EXPECT_FALSE(paths->RemoveInstance(path));
  EXPECT_FALSE(paths->AddInstance(CDBNodePtr()));
}

TEST_F(InstanceContainerTest, OnlyChildrenOfTheRootAreRemoved) {
  const CDBNodePtr path = NewPath("kept");
  ASSERT_TRUE(paths->AddInstance(path));
  const CDBNodePtr elsewhere = app.Path("elsewhere.p");
  EXPECT_FALSE(paths->RemoveInstance(elsewhere));
  EXPECT_EQ(elsewhere.GetParent().GetName(), String("elsewhere"));
  EXPECT_TRUE(paths->RemoveInstance(path));
  EXPECT_TRUE(path.GetParent().IsNull());
  EXPECT_EQ(Source().GetChildCount(), 0u);
}

TEST_F(InstanceContainerTest, TheRootIsNeverMovedBelowItself) {
  // The source node itself, and a node above it, stay where they are.
  const CDBNodePtr world = Source().GetParent();
  // The source node hangs below world, so moving world under it would close a loop. The call
  // answers true but leaves the tree alone.
  EXPECT_TRUE(paths->AddInstance(world));
  EXPECT_EQ(world.GetParent(), app.Root());
  EXPECT_EQ(Source().GetParent(), world);
}

}  // namespace
}  // namespace vost::test
