// The slab culler: objects filed by layout cell, a pass gathering the focus
// cell and its linked neighbours, outside meshes on the closed sides and the
// diagonals, and everything gathered on floors without a layout.

#include "../gameworld/LevelTestSupport.h"
#include "database/ObjectStream.h"
#include "files/DBResource.h"
#include "files/FactoryContext.h"
#include "floors/LevelGenerator.h"
#include "floors/SlabCuller.h"
#include "foundation/MemoryStream.h"
#include "foundation/Stream.h"
#include "kinds/EngineDBKinds.h"
#include "scenegraph/SGNode.h"

#include <algorithm>
#include <vector>

namespace vost::test {
namespace {

/// A generator with a layout (or none) whose cells all have the links the
/// test gives.
class LinkedGenerator : public CLevelGenerator {
 public:
  static TSmartPtr<LinkedGenerator> Make() { return TSmartPtr<LinkedGenerator>(new LinkedGenerator()); }
  bool HasLayout() const override { return m_bLayout; }
  // The cell coordinates are ignored, so a test sets the links once and they hold wherever the
  // focus lies.
  void GetCellLinks(i32, i32, bool& north, bool& east, bool& south, bool& west) const override {
    north = m_bNorth;
    east = m_bEast;
    south = m_bSouth;
    west = m_bWest;
  }
  bool m_bLayout = true;
  bool m_bNorth = false, m_bEast = false, m_bSouth = false, m_bWest = false;
};

/// A slab culler with a record of its own, so that a stream reads one back.
class CStoredSlabCuller : public CSlabCuller {
  VOST_DECLARE_CLASS_RECORD()
};
// A stream can make this class only through its record, which the stream test puts into its
// registry first.
VOST_DEFINE_CLASS_RECORD(CStoredSlabCuller, "tSLC", nullptr);

class SlabCullerTest : public ::testing::Test {
 protected:
  SlabCullerTest() { culler->SetGenerator(generator.Get()); }
  // The culler goes while the generator, the app and the platform still stand. Releasing it also
  // empties the shared outside mesh slots, so one test's meshes do not reach the next.
  ~SlabCullerTest() override { culler.Reset(); }

  /// A node standing at (x, z), filed by the culler.
  CSGNode* Place(float x, float z) {
    TSmartPtr<CSGNode> node(new CSGNode());
    Matrix43 at = kMatrix43Identity;
    at.Translation() = Vec3{x, 0, z};
    // The position has to be set before AddChild, which files the node by where it stands at that
    // moment. A later move needs UpdateTransform and UpdateObject to change the list.
    node->GetSpatial()->SetLocalTransform(at);
    culler->AddChild(node.Get());
    // The plain pointer stays valid after the local one is gone because the culler holds the node
    // as its child.
    return node.Get();
  }
  /// An outside mesh resource under "/game.slabs.outside_a".
  void PutOutsideMesh(CRefObject* object) {
    CDBNodePtr node = app.Path("game.slabs.outside_a");
    CDBResource* mesh = KindCast<CDBResource>(node.FindOrCreateChild("res", "mesh").Get());
    // A fatal check ends only this helper and not the test that called it, so the tests check the
    // slots themselves after loading.
    ASSERT_NE(mesh, nullptr);
    // The resource takes any counted object, which lets a test store one that is not a scene node.
    mesh->SetObject(object);
  }
  bool Gathered(const CSGObject* object) const {
    const TArray<CSGObject*>& visible = culler->m_apVisible;
    return std::find(visible.begin(), visible.end(), object) != visible.end();
  }

