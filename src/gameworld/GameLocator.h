#pragma once

// CDBGameLocator ("gloc", "dbGL"): a named, cell-snapped place of a level
// that refers to a definition. On a generated floor every slab is placed as a
// locator (its definition the slab's, its cell the slab's origin, its look-at
// cell the slab's facing); mission levels place start points, checkpoints,
// waypoints and objects the same way. Slabs, objectives, flow scripts,
// characters and the AI find locators by cell or by name.
//
// Parameters bound to fields: "d" (definition path, empty), "la" (look-at
// cell key, 0xffffffff) and "a" (cell key, 0). The definition is resolved
// from the application's database once and then kept: a later change of "d"
// does not resolve it again, only SetDef replaces it.
//
// Owns a count on its definition; the object spawned for it is held weakly
// and reads null once it dies. Main thread only.

#include "database/DBNodePtr.h"
#include "foundation/String.h"
#include "foundation/WeakPtr.h"
#include "gameworld/GameInstance.h"

namespace vost {

class CDBManager;
class CWorldObject;

class CDBGameLocator : public IDBGameLocator {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  CDBGameLocator();
  TSmartPtr<CDBNode> Allocate() const override;
  static void RegisterKind(CDBManager& database);

  void SetPosition(const Vec3& point) override;
  Vec3 GetPosition() const override { return CellCentre(m_uPositionKey); }
  void SetLookAt(const Vec3& point) override;
  Vec3 GetLookAt() const override { return CellCentre(m_uLookAtKey); }
  /// The cached definition, else the node "d" names (kept when found). An
  /// empty "d" names none.
  CDBNodePtr GetDef() override;

  /// Writes the definition's absolute path as "d" and keeps the reference;
  /// nothing for a node whose path cannot be built.
  void SetDef(const CDBNodePtr& definition);

  String m_sDefPath;
  CDBNodePtr m_Def;
  /// Set and cleared by the world.
  TWeakPtr<CWorldObject> m_SpawnedObject;
  u32 m_uLookAtKey = 0xFFFFFFFFu;
  u32 m_uPositionKey = 0;
};

}  // namespace vost
