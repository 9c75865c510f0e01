#pragma once

// CDBGameDoorDef ("game_objdoor_def", "dbDO") and CDBGameBridgeDef
// ("game_objbridge_def", "dbBR"): the definitions of doors and elevator
// bridges. Both are always updated ("active") and give their object an
// empty scene node: the moving geometry is an animation node of the level
// the object binds to when it is placed (CGameDoor).
//
// Database nodes: same ownership and thread rules as CDBNode (main thread).

#include "objects/DBGameObjectDef.h"

namespace vost {

class CDBGameDoorDef : public CDBGameObjectDef {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// "type" is "game_objdoor"; "active" is set.
  CDBGameDoorDef();
  TSmartPtr<CDBNode> Allocate() const override;
  static void Register(CDBManager& database);

  /// A new, empty spatial node (one count): a door draws nothing itself.
  TSmartPtr<CSGObject> CreateMeshInstance() override;
};

class CDBGameBridgeDef : public CDBGameDoorDef {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// "type" is "game_objbridge"; "active" is set.
  CDBGameBridgeDef();
  TSmartPtr<CDBNode> Allocate() const override;
  static void Register(CDBManager& database);
};

}  // namespace vost