  CLevelTestPlatform platform;
  CLevelTestApp app{&platform};
  // The generator and the app come before the culler, so they exist when it is made and outlive
  // it.
  TSmartPtr<LinkedGenerator> generator = LinkedGenerator::Make();
  TSmartPtr<CSlabCuller> culler = CSlabCuller::Create(app.GetDBManager());
};

TEST_F(SlabCullerTest, PointsFallInTheirLayoutCellHeldToTheGrid) {
  // x gives the column and z the row, 20 units to a cell: 45 / 20 is 2 and 12.5 / 20 is 0. Points
  // off the grid go to the nearest edge: -3 to column 0, and 250, which would be row 12, to row
  // 11.
  const struct {
    Vec3 point;
    i32 column, row;
  } cases[] = {{{45.0f, 0, 12.5f}, 2, 0}, {{-3.0f, 0, 250.0f}, 0, 11}, {{239.9f, 0, 20.0f}, 11, 1}};
  for (const auto& c : cases) {
    i32 column = -1, row = -1;
    CSlabCuller::GetLayoutCell(c.point, column, row);
    EXPECT_EQ(column, c.column) << c.point.x;
    EXPECT_EQ(row, c.row) << c.point.z;
  }
}

TEST_F(SlabCullerTest, APassGathersTheFocusCellAndItsLinkedSidesAndFillsTheRest) {
  TSmartPtr<CSGNode> box(new CSGNode());
  PutOutsideMesh(box.Get());
  CSlabCuller::LoadOutsideMeshes(app.GetDBManager(), nullptr, 0);
  ASSERT_NE(CSlabCuller::GetOutsideMesh(0, 0), nullptr);
  // The slot holds an object other than the loaded one. Slots need nodes of their own, since each
  // is moved to a different place in the same pass.
  EXPECT_NE(CSlabCuller::GetOutsideMesh(1, 1), box.Get());

  // With the focus in column 2, row 3, these nodes stand in the focus cell, one row lower, one
  // column higher, one row higher, and one step along both.
  CSGNode* focus = Place(50, 70);
  CSGNode* back = Place(50, 50);
  CSGNode* right = Place(70, 70);
  CSGNode* front = Place(50, 90);
  CSGNode* diagonal = Place(70, 90);
  // A position no pass would give, so a mesh that still has it was not placed.
  const Vec3 kUntouched{-1, -1, -1};
  // Without links only the focus cell is gathered and all eight cells around it get a mesh.
  // Opening north and east gathers the row below and the column above, and takes away just the
  // meshes at (0, -1) and (1, 0); the diagonals keep theirs.
  const struct {
    bool north, east;
    std::vector<const CSGObject*> gathered;
    // Outside meshes expected, by offset.
    std::vector<std::pair<i32, i32>> meshes;
  } cases[] = {
      {false, false, {focus}, {{0, -1}, {1, 0}, {0, 1}, {-1, 0}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}}},
      {true, true, {focus, back, right}, {{0, 1}, {-1, 0}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}}},
  };
  for (const auto& c : cases) {
    generator->m_bNorth = c.north;
    generator->m_bEast = c.east;
    // The focus is set again after each change of links, here and in the other tests, so none of
    // them relies on a pass noticing a link change by itself.
    culler->SetFocus(Vec3{45.0f, 0, 65.0f});
    ASSERT_EQ(culler->GetFocusColumn(), 2);
    ASSERT_EQ(culler->GetFocusRow(), 3);
    // Every slot is put back before each case, or a mesh placed in the first case would still look
    // placed in the second.
    for (i32 dx = -1; dx <= 1; ++dx) {
      for (i32 dz = -1; dz <= 1; ++dz) {
        Matrix43 at = kMatrix43Identity;
        at.Translation() = kUntouched;
        CSlabCuller::GetOutsideMesh(dx, dz)->GetSpatial()->SetLocalTransform(at);
      }
    }
    culler->Cull(nullptr, nullptr);
    // The count together with the membership checks below pins the exact set, with no entry
    // doubled.
    EXPECT_EQ(culler->m_apVisible.GetCount(), c.gathered.size()) << c.north;
    for (const CSGObject* object : c.gathered) EXPECT_TRUE(Gathered(object)) << c.north;
    EXPECT_FALSE(Gathered(front));
    EXPECT_FALSE(Gathered(diagonal));
    for (i32 dx = -1; dx <= 1; ++dx) {
      for (i32 dz = -1; dz <= 1; ++dz) {
        const bool drawn = std::find(c.meshes.begin(), c.meshes.end(), std::make_pair(dx, dz)) != c.meshes.end();
        // A mesh goes to the corner of its cell: the focus cell starts at (40, 60), so offset (1,
        // -1) belongs at (60, 0, 40). The centre slot is in neither list and must stay untouched.
        const Vec3 expected = drawn ? Vec3{40.0f + 20.0f * dx, 0, 60.0f + 20.0f * dz} : kUntouched;
        const Vec3 at = CSlabCuller::GetOutsideMesh(dx, dz)->GetSpatial()->m_Local.m_Transform.Translation();
        EXPECT_EQ(at, expected) << dx << ", " << dz << " links " << c.north;
      }
    }
  }
  culler.Reset();
  // The slots are static, so they would outlast the culler if its release did not clear them.
  EXPECT_EQ(CSlabCuller::GetOutsideMesh(0, 0), nullptr);
}

