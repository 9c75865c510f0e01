/*
 * Records an area twice: in the trigger's own children, whose "a" holds a cell key, and in the
 * trigger lists of the world grid's cells. AttachToWorld comes first, as it stores the world
 * through which cells are later added, removed or unlisted; without a world those calls change
 * nothing. The cell lists and the occupants are weak references, so neither keeps an object alive.
 */
#include "gameworld/GameTrigger.h"

#include "database/DBManager.h"
#include "foundation/ValueText.h"
#include "gameworld/GameWorld.h"
#include "world/WorldObject.h"

#include <new>

namespace vost {

VOST_DEFINE_RTTI(CDBGameTrigger, "CDBGameTrigger", IDBGameInstance);
// Reading order: "dbTR" is the bytes 64 62 54 52.
VOST_DEFINE_CLASS_RECORD(CDBGameTrigger, "dbTR", "gtrigger");

namespace {

/// The area cell a child names, or false for a child that names none.
bool AreaCell(const CDBNodePtr& child, u32& key) {
  if (child.IsNull()) return false;
  // A missing "a" reads as -1, just like one that names no cell. Other negative values are still
  // keys: -2 casts to 4294967294.
  const i32 value = child->GetInt("a", -1);
  key = static_cast<u32>(value);
  return value != -1;
}

/// Removes the first entry of `trigger` from the list; false for none.
bool Unlist(TArray<TWeakPtr<CDBGameTrigger>>& list, const CDBGameTrigger* trigger) {
  for (u32 i = 0; i < list.GetCount(); ++i) {
    if (list[i].Get() == trigger) {
      list.RemoveAt(i);
      return true;
    }
  }
  return false;
}

bool IsListed(const TArray<TWeakPtr<CDBGameTrigger>>& list, const CDBGameTrigger* trigger) {
  for (const TWeakPtr<CDBGameTrigger>& entry : list) {
    if (entry.Get() == trigger) return true;
  }
  return false;
}

}  // namespace

CDBGameTrigger::CDBGameTrigger() {
  SetBool("must_sneak", false, &m_bMustSneak);
  SetBool("cant_sneak", false, &m_bCantSneak);
  SetUI32("a", 0, &m_uPositionKey);
}

TSmartPtr<CDBNode> CDBGameTrigger::Allocate() const { return TSmartPtr<CDBNode>(new (std::nothrow) CDBGameTrigger()); }

void CDBGameTrigger::RegisterKind(CDBManager& database) { database.RegisterClass(&ms_ClassRecord); }

// Height is ignored and only the cell is kept, so GetPosition answers with the cell's centre, not
// with this point.
void CDBGameTrigger::SetPosition(const Vec3& point) { m_uPositionKey = CWorldGrid::KeyFromPoint(point.x, point.z); }

CGameWorld* CDBGameTrigger::GetWorld() const { return m_World.Get(); }

String CDBGameTrigger::CellChildName(u32 key) {
  String name("_");
  name += ToString(key);
  return name;
}

void CDBGameTrigger::AttachToWorld(CGameWorld* world) {
  // Null is stored as well. Cells that list the trigger are not told, so DetachFromGrid has to run
  // before the world changes.
  m_World = world;
  if (!world) return;
  for (u32 i = 0; i < ChildCount(); ++i) {
    u32 key = 0;
    if (!AreaCell(CDBNodePtr(ChildAt(i)), key)) continue;
    CWorldGrid::SGridCell* cell = world->m_Grid.GetCell(key);
    if (cell && !IsListed(cell->m_aTriggers, this)) cell->m_aTriggers.Append(TWeakPtr<CDBGameTrigger>(this));
  }
}

// Cells centred at x 1, 3 and 8 give x 4, which need not lie in the area. Two children naming one
// cell count it twice.
Vec3 CDBGameTrigger::GetAreaCentre() const {
  Vec3 sum;
  u32 cells = 0;
  for (u32 i = 0; i < ChildCount(); ++i) {
    u32 key = 0;
    if (!AreaCell(CDBNodePtr(ChildAt(i)), key)) continue;
    sum = sum + CellCentre(key);
    ++cells;
  }
  return cells ? sum * (1.0f / static_cast<float>(cells)) : GetPosition();
}

// The children stay, so a later AttachToWorld lists the trigger in the same cells again.
void CDBGameTrigger::DetachFromGrid() {
  CGameWorld* world = GetWorld();
  if (!world) return;
  for (u32 i = 0; i < ChildCount(); ++i) {
    u32 key = 0;
    if (!AreaCell(CDBNodePtr(ChildAt(i)), key)) continue;
    if (CWorldGrid::SGridCell* cell = world->m_Grid.FindCellToWrite(key)) Unlist(cell->m_aTriggers, this);
  }
}

bool CDBGameTrigger::AddCell(u32 key) {
  CGameWorld* world = GetWorld();
  if (!world) return false;
  const CDBNodePtr child = CDBNodePtr(this).GetOrAddChild(CellChildName(key).GetCStr());
  if (child.IsNull()) return false;
  child->SetUI32("a", key);
  CWorldGrid::SGridCell* cell = world->m_Grid.GetCell(key);
  if (!cell || IsListed(cell->m_aTriggers, this)) return false;
  cell->m_aTriggers.Append(TWeakPtr<CDBGameTrigger>(this));
  // The cell added last becomes the reference cell that GetPosition answers with.
  SetPosition(CellCentre(key));
  return true;
}

bool CDBGameTrigger::RemoveCell(u32 key) {
  CGameWorld* world = GetWorld();
  if (!world) return false;
  CDBNodePtr child = CDBNodePtr(this).ResolveChild(CellChildName(key).GetCStr());
  if (child.IsNull()) return false;
  CWorldGrid::SGridCell* cell = world->m_Grid.FindCellToWrite(key);
  // The child goes only once the list has let go, so a false answer leaves the area as it was.
  if (!cell || !Unlist(cell->m_aTriggers, this)) return false;
  CDBNodePtr::Detach(child);
  return true;
}

void CDBGameTrigger::AddOccupant(CWorldObject* object) { m_aOccupants.Append(TWeakPtr<CWorldObject>(object)); }

// One call takes out one entry: an object appended twice needs two calls.
void CDBGameTrigger::RemoveOccupant(CWorldObject* object) {
  for (u32 i = 0; i < m_aOccupants.GetCount(); ++i) {
    if (m_aOccupants[i].Get() == object) {
      m_aOccupants.RemoveAt(i);
      return;
    }
  }
}

}  // namespace vost
