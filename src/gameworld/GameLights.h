#pragma once

// CGameLights ("CGameLights", "dbGL", never registered): the game world's
// lights, first of its instance containers. It holds the level's lights (the
// children of its source node, the world node's "lights"), the lights made at
// run time for weapons, shields and effects (attached lights) and the lights
// shown for one frame, and paints them into the light map in two passes
// each frame: the level's dark lights, then everything else.
//
// The world is held weakly (the world owns the container); the run-time
// lights are held weakly too, so they live as long as their makers hold them
// and leave the lists when they die; the source node is counted. Main thread
// only.

#include "database/DBNodePtr.h"
#include "foundation/Array.h"
#include "foundation/Vector.h"
#include "foundation/WeakPtr.h"
#include "gameworld/InstanceContainer.h"

namespace vost {

class CDBGameLight;
class CDrawBase;
class CGameWorld;

class CGameLights : public CDBGameInstanceContainer {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// Without a world, as its class record makes it.
  CGameLights() = default;
  explicit CGameLights(CGameWorld* world);
  /// The attached lights still alive forget their owner first.
  ~CGameLights() override;

  /// A new light owned by this container: a copy of the definition's
  /// "instance" light following the definition, else a default light. Unless
  /// `transient`, it joins the attached lights. It is no node's child; its
  /// maker places and colours it. Null only when memory runs out.
  TSmartPtr<CDBGameLight> CreateLight(const CDBNodePtr& definition, bool transient);
  /// Adds the light to this frame's lights once.
  void AddFrameLight(CDBGameLight* light);
  /// Takes the light out of the attached and the one-frame lists (its first
  /// entry in each).
  void RemoveLight(CDBGameLight* light);
  /// Replaces the source node; the lights under it are not touched.
  void SetSourceNode(const CDBNodePtr& node) { m_SourceNode = node; }
  /// Child `index` of the source node when it is a light, else null.
  CDBGameLight* GetLight(u32 index) const;
  /// The light clock runs on by `dt` seconds.
  void Update(float dt) { m_fClock += dt; }
  /// The first pass: the source node's dark lights.
  void DrawDarkLights(CDrawBase* drawer, const Vec2& scale, const Vec2& offset);
  /// The second pass: the source node's other lights, every attached and
  /// every one-frame light alive; then the one-frame list is emptied and the
  /// clock starts again.
  void DrawLights(CDrawBase* drawer, const Vec2& scale, const Vec2& offset);
  CGameWorld* GetWorld() const;

  /// A copy of the definition's "instance" light (or a new one) named after
  /// the definition, following it, at the placement's origin; then added.
  CDBNodePtr CreateInstance(const SSlabPlacement& placement) override;
  CDBNodePtr GetInstanceRoot() const override { return m_SourceNode; }
  const char* GetChildKind() const override { return "light"; }

  float GetClock() const { return m_fClock; }
  const TArray<TWeakPtr<CDBGameLight>>& GetAttachedLights() const { return m_aAttached; }
  const TArray<TWeakPtr<CDBGameLight>>& GetFrameLights() const { return m_aFrame; }

 private:
  /// Draws the source node's lights whose dark flag is `dark`.
  void DrawSourceLights(bool dark, CDrawBase* drawer, const Vec2& scale, const Vec2& offset);

  TWeakPtr<CGameWorld> m_World;
  CDBNodePtr m_SourceNode;
  /// Seconds since the last second pass.
  float m_fClock = 0.0f;
  TArray<TWeakPtr<CDBGameLight>> m_aAttached;
  TArray<TWeakPtr<CDBGameLight>> m_aFrame;
};

}  // namespace vost
