#pragma once

// CShieldVisual: the energy shell a shielded character wears, a sphere mesh
// drawn with the shield shader around its body. In calm it is invisible or
// pulses faintly (three times faster once the shield is critical); a hit
// makes it flare up with a glowing mark where the hit struck, plays the
// definition's "hitFX", and the hit that empties the shield plays "goneFX";
// while it shows, a coloured light follows it.
//
// Set up from the character definition's "shield" child: "mesh" (a poly
// shape, of which the visual takes its own copy), "hitFX", "goneFX",
// "color", "colorCriticalEnergyLevel", "colorImpact" (white),
// "criticalEnergyLevel" (10, within 0..100 shield points),
// "defaultVisibility" (0, within 0..1), "timeVisibleAfterHit" (5 s, within
// 0..300) and "mesh_attach" (the puppet's object whose height the shell
// takes). A node whose mesh is no poly shape still sets up: the shell then
// shows no marks, plays no hit effect and makes no light, but "goneFX"
// still plays. The shield's protection never depends on its visual.
//
// The character owns it (counted) and feeds it: SetEnergy then Update each
// tick, UpdatePlacement before drawing, Render in the shield pass, OnHit
// when a hit took shield points. It owns its mesh copy, its light (made on
// first need, listed weakly by the world's lights) and the attach node
// reference; the world pointer is not counted and must outlive it. Main
// thread only.

#include "database/DBNodePtr.h"
#include "foundation/Color.h"
#include "foundation/Matrix.h"
#include "foundation/RefObject.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"

namespace vost {

class CDBGameLight;
class CGamePuppet;
class CGameWorld;
class CSGCamera;
class CSGCullContext;
class CSGObject;
class CSGPolyShape;
class WMsg_Damage;

/// One glowing mark on the shell. The shader reads the marks as four-float
/// vectors: the direction, then the strength.
struct SShieldHit {
  /// Unit direction of the hit in the mesh's own frame.
  Vec3 m_vDir;
  /// Seconds left; starts at the hit's strength, 0.2..1.
  float m_fTime = 0.0f;
};

static_assert(sizeof(SShieldHit) == 4 * sizeof(float), "the shader reads four floats a mark");

class CShieldVisual : public CRefObject {
 public:
  static constexpr i32 kMaxHits = 16;
  /// The layer bit of the pass that draws shields (the highlight pass).
  static constexpr u32 kShieldPassLayer = 0x2000000;
  /// Hits of this damage type and above neither mark the shell nor play
  /// the hit effect.
  static constexpr u32 kFirstUnmarkedType = 5;

  CShieldVisual() = default;
  ~CShieldVisual() override;
  CShieldVisual(const CShieldVisual&) = delete;
  CShieldVisual& operator=(const CShieldVisual&) = delete;

  /// Loads every resource below `definition` (false when one fails), then
  /// takes the mesh, the effects, colours and levels. True otherwise.
  bool Init(const CDBNodePtr& definition, CGameWorld* world);
  /// A copy of the poly shape at "mesh" below `definition`; null for
  /// anything else.
  static TSmartPtr<CSGPolyShape> LoadMesh(const CDBNodePtr& definition);
  /// Places the shell anew: no old marks, the calm visibility.
  void SetTransform(const Matrix43& transform);
  /// The character's shield points (0 while it is dead).
  void SetEnergy(float energy) { m_fEnergy = energy; }
  /// Ages the marks and the flare-up, aims and smooths the visibility and
  /// keeps the light.
  void Update(float dt);
  /// Sets the shell round the puppet's body, facing where it aims.
  void UpdatePlacement(CGamePuppet* puppet);
  /// Fills the context's shield block and submits the mesh.
  void Render(CSGCamera* camera, CSGCullContext* context);
  /// A hit that took shield points, with `shieldLeft` points left.
  void OnHit(const WMsg_Damage& message, float shieldLeft);

  bool IsCritical() const { return !(m_fEnergy > m_fCriticalEnergyLevel); }
  const Color4& GetCurrentColor() const { return IsCritical() ? m_cColorCritical : m_cColor; }

  SShieldHit m_aHits[kMaxHits];
  i32 m_iNumHits = 0;
  Color4 m_cColor;
  Color4 m_cColorCritical;
  Color4 m_cColorImpact;
  float m_fFlashTime = 0.0f;
  float m_fVisibility = 0.0f;
  float m_fPulse = 0.0f;
  float m_fEnergy = 100.0f;
  float m_fPhase = 0.0f;
  float m_fDefaultVisibility = 0.0f;
  float m_fCriticalEnergyLevel = 10.0f;
  float m_fTimeVisibleAfterHit = 5.0f;
  CDBNodePtr m_Def;
  CDBNodePtr m_HitFx;
  CDBNodePtr m_GoneFx;
  TSmartPtr<CSGObject> m_pAttachNode;
  TSmartPtr<CSGPolyShape> m_pMesh;
  CGameWorld* m_pWorld = nullptr;
  TSmartPtr<CDBGameLight> m_pLight;

 private:
  /// The calm pulse's aim after `dt` more seconds of phase.
  float CalmPulse(float dt);
  /// Lights the shell at strength from the visibility and the marks, or
  /// darkens a light it has.
  void UpdateLight();
  /// The slot a new mark takes: the next free one, else the weakest.
  i32 NewHitSlot() const;
};

}  // namespace vost
