#include "gameworld/GamePaths.h"

#include "gameworld/GamePath.h"

#include <new>

namespace vost {

VOST_DEFINE_RTTI(CGamePaths, "CGamePaths", CDBGameInstanceContainer);
// Never registered, so "dbGP" read from a file is always a path ("gpath").
VOST_DEFINE_CLASS_RECORD(CGamePaths, "dbGP", "CGamePaths");

CDBNodePtr CGamePaths::CreateInstance(const SSlabPlacement& placement) {
  const CDBNodePtr definition = ResolveDefinition(placement.m_sPath);
  TSmartPtr<CDBGamePath> path(new (std::nothrow) CDBGamePath());
  if (!path) return CDBNodePtr();
  if (definition.IsValid()) path->SetName(definition.GetName().GetCStr());
  CDBNodePtr node(path.Get());
  AddInstance(node);
  return node;
}

}  // namespace vost
