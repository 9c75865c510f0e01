#pragma once

// CGorranNest ("gorran_nest", "gmMN"): a nest that releases Gorran
// creatures next to itself once the player has seen it, at a pace and up
// to numbers set by the floor's difficulty (objects/CreatureSpawner.h). The
// nest wires its spawner into the object's cycle: set up from the
// definition, woken when drawn in view, advanced with every update. It
// never reads its broken state: a broken nest stops when its count runs
// out or when it is no longer updated.
//
// Owns its spawner by value. Main thread only.

#include "objects/CreatureSpawner.h"
#include "objects/GameObject.h"

namespace vost {

class CDBManager;

class CGorranNest : public CGameObject {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  CGorranNest() = default;
  ~CGorranNest() override;

  /// Enters the class record in the database's "worldobject" registry.
  static void Register(CDBManager& database);

  /// The object's drawing, then the spawner's wake-up test.
  void Cull(CSGCamera* camera, CSGCullContext* context) override;
  /// The object's set-up; false also without a spatial part. Then the
  /// spawner's set-up with the nest as owner.
  bool InitFromDef() override;
  /// The object's update, then the spawner's.
  void Update(float dt) override;

  CCreatureSpawner m_Spawner;
};

}  // namespace vost
