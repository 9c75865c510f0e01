#include "gameworld/LocatorContainer.h"

#include "gameworld/GameLocator.h"
#include "gameworld/GameWorld.h"

namespace vost {

VOST_DEFINE_RTTI(CDBGameLocatorContainer, "CDBGameLocatorContainer", CDBGameInstanceContainer);
// Never registered; reading order: the bytes 64 62 4C 43.
VOST_DEFINE_CLASS_RECORD(CDBGameLocatorContainer, "dbLC", "CDBGameLocatorContainer");

CDBGameLocatorContainer::CDBGameLocatorContainer(CGameWorld* world) : m_World(world) {}

CGameWorld* CDBGameLocatorContainer::GetWorld() const { return m_World.Get(); }

CDBGameLocator* CDBGameLocatorContainer::FindLocatorAtCell(u32 key) const {
  for (u32 i = 0; i < m_SourceNode.GetChildCount(); ++i) {
    CDBGameLocator* locator = KindCast<CDBGameLocator>(m_SourceNode.GetChild(i).Get());
    if (locator && locator->m_uPositionKey == key) return locator;
  }
  return nullptr;
}

CDBNodePtr CDBGameLocatorContainer::CreateInstance(const SSlabPlacement& placement) {
  // Every empty layout cell comes with an empty path: it places nothing.
  if (placement.m_sPath.IsEmpty()) return CDBNodePtr();
  const CDBNodePtr definition = ResolveDefinition(placement.m_sPath);
  if (FindLocatorAtCell(placement.m_uOriginCell)) return CDBNodePtr();
  TSmartPtr<CDBGameLocator> locator = CopyOrMake<CDBGameLocator>(definition);
  if (!locator) return CDBNodePtr();
  if (definition.IsValid()) locator->SetName(definition.GetName().GetCStr());
  locator->SetDef(definition);
  locator->SetPosition(CellCentre(placement.m_uOriginCell));
  locator->SetLookAt(CellCentre(placement.m_uFacingCell));
  CDBNodePtr node(locator.Get());
  AddInstance(node);
  return node;
}

bool CDBGameLocatorContainer::AddInstance(const CDBNodePtr& node) {
  CGameWorld* world = GetWorld();
  CDBGameLocator* locator = KindCast<CDBGameLocator>(node.Get());
  if (!world || !locator) return false;
  CDBGameInstanceContainer::AddInstance(node);
  // A locator placed with "noauto" waits for a script or the slab's
  // population to spawn it.
  world->m_Spawner.SpawnAtLocator(locator, true);
  return true;
}

bool CDBGameLocatorContainer::RemoveInstance(const CDBNodePtr& node) {
  CGameWorld* world = GetWorld();
  CDBGameLocator* locator = KindCast<CDBGameLocator>(node.Get());
  if (!world || !locator) return false;
  if (!CDBGameInstanceContainer::RemoveInstance(node)) return false;
  // What the locator brought leaves with it.
  world->RemoveLocatorObject(locator);
  return true;
}

}  // namespace vost
