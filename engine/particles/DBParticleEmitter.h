#pragma once

// CDBParticleEmitter ("emitter", "DBEM"): the database node that describes
// one particle emitter: how fast and how long it emits, how its particles
// are placed, move, grow, fade and spin, their material and the atlas tiles
// they show. The node never emits; CParticleManager makes emitter instances
// from it, which copy its emission parameters (SParticleEmission).
//
// Every key is bound to a field, of the node or of its emission parameters:
// declaring it in the constructor writes the default into the field, and
// loading, cloning or setting the key by name writes the field. A node whose source sets no key is a box emitter at the
// origin with rate 0, drag 1, bounciness 1 and opaque white particles.
//
// Owns its five strings; nothing else. Main thread only, like every node.

#include "database/DBNode.h"
#include "foundation/Color.h"
#include "foundation/String.h"
#include "foundation/Vector.h"

namespace vost {

class CDBManager;

/// The emission parameters an emitter node holds and each instance made from
/// it copies (CParticleEmitterInstance). Seconds and units as the keys' names
/// say; angles in degrees, spin in degrees per 1/30 s. Plain values.
struct SParticleEmission {
  float m_fEmitRate = 0.0f;
  float m_fDuration = 0.0f;
  float m_fLifeTime = 0.0f;
  float m_fScaleUpTime = 0.0f;
  float m_fScaleDownTime = 0.0f;
  float m_fFadeInTime = 0.0f;
  float m_fFadeOutTime = 0.0f;
  /// Half-sizes of the quad: scaled by the size curve, then the base added.
  float m_fWidth = 0.0f;
  float m_fHeight = 0.0f;
  float m_fBaseWidth = 0.0f;
  float m_fBaseHeight = 0.0f;
  /// Added to the vertical velocity per second.
  float m_fGravity = 0.0f;
  /// Velocity multiplier per simulation step.
  float m_fDrag = 0.0f;
  /// Of the bounding sphere visibility is tested with.
  float m_fRadius = 0.0f;
  float m_fBounciness = 0.0f;
  Vec3 m_vLocalOffset;
  bool m_bSpherical = false;
  /// Spherical emission: yaw (x) and pitch (y) in degrees, radius (z).
  Vec3 m_vMinYawPitchRadius;
  Vec3 m_vMaxYawPitchRadius;
  /// Spherical emission: elevation (y) in degrees and speed (z); x unused.
  Vec3 m_vMinYawPitchSpeed;
  Vec3 m_vMaxYawPitchSpeed;
  /// Box emission.
  Vec3 m_vMinPosition;
  Vec3 m_vMaxPosition;
  Vec3 m_vMinVelocity;
  Vec3 m_vMaxVelocity;
  float m_fMinAngle = 0.0f;
  float m_fMaxAngle = 0.0f;
  float m_fMinAngleVelocity = 0.0f;
  float m_fMaxAngleVelocity = 0.0f;

  /// Takes every parameter of `from`, but of the two placement sets only the
  /// one `from` uses (spherical or box); the other keeps what it held.
  void CopyEmission(const SParticleEmission& from);
};

class CDBParticleEmitter : public CDBNode, public SParticleEmission {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// The tile keys, in the order instances look them up.
  static constexpr u32 kTileKeys = 4;

  /// Declares the 49 keys with their defaults.
  CDBParticleEmitter();

  TSmartPtr<CDBNode> Allocate() const override;

  /// Stored; nothing in the particle system reads them.
  float m_fSpinWarmupStartScale = 0.0f;
  float m_fSpinWarmupSpeedThreshold = 0.0f;
  /// Alpha first, as every Color4.
  Color4 m_Color;
  bool m_bActiveWhenVisible = false;
  bool m_bDisableWhenCulled = false;
  bool m_bLocal = false;
  bool m_bSizeFromObject = false;
  bool m_bRotationFromVelocity = false;
  bool m_bSpark = false;
  bool m_bSpark2 = false;
  bool m_bSpark3 = false;
  bool m_bBounce = false;
  bool m_bNormalUp = false;
  bool m_bAlignUp = false;
  bool m_bAlignUpWorld = false;
  /// The particle material's node name; empty picks it by the tile's texture.
  String m_strMaterial;
  /// Atlas tile names; the first that is empty or unknown ends the list.
  String m_astrBox[kTileKeys];
};

/// Registers the "DBEM" record with `database`.
void RegisterDBParticleEmitter(CDBManager& database);

}  // namespace vost
