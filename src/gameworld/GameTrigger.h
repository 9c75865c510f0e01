#pragma once

// CDBGameTrigger ("gtrigger", "dbTR"): a named area of a level made of whole
// grid cells. Each child whose integer "a" is not -1 names one cell of the
// area by its cell key; cells added at run time are children "_" + the key in
// unsigned decimal. Every cell of an attached trigger lists the trigger in
// the world grid, so a character stepping into a cell sees at once which
// triggers cover it; the trigger keeps the objects inside it. "must_sneak"
// and "cant_sneak" (both false) restrict it to characters that sneak or that
// do not; "a" (0) is its reference cell.
//
// The world and the occupants are held weakly: a trigger that outlives its
// world acts as one without a world, and a dead occupant reads null. Main
// thread only.

#include "database/DBNodePtr.h"
#include "foundation/Array.h"
#include "foundation/WeakPtr.h"
#include "gameworld/GameInstance.h"

namespace vost {

class CDBManager;
class CGameWorld;
class CWorldObject;

class CDBGameTrigger : public IDBGameInstance {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  CDBGameTrigger();
  TSmartPtr<CDBNode> Allocate() const override;
  static void RegisterKind(CDBManager& database);

  void SetPosition(const Vec3& point) override;
  Vec3 GetPosition() const override { return CellCentre(m_uPositionKey); }
  /// The middle of the area's cells (the mean of their centres); the
  /// reference cell's centre when the area has none.
  Vec3 GetAreaCentre() const;

  /// Stores the world and lists the trigger in the grid cell of every area
  /// child (made when missing), once per cell.
  void AttachToWorld(CGameWorld* world);
  /// Takes the trigger out of the lists of its area's cells; the world stays.
  void DetachFromGrid();
  /// Adds the cell to the area and lists the trigger there; false without a
  /// world or when the cell lists it already.
  bool AddCell(u32 key);
  /// Takes the cell out of the area and the trigger out of its list; false
  /// without a world, without the child, or when the cell does not list it.
  bool RemoveCell(u32 key);
  /// Appends the object, duplicates included.
  void AddOccupant(CWorldObject* object);
  /// Removes the first entry of the object; for null, the first dead entry.
  void RemoveOccupant(CWorldObject* object);

  CGameWorld* GetWorld() const;
  const TArray<TWeakPtr<CWorldObject>>& GetOccupants() const { return m_aOccupants; }

  bool m_bMustSneak = false;
  bool m_bCantSneak = false;
  u32 m_uPositionKey = 0;

 private:
  /// The name of the area child of a cell: "_" and the key.
  static String CellChildName(u32 key);

  TWeakPtr<CGameWorld> m_World;
  TArray<TWeakPtr<CWorldObject>> m_aOccupants;
};

}  // namespace vost
