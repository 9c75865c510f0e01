#pragma once

// CGameEffects ("CGameEffects", "dbGL", never registered): the game world's
// effects. It knows two sets: the placed effects, the CDBGameFX children of
// its instance root (the world node's "effects"), which are themselves the
// live effects and live with the level's tree; and the spawned effects,
// clones of effect definitions made at run time and kept in its list until
// they finish or no one wants them any more.
//
// The world adds its update's time (AddTime) and, once per rendered frame,
// runs the pass (UpdateAndRender): every effect gets the world, is updated
// with the gathered time (only when time has passed) and rendered; a listed
// effect that is done, or whose keep flag is clear while the list holds its
// only reference, is retired. Effects spawned during the pass are handled
// in it. A spawned effect keeps its flag clear (it lives while its spawner
// holds it); PlayFX and PlayFXOn set it (it lives until it is done).
//
// An effect definition is any node with an "instance" child that is a
// CDBGameFX; a live effect is a clone of that child whose "def" names the
// definition.
//
// Counted by the world, which makes it with itself; the world pointer is
// plain. The list holds counted references and every listed effect names
// the container its owner: the link is cleared whenever the container drops
// an effect and when it is destroyed. Main thread only.

#include "database/DBNodePtr.h"
#include "effects/DBGameFX.h"
#include "foundation/Array.h"
#include "foundation/RefObject.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "gameworld/InstanceContainer.h"

namespace vost {

class CGameWorld;
class CSGCamera;
class CSGObject;
class CWorldObject;

class CGameEffects : public CDBGameInstanceContainer {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// No world, as its class record makes it.
  CGameEffects() = default;
  explicit CGameEffects(CGameWorld* world) : m_pWorld(world) {}
  /// Clears every listed effect's owner link, then releases the list.
  ~CGameEffects() override;

  /// Replaces the node whose effect children are the placed effects.
  void SetInstanceRoot(const CDBNodePtr& node) { m_InstanceRoot = node; }
  /// Gathers world time for the next pass.
  void AddTime(float dt) { m_fTime += dt; }
  float GetTime() const { return m_fTime; }
  /// The pass: placed effects, then listed ones, with the camera and flag of
  /// the world's render; the gathered time is used up.
  void UpdateAndRender(CSGCamera* camera, u32 flag);

  /// A clone of the definition's "instance" effect, listed with its keep
  /// flag clear and this container as owner, its "def" naming the
  /// definition; null when the definition has no such child.
  TSmartPtr<CDBGameFX> Spawn(const CDBNodePtr& definition);
  /// Spawns an effect that stays until it is done, at `position` pointing
  /// along `direction`, with its source, target and, when given, its four
  /// scale factors.
  void PlayFX(const CDBNodePtr& definition, const Vec3& position, const Vec3& direction, CWorldObject* source,
              const float* factors, CWorldObject* target);
  /// PlayFX pointing along (0, 0, 1), without target.
  void SpawnAt(const CDBNodePtr& definition, const Vec3& position, CWorldObject* source, const float* factors);
  /// Spawns an effect that stays until it is done, attached to the object (a
  /// world object or any other scene object), which it follows from its
  /// first update; nothing for an object without a place (a world object
  /// without a scene node).
  void PlayFXOn(const CDBNodePtr& definition, CSGObject* object);
  /// The first listed effect of the definition attached to the object (an
  /// effect whose attached object is gone matches none).
  CDBGameFX* FindAttached(const CDBNodePtr& definition, const CSGObject* object) const;
  /// The listed effect of the definition nearest to `position` within
  /// `maxDistance` (strictly); the earlier of equally near ones.
  CDBGameFX* FindNearest(const CDBNodePtr& definition, const Vec3& position, float maxDistance) const;
  /// Clears the effect's owner link and takes it out of the list (releasing
  /// the list's reference); an unlisted effect only loses its owner link.
  void Remove(CDBGameFX* effect);
  /// Called by an effect destroyed while it names this container its owner:
  /// its entry goes without being released again.
  void Forget(CDBGameFX* effect);

  u32 GetCount() const { return m_aEffects.GetCount(); }
  CDBGameFX* GetAt(u32 index) const { return index < m_aEffects.GetCount() ? m_aEffects[index].Get() : nullptr; }
  CGameWorld* GetWorld() const { return m_pWorld; }

  // --- The container ------------------------------------------------------------------

  /// A placed effect of the definition the path names (copied from its
  /// "instance" effect, or a plain one), named after it, at the origin, added
  /// under the instance root.
  CDBNodePtr CreateInstance(const SSlabPlacement& placement) override;
  CDBNodePtr GetInstanceRoot() const override { return m_InstanceRoot; }
  const char* GetChildKind() const override { return "FX"; }

 private:
  /// World, update (when time has passed) and render of one effect.
  void RunEffect(CDBGameFX& effect, CSGCamera* camera, u32 flag);
  /// Whether the effect's definition is the definition's node.
  static bool IsOf(CDBGameFX& effect, const CDBNodePtr& definition);

  CDBNodePtr m_InstanceRoot;
  float m_fTime = 0.0f;
  TArray<TSmartPtr<CDBGameFX>> m_aEffects;
  CGameWorld* m_pWorld = nullptr;
};

}  // namespace vost