TEST_F(SlabCullerTest, AMeshThatIsNoSceneNodeLeavesTheSlotsEmpty) {
  TSmartPtr<CDBResource> other(new CDBResource());
  PutOutsideMesh(other.Get());
  CSlabCuller::LoadOutsideMeshes(app.GetDBManager(), nullptr, 0);
  EXPECT_EQ(CSlabCuller::GetOutsideMesh(1, 0), nullptr);
  // A pass with empty slots draws nothing and does not fail.
  culler->SetFocus(Vec3{45.0f, 0, 65.0f});
  culler->Cull(nullptr, nullptr);
}

TEST_F(SlabCullerTest, DiagonalsAreNeverVisibleAndLinkedSidesAre) {
  generator->m_bNorth = generator->m_bEast = generator->m_bSouth = generator->m_bWest = true;
  culler->SetFocus(Vec3{45.0f, 0, 65.0f});
  // All four link bits are set: 1 + 2 + 4 + 8.
  EXPECT_EQ(culler->GetFocusLinks(), 15u);
  EXPECT_TRUE(culler->IsPositionVisible(Vec3{45, 0, 65}));
  EXPECT_TRUE(culler->IsPositionVisible(Vec3{65, 0, 65}));
  EXPECT_TRUE(culler->IsPositionVisible(Vec3{45, 0, 45}));
  // Column 3, row 4 is one step away in both directions and stays hidden although both sides are
  // open. The next point is in column 4, two cells off, and an open link does not reach that far.
  EXPECT_FALSE(culler->IsPositionVisible(Vec3{65, 0, 85}));
  EXPECT_FALSE(culler->IsPositionVisible(Vec3{85, 0, 65}));
  generator->m_bEast = false;
  culler->SetFocus(Vec3{45.0f, 0, 65.0f});
  EXPECT_FALSE(culler->IsPositionVisible(Vec3{65, 0, 65}));
}

TEST_F(SlabCullerTest, AnEntryCrossingACellBorderChangesLists) {
  // 19.9 lies just inside column 0, and the move to 20.1 is enough to put the node in column 1.
  CSGNode* node = Place(19.9f, 5.0f);
  ASSERT_EQ(culler->GetCellEntryCount(0), 1u);
  Matrix43 at = kMatrix43Identity;
  at.Translation() = Vec3{20.1f, 0, 5.0f};
  node->GetSpatial()->SetLocalTransform(at);
  // The node's transform is brought up to date first, because UpdateObject files by the position
  // it finds.
  node->UpdateTransform(nullptr, 0);
  culler->UpdateObject(node);
  // The old list must lose the entry as the new one gains it, or the node would be filed twice.
  EXPECT_EQ(culler->GetCellEntryCount(0), 0u);
  ASSERT_EQ(culler->GetCellEntryCount(1), 1u);
  EXPECT_EQ(culler->GetCellObject(1, 0), node);
  culler->RemoveChild(node);
  EXPECT_EQ(culler->GetCellEntryCount(1), 0u);
}

