/*
 * Files scene entries by the layout cell of their sphere's centre, then picks by the focus cell
 * which of those lists a pass gathers. SetFocus works out the focus cell and a mask of its open
 * sides; GatherVisible and IsPositionVisible only read that state, so the generator has to be set
 * before SetFocus, and a changed layout shows up only after the next SetFocus. The entry callbacks
 * keep each list in step with the centre stored in the entry. The outside meshes sit in static
 * slots that drawing moves into place around the focus.
 */
#include "floors/SlabCuller.h"

#include "app/DBLookup.h"
#include "database/DBManager.h"
#include "database/DBNodePtr.h"
#include "database/DBURL.h"
#include "floors/LevelGenerator.h"
#include "gameworld/WorldGrid.h"
#include "scenegraph/LinearCullMesh.h"
#include "scenegraph/SGNode.h"

#include <algorithm>
#include <new>

namespace vost {

namespace {

constexpr i32 kSlotCount = 9;
/// Indexed (dx + 1) x 3 + (dz + 1); the centre slot is filled like the rest
/// but never drawn.
TSmartPtr<CSGNode> s_aspOutside[kSlotCount];

// Offset (1, -1) gives 2 x 3 + 0 = 6 and the centre gives 4. Offsets beyond -1..1 would alias or
// overrun, so callers check them first.
i32 SlotOf(i32 dx, i32 dz) { return (dx + 1) * 3 + (dz + 1); }

CDBNodePtr OutsideNode(CDBManager* database) { return GetDBNodeIn(database, CSlabCuller::kOutsidePath); }

/// The world sphere of an entry's object now; the filed one without an
/// object.
void CurrentSphere(const CCullerEntry& entry, Vec3& centre, float& radius) {
  // The filed values go in first, so the early return still leaves both outputs set.
  centre = entry.m_vCentre;
  radius = entry.m_fRadius;
  CSGObject* object = entry.m_spObject.Get();
  if (!object || !object->GetSpatial()) return;
  const CBoundSphere& sphere = object->GetSpatial()->GetWorldSphere();
  centre = sphere.m_vCentre;
  radius = sphere.m_fRadius;
}

}  // namespace

TSmartPtr<CSlabCuller> CSlabCuller::Create(CDBManager* database) {
  TSmartPtr<CSlabCuller> culler(new (std::nothrow) CSlabCuller());
  if (culler) culler->m_Database = TWeakPtr<CDBManager>(database);
  return culler;
}

CSlabCuller::~CSlabCuller() {
  ReleaseOutsideMeshes(m_Database.Get());
  for (SCullCell& cell : m_aCells) cell.m_apEntries.Clear();
}

void CSlabCuller::GetLayoutCell(const Vec3& point, i32& column, i32& row) {
  // The grid's 16-bit cell coordinates, as the world grid keeps them.
  const u32 key = CWorldGrid::KeyFromPoint(point.x, point.z);
  // Clamping gives every point a valid list: grid cell 45 falls in column 2, while 250 would give
  // 12 and is held to 11.
  column = std::clamp(CWorldGrid::CellX(key) / kCellSize, 0, kCells - 1);
  row = std::clamp(CWorldGrid::CellZ(key) / kCellSize, 0, kCells - 1);
}

u32 CSlabCuller::CellIndexOf(const Vec3& point) {
  i32 column = 0, row = 0;
  GetLayoutCell(point, column, row);
  return CellIndex(column, row);
}

bool CSlabCuller::Read(CChunkReader& reader) {
  const bool read = CSGCuller::Read(reader);
  // Runs even after a failed read, so children that did arrive are still registered; the base
  // result is returned unchanged.
  RegisterChildren();
  return read;
}

void CSlabCuller::CopyFrom(const CSGObject& source, bool deep) {
  CSGCuller::CopyFrom(source, deep);
  RegisterChildren();
}

// --- Outside meshes ----------------------------------------------------------------------

CSGNode* CSlabCuller::GetOutsideMesh(i32 dx, i32 dz) {
  if (dx < -1 || dx > 1 || dz < -1 || dz > 1) return nullptr;
  return s_aspOutside[SlotOf(dx, dz)].Get();
}

void CSlabCuller::LoadOutsideMeshes(CDBManager* database, CFactoryContext* context, u32 option) {
  const CDBNodePtr node = OutsideNode(database);
  for (TSmartPtr<CSGNode>& slot : s_aspOutside) {
    // Emptied before the checks, so a failed load leaves an empty slot and not the previous mesh.
    slot.Reset();
    if (node.IsNull()) continue;
    node.LoadResources(context, option);
    const CSGNode* mesh = KindCast<CSGNode>(node.GetResourceByURL(CDBURL("mesh")));
    if (!mesh) continue;
    // Each slot needs its own clone because DrawOutside writes the position into the node itself.
    TSmartPtr<CSGObject> copy = mesh->Clone();
    slot = TSmartPtr<CSGNode>(KindCast<CSGNode>(copy.Get()));
  }
}

void CSlabCuller::ReleaseOutsideMeshes(CDBManager* database) {
  for (TSmartPtr<CSGNode>& slot : s_aspOutside) slot.Reset();
  const CDBNodePtr node = OutsideNode(database);
  if (node) node.UnloadResources();
}

// --- Focus -------------------------------------------------------------------------------

void CSlabCuller::SetFocus(const Vec3& point) {
  m_vFocus = point;
  GetLayoutCell(point, m_iFocusColumn, m_iFocusRow);
  bool north = false, east = false, south = false, west = false;
  // Without a generator all four stay false, which leaves the mask at 0.
  if (m_pGenerator) m_pGenerator->GetCellLinks(m_iFocusColumn, m_iFocusRow, north, east, south, west);
  // North is toward -z and east toward +x; a cell open to both gets 1 | 4 = 5.
  m_uFocusLinks = (north ? LinkBack : 0u) | (south ? LinkFront : 0u) | (east ? LinkRight : 0u) | (west ? LinkLeft : 0u);
}

bool CSlabCuller::IsPositionVisible(const Vec3& position) const {
  i32 column = 0, row = 0;
  GetLayoutCell(position, column, row);
  const i32 dx = column - m_iFocusColumn;
  const i32 dz = row - m_iFocusRow;
  if (dx == 0 && dz == 0) return true;
  if (dx == 0 && dz == -1) return (m_uFocusLinks & LinkBack) != 0;
  if (dx == 1 && dz == 0) return (m_uFocusLinks & LinkRight) != 0;
  if (dx == 0 && dz == 1) return (m_uFocusLinks & LinkFront) != 0;
  if (dx == -1 && dz == 0) return (m_uFocusLinks & LinkLeft) != 0;
  return false;
}

// --- Entries -----------------------------------------------------------------------------

void CSlabCuller::OnEntryAdded(CCullerEntry* entry) {
  const u32 index = CellIndexOf(entry->m_vCentre);
  entry->m_iCell = static_cast<i32>(index);
  m_aCells[index].m_apEntries.Append(entry);
}

void CSlabCuller::OnEntryRemoved(CCullerEntry* entry) {
  // The list is found again from the filed centre, so that centre must not change while the entry
  // is filed, except through OnEntryMoved.
  TArray<CCullerEntry*>& list = m_aCells[CellIndexOf(entry->m_vCentre)].m_apEntries;
  const u32 index = list.Find(entry);
  if (index != TArray<CCullerEntry*>::kNotFound) list.RemoveAt(index);
}

void CSlabCuller::OnEntryMoved(CCullerEntry* entry) {
  Vec3 centre;
  float radius = 0;
  CurrentSphere(*entry, centre, radius);
  const bool changesCell = CellIndexOf(centre) != CellIndexOf(entry->m_vCentre);
  // Removal needs the old centre and adding needs the new one, so the centre is overwritten
  // between the two. Within one cell only the sphere is updated.
  if (changesCell) OnEntryRemoved(entry);
  entry->m_vCentre = centre;
  entry->m_fRadius = radius;
  if (changesCell) OnEntryAdded(entry);
}

u32 CSlabCuller::GetCellEntryCount(u32 cell) const {
  return cell < GetCellCount() ? m_aCells[cell].m_apEntries.GetCount() : 0;
}

CSGObject* CSlabCuller::GetCellObject(u32 cell, u32 index) const {
  if (cell >= GetCellCount() || index >= m_aCells[cell].m_apEntries.GetCount()) return nullptr;
  const CCullerEntry* entry = m_aCells[cell].m_apEntries[index];
  return entry ? entry->m_spObject.Get() : nullptr;
}

// --- Gathering ---------------------------------------------------------------------------

void CSlabCuller::GatherAt(i32 column, i32 row, CSGCamera* camera, const CSGCamera::SPlane* planes) {
  // Without this check column -1 of row 3 would become index 35, which is column 11 of row 2.
  if (column < 0 || row < 0 || column >= kCells || row >= kCells) return;
  const u32 index = CellIndex(column, row);
  GatherCell(&m_aCells[index], index, camera, planes);
}

void CSlabCuller::DrawOutside(i32 dx, i32 dz, CSGCamera* camera, CSGCullContext* context) {
  CSGNode* mesh = GetOutsideMesh(dx, dz);
  if (!mesh) return;
  Matrix43 at = kMatrix43Identity;
  // Not clamped to the grid: focus cell (0, 5) with offset (-1, 0) puts the mesh at x = -20, z =
  // 100, outside the layout.
  at.Translation() = Vec3{static_cast<float>(kCellSize * (m_iFocusColumn + dx)), 0.0f,
                          static_cast<float>(kCellSize * (m_iFocusRow + dz))};
  mesh->GetSpatial()->SetLocalTransform(at);
  mesh->Cull(camera, context);
}

void CSlabCuller::GatherVisible(CSGCamera* camera, CSGCullContext* context) {
  m_apVisible.Clear();
  for (CLinearCullMesh* mesh : m_apLinearCullMeshes) mesh->ResetDrawLists();
  for (SCullCell& cell : m_aCells) cell.m_uFlags &= ~1u;

  if (!m_pGenerator || !m_pGenerator->HasLayout()) {
    for (u32 index = 0; index < GetCellCount(); ++index) GatherCell(&m_aCells[index], index, camera, nullptr);
    return;
  }
  const CSGCamera::SPlane* planes = nullptr;
  if (camera) {
    // The planes are refreshed before their array is handed on, and only when a frustum flag is
    // set. Without a camera the pointer stays null.
    if (camera->m_uiCamFlags & CSGCamera::kFrustumBits) camera->UpdateFrustum();
    planes = camera->m_Planes;
  }
  const i32 x = m_iFocusColumn;
  const i32 z = m_iFocusRow;
  GatherAt(x, z, camera, planes);
  // Each side: the neighbour through its passage, else the outside mesh.
  const struct {
    u32 link;
    i32 dx, dz;
  } sides[] = {{LinkBack, 0, -1}, {LinkRight, 1, 0}, {LinkFront, 0, 1}, {LinkLeft, -1, 0}};
  // With a mask of 5 the north and east cells are gathered and the south and west sides get
  // outside meshes.
  for (const auto& side : sides) {
    if (m_uFocusLinks & side.link) {
      GatherAt(x + side.dx, z + side.dz, camera, planes);
    } else {
      DrawOutside(side.dx, side.dz, camera, context);
    }
  }
  // The mask has no bits for diagonals, so these four are drawn whatever the links say.
  DrawOutside(-1, -1, camera, context);
  DrawOutside(1, -1, camera, context);
  DrawOutside(-1, 1, camera, context);
  DrawOutside(1, 1, camera, context);
}

}  // namespace vost
