#pragma once

// CGameObject ("game_obj", "gmOB"): a placed object of a floor that a
// character can use or break: doors, caches, stations and props. So far
// what a character's interaction needs: whether it offers a use, where its
// middle is and how near one must stand, and the use itself (refused while
// disabled). Breaking, footprints, effects, icons and the item check and
// hooks of a use come with the object's own work; kinds override Interact.
//
// Made by the world from a definition; main thread only.

#include "foundation/ClassRecord.h"
#include "foundation/Vector.h"
#include "world/WorldObject.h"

namespace vost {

class CDBManager;
class CGameCharacter;

class CGameObject : public CWorldObject {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  CGameObject() = default;

  /// Enters the class record in the database's "worldobject" registry.
  static void Register(CDBManager& database);

  /// The use by `user` (null: by a script): false while disabled, else
  /// true.
  virtual bool Interact(CGameCharacter* user);
  /// Not disabled, "interact_radius" above 0 and not used by touch.
  bool CanBeUsed() const;
  const Vec3* GetCenter() const { return &m_vCenter; }
  /// The definition's "interact_radius"; 0 while disabled or without one.
  float GetInteractRadius() const;

  // --- Fields, in their order ---------------------------------------------------------

  Vec3 m_vCenter;
  bool m_bDisabled = false;
  bool m_bAutoInteract = false;
};

}  // namespace vost
