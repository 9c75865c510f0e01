#pragma once

// CWorldAnimation (kind "animation", "WOAN"): a scene-graph animation node
// placed in the world, the one world-object kind the engine registers itself.
// A definition whose "model" is an animation node gets a private clone of it
// as its scene node, so objects spawned from one definition play apart; a
// definition that is itself an animation node is played in place, without a
// scene node. The collision nodes of the model's moving parts are kept in
// step with the animation while any clip plays.
//
// Ownership: counts its animation; owns its collision nodes and destroys them
// in OnDestroy. Main thread only.

#include "foundation/Array.h"
#include "world/WorldObject.h"

namespace vost {

class CPhysicsNode;
class CSGAnimation;

class CWorldAnimation : public CWorldObject {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// Nodes whose owner is farther than this (squared) from where the
  /// animation puts them are placed at once instead of swept.
  static constexpr float kMaxSweepDistanceSq = 25.0f;

  CWorldAnimation() = default;
  ~CWorldAnimation() override;

  /// The base's, then the animation from "model" (cloned) or the definition
  /// itself; false without one. The object stays inactive.
  bool InitFromDef() override;
  /// The base's naming, then the object goes into the active list.
  void ApplyInstance(const CWorldLocator* instance) override;
  /// Releases the animation and the scene node and destroys the nodes.
  void OnDestroy() override;
  /// While a clip plays, brings the animation's transforms up to date and
  /// moves each collision node to its owner's world transform: swept when
  /// it is near, placed at once when it is farther than 5 units.
  void Update(float dt) override;

  /// Takes the nodes of `chain` (linked through their chain pointers) one by
  /// one: a node whose owner's "type" property is "trigger" (letter case
  /// aside) is destroyed, every other one becomes static and is kept.
  void TakeCollisionNodes(CPhysicsNode* chain);

  CSGAnimation* GetAnimation() const { return m_spAnimation.Get(); }
  const TArray<CPhysicsNode*>& GetCollisionNodes() const { return m_apCollisionNodes; }

 private:
  void DestroyCollisionNodes();

  TSmartPtr<CSGAnimation> m_spAnimation;
  TArray<CPhysicsNode*> m_apCollisionNodes;
};

}  // namespace vost
