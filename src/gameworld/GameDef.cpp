#include "gameworld/GameDef.h"

#include "gameworld/WorldGrid.h"

namespace vost {

VOST_DEFINE_RTTI(IDBGameDef, "IDBGameDef", CDBNode);

IDBGameDef::SCell IDBGameDef::GetOriginCell(const Matrix43& transform, bool) {
  // The grid's key wraps each coordinate into its 16 bits.
  const Vec3& position = transform.Translation();
  const u32 key = CWorldGrid::KeyFromPoint(position.x, position.z);
  return SCell{CWorldGrid::CellX(key), CWorldGrid::CellZ(key)};
}

}  // namespace vost
