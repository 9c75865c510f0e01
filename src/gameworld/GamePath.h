#pragma once

// Patrol paths. CDBGamePathNode ("gpnode", "dbGN") is one stop of a path:
// a cell (bound "a", 0), the cell the walker faces there ("la",
// 0xffffffff), a speed factor ("speed_mod", 1.0), a wait in seconds ("wait",
// 0.0) and a command text for the walker ("text", empty). CDBGamePath
// ("gpath", "dbGP") is a path: its children are its nodes in walking order,
// its base speed "speed" (0.3) and "one_way" (false: at the end the walker
// turns back or, when the end nodes share a cell, loops). A path is itself an
// instance container whose instances are its nodes, named after "pnode".
//
// The walking state lives in the walker, so any number of characters can
// walk one path. Plain database nodes; main thread only.

#include "database/DBNodePtr.h"
#include "foundation/String.h"
#include "gameworld/GameInstance.h"
#include "gameworld/InstanceContainer.h"

namespace vost {

class CDBManager;

class CDBGamePathNode : public IDBGameInstance {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  CDBGamePathNode();
  TSmartPtr<CDBNode> Allocate() const override;
  static void RegisterKind(CDBManager& database);

  void SetPosition(const Vec3& point) override;
  Vec3 GetPosition() const override { return CellCentre(m_uPositionKey); }
  void SetLookAt(const Vec3& point) override;
  Vec3 GetLookAt() const override { return CellCentre(m_uLookAtKey); }

  u32 m_uLookAtKey = 0xFFFFFFFFu;
  u32 m_uPositionKey = 0;
  float m_fSpeedFactor = 1.0f;
  float m_fWait = 0.0f;
  String m_sText;
};

class CDBGamePath : public CDBGameInstanceContainer {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  CDBGamePath();
  TSmartPtr<CDBNode> Allocate() const override;
  static void RegisterKind(CDBManager& database);

  /// One new path node at the placement's origin, facing its facing cell. An
  /// all-digit path text is the node's index (past the end: appended);
  /// any other text appends it. Null when the node cannot be inserted.
  CDBNodePtr CreateInstance(const SSlabPlacement& placement) override;
  CDBNodePtr GetInstanceRoot() const override { return CDBNodePtr(const_cast<CDBGamePath*>(this)); }
  const char* GetChildKind() const override { return "pnode"; }

  float m_fSpeed = 0.3f;
  bool m_bOneWay = false;
};

}  // namespace vost
