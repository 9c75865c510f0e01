// CSGGrid2Culler: placing points at the grid's edges and through the map,
// the focus, the nine by nine window at the grid's edges, cell boxes against
// the frustum, entries moving between cells, each stored version and
// corrupted data.

#include "CullerFixtures.h"
#include "world/SGGrid2Culler.h"

#include <cmath>
#include <limits>
#include <vector>

namespace vost::test {
namespace {

/// A grid of `columns` x `rows` cells of width `width` from the origin, with
/// no map and no cell boxes.
TSmartPtr<CSGGrid2Culler> MakeGrid(u32 columns, u32 rows, float width = 1.0f) {
  TSmartPtr<CSGGrid2Culler> grid(new CSGGrid2Culler());
  grid->m_uColumns = columns;
  grid->m_uRows = rows;
  grid->m_fScaleX = grid->m_fScaleZ = 1.0f / width;
  grid->m_vBoundsMax = {0, 2, 0};
  EXPECT_TRUE(grid->m_aCells.SetCount(columns * rows));
  return grid;
}

/// The indices of the cells gathered in the last frame.
std::vector<u32> GatheredCells(const CSGGrid2Culler& grid) {
  std::vector<u32> cells;
  for (u32 i = 0; i < grid.m_aCells.GetCount(); ++i) {
    if (grid.m_aCells[i].m_uFlags & 1) cells.push_back(i);
  }
  return cells;
}

std::vector<u32> Range(u32 first, u32 last) {
  std::vector<u32> values;
  for (u32 i = first; i <= last; ++i) values.push_back(i);
  return values;
}

using GridTest = CullerTest;

TEST_F(GridTest, PlacesPointsAtTheEdgesAndThroughTheMap) {
  TSmartPtr<CSGGrid2Culler> grid = MakeGrid(4, 3, 2.0f);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    Vec3 point;
    i32 cell;
  } cases[] = {
      {{-1.0f, 0, 1.0f}, 0},   // half a cell before the origin: column 0
      {{-3.0f, 0, 1.0f}, -1},  // one and a half cells before: outside
      {{7.9f, 0, 5.9f}, 11},  {{8.0f, 0, 0}, -1}, {{0, 0, 6.0f}, -1}, {{nan, 0, 0}, -1}, {{1e30f, 0, 1e30f}, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(grid->PlacePoint(c.point), c.cell) << c.point.x << "," << c.point.z;

  // Map values that are negative or not below the cell count name no cell.
  ASSERT_TRUE(grid->m_aiMap.SetCount(12));
  for (u32 i = 0; i < 12; ++i) grid->m_aiMap[i] = static_cast<i32>(11 - i);
  grid->m_aiMap[1] = -1;
  grid->m_aiMap[2] = 12;
  EXPECT_EQ(grid->CellAt(0, 0), 11);
  EXPECT_EQ(grid->CellAt(1, 0), -1);
  EXPECT_EQ(grid->CellAt(2, 0), -1);
  // A map shorter than columns x rows leaves the far positions without one.
  ASSERT_TRUE(grid->m_aiMap.SetCount(4));
  EXPECT_EQ(grid->CellAt(3, 0), 8);
  EXPECT_EQ(grid->CellAt(0, 1), -1);
  // Columns x rows past 32 bits.
  grid->m_uColumns = 0xFFFFFFFFu;
  grid->m_uRows = 0xFFFFFFFFu;
  EXPECT_EQ(grid->CellAt(0xFFFFFFFEu, 0xFFFFFFFEu), -1);
}

TEST_F(GridTest, EntriesOutsideTheGridOrOnAnUnmappedPositionAreOutsideEntries) {
  TSmartPtr<CSGGrid2Culler> grid = MakeGrid(2, 1);
  ASSERT_TRUE(grid->m_aiMap.SetCount(2));
  grid->m_aiMap[0] = 0;
  grid->m_aiMap[1] = -1;
  TSmartPtr<CSGSpatial> in = MakeSpatial("in", {0.5f, 0, 0.5f});
  TSmartPtr<CSGSpatial> unmapped = MakeSpatial("unmapped", {1.5f, 0, 0.5f});
  TSmartPtr<CSGSpatial> before = MakeSpatial("before", {-1.5f, 0, 0.5f});
  ASSERT_TRUE(grid->AddChild(in.Get()) && grid->AddChild(unmapped.Get()) && grid->AddChild(before.Get()));
  EXPECT_EQ(grid->GetCellEntryCount(0), 1u);
  EXPECT_EQ(grid->GetCellObject(0, 0), in.Get());
  EXPECT_EQ(grid->GetCellObject(0, 1), nullptr);
  EXPECT_EQ(grid->GetCellEntryCount(7), 0u);
  EXPECT_EQ(grid->m_apOutside.GetCount(), 2u);
}

TEST_F(GridTest, FocusIsWhereTheViewRayMeetsTheMidHeight) {
  TSmartPtr<CSGGrid2Culler> grid = MakeGrid(20, 20);
  TSmartPtr<CSGCamera> down = MakeCamera({5, 11, 5}, {5, 0, 5}, {0, 0, 1});
  grid->GatherVisible(down.Get(), nullptr);
  EXPECT_NEAR(grid->GetFocus().x, 5, 1e-4f);
  EXPECT_NEAR(grid->GetFocus().y, 1, 1e-4f);
  EXPECT_NEAR(grid->GetFocus().z, 5, 1e-4f);

  TSmartPtr<CSGCamera> level = MakeCamera({5, 11, 5}, {9, 11, 5});
  grid->GatherVisible(level.Get(), nullptr);
  EXPECT_EQ(grid->GetFocus(), (Vec3{5, 11, 5}));

  // Below the mid height looking up: the ray meets it above.
  TSmartPtr<CSGCamera> up = MakeCamera({3, -9, 3}, {3, 0, 3}, {0, 0, 1});
  grid->GatherVisible(up.Get(), nullptr);
  EXPECT_NEAR(grid->GetFocus().y, 1, 1e-4f);
}

TEST_F(GridTest, GathersNineByNineAroundTheFocusWithinTheGrid) {
  TSmartPtr<CSGGrid2Culler> grid = MakeGrid(20, 1);
  struct Case {
    float focusX;
    std::vector<u32> cells;
  } cases[] = {
      {0.5f, Range(0, 4)},    {10.5f, Range(6, 14)},
      {19.5f, Range(15, 19)}, {-2.5f, Range(0, 2)},  // truncated toward zero: focus column -2
      {-3.5f, Range(0, 1)},   {24.5f, {}},           // more than four columns past the last
  };
  for (const Case& c : cases) {
    TSmartPtr<CSGCamera> camera = MakeCamera({c.focusX, 30, 0.5f}, {c.focusX, 0, 0.5f}, {0, 0, 1});
    grid->GatherVisible(camera.Get(), nullptr);
    EXPECT_EQ(GatheredCells(*grid), c.cells) << "focus x " << c.focusX;
  }
}

TEST_F(GridTest, OnlyCellsWithAValidBoxAreTestedAgainstTheFrustum) {
  TSmartPtr<CSGGrid2Culler> grid = MakeGrid(3, 1);
  // Boxes far above the camera, behind it: outside its frustum.
  for (SGridCell& cell : grid->m_aCells) {
    cell.m_vBoxMin = {0, 50, 0};
    cell.m_vBoxMax = {3, 60, 1};
  }
  grid->m_aCells[0].m_uFlags = CSGGrid2Culler::kCellBoxValid;
  grid->m_aCells[2].m_uFlags = CSGGrid2Culler::kCellBoxValid;
  grid->m_aCells[2].m_vBoxMin = {0, -1, 0};
  grid->m_aCells[2].m_vBoxMax = {3, 1, 1};
  TSmartPtr<CSGSpatial> object = MakeSpatial("object", {1.5f, 0, 0.5f}, 0.5f);
  ASSERT_TRUE(grid->AddChild(object.Get()));
  TSmartPtr<CSGCamera> camera = MakeCamera({1.5f, 20, 0.5f}, {1.5f, 0, 0.5f}, {0, 0, 1});
  grid->GatherVisible(camera.Get(), nullptr);
  EXPECT_EQ(GatheredCells(*grid), (std::vector<u32>{1, 2}));
  ASSERT_EQ(grid->m_apVisible.GetCount(), 1u);
  EXPECT_EQ(grid->m_apVisible[0], object.Get());
}

TEST_F(GridTest, MovedEntriesChangeCells) {
  TSmartPtr<CSGGrid2Culler> grid = MakeGrid(3, 3);
  TSmartPtr<CSGSpatial> object = MakeSpatial("mover", {0.5f, 0, 0.5f});
  ASSERT_TRUE(grid->AddChild(object.Get()));
  CCullerEntry* entry = grid->FindObjectEntry(object.Get());
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->m_iCell, 0);
  EXPECT_EQ(grid->FindEntry(entry), 0);

  auto moveTo = [&](const Vec3& position) {
    Matrix43 transform = kMatrix43Identity;
    transform.Translation() = position;
    object->m_Spatial.SetLocalTransform(transform);
    object->UpdateTransform(nullptr, 0);
    grid->UpdateObject(object.Get());
  };
  moveTo({2.5f, 0, 1.5f});
  EXPECT_EQ(entry->m_iCell, 5);
  EXPECT_EQ(grid->GetCellEntryCount(0), 0u);
  EXPECT_EQ(grid->GetCellObject(5, 0), object.Get());
  moveTo({9, 0, 9});
  EXPECT_EQ(entry->m_iCell, -1);
  EXPECT_EQ(grid->GetCellEntryCount(5), 0u);
  EXPECT_EQ(grid->m_apOutside.GetCount(), 1u);
  EXPECT_EQ(grid->FindEntry(entry), -1);
  moveTo({0.5f, 0, 2.5f});
  EXPECT_EQ(entry->m_iCell, 6);
  EXPECT_TRUE(grid->m_apOutside.IsEmpty());

  grid->RemoveChild(object.Get());
  EXPECT_EQ(grid->GetCellEntryCount(6), 0u);
}

/// A grid culler record as a file of `version` holds it: 2 x 1 cells of
/// width 1, two cells with boxes, the map swapping them, one spatial child.
CBytes GridRecord(u32 version, u32 cellCount = 2) {
  CBytes child;
  child.Common("child", 0, version).Identity();
  CBytes body;
  body.Common("grid", 0, version);
  if (version >= 0x10019) body.U32(0xFFFFFFFFu);
  body.U32(0);  // no children: the group's part only
  body.Vec(0, -1, 0).Vec(0, 3, 0).Vec(0, 0, 0).U32(2).U32(1).Real(1).Real(1).U32(cellCount);
  for (u32 i = 0; i < cellCount; ++i) {
    body.U32(0x100 | i);
    if (version >= 0x10014) body.Vec(static_cast<float>(i), 0, 0).Vec(static_cast<float>(i) + 1, 1, 1);
  }
  if (version >= 0x10016) {
    for (u32 i = 0; i < cellCount; ++i) body.U32(cellCount - 1 - i);
  }
  CBytes record;
  record.Record("SGG2", body);
  return record;
}

TEST_F(GridTest, ReadsEachStoredVersionAndWritesTheCurrentForm) {
  struct Case {
    u32 version;
    bool boxes;
    bool map;
  } cases[] = {{0x10013, false, false}, {0x10015, true, false}, {0x10016, true, true}};
  for (const Case& c : cases) {
    bool failed = true;
    TSmartPtr<CSerializable> read = Read(File(c.version, GridRecord(c.version)), &failed);
    CSGGrid2Culler* grid = KindCast<CSGGrid2Culler>(read.Get());
    ASSERT_NE(grid, nullptr) << std::hex << c.version;
    EXPECT_FALSE(failed);
    ASSERT_EQ(grid->GetCellCount(), 2u);
    EXPECT_EQ(grid->m_uColumns, 2u);
    EXPECT_EQ(grid->m_vBoundsMax.y, 3.0f);
    EXPECT_EQ(grid->m_aCells[1].m_uFlags, 0x101u);
    EXPECT_EQ(grid->m_aCells[1].m_vBoxMax.x, c.boxes ? 2.0f : 0.0f);
    EXPECT_EQ(grid->CellAt(0, 0), c.map ? 1 : 0);

    // Written back in the current form: boxes and map words always.
    Bytes written = Write(grid);
    TSmartPtr<CSerializable> again = Read(written);
    CSGGrid2Culler* copy = KindCast<CSGGrid2Culler>(again.Get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_aCells[1].m_vBoxMax.x, c.boxes ? 2.0f : 0.0f);
    EXPECT_EQ(copy->CellAt(0, 0), c.map ? 1 : 0);
  }
}

TEST_F(GridTest, CopyRegistersTheChildrenInTheCopiedCells) {
  TSmartPtr<CSGGrid2Culler> grid = MakeGrid(2, 1);
  ASSERT_TRUE(grid->m_aiMap.SetCount(2));
  grid->m_aiMap[0] = 1;
  grid->m_aiMap[1] = 0;
  grid->m_aCells[0].m_uFlags = 0x100;
  TSmartPtr<CSGSpatial> object = MakeSpatial("object", {0.5f, 0, 0.5f});
  ASSERT_TRUE(grid->AddChild(object.Get()));
  TSmartPtr<CSGObject> clone = grid->Clone();
  CSGGrid2Culler* copy = KindCast<CSGGrid2Culler>(clone.Get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->m_aCells[0].m_uFlags, 0x100u);
  EXPECT_EQ(copy->GetCellEntryCount(1), 1u);
  EXPECT_NE(copy->GetCellObject(1, 0), object.Get());
  EXPECT_EQ(copy->m_Entries.GetCount(), 1u);
}

TEST_F(GridTest, CorruptDataFailsWithoutReadingOutOfRange) {
  bool failed = false;
  EXPECT_EQ(Read(File(0x10016, GridRecord(0x10016, 25001)), &failed).Get(), nullptr);
  EXPECT_TRUE(failed);

  // Every truncation of a good record fails or reads a whole culler.
  const Bytes whole = File(0x10016, GridRecord(0x10016));
  for (size_t length = 8; length < whole.size(); ++length) {
    TSmartPtr<CSerializable> read = Read(Bytes(whole.begin(), whole.begin() + static_cast<long>(length)));
    if (CSGGrid2Culler* grid = KindCast<CSGGrid2Culler>(read.Get())) {
      EXPECT_EQ(grid->GetCellCount(), 2u);
    }
  }

  // A culler whose read fails keeps no cells and no map.
  CSGGrid2Culler grid;
  CBytes body;
  body.Common("grid", 0, 0x10016).U32(0).Vec(0, 0, 0).Vec(0, 0, 0).Vec(0, 0, 0).U32(1).U32(1).Real(1).Real(1);
  body.U32(3).U32(0).Vec(0, 0, 0).Vec(0, 0, 0);
  Bytes bytes = File(0x10016, body);
  CStream stream(bytes.data(), static_cast<u32>(bytes.size()), false);
  CChunkReader reader;
  reader.SetRegistry(&m_pFactory->m_Registry);
  reader.Begin(&stream, false);
  EXPECT_FALSE(grid.Read(reader));
  EXPECT_EQ(grid.GetCellCount(), 0u);
  EXPECT_TRUE(grid.m_aiMap.IsEmpty());
}

}  // namespace
}  // namespace vost::test
