/*
 * Ties the fields of path stops and paths to named database parameters and builds new stops for a
 * path. Points are reduced to grid cell keys on the way in, so a stop reads back as a cell centre.
 * Child order is walking order, so creation either inserts at an index or appends.
 */
#include "gameworld/GamePath.h"

#include "database/DBManager.h"
#include "gameworld/WorldGrid.h"

#include <new>

namespace vost {

VOST_DEFINE_RTTI(CDBGamePathNode, "CDBGamePathNode", IDBGameInstance);
VOST_DEFINE_RTTI(CDBGamePath, "CDBGamePath", CDBGameInstanceContainer);
// Tags in reading order: "dbGN" is the bytes 64 62 47 4E. The paths
// container carries "dbGP" too, unregistered.
VOST_DEFINE_CLASS_RECORD(CDBGamePathNode, "dbGN", "gpnode");
VOST_DEFINE_CLASS_RECORD(CDBGamePath, "dbGP", "gpath");

CDBGamePathNode::CDBGamePathNode() {
  SetUI32("la", 0xFFFFFFFFu, &m_uLookAtKey);
  SetUI32("a", 0, &m_uPositionKey);
  SetReal("speed_mod", 1.0f, &m_fSpeedFactor);
  SetReal("wait", 0.0f, &m_fWait);
  SetString("text", "", &m_sText);
}

TSmartPtr<CDBNode> CDBGamePathNode::Allocate() const {
  return TSmartPtr<CDBNode>(new (std::nothrow) CDBGamePathNode());
}

void CDBGamePathNode::RegisterKind(CDBManager& database) { database.RegisterClass(&ms_ClassRecord); }

// Only x and z enter the key; the point's height is dropped.
void CDBGamePathNode::SetPosition(const Vec3& point) { m_uPositionKey = CWorldGrid::KeyFromPoint(point.x, point.z); }

void CDBGamePathNode::SetLookAt(const Vec3& point) { m_uLookAtKey = CWorldGrid::KeyFromPoint(point.x, point.z); }

CDBGamePath::CDBGamePath() {
  SetReal("speed", 0.3f, &m_fSpeed);
  SetBool("one_way", false, &m_bOneWay);
}

TSmartPtr<CDBNode> CDBGamePath::Allocate() const { return TSmartPtr<CDBNode>(new (std::nothrow) CDBGamePath()); }

void CDBGamePath::RegisterKind(CDBManager& database) { database.RegisterClass(&ms_ClassRecord); }

CDBNodePtr CDBGamePath::CreateInstance(const SSlabPlacement& placement) {
  TSmartPtr<CDBGamePathNode> node(new (std::nothrow) CDBGamePathNode());
  if (!node) return CDBNodePtr();
  node->SetPosition(placement.m_vOrigin);
  // The facing comes as a cell key but SetLookAt takes a point, so it passes through the cell's
  // centre.
  node->SetLookAt(CellCentre(placement.m_uFacingCell));
  CDBNodePtr added(node.Get());
  u32 index = 0;
  // Text "2" makes the stop child 2, ahead of the one holding that index; "a2" is no index and
  // appends.
  if (ReadDecimalIndex(placement.m_sPath, index)) {
    if (!InsertChildAt(index, added)) return CDBNodePtr();
    NameInstance(added);
  } else {
    AddInstance(added);
  }
  return added;
}

}  // namespace vost
