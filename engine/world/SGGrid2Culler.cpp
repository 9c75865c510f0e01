/*
 * Sorts entries into grid cells by sphere centre and, for each gather, visits the cells near the
 * camera's focus. Read and CopyFrom rebuild the grid in a fixed order: FreeCells detaches the
 * entries, the cells and the map are filled, and PlaceEntries files the entries again. Between
 * rebuilds the entry callbacks keep m_iCell in step with the list that holds the entry, a cell's
 * or m_apOutside. Points and grid positions become cells through CellAt, which checks the range,
 * so the stored map values need no check when read.
 */
#include "world/SGGrid2Culler.h"

#include "foundation/ChunkReader.h"
#include "foundation/ChunkWriter.h"
#include "scenegraph/LinearCullMesh.h"
#include "scenegraph/SGSpatialBlock.h"

#include <cmath>
#include <new>

namespace vost {

VOST_DEFINE_RTTI(CSGGrid2Culler, "CSGGrid2Culler", CSGCuller);
VOST_DEFINE_CLASS_RECORD(CSGGrid2Culler, "SGG2", nullptr);

namespace {

/// A grid coordinate truncated toward zero, kept within a range where the
/// window arithmetic cannot overflow; NaN counts as far outside.
i64 GridCoordinate(float value) {
  constexpr float kLimit = 1.0e9f;
  if (!(value > -kLimit)) return -static_cast<i64>(kLimit);
  if (value > kLimit) return static_cast<i64>(kLimit);
  // Truncation puts -0.7 into position 0 as well, while -1.2 gives -1, which is off the grid.
  return static_cast<i64>(value);
}

bool SignBit(float value) { return std::signbit(value); }

}  // namespace

CSGGrid2Culler::~CSGGrid2Culler() { FreeCells(); }

TSmartPtr<CSGObject> CSGGrid2Culler::CreateInstance() const {
  return TSmartPtr<CSGObject>(new (std::nothrow) CSGGrid2Culler());
}

// --- The grid ------------------------------------------------------------------------

i32 CSGGrid2Culler::CellAt(i64 ix, i64 iz) const {
  if (ix < 0 || iz < 0 || ix >= m_uColumns || iz >= m_uRows) return -1;
  // In 64 bits the product of two u32 values cannot wrap. With 10 columns, (3, 2) is position 23.
  const u64 position = static_cast<u64>(ix) + static_cast<u64>(m_uColumns) * static_cast<u64>(iz);
  i64 cell = static_cast<i64>(position);
  if (!m_aiMap.IsEmpty()) {
    // Data whose map is shorter than the grid leaves the far positions
    // without a cell.
    if (position >= m_aiMap.GetCount()) return -1;
    cell = m_aiMap[static_cast<u32>(position)];
  }
  return cell >= 0 && cell < static_cast<i64>(m_aCells.GetCount()) ? static_cast<i32>(cell) : -1;
}

i32 CSGGrid2Culler::PlacePoint(const Vec3& point) const {
  return CellAt(GridCoordinate((point.x - m_vOrigin.x) * m_fScaleX),
                GridCoordinate((point.z - m_vOrigin.z) * m_fScaleZ));
}

u32 CSGGrid2Culler::GetCellEntryCount(u32 cell) const {
  return cell < m_aCells.GetCount() ? m_aCells[cell].m_apEntries.GetCount() : 0;
}

CSGObject* CSGGrid2Culler::GetCellObject(u32 cell, u32 index) const {
  if (cell >= m_aCells.GetCount() || index >= m_aCells[cell].m_apEntries.GetCount()) return nullptr;
  const CCullerEntry* entry = m_aCells[cell].m_apEntries[index];
  return entry ? entry->m_spObject.Get() : nullptr;
}

i32 CSGGrid2Culler::FindEntry(CCullerEntry* entry) {
  for (const SGridCell& cell : m_aCells) {
    const u32 index = cell.m_apEntries.Find(entry);
    if (index != TArray<CCullerEntry*>::kNotFound) return static_cast<i32>(index);
  }
  return -1;
}

// --- Entries -------------------------------------------------------------------------

void CSGGrid2Culler::FileEntry(CCullerEntry* entry, i32 cell) {
  entry->m_iCell = cell;
  if (cell >= 0) {
    m_aCells[static_cast<u32>(cell)].m_apEntries.Append(entry);
  } else {
    m_apOutside.Append(entry);
  }
}

void CSGGrid2Culler::UnfileEntry(CCullerEntry* entry, i32 cell) {
  TArray<CCullerEntry*>& list = cell >= 0 && static_cast<u32>(cell) < m_aCells.GetCount()
                                    ? m_aCells[static_cast<u32>(cell)].m_apEntries
                                    : m_apOutside;
  const u32 index = list.Find(entry);
  if (index != TArray<CCullerEntry*>::kNotFound) list.RemoveAt(index);
}

void CSGGrid2Culler::OnEntryAdded(CCullerEntry* entry) { FileEntry(entry, PlacePoint(entry->m_vCentre)); }

void CSGGrid2Culler::OnEntryRemoved(CCullerEntry* entry) {
  // The base takes it out of the outside entries.
  if (entry->m_iCell >= 0) UnfileEntry(entry, entry->m_iCell);
}

void CSGGrid2Culler::OnEntryMoved(CCullerEntry* entry) {
  if (CSGObject* object = entry->m_spObject.Get(); object && object->GetSpatial()) {
    const CBoundSphere& sphere = object->GetSpatial()->GetWorldSphere();
    entry->m_vCentre = sphere.m_vCentre;
    entry->m_fRadius = sphere.m_fRadius;
  }
  const i32 cell = PlacePoint(entry->m_vCentre);
  // A move inside one cell needs only the new sphere; the lists stay as they are.
  if (cell == entry->m_iCell) return;
  // FileEntry overwrites m_iCell, so the old cell is kept for UnfileEntry.
  const i32 old = entry->m_iCell;
  FileEntry(entry, cell);
  UnfileEntry(entry, old);
}

void CSGGrid2Culler::FreeCells() {
  for (CCullerEntry* entry = m_Entries.GetFirst(); entry; entry = entry->GetNext()) {
    // With m_iCell at -1, a removal before the next PlaceEntries does not reach for a cell that is
    // gone.
    entry->m_iCell = -1;
    const u32 index = m_apOutside.Find(entry);
    // Left in this list, the entry could be listed twice once PlaceEntries files it again.
    if (index != TArray<CCullerEntry*>::kNotFound) m_apOutside.RemoveAt(index);
  }
  m_aCells.Clear();
  m_aiMap.Clear();
}

void CSGGrid2Culler::PlaceEntries() {
  for (CCullerEntry* entry = m_Entries.GetFirst(); entry; entry = entry->GetNext()) OnEntryAdded(entry);
  RegisterChildren();
}

// --- Gathering -----------------------------------------------------------------------

bool CSGGrid2Culler::IsBoxOutside(const SGridCell& cell, const CSGCamera::SPlane* planes) {
  for (u32 i = 0; i < CSGCamera::kPlaneCount; ++i) {
    const Vec3& n = planes[i].m_vNormal;
    // The corner with the least distance to the plane; when it is in front, so is the whole box,
    // and this plane rejects nothing.
    const Vec3 nearest{n.x > 0 ? cell.m_vBoxMin.x : cell.m_vBoxMax.x, n.y > 0 ? cell.m_vBoxMin.y : cell.m_vBoxMax.y,
                       n.z > 0 ? cell.m_vBoxMin.z : cell.m_vBoxMax.z};
    if (planes[i].m_fD + Dot(n, nearest) > 0) continue;
    const Vec3 farthest{n.x > 0 ? cell.m_vBoxMax.x : cell.m_vBoxMin.x, n.y > 0 ? cell.m_vBoxMax.y : cell.m_vBoxMin.y,
                        n.z > 0 ? cell.m_vBoxMax.z : cell.m_vBoxMin.z};
    // For normal (1, 0, 0), distance term -5 and a box from x = 1 to 4, the two corners give -4
    // and -1, so the box is outside. A box that is out of view but not wholly behind any single
    // plane is still gathered.
    if (planes[i].m_fD + Dot(n, farthest) < 0) return true;
  }
  return false;
}

void CSGGrid2Culler::GatherVisible(CSGCamera* camera, CSGCullContext* /*context*/) {
  m_apVisible.Clear();
  for (CLinearCullMesh* mesh : m_apLinearCullMeshes) mesh->ResetDrawLists();
  for (SGridCell& cell : m_aCells) cell.m_uFlags &= ~1u;

  // Without a camera this stays null: the window then lies around the last focus and no box is
  // tested.
  const CSGCamera::SPlane* planes = nullptr;
  if (camera) {
    const Matrix43& world = camera->m_Spatial.m_World.m_Transform;
    const Vec3& p = world.Translation();
    const Vec3& v = world.rows[2];
    const float s = p.y - (m_vBoundsMin.y + m_vBoundsMax.y) * 0.5f;
    m_vFocus = p;
    // The signs differ when the view heads toward the mid height. From 30 above it with v = (0,
    // -0.6, 0.8), the factor is -30 / -0.6 = 50 and the focus lies 40 ahead. Otherwise, or when
    // the view is nearly level and the division would throw the focus far away, it stays at the
    // camera.
    if (SignBit(s) != SignBit(v.y) && std::fabs(v.y) > 0.0001f) m_vFocus = p + v * (-s / v.y);
    if (camera->m_uiCamFlags & CSGCamera::kFrustumBits) camera->UpdateFrustum();
    planes = camera->m_Planes;
  }
  const i64 fx = GridCoordinate((m_vFocus.x - m_vOrigin.x) * m_fScaleX);
  const i64 fz = GridCoordinate((m_vFocus.z - m_vOrigin.z) * m_fScaleZ);

  for (i32 dx = -kWindow; dx <= kWindow; ++dx) {
    // With the focus in column 2 of 10, the window covers columns 0 to 6. Negative columns are
    // skipped, while one past the end stops the loop, since ix only grows.
    const i64 ix = fx + dx;
    if (ix >= m_uColumns) break;
    if (ix < 0) continue;
    for (i32 dz = -kWindow; dz <= kWindow; ++dz) {
      const i64 iz = fz + dz;
      if (iz >= m_uRows) break;
      if (iz < 0) continue;
      const i32 index = CellAt(ix, iz);
      if (index < 0) continue;
      SGridCell& cell = m_aCells[static_cast<u32>(index)];
      // A cell without the flag has no box to test and is gathered whatever the planes say.
      if (planes && (cell.m_uFlags & kCellBoxValid) && IsBoxOutside(cell, planes)) continue;
      GatherCell(&cell, static_cast<u32>(index), camera, planes);
    }
  }
}

// --- Stored form ---------------------------------------------------------------------

bool CSGGrid2Culler::Read(CChunkReader& reader) {
  FreeCells();
  // The grid follows the group's part in the stream, and filing waits for both. A failure part way
  // drops the cells again, so no half-read grid remains.
  if (!CSGGroup::Read(reader) || !ReadGrid(reader)) {
    FreeCells();
    return false;
  }
  PlaceEntries();
  return true;
}

bool CSGGrid2Culler::ReadGrid(CChunkReader& reader) {
  u32 count;
  if (!reader.ReadVec3(m_vBoundsMin) || !reader.ReadVec3(m_vBoundsMax) || !reader.ReadVec3(m_vOrigin) ||
      !reader.ReadU32(m_uColumns) || !reader.ReadU32(m_uRows) || !reader.ReadReal(m_fScaleX) ||
      !reader.ReadReal(m_fScaleZ) || !reader.ReadU32(count)) {
    return false;
  }
  if (count > kMaxCells) {
    reader.SetFailed("CSGGrid2Culler::Read", "nCells > MAX_CELLS");
    return false;
  }
  if (!m_aCells.SetCount(count)) return false;
  const bool boxes = reader.GetVersion() >= kBoxVersion;
  for (SGridCell& cell : m_aCells) {
    if (!reader.ReadU32(cell.m_uFlags)) return false;
    if (boxes && (!reader.ReadVec3(cell.m_vBoxMin) || !reader.ReadVec3(cell.m_vBoxMax))) return false;
  }
  if (reader.GetVersion() < kMapVersion) return true;
  if (!m_aiMap.SetCount(count)) return false;
  for (i32& value : m_aiMap) {
    u32 word;
    if (!reader.ReadU32(word)) return false;
    // The word 0xFFFFFFFF becomes -1, a position without a cell.
    value = static_cast<i32>(word);
  }
  return true;
}

bool CSGGrid2Culler::Write(CChunkWriter& writer) const {
  if (!CSGGroup::Write(writer)) return false;
  const u32 count = m_aCells.GetCount();
  if (!writer.WriteVec3(m_vBoundsMin) || !writer.WriteVec3(m_vBoundsMax) || !writer.WriteVec3(m_vOrigin) ||
      !writer.WriteU32(m_uColumns) || !writer.WriteU32(m_uRows) || !writer.WriteReal(m_fScaleX) ||
      !writer.WriteReal(m_fScaleZ) || !writer.WriteU32(count)) {
    return false;
  }
  for (const SGridCell& cell : m_aCells) {
    if (!writer.WriteU32(cell.m_uFlags) || !writer.WriteVec3(cell.m_vBoxMin) || !writer.WriteVec3(cell.m_vBoxMax)) {
      return false;
    }
  }
  for (u32 i = 0; i < count; ++i) {
    // Read expects as many map words as cells. With no map and 3 cells this writes 0, 1, 2; a
    // short map is filled up with 0xFFFFFFFF and a longer one is cut.
    const u32 word = m_aiMap.IsEmpty() ? i : (i < m_aiMap.GetCount() ? static_cast<u32>(m_aiMap[i]) : 0xFFFFFFFFu);
    if (!writer.WriteU32(word)) return false;
  }
  return true;
}

void CSGGrid2Culler::CopyFrom(const CSGObject& source, bool deep) {
  FreeCells();
  CSGGroup::CopyFrom(source, deep);
  // A source of another kind leaves no cells, so the entries all go to the outside list.
  const CSGGrid2Culler* grid = KindCast<CSGGrid2Culler>(&source);
  if (grid) {
    m_vBoundsMin = grid->m_vBoundsMin;
    m_vBoundsMax = grid->m_vBoundsMax;
    m_vOrigin = grid->m_vOrigin;
    m_uColumns = grid->m_uColumns;
    m_uRows = grid->m_uRows;
    m_fScaleX = grid->m_fScaleX;
    m_fScaleZ = grid->m_fScaleZ;
    m_vFocus = grid->m_vFocus;
    if (m_aCells.SetCount(grid->m_aCells.GetCount())) {
      for (u32 i = 0; i < m_aCells.GetCount(); ++i) {
        // The entry lists are left behind, since they point to the source's entries; PlaceEntries
        // fills these cells with the copy's own.
        m_aCells[i].m_uFlags = grid->m_aCells[i].m_uFlags;
        m_aCells[i].m_vBoxMin = grid->m_aCells[i].m_vBoxMin;
        m_aCells[i].m_vBoxMax = grid->m_aCells[i].m_vBoxMax;
      }
    }
    m_aiMap = grid->m_aiMap;
  }
  PlaceEntries();
}

}  // namespace vost
