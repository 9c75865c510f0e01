#include "gameworld/GameLocator.h"

#include "app/DBLookup.h"
#include "database/DBManager.h"
#include "database/DBURL.h"
#include "gameworld/WorldGrid.h"
#include "world/WorldObject.h"

#include <new>

namespace vost {

VOST_DEFINE_RTTI(CDBGameLocator, "CDBGameLocator", IDBGameLocator);
// Tags are stored in reading order: "dbGL" is the bytes 64 62 47 4C. The
// lights' and effects' containers carry the same tag, unregistered.
VOST_DEFINE_CLASS_RECORD(CDBGameLocator, "dbGL", "gloc");

CDBGameLocator::CDBGameLocator() {
  SetString("d", "", &m_sDefPath);
  SetUI32("la", 0xFFFFFFFFu, &m_uLookAtKey);
  SetUI32("a", 0, &m_uPositionKey);
}

TSmartPtr<CDBNode> CDBGameLocator::Allocate() const { return TSmartPtr<CDBNode>(new (std::nothrow) CDBGameLocator()); }

void CDBGameLocator::RegisterKind(CDBManager& database) { database.RegisterClass(&ms_ClassRecord); }

void CDBGameLocator::SetPosition(const Vec3& point) { m_uPositionKey = CWorldGrid::KeyFromPoint(point.x, point.z); }

void CDBGameLocator::SetLookAt(const Vec3& point) { m_uLookAtKey = CWorldGrid::KeyFromPoint(point.x, point.z); }

CDBNodePtr CDBGameLocator::GetDef() {
  // An empty path would name the database root, which is no definition.
  if (m_Def.IsNull() && !m_sDefPath.IsEmpty()) m_Def = GetDBNodeIn(GetDatabase(), m_sDefPath.GetCStr());
  return m_Def;
}

void CDBGameLocator::SetDef(const CDBNodePtr& definition) {
  CDBURL url;
  if (!url.SetFromNode(definition)) return;
  SetString("d", url.ToString().GetCStr());
  m_Def = definition;
}

}  // namespace vost
