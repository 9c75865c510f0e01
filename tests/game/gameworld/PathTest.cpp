// Paths: path nodes placed by index text, their cell positions, and the
// paths container's new, default paths.

#include "InstanceTestSupport.h"
#include "gameworld/GamePath.h"
#include "gameworld/GamePaths.h"

namespace vost::test {
namespace {

// The origin is deliberately off the grid: its height is not zero and z = 2.75 is not a cell
// centre, so a node that merely copied it would fail the position check.
SSlabPlacement NodePlacement(const char* index) {
  SSlabPlacement placement;
  placement.m_sPath = index;
  placement.m_vOrigin = Vec3{-0.5f, 4.0f, 2.75f};
  placement.m_uFacingCell = 0x7FFF8000u;
  return placement;
}

/// A path of the nodes a, b, c.
TSmartPtr<CDBGamePath> ThreeNodes() {
  TSmartPtr<CDBGamePath> path(new CDBGamePath());
  for (const char* name : {"a", "b", "c"}) {
    TSmartPtr<CDBGamePathNode> node(new CDBGamePathNode());
    node->SetName(name);
    path->AttachChild(CDBNodePtr(node.Get()));
  }
  return path;
}

std::string Order(const CDBGamePath& path) {
  std::string names;
  // The space goes in only from the second name on, so the result compares exactly with texts such
  // as "a b c pnode_0".
  for (u32 i = 0; i < path.ChildCount(); ++i) names += std::string(i ? " " : "") + path.ChildAt(i)->GetName().GetCStr();
  return names;
}

TEST(PathTest, ANodeGoesWhereItsIndexTextSays) {
  CRenameCounter counter(0);
  struct Case {
    const char* index;
    const char* order;
  };
  // "1" puts the new node before the child at index 1. "12" is past the three children, and "x1"
  // and the empty text do not start with a digit; these append.
  const Case cases[] = {
      {"1", "a pnode_0 b c"}, {"12", "a b c pnode_0"}, {"x1", "a b c pnode_0"}, {"", "a b c pnode_0"}};
  for (const Case& c : cases) {
    // A fresh path for each case keeps an earlier insertion from shifting the indices.
    TSmartPtr<CDBGamePath> path = ThreeNodes();
    const CDBNodePtr node = path->CreateInstance(NodePlacement(c.index));
    EXPECT_EQ(Order(*path), c.order) << c.index;
    CDBGamePathNode* made = KindCast<CDBGamePathNode>(node.Get());
    ASSERT_NE(made, nullptr);
    // Height drops to 0 and z = 2.75 moves to 2.5, the centre of cell 2; x = -0.5 is already the
    // centre of cell -1.
    EXPECT_EQ(made->GetPosition(), (Vec3{-0.5f, 0.0f, 2.5f}));
    EXPECT_EQ(made->m_uLookAtKey, 0x7FFF8000u);
  }
}

TEST(PathTest, ANodeWithoutItsKeysStandsAtKeyZeroAndFacesTheLastCell) {
  TSmartPtr<CDBGamePathNode> node(new CDBGamePathNode());
  // Both results fit a 16-bit cell number less 32767 plus half a cell: 0 gives -32766.5, 65535
  // gives 32768.5.
  EXPECT_EQ(node->GetPosition(), (Vec3{-32766.5f, 0.0f, -32766.5f}));
  EXPECT_EQ(node->GetLookAt(), (Vec3{32768.5f, 0.0f, 32768.5f}));
  TSmartPtr<CDBGamePath> path(new CDBGamePath());
  EXPECT_EQ(path->GetInstanceRoot(), CDBNodePtr(path.Get()));
  EXPECT_EQ(path->GetPosition(), Vec3{});
}

TEST(PathTest, TheContainerMakesADefaultPathNamedAfterTheDefinition) {
  CInstanceTestApp app;
  const CDBNodePtr definition = app.Path("game.paths.loop");
  definition->SetReal("speed", 2.0f);
  definition->SetBool("one_way", true);
  const CDBNodePtr instance = definition.FindOrCreateChild("gpath", "instance");
  // Differs from the definition's 2.0, so the 0.3 expected below shows that neither speed reaches
  // the new path.
  instance->SetReal("speed", 4.0f);

  TSmartPtr<CGamePaths> paths(new CGamePaths());
  paths->SetSourceNode(app.Path("world.paths"));
  SSlabPlacement placement;
  placement.m_sPath = "/game.paths.loop";
  const CDBNodePtr made = paths->CreateInstance(placement);
  CDBGamePath* path = KindCast<CDBGamePath>(made.Get());
  ASSERT_NE(path, nullptr);
  EXPECT_STREQ(made.GetName().GetCStr(), "loop");
  EXPECT_EQ(made.GetParent(), app.Path("world.paths"));
  EXPECT_EQ(path->m_fSpeed, 0.3f);
  EXPECT_FALSE(path->m_bOneWay);
  EXPECT_EQ(path->ChildCount(), 0u);
}

}  // namespace
}  // namespace vost::test
