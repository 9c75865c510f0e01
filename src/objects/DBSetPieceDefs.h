#pragma once

// The definitions of a floor's passive set pieces: the alarm
// CDBGameAlarmDef ("game_objalarm_def", "dbAL"), the Gorran nest
// CDBGorranNestDef ("gorran_nest_def", "dbMN") and the ship CDBGameShipDef
// ("game_objship_def", "dbSH"). Each names its world object kind in "type"
// and sets "active", so the object is updated also while nobody sees it.
// The alarm's "channel" and "active_obj" and the ship's effects are read
// by the objects; the nest binds "spawn_count", "spawn_delay" and
// "spawn_type", which are kept for the designers but do not steer its
// spawner (the floor's difficulty and the level generator do). All three
// draw their definition's "mesh".
//
// Database nodes: same ownership and thread rules as CDBNode (main thread).

#include "foundation/String.h"
#include "foundation/Types.h"
#include "objects/DBGameObjectDef.h"

namespace vost {

class CDBGameAlarmDef : public CDBGameObjectDef {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  CDBGameAlarmDef();
  TSmartPtr<CDBNode> Allocate() const override;
  static void Register(CDBManager& database);
};

class CDBGorranNestDef : public CDBGameObjectDef {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// Also "spawn_count" (-1), "spawn_delay" (1) and "spawn_type"
  /// ("gorran_A1").
  CDBGorranNestDef();
  TSmartPtr<CDBNode> Allocate() const override;
  static void Register(CDBManager& database);

  i32 m_iSpawnCount = -1;
  float m_fSpawnDelay = 1.0f;
  String m_sSpawnType;
};

class CDBGameShipDef : public CDBGameObjectDef {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  CDBGameShipDef();
  TSmartPtr<CDBNode> Allocate() const override;
  static void Register(CDBManager& database);
};

}  // namespace vost
