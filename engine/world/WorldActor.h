#pragma once

// CWorldActor ("WOAC"): the base of the game's characters, a world object
// that tells a controller object of its spawn, its destruction and its
// contacts. Without a controller, or once the controller is destroyed, the
// actor behaves exactly like a CWorldObject.
//
// The controller is held by weak reference. Main thread only.

#include "foundation/WeakPtr.h"
#include "world/WorldObject.h"

namespace vost {

struct SCollisionContact;

/// What an actor's controller is told, in this order of slots.
class IWorldActorController : public CRefObject {
 public:
  virtual void OnActorSpawned() = 0;
  virtual void OnActorDestroyed() = 0;
  /// `otherBody` is the other party's rigid body, null when it has none.
  virtual void OnActorContact(SCollisionContact* contact, CRigidbody* otherBody) = 0;
};

class CWorldActor : public CWorldObject {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  CWorldActor() = default;
  ~CWorldActor() override;

  /// The base's naming, then the controller's OnActorSpawned.
  void ApplyInstance(const CWorldLocator* instance) override;
  /// The base's OnDestroy, then the controller's OnActorDestroyed.
  void OnDestroy() override;
  /// The controller's OnActorContact with the other party's body.
  void OnContact(const SWorldContact& contact) override;

  void SetController(IWorldActorController* controller) { m_Controller = controller; }
  /// Null while none is set or after it was destroyed.
  IWorldActorController* GetController() const { return m_Controller.Get(); }

 private:
  TWeakPtr<IWorldActorController> m_Controller;
};

}  // namespace vost
