/*
 * Ties the triggers under the source node to the world grid. Changing the node, or adding and
 * removing a trigger through the container, updates the cells' lists by way of the trigger's own
 * AttachToWorld and DetachFromGrid; children of other kinds are passed over. Lookups read only the
 * grid, and the commands hand a cell key to one trigger.
 */
#include "gameworld/GameTriggers.h"

#include "gameworld/GameTrigger.h"
#include "gameworld/GameWorld.h"

namespace vost {

VOST_DEFINE_RTTI(CGameTriggers, "CGameTriggers", CDBGameInstanceContainer);
// Never registered; reading order: the bytes 64 62 47 54.
VOST_DEFINE_CLASS_RECORD(CGameTriggers, "dbGT", "CGameTriggers");

CGameTriggers::CGameTriggers(CGameWorld* world) : m_World(world) {}

CGameWorld* CGameTriggers::GetWorld() const { return m_World.Get(); }

void CGameTriggers::SetSourceNode(const CDBNodePtr& node) {
  if (node == m_SourceNode) return;
  // Must come before the assignment: DetachAll walks m_SourceNode, and the old triggers would
  // otherwise stay listed in their cells.
  DetachAll();
  m_SourceNode = node;
  AttachAll();
}

void CGameTriggers::DetachAll() {
  if (!GetWorld()) return;
  for (u32 i = 0; i < m_SourceNode.GetChildCount(); ++i) {
    if (CDBGameTrigger* trigger = KindCast<CDBGameTrigger>(m_SourceNode.GetChild(i).Get())) trigger->DetachFromGrid();
  }
}

void CGameTriggers::AttachAll() {
  CGameWorld* world = GetWorld();
  if (!world) return;
  for (u32 i = 0; i < m_SourceNode.GetChildCount(); ++i) {
    if (CDBGameTrigger* trigger = KindCast<CDBGameTrigger>(m_SourceNode.GetChild(i).Get())) {
      trigger->AttachToWorld(world);
    }
  }
}

CDBGameTrigger* CGameTriggers::GetTriggerAt(const Vec3& point, const CDBGameTrigger* previous) const {
  CGameWorld* world = GetWorld();
  if (!world) return nullptr;
  const CWorldGrid::SGridCell& cell = world->m_Grid.FindCell(CWorldGrid::KeyFromPoint(point.x, point.z));
  const TArray<TWeakPtr<CDBGameTrigger>>& list = cell.m_aTriggers;
  // To walk a cell, pass each answer back as `previous`: a list of A, B, C gives A for null, B for
  // A and null for C. A `previous` that the cell does not list also gives null.
  if (!previous) return list.IsEmpty() ? nullptr : list[0].Get();
  for (u32 i = 0; i + 1 < list.GetCount(); ++i) {
    if (list[i].Get() == previous) return list[i + 1].Get();
  }
  return nullptr;
}

CDBNodePtr CGameTriggers::CreateInstance(const SSlabPlacement& placement) {
  const CDBNodePtr definition = ResolveDefinition(placement.m_sPath);
  TSmartPtr<CDBGameTrigger> trigger = CopyOrMake<CDBGameTrigger>(definition);
  if (!trigger) return CDBNodePtr();
  if (definition.IsValid()) trigger->SetName(definition.GetName().GetCStr());
  // The origin sets only the reference cell. The area is whatever cells the children name, so a
  // trigger without such children is listed nowhere until "expand" adds one.
  trigger->SetPosition(placement.m_vOrigin);
  CDBNodePtr node(trigger.Get());
  AddInstance(node);
  return node;
}

bool CGameTriggers::AddInstance(const CDBNodePtr& node) {
  CDBGameTrigger* trigger = KindCast<CDBGameTrigger>(node.Get());
  if (!trigger) return false;
  trigger->AttachToWorld(GetWorld());
  return CDBGameInstanceContainer::AddInstance(node);
}

bool CGameTriggers::RemoveInstance(const CDBNodePtr& node) {
  CDBGameTrigger* trigger = KindCast<CDBGameTrigger>(node.Get());
  if (!trigger) return false;
  // Goes through the world the trigger stored when it was attached, not the container's.
  trigger->DetachFromGrid();
  return CDBGameInstanceContainer::RemoveInstance(node);
}

IDBGameInstance* CGameTriggers::FindInstanceInCell(const Vec3& point) { return GetTriggerAt(point, nullptr); }

bool CGameTriggers::ApplyCommand(IDBGameInstance* instance, const String& command, const TArray<String>& arguments) {
  CDBGameTrigger* trigger = KindCast<CDBGameTrigger>(instance);
  if (!trigger || arguments.IsEmpty()) return false;
  const u32 key = ReadScriptNumber(arguments[0].GetCStr());
  // The answer tells whether the cell's list changed: a second "expand" with the same key gives
  // false.
  if (command == "expand") return trigger->AddCell(key);
  if (command == "shrink") return trigger->RemoveCell(key);
  return false;
}

// The arguments stay as they are, since "shrink" with the same key takes back an "expand". Any
// other word is left unchanged.
bool CGameTriggers::InvertCommand(String& command) {
  if (command == "expand") {
    command = "shrink";
    return true;
  }
  if (command == "shrink") {
    command = "expand";
    return true;
  }
  return false;
}

}  // namespace vost
