/*
 * Turns the database description of a placed object into what the world needs: a mesh to draw or
 * copy, a bounding sphere and the grid cells it covers. The constructor ties keys to members and
 * reading a node fills them; the geometry methods then work from those members and the caller's
 * transform. Drawing and bounds are moved by the rotated "offs", whereas the footprint counts from
 * the placement point.
 */
#include "objects/DBGameObjectDef.h"

#include "database/DBManager.h"
#include "database/DBNodePtr.h"
#include "scenegraph/SGCullContext.h"
#include "scenegraph/SGObject.h"
#include "scenegraph/SGSpatialBlock.h"
#include "world/WorldObject.h"

#include <cmath>
#include <cstdlib>
#include <new>

namespace vost {

// Stored in reading order: the bytes 64 62 4F 42.
VOST_DEFINE_RTTI(CDBGameObjectDef, "CDBGameObjectDef", IDBGameDef);
VOST_DEFINE_CLASS_RECORD(CDBGameObjectDef, "dbOB", "game_obj_def");

namespace {

/// R·v: v.x times the first row, v.y the second, v.z the third.
Vec3 Rotate(const Matrix43& m, const Vec3& v) { return m[0] * v.x + m[1] * v.y + m[2] * v.z; }

}  // namespace

// Derived definitions run this first and then set "type" and "active" again, so their values
// replace these. The defaults repeat the initialisers in the header; change both together.
CDBGameObjectDef::CDBGameObjectDef() {
  SetString("type", "game_obj");
  SetVec3("offs", Vec3{}, &m_vOffset);
  SetVec3("ext", Vec3{1, 1, 1}, &m_vExtent);
  SetI32("mat", 1, &m_iMaterial);
  SetBool("always_ground", false, &m_bAlwaysGround);
  SetBool("active", false, &m_bActive);
  SetBool("active_vis", false, &m_bActiveVis);
  SetBool("target", false, &m_bTarget);
  SetReal("health", 100.0f, &m_fHealth);
  SetReal("interact_radius", 0.0f, &m_fInteractRadius);
  SetReal("auto_repair", -1.0f, &m_fAutoRepair);
  SetString("break_fx", "", &m_sBreakFx);
  SetString("after_break_fx", "", &m_sAfterBreakFx);
  SetVec3("break_fx_offset", Vec3{}, &m_vBreakFxOffset);
  SetVec3("break_countdown_fx_offset", Vec3{}, &m_vBreakCountdownFxOffset);
  SetString("break_countdown_fx", "", &m_sBreakCountdownFx);
  SetBool("break_countdown_vis", true, &m_bBreakCountdownVis);
  SetBool("keep_collision_on_break", false, &m_bKeepCollisionOnBreak);
  SetString("object_fx", "", &m_sObjectFx);
  SetString("permanent_object_fx", "", &m_sPermanentObjectFx);
  SetColor4("hitcolor_start", Color4{0.75f, 1, 1, 1}, &m_HitColorStart);
  SetColor4("hitcolor_end", Color4{0.75f, 1, 1, 1}, &m_HitColorEnd);
}

TSmartPtr<CDBNode> CDBGameObjectDef::Allocate() const {
  return TSmartPtr<CDBNode>(new (std::nothrow) CDBGameObjectDef());
}

void CDBGameObjectDef::Register(CDBManager& database) { database.RegisterClass(&ms_ClassRecord); }

CSGObject* CDBGameObjectDef::GetMesh() {
  return KindCast<CSGObject>(CDBNodePtr(this).GetResourceByURL(CDBURL("mesh")));
}

TSmartPtr<CSGObject> CDBGameObjectDef::CreateMeshInstance() {
  CSGObject* mesh = GetMesh();
  return mesh ? mesh->Clone() : TSmartPtr<CSGObject>();
}

void CDBGameObjectDef::DrawMesh(const Matrix43& transform, CSGCuller* culler, CSGCullContext* context) {
  Matrix43 local = transform;
  // The offset lies in the object's own axes: with a first row of {0, 0, -1}, an "offs" of {2, 0,
  // 0} moves the mesh by {0, 0, -2}.
  local.Translation() = transform.Translation() + Rotate(transform, m_vOffset);
  DrawMeshAt(GetMesh(), local, culler, context);
}

CBoundSphere CDBGameObjectDef::GetBoundSphere(const Matrix43& transform) {
  CSGObject* mesh = GetMesh();
  const CSGSpatialBlock* spatial = mesh ? mesh->GetSpatial() : nullptr;
  if (!spatial) return CBoundSphere();
  const CBoundSphere& local = spatial->m_Local.m_Sphere;
  // Offset and local centre are both turned, but the radius is taken as it is, which fits
  // transforms without scale.
  const Vec3 centre = transform.Translation() + Rotate(transform, m_vOffset) + Rotate(transform, local.m_vCentre);
  return CBoundSphere(centre, local.m_fRadius);
}

CDBGameObjectDef::SRect CDBGameObjectDef::GetFootprintRect(const Matrix43& transform, bool own) const {
  Vec3 p = transform.Translation();
  if (own) p -= Rotate(transform, m_vOffset);
  // The far point lies in the last covered cell, hence the extent less one: unrotated, {3, 1, 2}
  // puts it 2 units along x and 1 along z.
  const Vec3 q = p + Rotate(transform, m_vExtent - Vec3{1, 1, 1});
  const u32 kp = CWorldGrid::KeyFromPoint(p.x, p.z);
  const u32 kq = CWorldGrid::KeyFromPoint(q.x, q.z);
  const i32 px = CWorldGrid::CellX(kp), pz = CWorldGrid::CellZ(kp);
  const i32 qx = CWorldGrid::CellX(kq), qz = CWorldGrid::CellZ(kq);
  // A turned object can reach toward lower cells, so the corner is the minimum of both ends. Cells
  // 10 and 8 on x give corner 8 and width 3.
  return SRect{px < qx ? px : qx, pz < qz ? pz : qz, std::abs(qx - px) + 1, std::abs(qz - pz) + 1};
}

IDBGameDef::SCell CDBGameObjectDef::GetOriginCell(const Matrix43& transform, bool own) {
  const SRect rect = GetFootprintRect(transform, own);
  return SCell{rect.m_iX, rect.m_iZ};
}

i32 CDBGameObjectDef::GetColumns() const { return static_cast<i32>(std::floor(m_vExtent.x)); }

i32 CDBGameObjectDef::GetRows() const { return static_cast<i32>(std::floor(m_vExtent.z)); }

CWorldGrid::SStep CDBGameObjectDef::SnapAxis(const Vec3& row) {
  if (std::fabs(row.x) >= std::fabs(row.z)) return CWorldGrid::SStep{row.x < 0 ? -1 : 1, 0};
  return CWorldGrid::SStep{0, row.z < 0 ? -1 : 1};
}

bool CDBGameObjectDef::IsFootprintBlocked(CWorldGrid& grid, const Matrix43& transform, u32) {
  const i32 columns = GetColumns();
  const i32 rows = GetRows();
  // An extent below 1 floors to no cells, and an empty footprint is never blocked.
  if (columns < 1 || rows < 1) return false;
  const CWorldGrid::SStep column = SnapAxis(transform[0]);
  const CWorldGrid::SStep row = SnapAxis(transform[2]);
  const u32 start = CWorldGrid::KeyFromPoint(transform.Translation().x, transform.Translation().z);
  for (i32 j = 0; j < rows; ++j) {
    for (i32 i = 0; i < columns; ++i) {
      // Columns follow the first row and rows the third. With column step {0, -1} and row step {1,
      // 0}, i = 2 and j = 1 reach the cell 1 along x and -2 along z from the start.
      const u32 key = CWorldGrid::StepKey(start, j * row.m_iX + i * column.m_iX, j * row.m_iZ + i * column.m_iZ);
      // Either a raised occupant height or a live occupant is enough to block, and the first such
      // cell ends the search.
      const CWorldGrid::SGridCell& cell = grid.FindCell(key);
      // Heights are stored in 1/256 units; 0.0001 units is below one step.
      if (static_cast<float>(cell.m_iOccupantHeight) / 256.0f > 0.0001f || cell.m_Occupant.Get()) return true;
    }
  }
  return false;
}

}  // namespace vost