TEST_F(SlabCullerTest, WithoutALayoutOrAGeneratorEveryCellIsGathered) {
  // The nodes stand far apart, in cells (0, 0), (11, 11) and (5, 1), so no single focus cell and
  // its neighbours could account for all three.
  std::vector<CSGNode*> nodes = {Place(5, 5), Place(230, 230), Place(110, 30)};
  for (bool withGenerator : {true, false}) {
    generator->m_bLayout = false;
    culler->SetGenerator(withGenerator ? generator.Get() : nullptr);
    culler->Cull(nullptr, nullptr);
    // The second pass again counts three and not six: each pass starts its list afresh.
    EXPECT_EQ(culler->m_apVisible.GetCount(), nodes.size()) << withGenerator;
  }
}

TEST_F(SlabCullerTest, ChildrenCopiedInAreFiledByTheirCells) {
  TSmartPtr<CSGGroup> source(new CSGGroup());
  for (const Vec3& point : {Vec3{45.0f, 0, 12.5f}, Vec3{5.0f, 0, 5.0f}}) {
    TSmartPtr<CSGNode> node(new CSGNode());
    Matrix43 at = kMatrix43Identity;
    at.Translation() = point;
    node->GetSpatial()->SetLocalTransform(at);
    source->AddChild(node.Get());
  }
  // The source's transforms are made current before the copy, since the cells are worked out from
  // positions.
  source->UpdateTransform(nullptr, 0);
  culler->CopyFrom(*source, true);
  ASSERT_EQ(culler->GetChildCount(), 2u);
  ASSERT_EQ(culler->GetCellEntryCount(2), 1u);
  // The copies keep the source's order, so child 0 is the one at x = 45, in cell 2. The cell must
  // hold the culler's own child and not the source's node.
  EXPECT_EQ(culler->GetCellObject(2, 0), culler->GetChildObject(0));
  ASSERT_EQ(culler->GetCellEntryCount(0), 1u);
  EXPECT_EQ(culler->GetCellObject(0, 0), culler->GetChildObject(1));
}

TEST_F(SlabCullerTest, ChildrenReadFromAStreamAreRegistered) {
  RegisterEngineFactoryHolders();
  CFactoryContext factory;
  // Besides the engine's classes, the registry needs the test's own record, or the root could not
  // be made again on reading.
  factory.m_Registry.Insert(&CStoredSlabCuller::ms_ClassRecord);
  TSmartPtr<CStoredSlabCuller> stored(new CStoredSlabCuller());
  stored->AddChild(TSmartPtr<CSGNode>(new CSGNode()).Get());
  CMemoryStream out(4096);
  ASSERT_TRUE(CObjectStream::WriteRoot(&factory.m_Registry, stored.Get(), &out));

  CStream in(out.GetData(), out.GetLength(), false);
  TSmartPtr<CSerializable> read(CObjectStream::ReadRoot(&factory.m_Registry, &in));
  ASSERT_TRUE(read);
  // This check is what makes the cast on the next line valid.
  ASSERT_EQ(read->GetClassRecord(), &CStoredSlabCuller::ms_ClassRecord);
  CStoredSlabCuller* culler = static_cast<CStoredSlabCuller*>(read.Get());
  ASSERT_EQ(culler->GetChildCount(), 1u);
  EXPECT_NE(culler->FindObjectEntry(culler->GetChildObject(0)), nullptr);
  // Adding up all cells shows that the child is filed exactly once, without relying on which cell
  // a node at its default place belongs to.
  u32 filed = 0;
  for (u32 cell = 0; cell < culler->GetCellCount(); ++cell) filed += culler->GetCellEntryCount(cell);
  EXPECT_EQ(filed, 1u);
}

}  // namespace
}  // namespace vost::test
